#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "NetFixture.h"
#include "PeerMachines.h"
#include "kqm/veltra/Session.h"
#include "kqm/veltra/agents/system/ClientSystemAgent.h"
#include "kqm/veltra/agents/system/Pings.h"
#include "kqm/veltra/channels/SystemChannel.h"
#include "kqm/veltra/client/ClientSessionImpl.h"
#include "kqm/veltra/comm/ChannelBackplane.h"
#include "kqm/veltra/comm/GroupProximity.h"
#include "kqm/veltra/util/NotificationDirectoryImpl.h"
#include "platform/Collections.h"
#include "support/AllocationMeter.h"
#include "support/BackplaneFixtures.h"
#include "support/FakeTime.h"
#include "support/LanHost.h"
#include "support/SoakDepth.h"
#include "support/SystemMessages.h"
#include "support/TempFolder.h"
#include "support/UdpPeer.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/net/ClientDescriptor.h"
#include "vrk/ge/net/GameInfoMgr.h"
#include "vrk/ge/net/PeerBacklog.h"
#include "vrk/ge/net/VRKEventReceiver.h"
#include "vrk/ge/util/Debug.h"

namespace nettest {
namespace {

using kqm::veltra::channels::SystemChannel;
using vrk::ge::event::GameEvent;
using vrk::ge::net::PeerBacklog;
using vrk::ge::util::Debug;

const std::string ROGUE = "10.0.0.2:2346";

struct Heartbeat : kqm::veltra::client::EventReceiver {
    void event(const std::string&, const std::optional<Bytes>&) override {}
};

Bytes serializedTables(int32_t id, int32_t count) {
    auto e = GameEvent::create(id);
    auto tables = std::make_shared<platform::Vector>();
    for (int32_t i = 0; i < count; ++i) tables->add(platform::Value(std::make_shared<platform::Hashtable>()));
    e->addPayload(platform::Value(tables));
    const std::optional<Bytes> bytes = e->serialize();
    e->destroy();
    return *bytes;
}

// A game event whose payload is as many empty tables as its 64 KiB allow: its deflate is a
// hundred bytes, and decoded it holds some 3 MiB.
Bytes emptyTables(int32_t id) {
    const size_t base = serializedTables(id, 0).size();
    const size_t each = serializedTables(id, 1).size() - base;
    return *GameEvent::compressPayload(serializedTables(id, static_cast<int32_t>((GameEvent::MAX_PAYLOAD_SIZE - base) / each)));
}

int64_t sizeOf(const std::string& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

// A machine of a network game on the LAN that a hostile machine shares: its registry and
// network manager, a joined peer played by the hostile machine whose events reach the event
// manager through the game's receiver, and the debug log at its shipped settings (the most
// verbose level shipped, to the file).
class HostileLanPeer : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        session().getClientTable()->addWithKey(platform::Value(ROGUE),
                                               platform::Value(std::make_shared<vrk::ge::net::ClientDescriptor>(ROGUE, ROGUE)));
        game = std::make_unique<vrk::ge::net::GameEventReceiver>(heartbeat, events(), network());
        session().putParameter("debug_out_file", logFile);
        session().putParameter("debug_to_file", true);
        session().putParameter("debug_level", 0);
        Debug::create().init(session());
        session().addObserver(&Debug::create());
    }
    void TearDown() override {
        session().deleteObserver(&Debug::create());
        Debug::dispose();
        NetFixture::TearDown();
    }
    bool removed(const std::string& who) {
        tick();
        return std::find(recorder.strings.begin(), recorder.strings.end(), who) != recorder.strings.end();
    }
    // Clock passes until the rogue's events are worked off. The time goes on from the clock's
    // last pass: its thread may have run one at the wall clock's time before the fixture
    // stopped it, and a listener is due only once the time passes what that pass set.
    bool workedOff() {
        int64_t now = vrk::ge::Mgr::getClockMgr()->getCurrentTimeMsec();
        return eventually([&] {
            vrk::ge::Mgr::getClockMgr()->runPass(now += 100);
            return network().getBacklog().waitingEvents(ROGUE) == 0;
        });
    }

    test::TempFolder folder{"hostile_lan"};
    const std::string logFile = folder.file("zorvane.log");
    Heartbeat heartbeat;
    std::unique_ptr<vrk::ge::net::GameEventReceiver> game;
};

// 256 such events from one peer, the clock stopped so that none is worked off: the peer's
// backlog is charged with what the decoded events hold, so it is cut off (and removed) long
// before they hold 64 MiB; what it sends later is not even decoded. (Counted by their
// expanded bytes, all 256 were held: some 800 MiB.)
TEST_F(HostileLanPeer, APeersWaitingEventsAreChargedWithWhatTheyHold) {
    const Bytes payload = emptyTables(GameEvent::START_ROUND);
    ASSERT_LT(payload.size(), 1000u);
    test::AllocationMeter meter;
    for (int i = 0; i < PeerBacklog::MAX_EVENTS; ++i) game->event(ROGUE, payload);
    const int64_t peak = meter.peak();
    RecordProperty("peak_backlog_bytes", std::to_string(peak));
    EXPECT_LT(peak, int64_t{64} << 20);
    EXPECT_LE(network().getBacklog().waitingBytes(ROGUE), PeerBacklog::MAX_BYTES);
    EXPECT_TRUE(eventually([&] { return removed(ROGUE); }));
    EXPECT_EQ(countOf(logFile, "event receivers: " + ROGUE), 1);
    // Worked off by the clock's passes, the events give back what they were charged.
    EXPECT_TRUE(workedOff());
    EXPECT_EQ(network().getBacklog().waitingBytes(ROGUE), 0);
}

// A hundred such events (twenty under the sanitizers), each worked off before the next: the
// log gets each one's kind and size, not its thousands of payload objects (that made 26 MB);
// the whole text comes only at the level below the shipped one.
TEST_F(HostileLanPeer, AReceivedEventIsLoggedByItsKindAndSize) {
    constexpr int32_t EVENTS = test::soakDepth(100, 20);
    const Bytes payload = emptyTables(GameEvent::NO_OP);
    const std::string line = "EventMgr:flushSingleGameEvent(): GameEvent: NO_OP [0] from: " +
                             std::to_string(network().originOf(ROGUE).senderPlayerNum) + ", received as " +
                             std::to_string(GameEvent::expandPayload(payload)->size()) + " bytes";
    for (int i = 0; i < EVENTS; ++i) {
        game->event(ROGUE, payload);
        ASSERT_TRUE(workedOff());
    }
    const int64_t written = sizeOf(logFile);
    RecordProperty("log_bytes_for_" + std::to_string(EVENTS) + "_events", std::to_string(written));
    EXPECT_LT(written, EVENTS * 500);
    EXPECT_EQ(countOf(logFile, line), EVENTS);

    session().putParameter("debug_level", GameEvent::WHOLE_TEXT_LEVEL);
    game->event(ROGUE, payload);
    ASSERT_TRUE(workedOff());
    EXPECT_GT(sizeOf(logFile) - written, 60000);
}

// Junk datagrams at the LAN finder's port from one source: one line, then (within the same
// second) only a count; the finder still answers a find that follows them.
TEST_F(HostileLanPeer, JunkAtTheLanFinderIsLoggedOnceASecond) {
    test::UdpPeer asker;  // the info port of the source's address: where answers go
    test::LanHost host("127.0.0.1", 0, asker.port());
    const int32_t findPort = host.finder().getReceivePort();
    ASSERT_GT(findPort, 0);
    test::UdpPeer rogue;
    const Bytes junk(100, 0xAB);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 150; ++i) rogue.socket.send(junk, platform::InetAddress::loopback(), findPort);
    const vrk::ge::net::GameInfoMgr::FindDatagram find = vrk::ge::net::GameInfoMgr::findDatagram();
    rogue.socket.send(find, platform::InetAddress::loopback(), findPort);
    EXPECT_EQ(asker.next().size(), static_cast<size_t>(vrk::ge::net::NetworkConstants::INFO_PACKET_LENGTH));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(countOf(logFile, "receiveRequest() (mSendFindBuffer[i] != recvData[i])"), 1 + seconds + 1);
}

// Forged direct pings at a client's port (a thousand bytes in all) bring nothing back to
// their source, where each used to bring two full 1,049-byte pings; from the server's own
// endpoint they are answered at most four a second (the time stands still here, so that all
// fall in one second).
TEST_F(HostileLanPeer, ForgedPingsAtAClientBringNothingBack) {
    test::ScopedTimeSource stillTime{std::make_shared<test::FakeTimeSource>(0)};
    test::UdpPeer server;
    kqm::veltra::client::ClientSessionImpl client{platform::InetAddress::loopback(), 9, 0, -1, -1.0f};
    client.getProximityGroup()->newMember(server.member(std::string(kqm::veltra::Session::SERVER_UNIVERSAL_NAME), 0));
    test::PacketCounts counts;
    client.getNotificationDirectory()->addPeerPacketProcessedListener(&counts);
    auto agent = std::make_unique<kqm::veltra::agents::system::ClientSystemAgent>(client);
    agent->heartbeat60();  // the agent now knows its server's endpoint
    server.next();
    const int32_t clientPort = client.getChannelBackplane()->localUDPPort();
    // Twenty pings of 51 bytes from the pinger (the message without the zero fill of the
    // test's packet); what came back to it once the client handled them.
    Bytes ping = test::pingMessage("0", "127.0.0.9", 9, SystemChannel::PING_REPLY_DIRECT);
    ping.resize(51);
    const auto pinged = [&](test::UdpPeer& pinger) {
        const int32_t before = counts.dispatched();
        for (int i = 0; i < 20; ++i) pinger.socket.send(ping, platform::InetAddress::loopback(), clientPort);
        EXPECT_TRUE(counts.awaitDispatched(before + 20));
        return pinger.waiting();
    };
    test::UdpPeer forger;
    const std::vector<Bytes> reflected = pinged(forger);
    size_t bytes = 0;
    for (const Bytes& got : reflected) bytes += got.size();
    RecordProperty("bytes_reflected_for_1020_bytes_of_forged_pings", std::to_string(bytes));
    EXPECT_TRUE(reflected.empty());
    const std::vector<Bytes> toServer = pinged(server);
    EXPECT_EQ(toServer.size(), 2u * kqm::veltra::agents::system::Pings::MAX_ANSWERS_PER_SECOND);

    client.getNotificationDirectory()->removePeerPacketProcessedListener(&counts);
    client.destroy();
    agent.reset();
}

}  // namespace
}  // namespace nettest
