#pragma once

#include "kqm/veltra/listeners/PeerPacketProcessedListener.h"
#include "kqm/veltra/util/Notifier.h"

namespace kqm::veltra::notifiers {

// Received packets handled by the backplane (notification) and by the dispatcher
// (udpNotification).
class PeerPacketProcessedNotifier : public util::Notifier<listeners::PeerPacketProcessedListener> {
public:
    void notification() {
        notify([](listeners::PeerPacketProcessedListener& l) { l.peerPacketProcessed(); });
    }
    void udpNotification() {
        notify([](listeners::PeerPacketProcessedListener& l) { l.udpPeerPacketProcessed(); });
    }
};

}  // namespace kqm::veltra::notifiers
