#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/comm/PacketReceiver.h"
#include "kqm/veltra/notifiers/PeerPacketProcessedNotifier.h"
#include "kqm/veltra/util/VeltraThread.h"

namespace kqm::veltra::comm {

class ChannelBackplaneImpl;

// The handing half of a backplane's UDP side: a thread ("Veltra.comm.DatagramDispatch") that
// takes each counted packet out of the receiver's ring (PacketReceiver::takePacket), trading
// its one spare packet for it, hands it to the backplane's newNetworkData and then tells the
// peer-packet-processed notifier (udpNotification). This thread is the one on which
// datagrams reach the packet filter and the channels. A failure that escapes the backplane
// is printed ("Exception PacketDispatcher.run:  " and its message) and the next packet is
// served.
//
// The backplane and the receiver outlive the dispatcher's thread.
class PacketDispatcher {
public:
    static constexpr const char* THREAD_NAME = "Veltra.comm.DatagramDispatch";

    PacketDispatcher(ChannelBackplaneImpl& backplane, PacketReceiver& receiver,
                     std::shared_ptr<notifiers::PeerPacketProcessedNotifier> peerPacketProcessedNotifier);
    PacketDispatcher(const PacketDispatcher&) = delete;
    PacketDispatcher& operator=(const PacketDispatcher&) = delete;
    // Stops the thread first when destroy has not.
    ~PacketDispatcher();

    // Starts the thread; once.
    void start();
    // Stops the thread: sets its stop flag, wakes it and waits for it (not when called on it;
    // a packet being handled is finished first). Returns
    // "PacketDispatcher:  destroy with error code <code>\n"; a second call only reports.
    std::string destroy(int32_t errorCode);

    // The number of the last packet handed on; -1 at first.
    int32_t lastPacketSeen() const { return lastPacketSeen_.load(); }

private:
    void run();

    ChannelBackplaneImpl& channelBackplane_;
    PacketReceiver& receiver_;
    std::atomic<int32_t> lastPacketSeen_{-1};
    const std::shared_ptr<notifiers::PeerPacketProcessedNotifier> peerPacketProcessedNotifier_;
    std::unique_ptr<util::VeltraThread> thisThread;
    std::atomic<bool> destroyed_{false};
};

}  // namespace kqm::veltra::comm
