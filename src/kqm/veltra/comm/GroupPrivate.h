#pragma once

#include "kqm/veltra/comm/GroupMultipoint.h"

namespace kqm::veltra::comm {

// A group of peers that a client picks by name: a packet for it goes straight to the members
// the client reaches itself and through the server to the others.
class GroupPrivate : public GroupMultipoint {
public:
    using GroupMultipoint::sprayToAll;

    // Marks the packet DIST_PRIVATE; on a client the private spray below, on a server every
    // member in member order, directly.
    void newUnreliableData(GroupProximity* clientProximity, Packet& packet, platform::DatagramSocket& socket) override;

    // The private spray of a client. Members whose name is also a member of the proximity
    // group get the packet at once, in member order, without a list; the others are left to
    // the server: the packet then gets the distribution list of their peer numbers (the one
    // left first listed last) and goes once to the proximity group's member named
    // Constants::SERVER_UNIVERSAL_NAME, which relays it. When every member is reached
    // directly the server gets nothing.
    //
    // Nothing leaves when the part for the server cannot be sent: without the server in the
    // proximity group the spray prints a line and sends nothing; a list that the packet
    // cannot hold (Packet::checkDistributionList) fails to the caller before any datagram.
    void sprayToAll(Packet& packet, platform::DatagramSocket& socket, GroupProximity& proximity);
};

}  // namespace kqm::veltra::comm
