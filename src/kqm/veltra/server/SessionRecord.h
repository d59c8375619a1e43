#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kqm/veltra/comm/CommandConnection.h"
#include "platform/InetAddress.h"

namespace kqm::veltra::comm {
class GroupSession;
}

namespace kqm::veltra::server {

// The server's record of one joined client. Its index in the server session's table of
// sessions is the session id.
//
// The server session sets sessionID and group once, when it enters the record, before any
// other thread can reach it; the other plain fields never change after construction. The
// packet filter and the system agent read and write the keep-alive fields from their
// threads, so those are atomic.
class SessionRecord {
public:
    // lastSeenTimestamp starts at the framework clock's current time.
    SessionRecord(std::shared_ptr<comm::CommandConnection> connection, platform::InetAddress hostAddress, int32_t clientUDPPort,
                  int32_t sprayCapacity, int64_t clientServerLatency, float visibilityRange);

    // The client's joined command connection, on which every server-to-client command for it
    // is written (ReliableCommServer's senders, under the connection's lock).
    const std::shared_ptr<comm::CommandConnection> connection;
    // The address the joined connection came from.
    const platform::InetAddress hostAddress;
    const int32_t clientUDPPort;
    const int32_t sprayCapacity;
    std::atomic<int64_t> clientServerLatency;
    const float visibilityRange;
    int32_t sessionID = -1;
    std::shared_ptr<comm::GroupSession> group;
    // The universal name of the one world object, its user object, that the client's
    // admission lets it register (Authenticator::admitJoin); none: any objects, and users of
    // its address. Set, like the fields above, before the server session enters the record.
    std::optional<std::string> userName;
    // When the server last heard from the client (framework clock, milliseconds), and the
    // keep-alive warnings sent since.
    std::atomic<int64_t> lastSeenTimestamp;
    std::atomic<int32_t> staleWarningCount{0};
};

}  // namespace kqm::veltra::server
