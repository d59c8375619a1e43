#pragma once

#include <optional>
#include <string>

#include "vrk/ge/util/Set.h"

namespace vrk::ge::util {

// A set with a name; the group's owner assigns mName directly (none until then).
class Group : public Set {
public:
    PLATFORM_CLASS_NAME("vrk.ge.util.Group")

    std::optional<std::string> mName;
};

}  // namespace vrk::ge::util
