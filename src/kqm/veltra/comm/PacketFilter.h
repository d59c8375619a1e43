#pragma once

#include <cstdint>
#include <string>

namespace kqm::veltra::comm {

class Packet;

// Sees every packet that a backplane receives before the packet's channel does, with the
// fields of its header and the framework clock's time of receipt; true lets the message
// through to the channel. Called on the backplane's dispatcher thread and on the command
// link's threads, possibly at once.
class PacketFilter {
public:
    virtual ~PacketFilter() = default;
    virtual bool newNetworkData(const std::string& senderName, Packet& packet, int8_t distribution, int32_t listOffset,
                                int32_t majorType, int64_t senderClock, int64_t timeOfReceipt) = 0;
};

}  // namespace kqm::veltra::comm
