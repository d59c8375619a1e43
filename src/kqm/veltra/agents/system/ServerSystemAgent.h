#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "kqm/veltra/agents/system/Pings.h"
#include "kqm/veltra/channels/SystemListener.h"
#include "kqm/veltra/listeners/Heartbeat30Listener.h"
#include "kqm/veltra/listeners/SessionListener.h"

namespace kqm::veltra {
class Session;
}
namespace kqm::veltra::channels {
class SystemChannel;
}
namespace kqm::veltra::comm {
class GroupSession;
}
namespace kqm::veltra::server {
class ServerManagement;
}

namespace kqm::veltra::agents::system {

// The server session's system agent: it answers the clients' clock synchronisation requests
// and direct pings, keeps their latency reports in their records, and every 30 seconds warns the clients that
// have fallen silent with bursts of keep-alives and deletes those that stay silent. The packet
// filter refreshes a record whenever its client is heard from.
//
// Listener calls come on the backplane's dispatcher thread, beats on the heartbeat thread, the
// session's enter and delete calls on the command threads; the slots are read and written under
// a lock of their own, never held while sending or deleting.
class ServerSystemAgent : public channels::SystemListener, public listeners::Heartbeat30Listener, public listeners::SessionListener {
public:
    static constexpr int32_t SESSION_SLOTS = 500;
    static constexpr int64_t STALE_WARNING = 25000;

    // Takes the backplane's channel 1, or makes the server's system channel when there is none;
    // registers with the session's directory and with the channel.
    ServerSystemAgent(Session& session, server::ServerManagement& server);
    ~ServerSystemAgent() override;
    ServerSystemAgent(const ServerSystemAgent&) = delete;
    ServerSystemAgent& operator=(const ServerSystemAgent&) = delete;

    // Process-wide: the stale checks with a warning before a silent client is timed out, and
    // the keep-alives of each warning. 2147483647 and 0 turn both off.
    static void setKeepAliveValues(int32_t staleWarningCount, int32_t burst);
    // The hosting process's own client, which the stale check skips; a name that is no client's
    // changes nothing.
    void setServerClient(const std::string& universalName);

    void clockSynchronized(const std::string& senderName, int64_t senderClock, int64_t originate, int64_t receive,
                           int64_t arrival, const channels::PacketSource& source) override;
    void clientServerLatency(const std::string& senderName, int64_t senderClock, int64_t latency,
                             const channels::PacketSource& source) override;
    void keepAlive(const std::string&, int64_t, const channels::PacketSource&) override {}
    // A direct ping is answered to its datagram's source. An answer to a probe of this agent
    // wakes it; any other ping prints "ServerSystemAgent:  Got ping that we shouldn't have!".
    void ping(const std::string& senderName, int64_t senderClock, const std::string& host, int32_t port, int32_t replyMode,
              int64_t stamp, const channels::PacketSource& source) override;
    // The round trip to the peer of "host:number:UDP port" (see Pings::latencyProbe).
    int64_t latencyProbe(const std::string& reference) { return pings_.latencyProbe(reference); }
    void heartbeat30() override;
    void newSession(int32_t sessionId, const std::shared_ptr<comm::Group>& sessionGroup) override;
    void deleteSession(int32_t sessionId) override;

private:
    // The slot of the sender's decimal session id; IOException for a name that is no number, an
    // id out of range or an empty slot (the channel prints it).
    std::shared_ptr<comm::GroupSession> sessionOf(const std::string& senderName);
    std::shared_ptr<comm::GroupSession> slot(int32_t id);

    static inline std::atomic<int64_t> staleWarningCount_{5};
    static inline std::atomic<int64_t> burst_{5};
    static inline std::atomic<int32_t> selfSessionID_{-1};

    std::mutex slotsLock_;  // guards sessions_
    std::array<std::shared_ptr<comm::GroupSession>, SESSION_SLOTS> sessions_;
    std::unique_ptr<channels::SystemChannel> ownChannel_;  // when the backplane had no channel 1
    channels::SystemChannel& channel_;
    Session& session_;
    server::ServerManagement& server_;
    Pings pings_;
};

}  // namespace kqm::veltra::agents::system
