#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/InetAddress.h"

namespace vrk::ge {
class GameDescriptor;
}

namespace vrk::ge::net {

// One pending request of the LAN game finder: a LAN search (mAddress the broadcast address)
// or an info request for one host. Its kind decides how answers match it and what it
// reports.
class InfoRequest {
public:
    // The finder's modes: MODE_LAN_BROADCAST or MODE_INFO_REQUEST.
    int32_t mKind = 0;
    // Where the find datagram goes: the broadcast address, or the host part of the asked text.
    std::optional<std::string> mAddress;
    // An info request's asked text, unchanged; a LAN search's last answering host, a colon
    // and the info port.
    std::optional<std::string> mAddressPort;
    // The request's creation time + the search time; -1 until set.
    int64_t mStaleTime = -1;
    // The lobby record of the last answer.
    std::shared_ptr<GameDescriptor> mGameDescriptor;
    // An info request's host resolved once when it was taken; none when it could not be.
    std::optional<platform::InetAddress> mResolved;

    std::string toString() const;
};

}  // namespace vrk::ge::net
