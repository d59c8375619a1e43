/*
 * Fills a ring of packets from a UDP socket on one thread and gives them out to another. run
 * receives into the slot after the count, then raises the count under ringLock_ and signals
 * counted_; takePacket waits for that signal and swaps the packet out. The two ends are stopped
 * apart: stopDispatch releases the taker, destroy ends the receiving thread, and neither does the
 * other's work.
 */
#include "kqm/veltra/comm/PacketReceiver.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <exception>

#include "kqm/veltra/util/BackOff.h"
#include "kqm/veltra/util/Diagnostics.h"

namespace kqm::veltra::comm {

namespace {
// The slot of the packet after the one numbered count.
size_t slotAfter(int32_t count) { return static_cast<size_t>((int64_t{count} + 1) % PacketReceiver::PACKET_BUFFER_LENGTH); }
}  // namespace

PacketReceiver::PacketReceiver(std::shared_ptr<notifiers::UDPPeerPacketNotifier> udpPeerPacketNotifier,
                               std::shared_ptr<notifiers::FatalErrorInternalNotifier> fatalErrorInternalNotifier,
                               const platform::InetAddress& address)
    : sock_(std::make_shared<platform::DatagramSocket>(0, address)),
      udpPeerPacketNotifier_(std::move(udpPeerPacketNotifier)),
      fatalErrorInternalNotifier_(std::move(fatalErrorInternalNotifier)) {
    for (std::unique_ptr<Packet>& p : packetArray) p = std::make_unique<Packet>(Packet::DEFAULT_BUFFER_LENGTH);
}

PacketReceiver::~PacketReceiver() { destroy(0); }

void PacketReceiver::start() {
    thisThread = std::make_unique<util::VeltraThread>([this] { run(); }, THREAD_NAME);
    thisThread->start();
}

int32_t PacketReceiver::packetCount() const {
    const std::lock_guard<std::mutex> held(ringLock_);
    return packetCount_;
}

void PacketReceiver::run() {
    util::VeltraThread& thread = *thisThread;
    int32_t failures = 0;
    while (!thread.myisInterrupted()) {
        thread.incrementCounter();
        Packet* packet = nullptr;
        {
            const std::lock_guard<std::mutex> held(ringLock_);
            // The pointer stays good after the lock is released, because takePacket cannot reach
            // this slot: with a count of 40 the fill goes to packet 41 in slot 9, while the oldest
            // packet still given out is 10, in slot 10.
            packet = packetArray[slotAfter(packetCount_)].get();
        }
        try {
            packet->reset();
            packet->receive(*sock_);
        } catch (const std::exception& e) {
            if (thread.myisInterrupted()) return;
            util::diagnostics::printException("Exception PacketReceiver.run:  ", e);
            if (fatalErrorInternalNotifier_)
                fatalErrorInternalNotifier_->notification(std::string("PacketReceiver:  FATAL ERROR:  ") + e.what() + "\n");
            if (sock_->isShutDown()) return;  // it never receives again
            backOff(++failures);
            continue;
        }
        if (thread.myisInterrupted()) return;
        failures = 0;
        const int32_t length = packet->length();
        {
            const std::lock_guard<std::mutex> held(ringLock_);
            if (packetCount_ == INT32_MAX) {
                // The packet past INT32_MAX was filled in slot 0, as slotAfter reckons in 64 bits;
                // with the count at -1 the next packet goes into slot 0 again and becomes packet
                // 0.
                packetCount_ = -1;
                restarted_ = true;
            } else {
                ++packetCount_;
            }
        }
        counted_.notify_all();
        if (udpPeerPacketNotifier_) udpPeerPacketNotifier_->packetReceivedNotification(length * 8);
    }
}

void PacketReceiver::backOff(int32_t failures) {
    std::unique_lock<std::mutex> held(ringLock_);
    // Testing destroyed_ under the lock also ends the wait at once when destroy came before it
    // began.
    stopping_.wait_for(held, util::backOffPause(failures), [this] { return destroyed_; });
}

std::unique_ptr<Packet> PacketReceiver::takePacket(int32_t& lastPacketSeen, std::unique_ptr<Packet>& spare) {
    std::unique_lock<std::mutex> held(ringLock_);
    for (;;) {
        if (dispatchStopped_) return nullptr;
        if (restarted_) {
            restarted_ = false;
            // From -1 the taker waits for packet 0. An old number near INT32_MAX would win the max
            // below and point past the new count.
            lastPacketSeen = -1;
        }
        if (lastPacketSeen != packetCount_) break;
        counted_.wait(held);
    }
    // With 5 seen and 50 counted, max(5, 19) + 1 gives packet 20: 6 to 19 are dropped, and 20 to
    // 50 are the 31 still held.
    lastPacketSeen = std::max(lastPacketSeen, packetCount_ - PACKET_HISTORY_LENGTH) + 1;
    std::unique_ptr<Packet>& slot = packetArray[static_cast<size_t>(lastPacketSeen % PACKET_BUFFER_LENGTH)];
    std::unique_ptr<Packet> taken = std::move(slot);
    slot = std::move(spare);
    return taken;
}

void PacketReceiver::stopDispatch() {
    {
        const std::lock_guard<std::mutex> held(ringLock_);
        dispatchStopped_ = true;
    }
    counted_.notify_all();
}

std::string PacketReceiver::destroy(int32_t errorCode) {
    std::string text = "PacketReceiver:  destroy with error code " + std::to_string(errorCode) + "\n";
    {
        const std::lock_guard<std::mutex> held(ringLock_);
        if (destroyed_) return text;
        destroyed_ = true;
    }
    stopping_.notify_all();
    // The flag must be up before the shutdown, so that run takes the failing receive for a stop
    // and does not report it. The close comes after the join, since the thread may use the socket
    // until then.
    if (thisThread) thisThread->myinterrupt();
    sock_->shutdown();
    if (thisThread) thisThread->safeJoin();
    try {
        sock_->close();
    } catch (const std::exception&) {
        text += "PacketReceiver:  Unable to clean up sockets";
    }
    return text;
}

}  // namespace kqm::veltra::comm
