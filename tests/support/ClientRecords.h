#pragma once

#include <memory>
#include <string>

#include "platform/Value.h"
#include "vrk/ge/net/ClientDescriptor.h"

namespace test {

// A connected player's record for the session's client table, its friendly name the
// universal name unless given.
inline platform::Value clientRecord(const std::string& universalName, const std::string& friendlyName = "") {
    return platform::Value(std::make_shared<vrk::ge::net::ClientDescriptor>(
        universalName, friendlyName.empty() ? universalName : friendlyName));
}

}  // namespace test
