/*
 * Marks a client's packet for proximity before the spray, so that each member's datagram carries
 * that mark.
 */
#include "kqm/veltra/comm/GroupProximity.h"

#include "kqm/veltra/comm/Packet.h"

namespace kqm::veltra::comm {

void GroupProximity::newUnreliableData(GroupProximity*, Packet& packet, platform::DatagramSocket& socket) {
    packet.setDistribution(Packet::DIST_PROXIMITY);
    sprayToAll(packet, socket);
}

}  // namespace kqm::veltra::comm
