#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/notifiers/FatalErrorInternalNotifier.h"
#include "kqm/veltra/notifiers/UDPPeerPacketNotifier.h"
#include "kqm/veltra/util/VeltraThread.h"
#include "platform/DatagramSocket.h"
#include "platform/InetAddress.h"

namespace kqm::veltra::comm {

// The receiving half of a backplane's UDP side: a thread ("Veltra.comm.DatagramReceive")
// that drains the backplane's socket into a ring of 32 incoming packets of
// Packet::DEFAULT_BUFFER_LENGTH bytes (a longer datagram is cut), counts each packet and
// hands it to the backplane's PacketDispatcher through the ring.
//
// The hand-off: packet n (counting from 0) is filled in slot n % 32. The receiver fills the
// slot after the last counted packet and counts a packet only once it is complete; the
// dispatcher takes a counted packet out of its slot in exchange for a spare one, and never
// lags more than PACKET_HISTORY_LENGTH packets behind (older ones are dropped). The count
// and the slots' packets are guarded by one lock, held for the count and the exchange
// only, never while a datagram is awaited or a packet handled, so the slot being filled is
// never the one taken, and a counted packet's bytes are seen whole. Nothing is allocated
// per datagram. After INT32_MAX packets the count starts again at -1 (the packet that
// overflowed it is dropped) and the dispatcher follows it from 0.
//
// A receive failure is printed and told to the fatal-error notifier; the receiver then
// waits a little, longer after each failure in a row, and goes on, or ends when its socket
// has been shut down.
class PacketReceiver {
public:
    static constexpr int32_t PACKET_BUFFER_LENGTH = 32;
    static constexpr int32_t PACKET_HISTORY_LENGTH = 31;
    static constexpr const char* THREAD_NAME = "Veltra.comm.DatagramReceive";

    // Makes the ring and opens the socket on a free port of the address; the socket's
    // failure passes out.
    PacketReceiver(std::shared_ptr<notifiers::UDPPeerPacketNotifier> udpPeerPacketNotifier,
                   std::shared_ptr<notifiers::FatalErrorInternalNotifier> fatalErrorInternalNotifier,
                   const platform::InetAddress& address);
    PacketReceiver(const PacketReceiver&) = delete;
    PacketReceiver& operator=(const PacketReceiver&) = delete;
    // Stops the thread first when destroy has not.
    ~PacketReceiver();

    // Starts the thread; once.
    void start();
    // Stops the thread: sets its stop flag, shuts the socket down (which wakes the receive),
    // waits for the thread (not when called on it) and closes the socket. Returns
    // "PacketReceiver:  destroy with error code <code>\n", with
    // "PacketReceiver:  Unable to clean up sockets" when the socket failed to close. A second
    // call only reports. The object stays valid until freed.
    std::string destroy(int32_t errorCode);

    // The socket, on which the backplane also sends.
    platform::DatagramSocket& socket() { return *sock_; }
    int32_t localPort() const { return sock_->getLocalPort(); }
    // The number of the last packet counted; -1 before the first.
    int32_t packetCount() const;

    // The dispatcher's side. Waits until a packet after lastPacketSeen has been counted, then
    // moves lastPacketSeen on to it, or to the oldest of the last PACKET_HISTORY_LENGTH
    // when more are waiting, puts spare into that packet's slot and returns the packet. Once
    // stopDispatch has been called it returns none at once and keeps spare.
    std::unique_ptr<Packet> takePacket(int32_t& lastPacketSeen, std::unique_ptr<Packet>& spare);
    // Wakes takePacket for good.
    void stopDispatch();

private:
    void run();
    // After the failures-th failure in a row: waits a little (cut short by destroy).
    void backOff(int32_t failures);

    std::shared_ptr<platform::DatagramSocket> sock_;
    const std::shared_ptr<notifiers::UDPPeerPacketNotifier> udpPeerPacketNotifier_;
    const std::shared_ptr<notifiers::FatalErrorInternalNotifier> fatalErrorInternalNotifier_;
    std::unique_ptr<util::VeltraThread> thisThread;

    mutable std::mutex ringLock_;  // guards the fields below
    std::condition_variable counted_;  // a packet was counted, or the dispatch stops
    std::condition_variable stopping_;  // destroy: cuts a back-off short
    std::array<std::unique_ptr<Packet>, PACKET_BUFFER_LENGTH> packetArray;
    int32_t packetCount_ = -1;
    bool restarted_ = false;  // the count started again since the dispatcher last looked
    bool dispatchStopped_ = false;
    bool destroyed_ = false;
};

}  // namespace kqm::veltra::comm
