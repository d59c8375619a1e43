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
    // Ticks the joiner every 500 ms of its own time from the last. A finder without a clock
    // dates its requests by the wall clock: the test's time starts just before they are
    // taken. Answers arrive on the finder's own thread, in their own time.
    void tick(GameInfoMgr& joiner, int ticks) {
        for (int i = 0; i < ticks; ++i) {
            clock += GameInfoMgr::CHECK_INTERVAL_MSEC;
            joiner.animate(clock);
        }
    }
    // The reports taken so far, once there are at least n.
    std::vector<Reports::Report> awaitReports(size_t n) {
        std::vector<Reports::Report> got;
        EXPECT_TRUE(test::eventually([&] {
            for (Reports::Report& r : reports.take()) got.push_back(std::move(r));
            return got.size() >= n;
        })) << got.size() << " reports";
        return got;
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
    const GameInfoMgr::FindDatagram find = GameInfoMgr::findDatagram();
    // An asker at the info port of its address; the host answers each source at most four
    // times a second, so each check asks from an address of its own.
    int32_t nextAddress = 10;
    const auto asker = [&] {
        auto socket = std::make_unique<platform::DatagramSocket>(
            ports.infoPort, *platform::InetAddress::parse("127.0.0." + std::to_string(nextAddress++)));
        socket->setReceiveTimeout(10000);
        return socket;
    };
    const auto ask = [&](platform::DatagramSocket& from, int finds, std::span<const uint8_t> bytes) {
        for (int i = 0; i < finds; ++i) from.send(bytes, platform::InetAddress::loopback(), ports.findPort);
    };
    std::array<uint8_t, 300> buffer{};
    const auto answer = [&](platform::DatagramSocket& at) {
        const auto got = at.receive(buffer);
        EXPECT_EQ(got.length, GameInfoMgr::INFO_PACKET_LENGTH);
        EXPECT_EQ(got.address.toString(), "127.0.0.2");
    };
    // The host's answers to what was asked: the expected ones as they come, then, once a
    // find from another address sent after them has its answer (the host takes its
    // datagrams in turn), whatever else had come.
    const auto answers = [&](int finds, std::span<const uint8_t> bytes, int expected) {
        auto from = asker();
        ask(*from, finds, bytes);
        int n = 0;
        for (; n < expected; ++n) answer(*from);
        auto witness = asker();
        ask(*witness, 1, find);
        answer(*witness);
        from->setReceiveTimeout(1);
        try {
            for (;; ++n) answer(*from);
        } catch (const platform::SocketTimeoutException&) {
        }
        return n;
    };
    EXPECT_EQ(answers(1, std::span(find.data(), find.size() - 1), 0), 0);
    EXPECT_EQ(answers(1, std::span(find.data(), 1), 0), 0);
    std::vector<uint8_t> otherCode(find.begin(), find.end());
    otherCode[20] = 'x';
    EXPECT_EQ(answers(1, otherCode, 0), 0);
    EXPECT_EQ(answers(50, find, 4), 4);
    // Nothing marks a find that the host drops, suspended or with a lobby record too long
    // for the datagram (which is not sent cut): no answer comes within a while.
    const auto silent = [&] {
        auto from = asker();
        from->setReceiveTimeout(100);
        ask(*from, 1, find);
        try {
            answer(*from);
            return false;
        } catch (const platform::SocketTimeoutException&) {
            return true;
        }
    };
    host.suspend();
    EXPECT_TRUE(silent());
    host.resume();
    session().putParameter("name", std::string(300, 'n'));
    EXPECT_TRUE(silent());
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
    tick(joiner, 1);
    std::vector<Reports::Report> got = awaitReports(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, SystemEvent::GAME_INFO);
    EXPECT_EQ(got[0].text, "hostbox:2346");
    EXPECT_TRUE(got[0].record);

    // The forged datagram comes before the host's answer to the search's first find: the
    // finder takes them in turn, so once the answer is reported the forgery was dropped.
    joiner.processSystemEvent(SystemEvent::create(SystemEvent::LAN_SEARCH_START));
    platform::DatagramSocket forger(0, *platform::InetAddress::parse("127.0.0.3"));
    std::array<uint8_t, GameInfoMgr::INFO_PACKET_LENGTH> foreign{};
    foreign[0] = 0xC0;
    forger.send(foreign, platform::InetAddress::loopback(), ports.infoPort);
    tick(joiner, 1);
    got = awaitReports(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, SystemEvent::GAME_INFO);
    EXPECT_EQ(got[0].text, "127.0.0.2:2348");
}

}  // namespace
}  // namespace nettest
