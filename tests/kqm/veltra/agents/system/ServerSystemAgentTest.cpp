#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kqm/veltra/agents/system/ServerSystemAgent.h"
#include "kqm/veltra/channels/SystemChannel.h"
#include "kqm/veltra/comm/ChannelBackplane.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/server/ServerSessionImpl.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/server/SessionRecord.h"
#include "kqm/veltra/util/ByteArrayDataInputStream.h"
#include "platform/DatagramSocket.h"
#include "platform/Exceptions.h"
#include "support/CommandLinkFixtures.h"
#include "support/Eventually.h"
#include "support/FakeTime.h"
#include "support/SystemMessages.h"
#include "support/UdpPeer.h"

using kqm::veltra::channels::SystemChannel;
using kqm::veltra::server::ServerSessionImpl;
using kqm::veltra::server::SessionRecord;

namespace {

const platform::InetAddress LOOPBACK = platform::InetAddress::loopback();

// A server session on fake time from 0, whose heartbeat runs as the test moves the time, with
// joined clients whose ends are UDP peers of the test.
struct ServerAgent : testing::Test {
    void TearDown() override {
        kqm::veltra::agents::system::ServerSystemAgent::setKeepAliveValues(5, 5);
        test::printedBy([&] { server.reset(); });
    }

    std::shared_ptr<SessionRecord> join(test::UdpPeer& peer) {
        auto record = std::make_shared<SessionRecord>(nullptr, LOOPBACK, peer.port(), 8, 0, -1.0f);
        server->newClientSession(record);
        return record;
    }

    // Returns once the server has handled everything the peer (joined as session 0) sent
    // before: the answer to a clock request sent after it has come back.
    void handled(test::UdpPeer& peer) {
        send(peer, "0", SystemChannel::CLOCK_SYNCHRONIZATION, {0, 0});
        peer.next();
    }

    void sendBytes(test::UdpPeer& peer, const std::vector<uint8_t>& bytes) {
        peer.socket.send(bytes, LOOPBACK, server->getChannelBackplane()->localUDPPort());
    }
    // Sends a system message of int64 fields from the peer in the name of the sender.
    void send(test::UdpPeer& peer, const std::string& sender, int32_t type, const std::vector<int64_t>& longs) {
        sendBytes(peer, test::longsMessage(sender, type, longs));
    }
    // Sends a ping with these fields from the peer in the name of the sender, twice, as the
    // system channel sends every ping.
    void ping(test::UdpPeer& peer, const std::string& sender, const std::string& host, int32_t port, int32_t replyMode) {
        const std::vector<uint8_t> bytes = test::pingMessage(sender, host, port, replyMode);
        for (int i = 0; i < 2; ++i) sendBytes(peer, bytes);
    }
    // The next datagram the peer takes, which must be a ping from the server: its clock and
    // its fields.
    static std::vector<std::string> nextPing(test::UdpPeer& peer) {
        std::vector<std::string> got = test::readSystemMessage(peer.next());
        EXPECT_EQ(got[0] + " " + got[1], "3 0");
        return {got.begin() + 2, got.end()};
    }

    std::shared_ptr<test::FakeTimeSource> time = std::make_shared<test::FakeTimeSource>(0);
    test::ScopedTimeSource installed{time};
    std::unique_ptr<ServerSessionImpl> server = std::make_unique<ServerSessionImpl>(test::freeTcpPort());
};

}  // namespace

// A client is stale once 25 seconds have passed since it was last heard from, at that very
// millisecond. A silent client gets five keep-alives on each of five checks and is timed out on
// the sixth.
TEST_F(ServerAgent, SilentClientIsWarnedThenTimedOut) {
    test::UdpPeer peer;
    const std::shared_ptr<SessionRecord> record = join(peer);
    record->lastSeenTimestamp.store(5000);  // exactly 25 s before the first check
    for (int check = 1; check <= 5; ++check) {
        time->advance(30000);
        EXPECT_EQ(test::datagrams(peer), 5) << check;
        EXPECT_EQ(record->staleWarningCount.load(), check);
    }
    const std::string printed = test::printedBy([&] { time->advance(30000); });
    EXPECT_NE(printed.find("Timing out 0(127.0.0.1:" + std::to_string(peer.port()) + ")\n"), std::string::npos) << printed;
    EXPECT_EQ(server->getSessionRecord(0), nullptr);
    EXPECT_EQ(test::datagrams(peer), 0);
}

// A client heard from within the 25 seconds is fresh; one just past them is warned.
TEST_F(ServerAgent, FreshUntilTwentyFiveSecondsHavePassed) {
    test::UdpPeer peer;
    const std::shared_ptr<SessionRecord> record = join(peer);
    record->lastSeenTimestamp.store(5001);
    time->advance(30000);
    EXPECT_EQ(test::datagrams(peer), 0);
    EXPECT_EQ(record->staleWarningCount.load(), 0);
}

// The values the game server sets: no keep-alives, never timed out, the warnings still counted.
TEST_F(ServerAgent, KeepAliveValuesCanTurnTimeOutsOff) {
    server->setKeepAliveValues(2147483647, 0);
    test::UdpPeer peer;
    const std::shared_ptr<SessionRecord> record = join(peer);
    test::printedBy([&] { time->advance(8 * 30000); });
    EXPECT_EQ(test::datagrams(peer), 0);
    EXPECT_EQ(record->staleWarningCount.load(), 8);
    EXPECT_NE(server->getSessionRecord(0), nullptr);
}

// The hosting process's own client is never checked. (The value is process-wide: the own client
// is session 1 here, and no other test has a client there.)
TEST_F(ServerAgent, OwnClientIsSkipped) {
    test::UdpPeer first, own;
    join(first);
    const std::shared_ptr<SessionRecord> record = join(own);
    ASSERT_EQ(record->sessionID, 1);
    kqm::veltra::comm::RegistrationTable table;
    table.put("UniversalName", "127.0.0.1:77");
    server->newWorldObject(std::make_shared<kqm::veltra::server::ServerWorldObjectDescriptor>(table, 1));
    server->setServerClient("127.0.0.1:77");
    test::printedBy([&] { time->advance(7 * 30000); });
    EXPECT_EQ(test::datagrams(own), 0);
    EXPECT_EQ(record->staleWarningCount.load(), 0);
    EXPECT_NE(server->getSessionRecord(1), nullptr);
    EXPECT_EQ(server->getSessionRecord(0), nullptr);
}

// A clock request is answered to its session with the request's clock and the time it arrived;
// a latency report is kept in the record. Messages in the name of a session without a record,
// or from another port, are answered by nothing.
TEST_F(ServerAgent, AnswersClockRequestsAndKeepsLatencyReports) {
    test::UdpPeer peer, forger;
    const std::shared_ptr<SessionRecord> record = join(peer);
    time->advance(1234);
    send(forger, "0", SystemChannel::CLOCK_SYNCHRONIZATION, {0, 0});
    send(peer, "7", SystemChannel::CLOCK_SYNCHRONIZATION, {0, 0});
    send(peer, "0", SystemChannel::CLOCK_SYNCHRONIZATION, {0, 0});
    // The request's clock and its arrival.
    EXPECT_EQ(test::readSystemMessage(peer.next()), (std::vector<std::string>{"0", "0", "1234", "1234", "1234"}));
    EXPECT_TRUE(peer.quiet());

    send(peer, "0", SystemChannel::CLIENT_SERVER_LATENCY, {42});
    EXPECT_TRUE(test::eventually([&] { return record->clientServerLatency.load() == 42; }))
        << record->clientServerLatency.load();
}

// A direct ping is answered to the datagram's source, each of its two datagrams with a doubled
// answer; the host and port it names are never sent to.
TEST_F(ServerAgent, DirectPingsAreAnsweredToTheirSourceOnly) {
    test::UdpPeer peer;
    join(peer);
    platform::DatagramSocket named(0, platform::InetAddress(0x7F000009u));
    named.setReceiveTimeout(300);
    time->advance(500);
    ping(peer, "0", "127.0.0.9", named.getLocalPort(), SystemChannel::PING_REPLY_DIRECT);
    const std::string serverPort = std::to_string(server->getChannelBackplane()->localUDPPort());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(nextPing(peer), (std::vector<std::string>{"500", "127.0.0.1", serverPort, "0", "500"})) << i;
        EXPECT_EQ(peer.fromPort, server->getChannelBackplane()->localUDPPort());
    }
    EXPECT_TRUE(peer.quiet());
    std::vector<uint8_t> buffer(64);
    EXPECT_THROW(named.receive(buffer), platform::SocketTimeoutException);
}

// The server's probe pings the peer and takes the round trip from the answer that comes from
// where it pinged; a probe that gets no answer gives -1 after three seconds; an answer with no
// probe waiting for it, or of another reply mode, is unexpected.
TEST_F(ServerAgent, LatencyProbeMeasuresTheRoundTrip) {
    test::UdpPeer peer;
    join(peer);
    const std::string reference = "127.0.0.1:0:" + std::to_string(peer.port());
    std::future<int64_t> probe = std::async(std::launch::async, [&] { return server->systemAgent().latencyProbe(reference); });
    const std::string serverPort = std::to_string(server->getChannelBackplane()->localUDPPort());
    for (int i = 0; i < 2; ++i) EXPECT_EQ(nextPing(peer), (std::vector<std::string>{"0", "127.0.0.1", serverPort, "1", "0"}));
    time->advance(40);
    const std::string late = test::printedBy([&] {
        ping(peer, "0", "127.0.0.1", peer.port(), SystemChannel::PING_REPLY_NONE);
        EXPECT_EQ(probe.get(), 40);
        handled(peer);
    });
    // The second datagram of the answer finds no probe.
    EXPECT_EQ(late, "ServerSystemAgent:  Got ping that we shouldn't have!\n");

    std::future<int64_t> silent = std::async(std::launch::async, [&] { return server->systemAgent().latencyProbe(reference); });
    for (int i = 0; i < 2; ++i) nextPing(peer);
    time->advance(3000);
    EXPECT_EQ(silent.get(), -1);

    const std::string printed = test::printedBy([&] {
        ping(peer, "0", "127.0.0.1", peer.port(), SystemChannel::PING_REPLY_NONE);
        ping(peer, "0", "127.0.0.1", peer.port(), SystemChannel::PING_REPLY_SERVER);
        handled(peer);
    });
    size_t lines = 0;
    for (size_t at = 0; (at = printed.find("ServerSystemAgent:  Got ping that we shouldn't have!\n", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 4u) << printed;
}
