#pragma once

#include "kqm/veltra/comm/GroupMultipoint.h"

namespace kqm::veltra::comm {

// The peers that a client sends to directly: those the server reports near it, and always
// the server itself under Constants::SERVER_UNIVERSAL_NAME (its first proximity peer, from
// the join on).
class GroupProximity : public GroupMultipoint {
public:
    // Marks the packet DIST_PROXIMITY and sends it to every member in member order.
    void newUnreliableData(GroupProximity* clientProximity, Packet& packet, platform::DatagramSocket& socket) override;
};

}  // namespace kqm::veltra::comm
