#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <limits>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kqm/veltra/Session.h"
#include "kqm/veltra/agents/system/ClientSystemAgent.h"
#include "kqm/veltra/channels/SystemChannel.h"
#include "kqm/veltra/client/Client.h"
#include "kqm/veltra/client/ClientSessionImpl.h"
#include "kqm/veltra/comm/ChannelBackplane.h"
#include "kqm/veltra/comm/GroupProximity.h"
#include "kqm/veltra/server/ServerSessionImpl.h"
#include "kqm/veltra/server/SessionRecord.h"
#include "kqm/veltra/util/Clock.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"
#include "kqm/veltra/util/TimeSource.h"
#include "platform/DatagramSocket.h"
#include "platform/Exceptions.h"
#include "support/BackplaneFixtures.h"
#include "support/CommandLinkFixtures.h"
#include "support/Eventually.h"
#include "support/FakeTime.h"
#include "support/SystemMessages.h"
#include "support/UdpPeer.h"

using kqm::veltra::agents::system::ClientSystemAgent;
using kqm::veltra::channels::PacketSource;
using kqm::veltra::channels::SystemChannel;
using kqm::veltra::client::ClientSessionImpl;
using kqm::veltra::util::Clock;

namespace {

// The process's slew now.
int64_t slew() { return Clock::currentTimeFromMachineClock(0); }

// Puts the process-wide slew back as it was when made.
struct SlewKept {
    const int64_t start = slew();
    ~SlewKept() { Clock::updateSlew(start - slew()); }
};

// A client session on fake time from 0 that has not joined, with a test peer entered as the
// server in its proximity group, and a system agent made for it as a join makes one.
struct ClientAgent : testing::Test {
    ClientAgent() {
        session.getProximityGroup()->newMember(server.member(std::string(kqm::veltra::Session::SERVER_UNIVERSAL_NAME), 0));
        session.getNotificationDirectory()->addPeerPacketProcessedListener(&counts);
    }
    ~ClientAgent() override {
        test::printedBy([&] {
            session.getNotificationDirectory()->removePeerPacketProcessedListener(&counts);
            session.destroy();
            agent.reset();
        });
    }

    PacketSource serverSource() { return {platform::InetAddress::loopback(), server.port()}; }
    int32_t clientPort() { return session.getChannelBackplane()->localUDPPort(); }
    // Sends the bytes to the client from the peer, and returns once the client has handled
    // them (its dispatcher has passed the datagram on). What the peer took by then, the
    // client's answers, is added to taken.
    void deliver(test::UdpPeer& from, const std::vector<uint8_t>& bytes) {
        const int32_t before = counts.dispatched();
        from.socket.send(bytes, platform::InetAddress::loopback(), clientPort());
        ASSERT_TRUE(counts.awaitDispatched(before + 1));
        for (const std::vector<uint8_t>& got : from.waiting()) taken.push_back(test::readSystemMessage(got));
    }

    SlewKept slewKept;
    std::shared_ptr<test::FakeTimeSource> time = std::make_shared<test::FakeTimeSource>(0);
    test::ScopedTimeSource installed{time};
    test::UdpPeer server;
    ClientSessionImpl session{platform::InetAddress::loopback(), test::freeTcpPort(), 0, -1, -1.0f};
    std::unique_ptr<ClientSystemAgent> agent = std::make_unique<ClientSystemAgent>(session);
    test::PacketCounts counts;
    std::vector<std::vector<std::string>> taken;  // what deliver's peer took
};

}  // namespace

// Each reply adds half of T2 + T3 - T1 - T4 to the slew and reports half of
// T4 - T1 - T3 + T2 as the latency, both rounded toward zero; a reply whose terms overflow 64
// bits changes nothing and sends nothing.
TEST_F(ClientAgent, ClockRepliesMoveTheSlewAndReportTheLatency) {
    time->advance(5000);  // the first request: the agent now knows the server's endpoint
    EXPECT_EQ(test::readSystemMessage(server.next()), (std::vector<std::string>{"0", "-1", "5000", "0", "0"}));
    constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
    struct Case {
        int64_t t1, t2, t3, t4;
        int64_t slew;                   // added to the slew
        std::optional<int64_t> latency;  // reported; none: the reply is dropped
    };
    const Case cases[] = {
        {0, MAX, MAX, 0, 0, std::nullopt},
        {-MAX, MAX, 0, 0, 0, std::nullopt},
        {1000, 1600, 1610, 1030, 590, 10},
        {10, 10, 10, 13, -1, 1},                      // -3 halves to -1, not -2
        {20, MAX, 10, 0, (MAX - 10) / 2, (MAX - 30) / 2},  // T2 + T3 overflows on the way, not in the end
    };
    bool synched = false;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.t1) + " " + std::to_string(k.t2) + " " + std::to_string(k.t3) + " " + std::to_string(k.t4));
        const int64_t before = slew();
        test::printedBy([&] { agent->clockSynchronized("0", k.t3, k.t1, k.t2, k.t4, serverSource()); });
        EXPECT_EQ(slew() - before, k.slew);
        synched = synched || k.latency.has_value();
        EXPECT_EQ(agent->clockSynched(), synched);
        if (k.latency) {
            const std::vector<std::string> report = test::readSystemMessage(server.next());
            EXPECT_EQ(report[0], "1");
            EXPECT_EQ(report[3], std::to_string(*k.latency));
        }
        EXPECT_TRUE(server.quiet());
    }
}

// Clock replies and keep-alives count only from the server's endpoint: one from another port
// or address, or that came as no datagram, changes nothing and is not answered.
TEST_F(ClientAgent, OnlyTheServersEndpointIsHeard) {
    agent->keepAlive("0", 0, serverSource());
    agent->clockSynchronized("0", 1610, 1000, 1600, 1030, serverSource());
    EXPECT_TRUE(server.quiet());  // the endpoint is not known before the first request
    EXPECT_FALSE(agent->clockSynched());

    time->advance(5000);
    server.next();
    const PacketSource others[] = {{platform::InetAddress::loopback(), server.port() + 1},
                                   {platform::InetAddress(0x7F000009u), server.port()},
                                   {platform::InetAddress::loopback(), -1}};
    const int64_t before = slew();
    for (const PacketSource& other : others) {
        agent->keepAlive("0", 0, other);
        agent->clockSynchronized("0", 1610, 1000, 1600, 1030, other);
    }
    EXPECT_EQ(slew(), before);
    EXPECT_FALSE(agent->clockSynched());
    EXPECT_TRUE(server.quiet());

    agent->keepAlive("0", 0, serverSource());
    EXPECT_EQ(test::readSystemMessage(server.next())[0], "2");
    EXPECT_TRUE(server.quiet());
}

// Until the first reply the agent asks every 5 seconds; from the beat after it, every minute.
TEST_F(ClientAgent, AsksEveryFiveSecondsUntilAReplyThenEveryMinute) {
    time->advance(15000);
    EXPECT_EQ(test::datagrams(server), 3);
    agent->clockSynchronized("0", 1610, 1000, 1600, 1030, serverSource());
    server.next();  // the latency report
    time->advance(100000);  // to 115 s: the minute's beat at 60 s
    EXPECT_EQ(test::datagrams(server), 1);
    time->advance(5000);
    EXPECT_EQ(test::datagrams(server), 1);
    agent->destroy();
    time->advance(120000);
    EXPECT_EQ(test::datagrams(server), 0);
}

// A direct ping is answered only when it comes from the server's endpoint, to that endpoint
// (never to the host and port it names), each of its datagrams with a doubled answer carrying
// the ping's clock, and at most Pings::MAX_ANSWERS_PER_SECOND a second. A forged source, and
// the server's endpoint before the agent knows it, get nothing.
TEST_F(ClientAgent, DirectPingsAreAnsweredOnlyToTheServerAtABoundedRate) {
    test::UdpPeer forger;
    platform::DatagramSocket named(0, platform::InetAddress(0x7F000009u));
    const std::vector<uint8_t> ping =
        test::pingMessage("0", "127.0.0.9", named.getLocalPort(), SystemChannel::PING_REPLY_DIRECT, 0, 700);
    deliver(server, ping);
    EXPECT_TRUE(taken.empty()) << "the server's endpoint is not known before the first request";

    time->advance(5000);  // the first request: the agent now knows the server's endpoint
    server.next();
    for (int i = 0; i < 20; ++i) deliver(forger, ping);
    EXPECT_TRUE(taken.empty());

    // Twice as many pings as are answered in a second; each answer is two datagrams.
    constexpr int32_t ANSWERED = kqm::veltra::agents::system::Pings::MAX_ANSWERS_PER_SECOND;
    for (int i = 0; i < 2 * ANSWERED; ++i) deliver(server, ping);
    const std::vector<std::string> answer{"3", "-1", "5000", "127.0.0.1", std::to_string(clientPort()), "0", "700"};
    EXPECT_EQ(taken, std::vector<std::vector<std::string>>(2 * ANSWERED, answer));
    taken.clear();
    time->advance(1000);
    deliver(server, ping);
    EXPECT_EQ(taken.size(), 2u) << "a second later the server is answered again";
    named.setReceiveTimeout(1);
    std::vector<uint8_t> buffer(64);
    EXPECT_THROW(named.receive(buffer), platform::SocketTimeoutException);
}

// The probe: a reference without three fields, or with a field that is not a number, fails
// before anything is sent; a host the resolver does not know gives -1 at once; a silent peer
// -1 after three seconds; an answer from the pinged endpoint the time it took. An answer from
// elsewhere, a late one and the second datagram of each disturb no probe.
TEST_F(ClientAgent, LatencyProbe) {
    test::UdpPeer peer;
    const std::string port = std::to_string(peer.port());
    for (const std::string& reference : std::vector<std::string>{"127.0.0.1:0", "127.0.0.1:x:" + port, "127.0.0.1:0:" + port + "x", "127.0.0.1:0:70000"})
        EXPECT_THROW(agent->latencyProbe(reference), platform::NumberFormatException) << reference;
    EXPECT_EQ(test::printedBy([&] { EXPECT_EQ(agent->latencyProbe("nowhere:0:" + port), -1); }),
              "ClientSystemAgent.latencyProbe:  Unable to resolve host nowhere:0:" + port + "\n");
    EXPECT_TRUE(peer.quiet());

    const std::string reference = "127.0.0.1:0:" + port;
    const std::vector<uint8_t> answer = test::pingMessage("4", "127.0.0.1", peer.port(), SystemChannel::PING_REPLY_NONE);
    const auto probe = [&] { return std::async(std::launch::async, [&] { return agent->latencyProbe(reference); }); };

    std::future<int64_t> silent = probe();
    const std::vector<std::string> asked{"3", "-1", "0", "127.0.0.1", std::to_string(clientPort()), "1", "0"};
    EXPECT_EQ(test::readSystemMessage(peer.next()), asked);
    EXPECT_EQ(test::readSystemMessage(peer.next()), asked);
    test::UdpPeer elsewhere;
    deliver(elsewhere, answer);  // the right fields from another port
    time->advance(3000);
    EXPECT_EQ(silent.get(), -1);
    deliver(peer, answer);  // late
    deliver(peer, answer);

    std::future<int64_t> answered = probe();
    peer.next();
    peer.next();
    time->advance(25);
    deliver(peer, answer);
    deliver(peer, answer);
    EXPECT_EQ(answered.get(), 25);
}

// Done when: on loopback, with a server whose clock runs 590 ms ahead and a one-way delay of
// 5 ms, the first reply moves the client's clock 590 ms on and reports 5 ms; a forged reply
// from another port before it changes nothing.
TEST_F(ClientAgent, FirstReplyOnLoopbackBringsTheClockInStep) {
    time->advance(5000);
    const std::vector<std::string> request = test::readSystemMessage(server.next());
    ASSERT_EQ(request[0], "0");
    const int64_t t1 = std::stoll(request[2]);
    const int64_t t2 = t1 + 590 + 5, t3 = t2 + 10;
    const std::vector<uint8_t> reply = test::longsMessage("0", SystemChannel::CLOCK_SYNCHRONIZATION, {t1, t2}, t3);
    time->advance(20);
    const int64_t before = slew();
    test::UdpPeer forger;
    deliver(forger, reply);
    EXPECT_EQ(slew(), before);
    deliver(server, reply);
    EXPECT_EQ(slew() - before, 590);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0][0], "1");
    EXPECT_EQ(taken[0][3], "5");
    EXPECT_TRUE(agent->clockSynched());
}

// A join makes the session's agent: it asks the server, whose answer brings a latency report
// into the session's record (0 here: both share this process's clock), and it measures round
// trips through getNetworkLatency; a disconnect ends both.
TEST(ClientAgentThreaded, ConnectStartsTheAgentAndDisconnectStopsIt) {
    SlewKept slewKept;
    auto time = std::make_shared<test::FakeTimeSource>(0);
    test::ScopedTimeSource installed{time};
    testing::internal::CaptureStdout();
    {
        const int32_t port = test::freeTcpPort();
        kqm::veltra::server::ServerSessionImpl server(port);
        const auto made = kqm::veltra::client::Client::createSession(platform::InetAddress::loopback(), port);
        auto& client = dynamic_cast<ClientSessionImpl&>(*made);
        test::UdpPeer peer;
        const std::string reference = "127.0.0.1:0:" + std::to_string(peer.port());
        EXPECT_EQ(client.getNetworkLatency(reference), -1);

        client.connect(std::nullopt);
        const std::shared_ptr<kqm::veltra::server::SessionRecord> record = server.getClientSession(client.getID());
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->clientServerLatency.load(), -1);
        time->advance(5000);
        EXPECT_TRUE(test::eventually([&] { return record->clientServerLatency.load() == 0; }))
            << record->clientServerLatency.load();

        std::future<int64_t> probe = std::async(std::launch::async, [&] { return client.getNetworkLatency(reference); });
        const std::vector<std::string> ping = test::readSystemMessage(peer.next());
        EXPECT_EQ(ping[1], std::to_string(client.getID()));
        peer.next();
        time->advance(12);
        peer.socket.send(test::pingMessage("4", "127.0.0.1", peer.port(), SystemChannel::PING_REPLY_NONE),
                         platform::InetAddress::loopback(), client.getChannelBackplane()->localUDPPort());
        EXPECT_EQ(probe.get(), 12);

        client.disconnect();
        EXPECT_EQ(client.getNetworkLatency(reference), -1);
        EXPECT_EQ(client.getChannelBackplane()->getChannel(SystemChannel::CHANNEL_NUMBER), nullptr);
    }
    testing::internal::GetCapturedStdout();
}
