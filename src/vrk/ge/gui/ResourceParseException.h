#pragma once

#include "platform/Exceptions.h"

namespace vrk::ge::gui {

// A line of a widget's text form that cannot be taken; goes to the caller of the parser.
class ResourceParseException : public platform::Exception {
public:
    explicit ResourceParseException(const std::string& what = "") : platform::Exception(what) {}
    const char* kind() const noexcept override { return "ResourceParseException"; }
};

}  // namespace vrk::ge::gui
