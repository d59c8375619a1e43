#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "kqm/veltra/agents/system/Pings.h"
#include "kqm/veltra/channels/SystemListener.h"
#include "kqm/veltra/listeners/Heartbeat5Listener.h"
#include "kqm/veltra/listeners/Heartbeat60Listener.h"

namespace kqm::veltra::channels {
class SystemChannel;
}
namespace kqm::veltra::client {
class ClientSessionImpl;
}
namespace kqm::veltra::comm {
class GroupIndividual;
}
namespace kqm::veltra::util {
class NotificationDirectoryImpl;
}

namespace kqm::veltra::agents::system {

// A joined client session's system agent: it keeps the process's framework clock in step with
// the server's, reports the client's latency to the server, answers the server's keep-alives
// and the peers' direct pings, and measures round trips to other peers (latencyProbe).
//
// Clock synchronisation: until the first reply the agent sends the server a request on every
// 5-second beat; the beat after the first reply moves it to the 60-second beat. Each reply,
// with T1 = the request's clock (originate), T2 = the server's clock at its arrival (receive),
// T3 = the reply's clock and T4 = its arrival here, adds (T2 + T3 - T1 - T4) / 2 to the
// process-wide slew of util::Clock and reports (T4 - T1 - T3 + T2) / 2 as the latency, both
// halved toward zero. A reply whose terms do not fit 64 bits is dropped.
//
// Clock replies, keep-alives and direct pings count only when their datagram comes from the
// server's endpoint, the one its peer information names (the session's individual group of
// the server, taken when the agent first sends to it); any other is dropped without a word,
// so that the client answers no forged source.
//
// Listener calls come on the backplane's dispatcher thread, beats on the heartbeat thread,
// latencyProbe on the caller's. After destroy the agent is off every list; a call that a
// notification or the dispatcher took up before may still arrive, so the agent is freed only
// once the session's threads have stopped.
class ClientSystemAgent : public channels::SystemListener,
                          public listeners::Heartbeat5Listener,
                          public listeners::Heartbeat60Listener {
public:
    // Made once the session has joined, so that its id is known: takes the backplane's
    // channel 1 (or makes one with the session's id) and listens to it and to the 5-second
    // beat. Fails for a destroyed session.
    explicit ClientSystemAgent(client::ClientSessionImpl& session);
    ~ClientSystemAgent() override;
    ClientSystemAgent(const ClientSystemAgent&) = delete;
    ClientSystemAgent& operator=(const ClientSystemAgent&) = delete;

    void clockSynchronized(const std::string& senderName, int64_t senderClock, int64_t originate, int64_t receive,
                           int64_t arrival, const channels::PacketSource& source) override;
    // Latency reports are the server's business.
    void clientServerLatency(const std::string&, int64_t, int64_t, const channels::PacketSource&) override {}
    // Answered with one keep-alive to the server.
    void keepAlive(const std::string& senderName, int64_t senderClock, const channels::PacketSource& source) override;
    // A direct ping from the server's endpoint is answered to it (at Pings' rate); an answer
    // wakes the probe waiting for it; any other reply mode is ignored.
    void ping(const std::string& senderName, int64_t senderClock, const std::string& host, int32_t port, int32_t replyMode,
              int64_t stamp, const channels::PacketSource& source) override;
    // The round trip to the peer of "host:number:UDP port" (see Pings::latencyProbe).
    int64_t latencyProbe(const std::string& reference) { return pings_.latencyProbe(reference); }

    void heartbeat5() override;
    // Sends the server a clock synchronisation request.
    void heartbeat60() override;

    // Leaves the 60- and the 5-second beat, the channel's listener slot and the backplane's
    // channel table. Once only; the destructor calls it when it has not been done.
    void destroy();

    bool clockSynched() const { return clockSynched_.load(); }

private:
    ClientSystemAgent(client::ClientSessionImpl& session, util::NotificationDirectoryImpl& directory);

    // The server's individual group, asked of the session until it answers one and then kept.
    std::shared_ptr<comm::GroupIndividual> serverGroup();
    // The kept server group when the source is its endpoint; none otherwise.
    std::shared_ptr<comm::GroupIndividual> serverAt(const channels::PacketSource& source);

    std::unique_ptr<channels::SystemChannel> ownChannel_;  // when the backplane had no channel 1
    channels::SystemChannel& systemChannel;
    client::ClientSessionImpl& session;
    std::atomic<bool> clockSynched_{false};
    Pings pings_;

    std::mutex serverLock_;  // guards server_
    std::shared_ptr<comm::GroupIndividual> server_;
    std::mutex listsLock_;  // makes the beat's move between lists and destroy one step each
    bool destroyed_ = false;
};

}  // namespace kqm::veltra::agents::system
