#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <span>
#include <utility>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "NetFixture.h"
#include "support/Eventually.h"
#include "support/LanHost.h"
#include "support/TestResolver.h"
#include "platform/DatagramSocket.h"
#include "platform/Exceptions.h"
#include "platform/Time.h"
#include "vrk/ge/GameDescriptor.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/net/GameInfoMgr.h"

namespace nettest {
namespace {

using vrk::ge::event::SystemEvent;
using vrk::ge::net::GameInfoMgr;

// The events a finder reports: id, string and whether a lobby record came with it.
class Reports : public vrk::ge::event::EventProcessor {
public:
    struct Report {
        int32_t id;
        std::string text;
        bool record;
    };
    bool processSystemEvent(const std::shared_ptr<SystemEvent>& e) override {
        std::lock_guard lock(mLock);
        mReports.push_back({e->getID(), e->getPayloadString().value_or(""), e->getPayloadVector()->size() > 0});
        return true;
    }
    bool processGameEvent(const std::shared_ptr<vrk::ge::event::GameEvent>&) override { return false; }
    bool processChatEvent(const std::shared_ptr<vrk::ge::event::ChatEvent>&) override { return false; }
    bool processUIEvent(const std::shared_ptr<vrk::ge::event::UIEvent>&) override { return false; }
    bool flushEvents() override { return false; }
    std::vector<Report> take() {
        std::lock_guard lock(mLock);
        return std::exchange(mReports, {});
    }

private:
    std::mutex mLock;
    std::vector<Report> mReports;
};

class GameInfoMgrThreadedTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        session().putParameter("name", "Ada");
        ports.findPort = test::freeUdpPort();
        ports.infoPort = test::freeUdpPort();
        ports.broadcastAddress = "127.255.255.255";
    }
    // Ticks the joiner every 500 ms of its own time from the last, giving answers a moment
    // to arrive after each tick. A finder without a clock dates its requests by the wall
    // clock: the test's time starts just before they are taken.
    void tick(GameInfoMgr& joiner, int ticks) {
        for (int i = 0; i < ticks; ++i) {
            clock += GameInfoMgr::CHECK_INTERVAL_MSEC;
            joiner.animate(clock);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }
    GameInfoMgr::Ports ports;
    int64_t clock = platform::currentTimeMillis();
    Reports reports;
};

TEST_F(GameInfoMgrThreadedTest, ASearchReportsEachHostsAnswersWithItsRecordThenEndsOnce) {
    test::LanHost a("127.0.0.2", ports.findPort, ports.infoPort), b("127.0.0.3", ports.findPort, ports.infoPort);
    GameInfoMgr joiner;
    joiner.init(false, &reports, ports, nullptr);
    clock = platform::currentTimeMillis();
    ASSERT_TRUE(joiner.processSystemEvent(SystemEvent::create(SystemEvent::LAN_SEARCH_START)));
    EXPECT_EQ(joiner.getMode(), GameInfoMgr::MODE_LAN_BROADCAST);
    tick(joiner, 8);
    // Eight finds within well under a second: each host answers its limit of four, on the
    // finder's own thread, later on a loaded machine.
    std::vector<Reports::Report> got;
    int fromA = 0, fromB = 0;
    EXPECT_TRUE(test::eventually([&] {
        for (Reports::Report& r : reports.take()) {
            EXPECT_EQ(r.id, SystemEvent::GAME_INFO);
            EXPECT_TRUE(r.record);
            fromA += r.text == "127.0.0.2:2348" ? 1 : 0;
            fromB += r.text == "127.0.0.3:2348" ? 1 : 0;
            got.push_back(std::move(r));
        }
        return fromA >= 4 && fromB >= 4;
    }));
    EXPECT_EQ(fromA + fromB, static_cast<int>(got.size()));
    tick(joiner, 2);
    got = reports.take();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().id, SystemEvent::LAN_SEARCH_SUCCEED);
    EXPECT_EQ(joiner.getMode(), GameInfoMgr::MODE_IDLE);
    joiner.destroy();
}

TEST_F(GameInfoMgrThreadedTest, RequestsKeepTheirOwnKindsAndAnInfoRequestIsAnsweredOnce) {
    test::LanHost host("127.0.0.2", ports.findPort, ports.infoPort);
    GameInfoMgr joiner;
    joiner.init(false, &reports, ports, nullptr);
    clock = platform::currentTimeMillis();
    joiner.processSystemEvent(SystemEvent::create(SystemEvent::LAN_SEARCH_START));
    joiner.processSystemEvent(SystemEvent::create(SystemEvent::GAME_INFO_REQUEST, "127.0.0.2:2346"));
    joiner.processSystemEvent(SystemEvent::create(SystemEvent::GAME_INFO_REQUEST, "127.0.0.7:2346"));
    // Without a payload: consumed, nothing queued.
    EXPECT_TRUE(joiner.processSystemEvent(SystemEvent::create(SystemEvent::GAME_INFO_REQUEST)));
    EXPECT_FALSE(joiner.processSystemEvent(SystemEvent::create(SystemEvent::LAN_SEARCH_SUCCEED)));
    EXPECT_EQ(joiner.pendingRequests(), 3u);
    tick(joiner, 1);
    // The host's answer arrives on the finder's own thread, later on a loaded machine.
    std::vector<Reports::Report> got;
    const auto asked = [&] {
        int n = 0;
        for (const auto& r : got) n += r.text == "127.0.0.2:2346" ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(test::eventually([&] {
        for (Reports::Report& r : reports.take()) got.push_back(std::move(r));
        return asked() > 0 && joiner.pendingRequests() == 2u;
    }));
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(joiner.pendingRequests(), 2u);
    tick(joiner, 8);
    got = reports.take();
    int failed = 0, ended = 0;
    for (const auto& r : got) {
        EXPECT_NE(r.text, "127.0.0.2:2346");
        if (r.id == SystemEvent::GAME_INFO && r.text == "127.0.0.7:2346") failed += r.record ? 100 : 1;
        if (r.id == SystemEvent::LAN_SEARCH_SUCCEED) ++ended;
    }
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(joiner.getMode(), GameInfoMgr::MODE_IDLE);
}

TEST_F(GameInfoMgrThreadedTest, HostAnswersOnlyTheExactFindDatagramWithinItsLimitAndNotWhileSuspended) {
    test::LanHost lan("127.0.0.2", ports.findPort, ports.infoPort);
    GameInfoMgr& host = lan.finder();
    platform::DatagramSocket asker(ports.infoPort, platform::InetAddress::loopback());
    asker.setReceiveTimeout(100);
    const GameInfoMgr::FindDatagram find = GameInfoMgr::findDatagram();
    const auto answers = [&](int finds, std::span<const uint8_t> bytes) {
        for (int i = 0; i < finds; ++i) asker.send(bytes, platform::InetAddress::loopback(), ports.findPort);
        int n = 0;
        std::array<uint8_t, 300> buffer{};
        try {
            for (;;) {
                const auto got = asker.receive(buffer);
                EXPECT_EQ(got.length, GameInfoMgr::INFO_PACKET_LENGTH);
                EXPECT_EQ(got.address.toString(), "127.0.0.2");
                ++n;
            }
        } catch (const platform::SocketTimeoutException&) {
        }
        return n;
    };
    EXPECT_EQ(answers(1, std::span(find.data(), find.size() - 1)), 0);
    EXPECT_EQ(answers(1, std::span(find.data(), 1)), 0);
    std::vector<uint8_t> otherCode(find.begin(), find.end());
    otherCode[20] = 'x';
    EXPECT_EQ(answers(1, otherCode), 0);
    host.suspend();
    EXPECT_EQ(answers(1, find), 0);
    host.resume();
    EXPECT_EQ(answers(50, find), 4);
    // A lobby record too long for the datagram is not sent cut.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    session().putParameter("name", std::string(300, 'n'));
    EXPECT_EQ(answers(1, find), 0);
}


// An info request by host name is answered: the name is resolved when the request is
// taken, and the report keeps the asked text. An info datagram without the prefix is
// dropped without a report.
TEST_F(GameInfoMgrThreadedTest, AnInfoRequestByNameIsAnsweredAndForeignDatagramsAreDropped) {
    auto resolver = std::make_shared<test::TestResolver>();
    resolver->add("hostbox", *platform::InetAddress::parse("127.0.0.2"));
    test::ScopedResolver scoped(resolver);
    test::LanHost host("127.0.0.2", ports.findPort, ports.infoPort);
    GameInfoMgr joiner;
    joiner.init(false, &reports, ports, nullptr);
    clock = platform::currentTimeMillis();
    joiner.processSystemEvent(SystemEvent::create(SystemEvent::GAME_INFO_REQUEST, "hostbox:2346"));
    tick(joiner, 2);
    std::vector<Reports::Report> got = reports.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, SystemEvent::GAME_INFO);
    EXPECT_EQ(got[0].text, "hostbox:2346");
    EXPECT_TRUE(got[0].record);

    joiner.processSystemEvent(SystemEvent::create(SystemEvent::LAN_SEARCH_START));
    platform::DatagramSocket forger(0, *platform::InetAddress::parse("127.0.0.3"));
    std::array<uint8_t, GameInfoMgr::INFO_PACKET_LENGTH> foreign{};
    foreign[0] = 0xC0;
    forger.send(foreign, platform::InetAddress::loopback(), ports.infoPort);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(reports.take().empty());
}

}  // namespace
}  // namespace nettest
