/*
 * Runs the client's half of the clock exchange and answers the server's keep-alives and direct
 * pings. heartbeat60 sends a request to the group that serverGroup fetches and keeps; the reply
 * reaches clockSynchronized, which shifts the clock, reports the latency and sets the flag that
 * lets heartbeat5 move to the slower beat. serverAt compares sources with the kept group, so until
 * a beat has stored one, clock replies, keep-alives and direct pings are dropped.
 */
#include "kqm/veltra/agents/system/ClientSystemAgent.h"

#include <exception>
#include <limits>

#include "kqm/veltra/Session.h"
#include "kqm/veltra/channels/SystemChannel.h"
#include "kqm/veltra/client/ClientSessionImpl.h"
#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/util/Clock.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "kqm/veltra/util/Exceptions.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"
#include "platform/Exceptions.h"

namespace kqm::veltra::agents::system {

namespace {

bool fits64(__int128 v) {
    return v >= std::numeric_limits<int64_t>::min() && v <= std::numeric_limits<int64_t>::max();
}

// Evaluated as an argument of the delegated constructor, so a destroyed session throws before a
// channel is made or a listener registered.
util::NotificationDirectoryImpl& directoryOf(client::ClientSessionImpl& session) {
    util::NotificationDirectoryImpl* directory = session.getNotificationDirectory();
    if (!directory) throw util::InvalidSessionException("Veltra session has been destroyed");
    return *directory;
}

}  // namespace

ClientSystemAgent::ClientSystemAgent(client::ClientSessionImpl& session) : ClientSystemAgent(session, directoryOf(session)) {}

// Members are initialised in the order the class declares them: ownChannel_ has to come before
// systemChannel, since ofSession may fill it while the reference is bound, and pings_ after
// systemChannel, which it refers to.
ClientSystemAgent::ClientSystemAgent(client::ClientSessionImpl& session, util::NotificationDirectoryImpl& directory)
    : systemChannel(channels::SystemChannel::ofSession(session, session.getID(), ownChannel_)),
      session(session),
      pings_(systemChannel, directory.udpPeerPacketNotifier()) {
    // Nothing after the channel is made may fail: a channel of ours is in the backplane's table.
    systemChannel.addSystemListener(this);
    directory.addHeartbeat5Listener(this);
}

ClientSystemAgent::~ClientSystemAgent() { destroy(); }

void ClientSystemAgent::destroy() {
    // Held to the end so that heartbeat5 cannot re-register the agent behind this call: either its
    // move between lists is complete and the removals below undo it, or it finds destroyed_ set
    // and returns.
    const std::lock_guard<std::mutex> held(listsLock_);
    if (destroyed_) return;
    destroyed_ = true;
    if (util::NotificationDirectoryImpl* directory = session.getNotificationDirectory()) {
        directory->removeHeartbeat60Listener(this);
        directory->removeHeartbeat5Listener(this);
    }
    systemChannel.removeSystemListener(this);
    systemChannel.disable();
}

std::shared_ptr<comm::GroupIndividual> ClientSystemAgent::serverGroup() {
    {
        const std::lock_guard<std::mutex> held(serverLock_);
        if (server_) return server_;
    }
    // Outside the lock: the session may ask the server over the command link.
    std::shared_ptr<comm::GroupIndividual> found = session.getIndividualGroup(std::string(Session::SERVER_UNIVERSAL_NAME));
    const std::lock_guard<std::mutex> held(serverLock_);
    // Two callers may have asked at once; the first to store wins and both return its group. A
    // group without a remote address is not kept, because serverAt would have nothing to compare,
    // so the next call asks again.
    if (!server_ && found && found->remoteHostAddress()) server_ = std::move(found);
    return server_;
}

std::shared_ptr<comm::GroupIndividual> ClientSystemAgent::serverAt(const channels::PacketSource& source) {
    const std::lock_guard<std::mutex> held(serverLock_);
    if (!server_ || !source.isDatagram()) return nullptr;
    if (server_->remoteHostAddress() != source.address || server_->remoteHostPort() != source.port) return nullptr;
    return server_;
}

void ClientSystemAgent::clockSynchronized(const std::string&, int64_t senderClock, int64_t originate, int64_t receive,
                                          int64_t arrival, const channels::PacketSource& source) {
    const std::shared_ptr<comm::GroupIndividual> server = serverAt(source);
    if (!server) return;
    // Widened to 128 bits because a sum of four 64-bit terms can overflow 64 bits, which is
    // undefined for signed integers.
    const __int128 t1 = originate, t2 = receive, t3 = senderClock, t4 = arrival;
    // Example: the server's clock is 100 ahead, each way takes 20 and the server 5. Then T1 =
    // 1000, T2 = 1120, T3 = 1125 and T4 = 1045, so the offset is 200, halved to 100, and the round
    // trip is 40, halved to 20.
    const __int128 offset = t2 + t3 - t1 - t4;
    const __int128 roundTrip = t4 - t1 - t3 + t2;
    // Tested before anything is changed: a dropped reply leaves the slew and the flag as they
    // were, so an agent not yet synchronised stays on the 5-second beat.
    if (!fits64(offset) || !fits64(roundTrip)) {
        util::diagnostics::printLine("ClientSystemAgent.clockSynchronized:  dropped a reply whose clock terms overflow 64 bits");
        return;
    }
    clockSynched_.store(true);
    util::Clock::updateSlew(static_cast<int64_t>(offset) / 2);
    systemChannel.sendClientServerLatency(*server, static_cast<int64_t>(roundTrip) / 2);
}

void ClientSystemAgent::keepAlive(const std::string&, int64_t, const channels::PacketSource& source) {
    if (const std::shared_ptr<comm::GroupIndividual> server = serverAt(source)) systemChannel.sendKeepAlive(*server);
}

void ClientSystemAgent::ping(const std::string&, int64_t senderClock, const std::string& host, int32_t port, int32_t replyMode,
                             int64_t, const channels::PacketSource& source) {
    if (replyMode == channels::SystemChannel::PING_REPLY_DIRECT) {
        // A direct ping needs the endpoint check here, whereas an answer does not: wake itself
        // compares the source with the endpoint each probe pinged.
        if (serverAt(source)) pings_.answer(source, senderClock);
    }
    else if (replyMode == channels::SystemChannel::PING_REPLY_NONE) pings_.wake(host, port, source);
}

void ClientSystemAgent::heartbeat5() {
    // This branch runs without listsLock_, since heartbeat60 may wait on the command link and
    // would otherwise hold up destroy.
    if (!clockSynched_.load()) {
        heartbeat60();
        return;
    }
    const std::lock_guard<std::mutex> held(listsLock_);
    util::NotificationDirectoryImpl* directory = session.getNotificationDirectory();
    if (destroyed_ || !directory) return;
    directory->removeHeartbeat5Listener(this);
    directory->addHeartbeat60Listener(this);
}

void ClientSystemAgent::heartbeat60() {
    std::shared_ptr<comm::GroupIndividual> server;
    try {
        server = serverGroup();
        // A missing group is turned into an exception so that it shares the log and return below.
        // Nothing is stored in that case, and the next beat tries again.
        if (!server) throw platform::IOException("no peer named " + std::string(Session::SERVER_UNIVERSAL_NAME));
    } catch (const std::exception& e) {
        util::diagnostics::printLine("ClientSystemAgent.heartbeat60 (sending clock synchronization):  server not yet bound");
        util::diagnostics::printLine(e.what());
        return;
    }
    systemChannel.sendClockSynchronization(*server);
}

}  // namespace kqm::veltra::agents::system
