#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "kqm/veltra/channels/SystemListener.h"
#include "platform/SourceLimiter.h"

namespace kqm::veltra::channels {
class SystemChannel;
}
namespace kqm::veltra::notifiers {
class UDPPeerPacketNotifier;
}
namespace kqm::veltra::util {
class Sleeper;
}

namespace kqm::veltra::agents::system {

// The ping side that both system agents share: answering a direct ping, and the latency
// probe with the table of probes that wait for their answer.
//
// A direct ping is answered to the datagram it came in, never to the host and port its
// payload names: those are the sender's word, and answering them would let anyone aim the
// answers at a third machine. Each answer is two full ping datagrams, so an endpoint gets at
// most MAX_ANSWERS_PER_SECOND of them in any second; the agents answer only the endpoints
// they know (the client its server's, the server its clients', through its packet filter).
//
// Each probe waits on a wake-up of its own, entered in the table under the key host ":" port
// (as the answering peer writes them into its answer) together with the endpoint the probe
// pinged. An answer wakes the probes of its key whose endpoint it came from, and takes them
// out of the table; a probe takes itself out when it ends. So an answer that comes late, or
// the second of the two datagrams of every answer, finds nothing to wake and disturbs no
// thread.
//
// answer and wake run on the backplane's dispatcher thread, latencyProbe on the caller's,
// which it blocks for up to PROBE_WAIT milliseconds of the installed time source.
class Pings {
public:
    static constexpr int64_t PROBE_WAIT = 3000;
    // Both datagrams of two probes a second.
    static constexpr int32_t MAX_ANSWERS_PER_SECOND = 4;

    // Pings go out on the channel; the peer endpoints made for them tell the notifier of
    // each datagram.
    Pings(channels::SystemChannel& channel, std::shared_ptr<notifiers::UDPPeerPacketNotifier> notifier);
    Pings(const Pings&) = delete;
    Pings& operator=(const Pings&) = delete;

    // Answers a direct ping that was sent at pingClock (its header's clock) with a ping of
    // reply mode none and that stamp, to the source, unless the source had its answers for
    // this second (time of the installed time source). A message that came as no datagram is
    // not answered: "ClientSystemAgent.ping (sending response):  unable to resolve ping
    // source" and the reason on a line of its own.
    void answer(const channels::PacketSource& source, int64_t pingClock);
    // Wakes the probes waiting under host ":" port whose ping went to the source; false when
    // there was none.
    bool wake(const std::string& host, int32_t port, const channels::PacketSource& source);
    // The round trip in milliseconds to the peer of the reference "host:number:UDP port", or
    // -1 when no answer came within PROBE_WAIT. A field missing or not a decimal int32, or a
    // port outside 0..65535, is a platform::NumberFormatException before anything is sent; a
    // host that does not resolve prints "ClientSystemAgent.latencyProbe:  Unable to resolve
    // host " and the reference, and gives -1 at once.
    int64_t latencyProbe(const std::string& reference);

private:
    struct Waiting {
        channels::PacketSource pinged;
        std::unique_ptr<util::Sleeper> sleeper;
    };

    // Takes the probe out of the table when an answer has not.
    void leave(const std::string& key, const Waiting* waiting);

    channels::SystemChannel& channel_;
    const std::shared_ptr<notifiers::UDPPeerPacketNotifier> notifier_;
    std::mutex lock_;  // guards probes_; a wake-up is given under it
    std::multimap<std::string, Waiting*> probes_;  // each on its probe's stack
    platform::SourceLimiter answers_{MAX_ANSWERS_PER_SECOND, 1000, 64};
};

}  // namespace kqm::veltra::agents::system
