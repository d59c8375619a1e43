/*
 * Carries received packets from the receiver's ring to the backplane. start makes the thread, run
 * keeps trading its spare packet for the next counted one, and destroy ends both the loop and its
 * wait. The packet just handled becomes the next spare, so the loop needs no new packet for each
 * round.
 */
#include "kqm/veltra/comm/PacketDispatcher.h"

#include <exception>

#include "kqm/veltra/comm/ChannelBackplaneImpl.h"
#include "kqm/veltra/util/Diagnostics.h"

namespace kqm::veltra::comm {

PacketDispatcher::PacketDispatcher(ChannelBackplaneImpl& backplane, PacketReceiver& receiver,
                                   std::shared_ptr<notifiers::PeerPacketProcessedNotifier> peerPacketProcessedNotifier)
    : channelBackplane_(backplane), receiver_(receiver), peerPacketProcessedNotifier_(std::move(peerPacketProcessedNotifier)) {}

PacketDispatcher::~PacketDispatcher() { destroy(0); }

void PacketDispatcher::start() {
    thisThread = std::make_unique<util::VeltraThread>([this] { run(); }, THREAD_NAME);
    thisThread->start();
}

void PacketDispatcher::run() {
    util::VeltraThread& thread = *thisThread;
    std::unique_ptr<Packet> spare = std::make_unique<Packet>(Packet::DEFAULT_BUFFER_LENGTH);
    int32_t lastPacketSeen = -1;
    while (!thread.myisInterrupted()) {
        thread.incrementCounter();
        // The call moves spare into the ring, so spare is empty until the handled packet takes its
        // place at the end of the round.
        std::unique_ptr<Packet> packet = receiver_.takePacket(lastPacketSeen, spare);
        if (!packet) return;
        lastPacketSeen_.store(lastPacketSeen);
        try {
            channelBackplane_.newNetworkData(*packet);
        } catch (const std::exception& e) {
            util::diagnostics::printException("Exception PacketDispatcher.run:  ", e);
        } catch (...) {
            util::diagnostics::printUnknownException("Exception PacketDispatcher.run:  ");
        }
        if (peerPacketProcessedNotifier_) peerPacketProcessedNotifier_->udpNotification();
        spare = std::move(packet);
    }
}

std::string PacketDispatcher::destroy(int32_t errorCode) {
    const std::string text = "PacketDispatcher:  destroy with error code " + std::to_string(errorCode) + "\n";
    if (destroyed_.exchange(true)) return text;
    // The flag goes up first and the join comes last: a join before stopDispatch would wait for a
    // thread still asleep in takePacket.
    if (thisThread) thisThread->myinterrupt();
    receiver_.stopDispatch();
    if (thisThread) thisThread->safeJoin();
    return text;
}

}  // namespace kqm::veltra::comm
