#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "kqm/veltra/channels/ChannelSkeleton.h"
#include "kqm/veltra/channels/SystemListener.h"
#include "kqm/veltra/comm/Group.h"
#include "kqm/veltra/comm/Packet.h"
#include "platform/RefusalLog.h"

namespace kqm::veltra::channels {

// Channel 1: the framework's housekeeping messages between a client session and the server,
// sent as datagrams and each turned into one call on the channel's single listener. Every
// message the channel sends carries its session id in decimal as the sender name. The
// payloads after the packet header (all big-endian):
//
//   CLOCK_SYNCHRONIZATION  int64 originate, int64 receive (both 0 in a request; in a reply
//                          the request's sender clock and the replier's clock at its arrival)
//   CLIENT_SERVER_LATENCY  int64 latency in milliseconds
//   KEEP_ALIVE             nothing
//   PING                   string host, int32 UDP port, int32 reply mode, int64 stamp (0 in a
//                          probe; in a reply the sender clock of the ping answered)
//
// Each kind has one packet, made at construction and rewritten in place for every send
// (the keep-alive is never rewritten: it keeps the clock of its construction); sends of one
// kind are serialised by a lock per packet and may come from any thread. No operation
// raises: failures are printed.
class SystemChannel : public ChannelSkeleton {
public:
    static constexpr int32_t CHANNEL_NUMBER = 1;
    static constexpr int32_t CLOCK_SYNCHRONIZATION = 0;
    static constexpr int32_t CLIENT_SERVER_LATENCY = 1;
    static constexpr int32_t KEEP_ALIVE = 2;
    static constexpr int32_t PING = 3;
    static constexpr int16_t PING_REPLY_NONE = 0;
    static constexpr int16_t PING_REPLY_DIRECT = 1;
    static constexpr int16_t PING_REPLY_SERVER = 2;

    // The channel 1 of the session's backplane when it is a system channel; else a new one
    // with the id, handed to made to own. NullPointerException for a session without a
    // backplane.
    static SystemChannel& ofSession(Session& session, int32_t id, std::unique_ptr<SystemChannel>& made);

    // With session id 0: the server's channel.
    explicit SystemChannel(Session& session);
    // Made and entered into the session backplane's table as channel 1. The host written into
    // pings is the dotted address of Constants::LOCAL_HOST, the port the backplane's.
    SystemChannel(Session& session, int32_t id);

    // Makes l the listener, replacing any other; removeSystemListener leaves the channel
    // without one, whatever it is given. A listener is removed before it is freed and not
    // freed while a message may be in its call on another thread.
    void addSystemListener(SystemListener* l) { systemListener_.store(l); }
    void removeSystemListener(SystemListener*) { systemListener_.store(nullptr); }

    // A request: both values 0.
    void sendClockSynchronization(comm::Group& g);
    void sendClockSynchronization(comm::Group& g, int64_t originate, int64_t receive);
    void sendClientServerLatency(comm::Group& g, int64_t latency);
    void sendKeepAlive(comm::Group& g);
    // Sends the ping twice: two identical datagrams.
    void sendPing(comm::Group& g, int32_t replyMode, int64_t stamp);

    // One channel-1 message for the listener; dropped silently when there is none. An
    // unknown type or a payload that is cut is printed (the same line for the same source at
    // most once a second, see RefusalLog) and reaches no listener. A received
    // packet gives the listener its datagram's source; a bare message has none (port -1).
    void newNetworkPacket(const std::string& senderName, comm::Packet& packet, int32_t minorType, int64_t senderClock) override;
    void newNetworkData(const std::string& senderName, util::ByteArrayDataInputStream& in, int32_t minorType,
                        int64_t senderClock) override;

    const std::string& sessionID() const { return sessionID_; }

private:
    // One reusable packet and the lock that serialises its sends.
    struct Reusable {
        Reusable(const std::string& sender, int32_t type, int32_t room) : packet(sender, CHANNEL_NUMBER, type, room) {}
        std::mutex lock;
        comm::Packet packet;
    };
    // Rewrites the kind's packet with a fresh header, lets write add the payload and sends
    // it to g (times times); a failure is printed after the prefix.
    template <class Write>
    void send(Reusable& r, int32_t type, comm::Group& g, const char* failurePrefix, int times, Write&& write);
    void deliver(const std::string& senderName, util::ByteArrayDataInputStream& in, int32_t minorType, int64_t senderClock,
                 const PacketSource& source);

    std::atomic<SystemListener*> systemListener_{nullptr};
    const std::string sessionID_;
    const std::string localHostname_;
    const int32_t localPort_;
    Reusable syncPacket_;
    Reusable latencyPacket_;
    Reusable alivePacket_;
    Reusable pingPacket_;
    platform::RefusalLog unreadable_;      // of messages that do not read
    platform::RefusalLog failedMessages_;  // of messages whose listener failed
};

}  // namespace kqm::veltra::channels
