/*
 * Passes datagram sizes to the packet listeners through the inherited notify; the caller must
 * already have converted bytes to bits.
 */
#pragma once

#include <cstdint>

#include "kqm/veltra/listeners/UDPPeerPacketListener.h"
#include "kqm/veltra/util/Notifier.h"

namespace kqm::veltra::notifiers {

// Datagrams sent and received, with their sizes in bits.
class UDPPeerPacketNotifier : public util::Notifier<listeners::UDPPeerPacketListener> {
public:
    void packetSentNotification(int32_t sizeInBits, const platform::InetAddress& destination) {
        // The destination is captured by reference, so the lambda must not be kept beyond this
        // call.
        notify([&](listeners::UDPPeerPacketListener& l) { l.udpPeerPacketSent(sizeInBits, destination); });
    }
    void packetReceivedNotification(int32_t sizeInBits) {
        notify([&](listeners::UDPPeerPacketListener& l) { l.udpPeerPacketReceived(sizeInBits); });
    }
};

}  // namespace kqm::veltra::notifiers
