/*
 * Splits a client's private packet between peers it reaches itself and peers the server must relay
 * to. The split and every check come first, then the direct sends, and the list is appended last,
 * so the direct copies leave without it.
 */
#include "kqm/veltra/comm/GroupPrivate.h"

#include <algorithm>
#include <vector>

#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/GroupProximity.h"
#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/util/Diagnostics.h"

namespace kqm::veltra::comm {

void GroupPrivate::newUnreliableData(GroupProximity* clientProximity, Packet& packet, platform::DatagramSocket& socket) {
    // Must precede the spray: setDistributionList writes nothing unless this byte is DIST_PRIVATE.
    packet.setDistribution(Packet::DIST_PRIVATE);
    if (clientProximity) sprayToAll(packet, socket, *clientProximity);
    else sprayToAll(packet, socket);
}

void GroupPrivate::sprayToAll(Packet& packet, platform::DatagramSocket& socket, GroupProximity& proximity) {
    std::vector<std::shared_ptr<GroupIndividual>> direct;
    std::vector<int32_t> forServer;
    for (const NamedMember& m : members()) {
        if (proximity.getMember(m.first)) direct.push_back(m.second);
        else forServer.push_back(m.second->peerNumber());
    }
    // Peers 4, 7 and 9 left over in that order are listed as 9, 7, 4.
    std::reverse(forServer.begin(), forServer.end());  // the member left last is listed first
    std::shared_ptr<GroupIndividual> server;
    if (!forServer.empty()) {
        server = proximity.getMember(Constants::SERVER_UNIVERSAL_NAME);
        if (!server) {
            util::diagnostics::printLine("GroupPrivate.sprayToAll:  no server in the proximity group; nothing sent");
            return;
        }
        // Checked before the direct sends, since a failure after them would leave the packet
        // delivered to only some members.
        packet.checkDistributionList(forServer.size());
    }
    for (const std::shared_ptr<GroupIndividual>& member : direct) member->newUnreliableData(packet, socket);
    if (!server) return;
    packet.setDistributionList(forServer);
    server->newUnreliableData(packet, socket);
}

}  // namespace kqm::veltra::comm
