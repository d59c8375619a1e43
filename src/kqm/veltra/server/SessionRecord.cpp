/*
 * Fills the record of a joining client from the constructor's arguments; the session id stays -1
 * and the group null until they are set.
 */
#include "kqm/veltra/server/SessionRecord.h"

#include "kqm/veltra/comm/GroupSession.h"
#include "kqm/veltra/util/Clock.h"

namespace kqm::veltra::server {

// Silence is measured from construction, so a client that sends nothing still has a real starting
// time.
SessionRecord::SessionRecord(std::shared_ptr<comm::CommandConnection> connection, platform::InetAddress hostAddress,
                             int32_t clientUDPPort, int32_t sprayCapacity, int64_t clientServerLatency, float visibilityRange)
    : connection(std::move(connection)),
      hostAddress(hostAddress),
      clientUDPPort(clientUDPPort),
      sprayCapacity(sprayCapacity),
      clientServerLatency(clientServerLatency),
      visibilityRange(visibilityRange),
      lastSeenTimestamp(util::Clock::currentTime()) {}

}  // namespace kqm::veltra::server
