#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kqm/veltra/agents/system/ServerSystemAgent.h"
#include "kqm/veltra/channels/SystemChannel.h"
#include "kqm/veltra/comm/ChannelBackplane.h"
#include "kqm/veltra/comm/Packet.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/server/ServerSessionImpl.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/server/SessionRecord.h"
#include "kqm/veltra/util/ByteArrayDataInputStream.h"
#include "platform/Exceptions.h"
#include "support/CommandLinkFixtures.h"
#include "support/FakeTime.h"
#include "support/UdpPeer.h"

using kqm::veltra::channels::SystemChannel;
using kqm::veltra::comm::Packet;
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

    // The number of datagrams the peer takes before it falls quiet.
    static int datagrams(test::UdpPeer& peer) {
        int n = 0;
        while (!peer.quiet()) ++n;
        return n;
    }

    // Sends a system message of the type from the peer in the name of the sender.
    void send(test::UdpPeer& peer, const std::string& sender, int32_t type, const std::vector<int64_t>& longs) {
        Packet out(sender, SystemChannel::CHANNEL_NUMBER, type, 16);
        for (const int64_t v : longs) out.outputStream()->writeLong(v);
        out.send(peer.socket, LOOPBACK, server->getChannelBackplane()->localUDPPort());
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
        EXPECT_EQ(datagrams(peer), 5) << check;
        EXPECT_EQ(record->staleWarningCount.load(), check);
    }
    const std::string printed = test::printedBy([&] { time->advance(30000); });
    EXPECT_NE(printed.find("Timing out 0(127.0.0.1:" + std::to_string(peer.port()) + ")\n"), std::string::npos) << printed;
    EXPECT_EQ(server->getSessionRecord(0), nullptr);
    EXPECT_EQ(datagrams(peer), 0);
}

// A client heard from within the 25 seconds is fresh; one just past them is warned.
TEST_F(ServerAgent, FreshUntilTwentyFiveSecondsHavePassed) {
    test::UdpPeer peer;
    const std::shared_ptr<SessionRecord> record = join(peer);
    record->lastSeenTimestamp.store(5001);
    time->advance(30000);
    EXPECT_EQ(datagrams(peer), 0);
    EXPECT_EQ(record->staleWarningCount.load(), 0);
}

// The values the game server sets: no keep-alives, never timed out, the warnings still counted.
TEST_F(ServerAgent, KeepAliveValuesCanTurnTimeOutsOff) {
    server->setKeepAliveValues(2147483647, 0);
    test::UdpPeer peer;
    const std::shared_ptr<SessionRecord> record = join(peer);
    test::printedBy([&] { time->advance(8 * 30000); });
    EXPECT_EQ(datagrams(peer), 0);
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
    EXPECT_EQ(datagrams(own), 0);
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
    std::vector<uint8_t> reply = peer.next();
    Packet in(reply, LOOPBACK);
    const Packet::Header header = in.readHeader();
    EXPECT_EQ(header.senderName, "0");
    EXPECT_EQ(header.minorType, SystemChannel::CLOCK_SYNCHRONIZATION);
    EXPECT_EQ(in.inputStream()->readLong(), 1234);  // the request's clock
    EXPECT_EQ(in.inputStream()->readLong(), 1234);  // its arrival
    EXPECT_TRUE(peer.quiet());

    send(peer, "0", SystemChannel::CLIENT_SERVER_LATENCY, {42});
    for (int i = 0; i < 500 && record->clientServerLatency.load() != 42; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(record->clientServerLatency.load(), 42);
}
