#pragma once

namespace kqm::veltra::listeners {

// Told after a received packet was handled: by the channel backplane (peerPacketProcessed)
// and by the packet dispatcher (udpPeerPacketProcessed).
class PeerPacketProcessedListener {
public:
    virtual ~PeerPacketProcessedListener() = default;
    virtual void peerPacketProcessed() = 0;
    virtual void udpPeerPacketProcessed() = 0;
};

}  // namespace kqm::veltra::listeners
