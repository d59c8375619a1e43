/*
 * Packs clock, latency, keep-alive and ping messages into reusable packets, and unpacks received
 * ones into calls on one listener. Outgoing messages share the send template, except the
 * keep-alive, whose packet goes out as it was built. Incoming ones enter through newNetworkPacket
 * or newNetworkData, which differ in the source they report and meet in deliver. Each packet has
 * its own lock, so a slow ping does not hold up a latency report, while the listener is an atomic
 * pointer read once per message.
 */
#include "kqm/veltra/channels/SystemChannel.h"

#include <exception>

#include "kqm/veltra/Session.h"
#include "kqm/veltra/comm/ChannelBackplane.h"
#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/util/Clock.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "platform/Exceptions.h"

namespace kqm::veltra::channels {

namespace {
// Where a message came from, for its refusal line: its datagram's address, else its sender.
std::string sourceText(const PacketSource& source, const std::string& senderName) {
    // The port is left out, so messages from different ports of one host count as one source in
    // the refusal logs.
    return source.isDatagram() ? source.address.toString() : senderName;
}
}  // namespace

SystemChannel& SystemChannel::ofSession(Session& session, int32_t id, std::unique_ptr<SystemChannel>& made) {
    comm::ChannelBackplane* backplane = session.getChannelBackplane();
    if (!backplane) throw platform::NullPointerException("a system channel for a session without a backplane");
    // The cast gives null both for an empty entry and for a channel of another class; either way a
    // new channel is made, whose constructor enters itself under the number. When an existing one
    // is returned, made stays untouched and the caller owns nothing.
    if (auto* channel = dynamic_cast<SystemChannel*>(backplane->getChannel(CHANNEL_NUMBER))) return *channel;
    made = std::make_unique<SystemChannel>(session, id);
    return *made;
}

SystemChannel::SystemChannel(Session& session) : SystemChannel(session, 0) {}

// The packets are built from sessionID_, so it must stay declared before them in the class:
// members are initialised in declaration order. The room is 16 bytes for two int64 values and 8
// for one; the ping's 1024 hold the host text beside 16 bytes of port, reply mode and stamp.
SystemChannel::SystemChannel(Session& session, int32_t id)
    : ChannelSkeleton(session, CHANNEL_NUMBER),
      sessionID_(std::to_string(id)),
      localHostname_(comm::Constants::LOCAL_HOST().toString()),
      localPort_(getChannelBackplane()->localUDPPort()),
      syncPacket_(sessionID_, CLOCK_SYNCHRONIZATION, 16),
      latencyPacket_(sessionID_, CLIENT_SERVER_LATENCY, 8),
      alivePacket_(sessionID_, KEEP_ALIVE, 0),
      pingPacket_(sessionID_, PING, 1024) {
    enable();
}

template <class Write>
void SystemChannel::send(Reusable& r, int32_t type, comm::Group& g, const char* failurePrefix, int times, Write&& write) {
    // Held until the last send is done, since another thread rewriting the packet in between would
    // change what goes out.
    const std::lock_guard<std::mutex> held(r.lock);
    try {
        r.packet.resetOutgoing(sessionID_, CHANNEL_NUMBER, type);
        write(*r.packet.outputStream());
        // If the first of several sends throws, the remaining ones are skipped and one failure is
        // printed.
        for (int i = 0; i < times; ++i) getChannelBackplane()->sendPacket(g, r.packet, false);
    } catch (const std::exception& e) {
        util::diagnostics::printException(failurePrefix, e);
    }
}

void SystemChannel::sendClockSynchronization(comm::Group& g) { sendClockSynchronization(g, 0, 0); }

// For a request stamped 1000 by its sender and taken in at 1040 on this side, the reply carries
// originate 1000 and receive 1040.
void SystemChannel::sendClockSynchronization(comm::Group& g, int64_t originate, int64_t receive) {
    send(syncPacket_, CLOCK_SYNCHRONIZATION, g, "SystemChannel.sendClockSynchronization (packet sending): ", 1,
         [&](util::ByteArrayDataOutputStream& out) {
             out.writeLong(originate);
             out.writeLong(receive);
         });
}

void SystemChannel::sendClientServerLatency(comm::Group& g, int64_t latency) {
    send(latencyPacket_, CLIENT_SERVER_LATENCY, g, "SystemChannel.sendClientServerLatency (packet sending): ", 1,
         [&](util::ByteArrayDataOutputStream& out) { out.writeLong(latency); });
}

void SystemChannel::sendKeepAlive(comm::Group& g) {
    const std::lock_guard<std::mutex> held(alivePacket_.lock);
    try {
        // The header is not reset, so the sender clock that a receiver sees does not tell when
        // this datagram left.
        getChannelBackplane()->sendPacket(g, alivePacket_.packet, false);
    } catch (const std::exception& e) {
        util::diagnostics::printException("Exception SystemChannel.sendKeepAlive (sending packet):", e);
    }
}

void SystemChannel::sendPing(comm::Group& g, int32_t replyMode, int64_t stamp) {
    // With times at 2, a receiver that gets both datagrams calls its listener twice with equal
    // values, so a ping listener has to tolerate duplicates.
    send(pingPacket_, PING, g, "Exception SystemChannel.sendPing (sending packet):", 2, [&](util::ByteArrayDataOutputStream& out) {
        out.writeUTF(localHostname_);
        out.writeInt(localPort_);
        out.writeInt(replyMode);
        out.writeLong(stamp);
    });
}

void SystemChannel::newNetworkPacket(const std::string& senderName, comm::Packet& packet, int32_t minorType, int64_t senderClock) {
    util::ByteArrayDataInputStream* in = packet.inputStream();
    if (!in) throw platform::IllegalStateException("an outgoing packet handed to a channel");
    deliver(senderName, *in, minorType, senderClock, PacketSource{packet.sourceAddress(), packet.sourcePort()});
}

void SystemChannel::newNetworkData(const std::string& senderName, util::ByteArrayDataInputStream& in, int32_t minorType,
                                   int64_t senderClock) {
    // The default source has port -1, so refusals of such a message are logged under the sender
    // name.
    deliver(senderName, in, minorType, senderClock, PacketSource{});
}

void SystemChannel::deliver(const std::string& senderName, util::ByteArrayDataInputStream& in, int32_t minorType,
                            int64_t senderClock, const PacketSource& source) {
    // Loaded once, so the null test and the call use the same listener even if another thread
    // replaces it meanwhile.
    SystemListener* const listener = systemListener_.load();
    if (!listener) return;
    try {
        switch (minorType) {
            case CLOCK_SYNCHRONIZATION: {
                const int64_t originate = in.readLong();
                const int64_t receive = in.readLong();
                listener->clockSynchronized(senderName, senderClock, originate, receive, util::Clock::currentTime(), source);
                break;
            }
            case CLIENT_SERVER_LATENCY: {
                const int64_t latency = in.readLong();
                listener->clientServerLatency(senderName, senderClock, latency, source);
                break;
            }
            case KEEP_ALIVE: listener->keepAlive(senderName, senderClock, source); break;
            case PING: {
                // The fields go into locals one statement at a time because the evaluation order
                // of function arguments is unspecified, and the reads must follow the order in
                // which sendPing writes.
                const std::string host = in.readUTF();
                const int32_t port = in.readInt();
                const int32_t replyMode = in.readInt();
                const int64_t stamp = in.readLong();
                listener->ping(senderName, senderClock, host, port, replyMode, stamp, source);
                break;
            }
            default: throw platform::Exception("Illegal update type (System)." + std::to_string(minorType));
        }
    } catch (const platform::IOException& e) {
        // An IOException thrown by the listener itself also ends here and is printed as a parsing
        // failure.
        util::diagnostics::printRefusal(unreadable_, sourceText(source, senderName), "PeerComm.update (packet parsing): ", e);
    } catch (const std::exception& e) {
        util::diagnostics::printRefusal(failedMessages_, sourceText(source, senderName), "PeerComm.update (packet processing): ", e);
    } catch (...) {
        util::diagnostics::printUnknownException("PeerComm.update (packet processing): ");
    }
}

}  // namespace kqm::veltra::channels
