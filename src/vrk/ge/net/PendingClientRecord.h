#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Collections.h"
#include "platform/Object.h"

namespace vrk::ge::net {

// A player admitted to the session but not yet joined: a value of the session's pending
// client table. The network manager drops a record whose timestamp (wall-clock ms: when the
// name was admitted, which a join again under it keeps) lies more than "connect_time"
// seconds back. The vector holds the skin preference list that the
// player's credentials offered (none when they offered none).
class PendingClientRecord : public platform::Object {
public:
    PLATFORM_CLASS_NAME("vrk.ge.net.PendingClientRecord")

    int64_t mTimestamp = 0;
    std::optional<std::string> mUniversalName;
    std::shared_ptr<platform::Vector> mVec;
};

}  // namespace vrk::ge::net
