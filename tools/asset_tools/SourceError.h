#pragma once

#include <string>

#include "platform/Exceptions.h"

namespace asset_tools {

// A fault in an asset source; its text starts with the place, "file:line: ".
class SourceError : public platform::Exception {
public:
    SourceError(const std::string& where, const std::string& what) : platform::Exception(where + ": " + what) {}
    const char* kind() const noexcept override { return "SourceError"; }
};

}  // namespace asset_tools
