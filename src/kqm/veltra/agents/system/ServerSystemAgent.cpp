/*
 * Answers the clients' clock requests, records their latency reports and removes clients that have
 * gone quiet. newSession and deleteSession keep sessions_, a table of groups indexed by session
 * id; clock and latency messages find their sender in it, and heartbeat30 walks it to warn or time
 * out. slotsLock_ guards the table, and slot returns a shared pointer, so a group outlives its
 * removal while a caller still uses it.
 */
#include "kqm/veltra/agents/system/ServerSystemAgent.h"

#include <optional>

#include "kqm/veltra/Session.h"
#include "kqm/veltra/channels/SystemChannel.h"
#include "kqm/veltra/comm/ChannelBackplane.h"
#include "kqm/veltra/comm/GroupSession.h"
#include "kqm/veltra/server/ServerManagement.h"
#include "kqm/veltra/server/SessionRecord.h"
#include "kqm/veltra/util/Clock.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"
#include "platform/Exceptions.h"
#include "platform/Numeric.h"

namespace kqm::veltra::agents::system {

// The session has to be live at this point, since its directory is dereferenced both in the
// initialiser list and in the body. The channel is joined last, when session events are already
// being heard.
ServerSystemAgent::ServerSystemAgent(Session& session, server::ServerManagement& server)
    : channel_(channels::SystemChannel::ofSession(session, 0, ownChannel_)),
      session_(session),
      server_(server),
      pings_(channel_, session.getNotificationDirectory()->udpPeerPacketNotifier()) {
    util::NotificationDirectoryImpl* directory = session.getNotificationDirectory();
    directory->addHeartbeat30Listener(this);
    directory->addSessionListener(this);
    channel_.addSystemListener(this);
}

ServerSystemAgent::~ServerSystemAgent() {
    channel_.removeSystemListener(this);
    if (util::NotificationDirectoryImpl* directory = session_.getNotificationDirectory()) {
        directory->removeSessionListener(this);
        directory->removeHeartbeat30Listener(this);
    }
    // Only a channel made by this agent is disabled; one the backplane already had is left in
    // service.
    if (ownChannel_) ownChannel_->disable();
}

void ServerSystemAgent::setKeepAliveValues(int32_t staleWarningCount, int32_t burst) {
    staleWarningCount_.store(staleWarningCount);
    burst_.store(burst);
}

void ServerSystemAgent::setServerClient(const std::string& universalName) {
    const int32_t id = server_.findClientSession(universalName);
    // An id of -1 leaves the earlier choice in place. The stored id is the one heartbeat30 skips,
    // so that client is neither warned nor timed out.
    if (id != -1) selfSessionID_.store(id);
}

std::shared_ptr<comm::GroupSession> ServerSystemAgent::slot(int32_t id) {
    // The id can come from the text of a sender name, so it is checked before it becomes an index.
    if (id < 0 || id >= SESSION_SLOTS) return nullptr;
    const std::lock_guard<std::mutex> held(slotsLock_);
    return sessions_[static_cast<size_t>(id)];
}

// Reads the sender name as a decimal session id: "12" looks in slot 12. A name that is no number,
// an id out of range and an empty slot all end in the same IOException, which the handlers here
// pass on to their caller.
std::shared_ptr<comm::GroupSession> ServerSystemAgent::sessionOf(const std::string& senderName) {
    const std::optional<int32_t> id = platform::num::parseInt(senderName);
    std::shared_ptr<comm::GroupSession> group = id ? slot(*id) : nullptr;
    if (!group) throw platform::IOException("no client session " + senderName);
    return group;
}

void ServerSystemAgent::clockSynchronized(const std::string& senderName, int64_t senderClock, int64_t, int64_t, int64_t arrival,
                                          const channels::PacketSource&) {
    // The request's own clock and its arrival time here go back together; the client receives them
    // as originate and receive, the T1 and T2 of its formula.
    channel_.sendClockSynchronization(*sessionOf(senderName), senderClock, arrival);
}

void ServerSystemAgent::clientServerLatency(const std::string& senderName, int64_t, int64_t latency,
                                            const channels::PacketSource&) {
    if (const std::shared_ptr<server::SessionRecord> record = sessionOf(senderName)->sessionRecord())
        record->clientServerLatency.store(latency);
}

void ServerSystemAgent::ping(const std::string&, int64_t senderClock, const std::string& host, int32_t port, int32_t replyMode,
                             int64_t, const channels::PacketSource& source) {
    if (replyMode == channels::SystemChannel::PING_REPLY_DIRECT) {
        pings_.answer(source, senderClock);
        return;
    }
    // Only an answer that woke a probe ends quietly. One whose probe has already left the table
    // falls through to the message, as does any other reply mode.
    if (replyMode == channels::SystemChannel::PING_REPLY_NONE && pings_.wake(host, port, source)) return;
    util::diagnostics::printLine("ServerSystemAgent:  Got ping that we shouldn't have!");
}

// Gives each quiet client a number of warnings before removing it. With a limit of 3 and a count
// that starts at 0 and is not reset meanwhile, three beats send keep-alives and raise the count to
// 3, and the fourth deletes the session. With a limit of 0 the first stale beat deletes it.
void ServerSystemAgent::heartbeat30() {
    const int64_t now = util::Clock::currentTime();
    for (int32_t id = 0; id < SESSION_SLOTS; ++id) {
        if (id == selfSessionID_.load()) continue;
        // slot has released slotsLock_ by the time it returns, so deleteSession can take it if the
        // deletion below calls back into this agent.
        const std::shared_ptr<comm::GroupSession> group = slot(id);
        const std::shared_ptr<server::SessionRecord> record = group ? group->sessionRecord() : nullptr;
        if (!record) continue;
        // A client last seen exactly STALE_WARNING ago already counts as stale.
        if (record->lastSeenTimestamp.load() + STALE_WARNING > now) continue;
        if (int64_t{record->staleWarningCount.load()} >= staleWarningCount_.load()) {
            util::diagnostics::printLine("Timing out " + std::to_string(record->sessionID) + "(" + record->hostAddress.toString() + ":" +
                                         std::to_string(record->clientUDPPort) + ")");
            server_.deleteClientSession(record->sessionID);
            continue;
        }
        // Read once, so that a concurrent setKeepAliveValues cannot change the length of a burst
        // under way.
        const int64_t burst = burst_.load();
        for (int64_t sent = 0; sent < burst; ++sent) {
            try {
                channel_.sendKeepAlive(*group);
            } catch (const std::exception& e) {
                util::diagnostics::printException("ServerSystemAgent.heartbeat30 (warn session):  ", e);
                break;
            }
        }
        // Counted even when a send failed and cut the burst short, so a client that cannot be
        // reached still moves toward its timeout.
        record->staleWarningCount.fetch_add(1);
    }
}

void ServerSystemAgent::newSession(int32_t sessionId, const std::shared_ptr<comm::Group>& sessionGroup) {
    if (sessionId < 0 || sessionId >= SESSION_SLOTS) return;
    const std::lock_guard<std::mutex> held(slotsLock_);
    // A group of another type casts to null and leaves the slot empty; a group already stored
    // under this id is replaced.
    sessions_[static_cast<size_t>(sessionId)] = std::dynamic_pointer_cast<comm::GroupSession>(sessionGroup);
}

void ServerSystemAgent::deleteSession(int32_t sessionId) {
    if (sessionId < 0 || sessionId >= SESSION_SLOTS) return;
    const std::lock_guard<std::mutex> held(slotsLock_);
    sessions_[static_cast<size_t>(sessionId)].reset();
}

}  // namespace kqm::veltra::agents::system
