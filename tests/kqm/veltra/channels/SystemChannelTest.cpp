/*
 * Checks system channels in three ways. The first test sends messages to a bare UDP peer and
 * compares the datagrams byte by byte. The second hands payloads straight to newNetworkData and
 * looks at what the listener recorded and what was printed. The last joins two backplanes over
 * loopback, so that messages sent by one come out as listener calls at the other. Channel works on
 * a fake clock, which makes exact bytes possible; Side does not wait for anything itself, so its
 * test waits on the RecordingListener before it reads a result.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kqm/veltra/channels/SystemChannel.h"
#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/GroupEndpoint.h"
#include "kqm/veltra/comm/GroupIndividual.h"
#include "kqm/veltra/util/ByteArrayDataInputStream.h"
#include "support/BackplaneFixtures.h"
#include "support/Bytes.h"
#include "support/FakeTime.h"
#include "support/UdpPeer.h"
#include "support/VeltraStandIns.h"

using kqm::veltra::channels::SystemChannel;
using kqm::veltra::channels::SystemListener;
using kqm::veltra::comm::Constants;
using kqm::veltra::util::ByteArrayDataInputStream;
using test::bytesOf;
using test::hexOf;

namespace {

// What a listener was told, one line per call.
class RecordingListener : public SystemListener {
public:
    void clockSynchronized(const std::string& sender, int64_t clock, int64_t originate, int64_t receive, int64_t arrival,
                           const kqm::veltra::channels::PacketSource&) override {
        // Fields stand in the order of the parameters with single blanks between them, so a test
        // can compare a whole call or just its start or end.
        record("sync " + sender + " " + std::to_string(clock) + " " + std::to_string(originate) + " " + std::to_string(receive) + " " +
               std::to_string(arrival));
    }
    void clientServerLatency(const std::string& sender, int64_t clock, int64_t latency,
                             const kqm::veltra::channels::PacketSource&) override {
        record("latency " + sender + " " + std::to_string(clock) + " " + std::to_string(latency));
    }
    void keepAlive(const std::string& sender, int64_t clock, const kqm::veltra::channels::PacketSource&) override {
        record("alive " + sender + " " + std::to_string(clock));
    }
    void ping(const std::string& sender, int64_t clock, const std::string& host, int32_t port, int32_t replyMode, int64_t stamp,
              const kqm::veltra::channels::PacketSource&) override {
        record("ping " + sender + " " + std::to_string(clock) + " " + host + " " + std::to_string(port) + " " +
               std::to_string(replyMode) + " " + std::to_string(stamp));
    }

    std::vector<std::string> calls() {
        const std::lock_guard<std::mutex> held(lock_);
        return calls_;
    }
    // Waits until n calls came (at most 10 s) and returns them.
    std::vector<std::string> await(size_t n) {
        // record() needs the same lock, so the wait has to give it up while it sleeps, hence the
        // unique_lock. After a timeout the list is shorter than n, so callers check its size
        // before they index it.
        std::unique_lock<std::mutex> held(lock_);
        test::awaitFor(held, changed_, [&] { return calls_.size() >= n; });
        return calls_;
    }

private:
    void record(std::string call) {
        const std::lock_guard<std::mutex> held(lock_);
        calls_.push_back(std::move(call));
        changed_.notify_all();
    }
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
};

constexpr int64_t KNOWN_TIME = 0x0102030405060708;

// A bare backplane at a known fake time with a system channel of session id 12, and a peer
// to send to.
struct Channel {
    // Members are built from top to bottom: the fake time must be installed before the session and
    // the channel exist, because the channel's keep-alive takes its clock when the channel is
    // made. They are destroyed the other way round, so the time source goes last.
    std::shared_ptr<test::FakeTimeSource> time = std::make_shared<test::FakeTimeSource>(KNOWN_TIME);
    test::ScopedTimeSource installed{time};
    test::StandInSession session;
    kqm::veltra::comm::ChannelBackplaneImpl& backplane = session.makeBare();
    SystemChannel channel{session, 12};
    test::UdpPeer peer;
    std::shared_ptr<kqm::veltra::comm::GroupIndividual> to = peer.member("peer", 3);
    // Runs before any member goes, so the backplane stops while the channel and the peer still
    // exist.
    ~Channel() { backplane.destroy(0); }
};

// Four big-endian bytes with the upper two fixed at zero, so right for 0 to 65535: 2346 is 0x092A
// and gives "00 00 09 2A". The first test uses it for message types as well as ports.
std::string portHex(int32_t port) { return hexOf({0, 0, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port)}); }

}  // namespace

// Each message as it leaves: the header (sender "12", channel 1, its type, the clock of the
// send) and its payload; a ping leaves twice; the keep-alive keeps the clock of its making.
TEST(SystemChannel, EachMessageLeavesWithItsLayout) {
    Channel c;
    // The channel was made at KNOWN_TIME. Adding 0x100 turns the last but one byte from 07 into
    // 08, so the bytes show whether a message carries the time of its send or of the channel's
    // making.
    c.time->advance(0x100);
    const std::string sentAt = "01 02 03 04 05 06 08 08";
    struct Case {
        const char* what;
        std::function<void()> send;
        int32_t type;
        std::string clock;
        std::string payload;
        size_t size;
        int datagrams;
    };
    const std::string hostAndPort = "00 09 31 32 37 2E 30 2E 30 2E 31 " + portHex(c.backplane.localUDPPort());
    // The header for sender "12" takes 1 + 4 + 8 + 4 + 4 + 2 + 2 = 25 bytes. A sync adds two
    // eight-byte times (1000 is 03 E8, 1600 is 06 40) and so fills 41 of its 44 bytes; a ping adds
    // 11 + 4 + 4 + 8 = 27 and fills 52 of its 1052.
    const Case cases[] = {
        {"sync request", [&] { c.channel.sendClockSynchronization(*c.to); }, 0, sentAt,
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", 44, 1},
        {"sync reply", [&] { c.channel.sendClockSynchronization(*c.to, 1000, 1600); }, 0, sentAt,
         "00 00 00 00 00 00 03 E8 00 00 00 00 00 00 06 40", 44, 1},
        {"latency", [&] { c.channel.sendClientServerLatency(*c.to, 10); }, 1, sentAt, "00 00 00 00 00 00 00 0A", 36, 1},
        {"keep-alive", [&] { c.channel.sendKeepAlive(*c.to); }, 2, "01 02 03 04 05 06 07 08", "", 28, 1},
        {"ping", [&] { c.channel.sendPing(*c.to, SystemChannel::PING_REPLY_DIRECT, 0); }, 3, sentAt,
         hostAndPort + " 00 00 00 01 00 00 00 00 00 00 00 00", 1052, 2},
        {"ping reply", [&] { c.channel.sendPing(*c.to, SystemChannel::PING_REPLY_NONE, -2); }, 3, sentAt,
         hostAndPort + " 00 00 00 00 FF FF FF FF FF FF FF FE", 1052, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.send();
        const std::string header = "50 00 00 00 00 " + k.clock + " 00 00 00 01 " + portHex(k.type) + " 00 02 31 32";
        std::vector<uint8_t> first;
        for (int i = 0; i < k.datagrams; ++i) {
            const std::vector<uint8_t> got = c.peer.next();
            EXPECT_EQ(got.size(), k.size);
            const std::string expected = k.payload.empty() ? header : header + " " + k.payload;
            const size_t n = bytesOf(expected).size();
            EXPECT_EQ(hexOf({got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n)}), expected);
            // The rest of the datagram must be zero: 3 bytes for a keep-alive, 1000 for a ping.
            // ASSERT stops at the first wrong byte instead of reporting each one.
            for (size_t at = n; at < got.size(); ++at) ASSERT_EQ(got[at], 0) << at;
            if (i == 0) first = got;
            else EXPECT_EQ(got, first);
            // From the backplane's one socket, the port it receives on.
            EXPECT_EQ(c.peer.fromPort, c.backplane.localUDPPort());
        }
    }
    // A surplus datagram of an earlier case would have been read as the next case's first; one of
    // the last case shows up only here.
    EXPECT_TRUE(c.peer.quiet());

    // The server's channel sends as "0".
    c.channel.disable();
    SystemChannel server(c.session);
    server.sendKeepAlive(*c.to);
    const std::vector<uint8_t> got = c.peer.next();
    // The sender's name starts after 1 + 4 + 8 + 4 + 4 = 21 bytes. "0" is a length of 1 and the
    // character 30, so it ends before byte 24.
    EXPECT_EQ(hexOf({got.begin() + 21, got.begin() + 24}), "00 01 30");
}

// Incoming messages as listener calls; what cannot be read or is of no known type is printed
// (a repeat at most once a second) and reaches no listener; without a listener nothing
// happens.
TEST(SystemChannel, MessagesReachTheOneListener) {
    Channel c;
    RecordingListener listener;
    struct Case {
        int32_t type;
        std::string payload;
        std::string call;     // empty: none
        std::string printed;  // its first line
    };
    const std::string arrival = std::to_string(KNOWN_TIME);
    // Numbers in the payloads come back in decimal, so 0F A0 is port 4000. The short sync has 8 of
    // its 16 bytes, and the name in the last case claims 9 characters with 2 there, so both run
    // out of data while being read.
    const Case cases[] = {
        {0, "00 00 00 00 00 00 03 E8 00 00 00 00 00 00 06 40", "sync 5 77 1000 1600 " + arrival, ""},
        {1, "00 00 00 00 00 00 00 0A", "latency 5 77 10", ""},
        {2, "", "alive 5 77", ""},
        {3, "00 04 68 6F 73 74 00 00 0F A0 00 00 00 01 00 00 00 00 00 00 00 09", "ping 5 77 host 4000 1 9", ""},
        {4, "", "", "PeerComm.update (packet processing): Illegal update type (System).4"},
        {-1, "", "", "PeerComm.update (packet processing): Illegal update type (System).-1"},
        {0, "00 00 00 00 00 00 03 E8", "", "PeerComm.update (packet parsing): "},
        // The same refusal line of the same sender again within the second is only counted.
        {3, "00 09 68 6F", "", ""},
    };
    c.channel.addSystemListener(&listener);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.type) + ": " + k.payload);
        const std::vector<uint8_t> payload = bytesOf(k.payload);
        ByteArrayDataInputStream in(payload);
        const size_t before = listener.calls().size();
        testing::internal::CaptureStdout();
        c.channel.newNetworkData("5", in, k.type, 77);
        const std::string printed = testing::internal::GetCapturedStdout();
        // Compares as much of the first line as the case gives, since the text after "packet
        // parsing): " is left open. An empty expectation compares nothing this way, so the next
        // check demands that nothing at all was printed.
        EXPECT_EQ(printed.substr(0, printed.find('\n')).substr(0, k.printed.size()), k.printed);
        if (k.printed.empty()) {
            EXPECT_EQ(printed, "");
        }
        const std::vector<std::string> calls = listener.calls();
        if (k.call.empty()) {
            EXPECT_EQ(calls.size(), before);
        } else {
            ASSERT_EQ(calls.size(), before + 1);
            EXPECT_EQ(calls.back(), k.call);
        }
    }

    // Removing any listener leaves none; messages are then dropped without a word.
    RecordingListener other;
    c.channel.removeSystemListener(&other);
    const std::vector<uint8_t> none;
    // With a listener, type 2 would be delivered and type 4 would print a refusal, as the cases
    // above show.
    for (const int32_t type : {2, 4}) {
        ByteArrayDataInputStream in(none);
        testing::internal::CaptureStdout();
        c.channel.newNetworkData("5", in, type, 77);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    EXPECT_EQ(listener.calls().size(), 4u);
}

namespace {
// One side of the exchange: a backplane with a system channel and its listener.
struct Side {
    test::StandInSession session;
    RecordingListener listener;
    std::unique_ptr<SystemChannel> channel;
    std::shared_ptr<test::RecordingFilter> filter = std::make_shared<test::RecordingFilter>();
    // The session is destroyed while the channel and its listener still exist. The members then go
    // from the bottom up, the channel before the listener whose address it was given.
    ~Side() { session.destroy(); }
    void listen(std::unique_ptr<SystemChannel> made) {
        channel = std::move(made);
        channel->addSystemListener(&listener);
    }
};
}  // namespace

// Done when: a server's and a client's backplane exchange system messages over loopback, the
// client through its groups.
TEST(SystemChannelThreaded, TwoBackplanesExchangeSystemMessagesThroughGroups) {
    Side server;
    server.session.makeBare(server.filter);
    server.listen(std::make_unique<SystemChannel>(server.session));
    const int32_t serverPort = server.session.backplane().localUDPPort();

    Side client;
    client.session.makeClient(std::make_unique<test::RecordingClientLink>());
    client.listen(std::make_unique<SystemChannel>(client.session, 7));
    const int32_t clientPort = client.session.backplane().localUDPPort();
    const std::string serverName(Constants::SERVER_UNIVERSAL_NAME);
    auto toServer = std::make_shared<kqm::veltra::comm::GroupIndividual>(platform::InetAddress::loopback(), serverPort, 0,
                                                                          serverName, nullptr, nullptr);
    // Only the proximity group is given the server here. The keep-alive to the broadcast group
    // below reaches it all the same, marked DIST_BROADCAST.
    client.session.proximity->newMember(toServer);

    client.channel->sendClockSynchronization(*toServer);
    client.channel->sendKeepAlive(*client.session.broadcast);
    client.channel->sendPing(*toServer, SystemChannel::PING_REPLY_DIRECT, 0);
    // Three sends make four calls, because a ping leaves twice. The ASSERT guards the indexing
    // below in case the wait ran out.
    const std::vector<std::string> got = server.listener.await(4);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].rfind("sync 7 ", 0), 0u) << got[0];
    EXPECT_EQ(got[1].rfind("alive 7 ", 0), 0u) << got[1];
    // The end of a ping call: the address and port the client receives on, reply mode 1
    // (PING_REPLY_DIRECT) and stamp 0. The clock before them isn't known, so it is left out.
    const std::string ping = " 127.0.0.1 " + std::to_string(clientPort) + " 1 0";
    EXPECT_EQ(got[2].substr(got[2].size() - ping.size()), ping);
    EXPECT_EQ(got[3], got[2]);
    const std::vector<test::RecordingFilter::Shown> shown = server.filter->shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].distribution, kqm::veltra::comm::Packet::DIST_PROXIMITY);
    EXPECT_EQ(shown[1].distribution, kqm::veltra::comm::Packet::DIST_BROADCAST);

    // The server answers to the client's endpoint.
    kqm::veltra::comm::GroupEndpoint toClient(platform::InetAddress::loopback(), clientPort, nullptr);
    server.channel->sendClockSynchronization(toClient, 1000, 1600);
    const std::vector<std::string> answer = client.listener.await(1);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].rfind("sync 0 ", 0), 0u) << answer[0];
    EXPECT_NE(answer[0].find(" 1000 1600 "), std::string::npos) << answer[0];
}
