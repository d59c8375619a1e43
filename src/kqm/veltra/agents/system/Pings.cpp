/*
 * Answers direct pings and measures round trips to peers. latencyProbe parses its reference,
 * enters a wake-up in probes_, sends a direct ping and sleeps; wake ends that sleep when the
 * matching answer arrives, and leave clears the entry if none did. lock_ covers the table and the
 * wake-ups, and is not held while a ping is sent or a probe sleeps.
 */
#include "kqm/veltra/agents/system/Pings.h"

#include <optional>
#include <string_view>
#include <vector>

#include "kqm/veltra/channels/SystemChannel.h"
#include "kqm/veltra/comm/GroupEndpoint.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "kqm/veltra/util/TimeSource.h"
#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "platform/Resolver.h"
#include "platform/Strings.h"

namespace kqm::veltra::agents::system {

namespace {

// A field that is absent fails the same way as one that does not parse: "host:1" has two fields,
// so asking for index 2 throws.
int32_t decimal(const std::vector<std::string_view>& fields, size_t index) {
    const std::optional<int32_t> value = index < fields.size() ? platform::num::parseInt(fields[index]) : std::nullopt;
    if (!value) {
        const std::string text = index < fields.size() ? std::string(fields[index]) : std::string();
        throw platform::NumberFormatException("For input string: \"" + text + "\"");
    }
    return *value;
}

}  // namespace

Pings::Pings(channels::SystemChannel& channel, std::shared_ptr<notifiers::UDPPeerPacketNotifier> notifier)
    : channel_(channel), notifier_(std::move(notifier)) {}

void Pings::answer(const channels::PacketSource& source, int64_t pingClock) {
    if (!source.isDatagram()) {
        util::diagnostics::printLine("ClientSystemAgent.ping (sending response):  unable to resolve ping source");
        util::diagnostics::printLine("the ping came as no datagram");
        return;
    }
    // The allowance is counted per address and port together, so two peers behind one address do
    // not use up each other's. A ping over the limit is dropped without a message.
    if (!answers_.allow(source.address.toString() + ":" + std::to_string(source.port), util::TimeSource::now())) return;
    comm::GroupEndpoint to(source.address, source.port, notifier_);
    channel_.sendPing(to, channels::SystemChannel::PING_REPLY_NONE, pingClock);
}

bool Pings::wake(const std::string& host, int32_t port, const channels::PacketSource& source) {
    const std::string key = host + ":" + std::to_string(port);
    bool woken = false;
    const std::lock_guard<std::mutex> held(lock_);
    auto [at, end] = probes_.equal_range(key);
    while (at != end) {
        if (at->second->pinged == source) {
            // The Waiting lives on the probing thread's stack. That thread must pass through
            // leave, which needs lock_, before its frame ends, so the pointer stays valid for as
            // long as the lock is held here.
            at->second->sleeper->wake();
            at = probes_.erase(at);
            woken = true;
        } else {
            ++at;
        }
    }
    return woken;
}

void Pings::leave(const std::string& key, const Waiting* waiting) {
    const std::lock_guard<std::mutex> held(lock_);
    auto [at, end] = probes_.equal_range(key);
    for (; at != end; ++at) {
        // Matched by pointer and not by key, because several probes of the same peer can share a
        // key. If wake has already removed the entry, the loop ends without a change.
        if (at->second == waiting) {
            probes_.erase(at);
            return;
        }
    }
}

int64_t Pings::latencyProbe(const std::string& reference) {
    const std::vector<std::string_view> fields = platform::str::split(reference, ':');
    decimal(fields, 1);  // read and not used
    const int32_t port = decimal(fields, 2);
    if (port < 0 || port > 65535) throw platform::NumberFormatException("port out of range: " + std::string(fields[2]));
    const std::string host(fields[0]);

    platform::InetAddress address;
    try {
        address = platform::Resolver::byName(host);
    } catch (const platform::UnknownHostException&) {
        util::diagnostics::printLine("ClientSystemAgent.latencyProbe:  Unable to resolve host " + reference);
        return -1;
    }
    const std::string key = host + ":" + std::string(fields[2]);
    Waiting waiting{{address, port}, util::TimeSource::current()->newSleeper()};
    {
        const std::lock_guard<std::mutex> held(lock_);
        // Entered before the ping is sent, because an answer could arrive before sendPing returns
        // and would then find nothing to wake.
        probes_.emplace(key, &waiting);
    }
    // Out of the table however the probe ends, unless an answer took it out first.
    struct Leave {
        Pings& pings;
        const std::string& key;
        const Waiting* waiting;
        // The guard is declared after key and waiting, so it is destroyed before them, also when
        // sendPing throws. The table therefore keeps no pointer into a finished frame.
        ~Leave() { pings.leave(key, waiting); }
    } leave{*this, key, &waiting};

    const int64_t start = util::TimeSource::now();
    comm::GroupEndpoint to(address, port, notifier_);
    channel_.sendPing(to, channels::SystemChannel::PING_REPLY_DIRECT, 0);
    const bool waitedOut = waiting.sleeper->sleep(PROBE_WAIT);
    // An answer 35 ms after the start gives 35. Running out of time gives -1 and not 0, which a
    // very quick answer can yield.
    return waitedOut ? -1 : util::TimeSource::now() - start;
}

}  // namespace kqm::veltra::agents::system
