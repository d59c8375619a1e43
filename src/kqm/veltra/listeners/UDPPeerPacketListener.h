#pragma once

#include <cstdint>

#include "platform/InetAddress.h"

namespace kqm::veltra::listeners {

// Told of every datagram received and sent, with its size in bits (bytes times 8).
class UDPPeerPacketListener {
public:
    virtual ~UDPPeerPacketListener() = default;
    virtual void udpPeerPacketReceived(int32_t sizeInBits) = 0;
    virtual void udpPeerPacketSent(int32_t sizeInBits, const platform::InetAddress& destination) = 0;
};

}  // namespace kqm::veltra::listeners
