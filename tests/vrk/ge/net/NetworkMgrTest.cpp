#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "NetFixture.h"
#include "kqm/veltra/comm/Constants.h"
#include "platform/DatagramSocket.h"
#include "platform/Exceptions.h"
#include "platform/Time.h"
#include "support/LanHost.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/net/GameInfoMgr.h"
#include "vrk/ge/net/PendingClientRecord.h"

using vrk::ge::event::SystemEvent;
using vrk::ge::net::NetworkConstants;

namespace nettest {
namespace {

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

class NetworkMgrThreadedTest : public NetFixture {
protected:
    void setting(const std::string& key, int32_t value) {
        session().putParameter(key, value);
        session().notifyAllObservers(key);
    }
    // Connects the first client as a joiner.
    std::shared_ptr<StandInClient> joined() {
        connect();
        EXPECT_TRUE(eventually([&] {
            return network().getClientState() == NetworkConstants::CLIENT_CONNECTED && session().getCreatorName();
        }));
        return maker->client(0);
    }
    // This machine hosts a LAN game whose finder answers the asker at once; its find port.
    int32_t hostLanGame(platform::DatagramSocket& asker);
};

TEST_F(NetworkMgrThreadedTest, IsActiveExactlyWhileTheServerRuns) {
    EXPECT_FALSE(network().isActive());
    setting("server", NetworkConstants::SERVER_LAUNCH);
    ASSERT_TRUE(eventually([&] { return network().isActive(); }));
    // Hosting connects a client of its own and makes this machine the creator.
    ASSERT_TRUE(eventually([&] { return network().getClientState() == NetworkConstants::CLIENT_CONNECTED; }));
    EXPECT_TRUE(session().isCreator());

    setting("server", NetworkConstants::SERVER_WAIT);
    tick();
    EXPECT_TRUE(eventually([&] { return !network().isActive(); }));
    EXPECT_TRUE(eventually([&] { return maker->theServer()->down.load(); }));
    EXPECT_TRUE(eventually([&] { return maker->client(0)->with([&] { return maker->client(0)->disconnected; }); }));
}

// Whether a find datagram sent to the port gets an info datagram back at the asker's port.
bool answered(int32_t findPort, platform::DatagramSocket& asker) {
    const vrk::ge::net::GameInfoMgr::FindDatagram find = vrk::ge::net::GameInfoMgr::findDatagram();
    asker.send(find, platform::InetAddress::loopback(), findPort);
    std::array<uint8_t, 256> buffer{};
    try {
        return asker.receive(buffer).length == 256;
    } catch (const platform::SocketTimeoutException&) {
        return false;
    }
}

int32_t NetworkMgrThreadedTest::hostLanGame(platform::DatagramSocket& asker) {
    const int32_t findPort = test::freeUdpPort();
    session().putParameter("lan_find_port", findPort);
    session().putParameter("lan_info_port", asker.getLocalPort());
    setting("server", NetworkConstants::SERVER_LAN_LAUNCH);
    // A find that comes before the finder is up is lost: it is asked again until it answers,
    // from another address (answers go to the info port of the asking address), so that a
    // late answer to one of those finds cannot reach the asker.
    platform::DatagramSocket probe(asker.getLocalPort(), *platform::InetAddress::parse("127.0.0.3"));
    probe.setReceiveTimeout(20);
    EXPECT_TRUE(eventually([&] { return answered(findPort, probe); }));
    // Nothing marks a find that the host drops: an answer not come in this while is none.
    asker.setReceiveTimeout(300);
    return findPort;
}

TEST_F(NetworkMgrThreadedTest, ALanGameAnswersFindsUntilItStarts) {
    platform::DatagramSocket asker(0, platform::InetAddress::loopback());
    const int32_t findPort = hostLanGame(asker);
    network().doGameStart();
    EXPECT_FALSE(answered(findPort, asker));
}

// Whether a socket could take the port of the loopback address now.
bool portFree(int32_t port) {
    try {
        platform::DatagramSocket probe(port, platform::InetAddress::loopback());
        return true;
    } catch (const platform::SocketException&) {
        return false;
    }
}

// The join screen's FIND LOCAL: the first LAN_SEARCH_START makes the joiner's finder, which
// broadcasts on the clock's ticks and reports the host's answers and the search's end to the
// event manager; the finder (and its info port) lasts until the joiner leaves.
TEST_F(NetworkMgrThreadedTest, AJoinersSearchFindsALanHostAndItsFinderGoesWhenItLeaves) {
    kqm::veltra::comm::Constants::setLocalHost(platform::InetAddress::loopback());
    const int32_t findPort = test::freeUdpPort(), infoPort = test::freeUdpPort();
    session().putParameter("lan_find_port", findPort);
    session().putParameter("lan_info_port", infoPort);
    session().putParameter("lan_broadcast_address", "127.255.255.255");
    test::LanHost host("127.0.0.2", findPort, infoPort);

    ASSERT_TRUE(searchUntilAnswered());
    {
        std::lock_guard<std::mutex> lock(recorder.mLock);
        const auto first = std::find(recorder.ids.begin(), recorder.ids.end(), SystemEvent::GAME_INFO);
        ASSERT_NE(first, recorder.ids.end());
        const size_t i = static_cast<size_t>(first - recorder.ids.begin());
        EXPECT_EQ(recorder.strings[i], "127.0.0.2:2348");
        EXPECT_FALSE(recorder.objects[i].empty()) << "the answer without the host's lobby record";
        EXPECT_EQ(std::count(recorder.ids.begin(), recorder.ids.end(), SystemEvent::LAN_SEARCH_SUCCEED), 1);
        EXPECT_EQ(recorder.ids.back(), SystemEvent::LAN_SEARCH_SUCCEED);
    }
    EXPECT_FALSE(portFree(infoPort)) << "the finder is gone before the joiner left";
    network().doClientQuit();
    tick();
    EXPECT_TRUE(portFree(infoPort));
    kqm::veltra::comm::Constants::setLocalHost(std::nullopt);
}

// A hosting machine's finder goes on answering when a search is asked of it: no joiner's
// finder takes its place.
TEST_F(NetworkMgrThreadedTest, AHostKeepsItsFinderWhenASearchIsAsked) {
    platform::DatagramSocket asker(0, platform::InetAddress::loopback());
    const int32_t findPort = hostLanGame(asker);
    post(SystemEvent::LAN_SEARCH_START, "");
    EXPECT_TRUE(answered(findPort, asker));
}

TEST_F(NetworkMgrThreadedTest, IsAvailableOnlyWithAnAddressOtherThanLoopback) {
    struct Case {
        std::optional<platform::LocalHost> local;
        bool available;
        std::string address;
    };
    const Case cases[] = {
        {platform::LocalHost{"here", platform::InetAddress::loopback()}, false, "127.0.0.1"},
        {platform::LocalHost{"here", *platform::InetAddress::parse("10.0.0.5")}, true, "10.0.0.5"},
        {std::nullopt, false, ""},
    };
    for (const Case& c : cases) {
        auto resolver = std::make_shared<test::TestResolver>();
        resolver->setLocalHost(c.local);
        test::ScopedResolver scoped(resolver);
        EXPECT_EQ(NetworkMgr::isAvailable(), c.available) << c.address;
        EXPECT_EQ(NetworkMgr::getLocalIPAddress(), c.address);
    }
}

TEST_F(NetworkMgrThreadedTest, CancelJoinDuringASlowConnectLeavesNoSession) {
    maker->plan = {StandInClient::Connect::SLOW};
    connect();
    ASSERT_TRUE(eventually([&] { return maker->client(0) && maker->client(0)->with([&] { return maker->client(0)->connecting; }); }));
    EXPECT_EQ(network().getClientState(), NetworkConstants::CLIENT_CONNECTING);
    // Named before the connect returns: the host's first events arrive while it is under way.
    EXPECT_EQ(session().getCreatorName(), "10.0.0.9:2346");

    const auto before = std::chrono::steady_clock::now();
    post(SystemEvent::CANCEL_CONNECT, "");
    network().doClientQuit();
    tick();
    // Waiting for the connect would take its 5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2)) << "the clock thread waited";

    auto client = maker->client(0);
    EXPECT_TRUE(eventually([&] { return client->with([&] { return client->disconnected; }); }))
        << "the session made by the abandoned connect is left standing";
    EXPECT_TRUE(client->with([&] { return client->gaveUp; }));
    EXPECT_EQ(network().getClientState(), NetworkConstants::CLIENT_INACTIVE);
    tick();
    auto ids = recorder.idsSeen();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), SystemEvent::CONNECT_FAIL), 0);
}

TEST_F(NetworkMgrThreadedTest, ResetAbandonsASlowConnectAtOnce) {
    maker->plan = {StandInClient::Connect::SLOW};
    connect();
    ASSERT_TRUE(eventually([&] { return maker->client(0) && maker->client(0)->with([&] { return maker->client(0)->connecting; }); }));
    const auto before = std::chrono::steady_clock::now();
    network().reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(NetworkMgr::THREAD_JOIN_MILLIS));
    auto client = maker->client(0);
    EXPECT_TRUE(client->with([&] { return client->gaveUp; }));
    EXPECT_TRUE(eventually([&] { return client->with([&] { return client->disconnected; }); }));
    EXPECT_EQ(network().getClientState(), NetworkConstants::CLIENT_INACTIVE);
}

TEST_F(NetworkMgrThreadedTest, ConnectFailThenResetThenANewConnectSucceeds) {
    maker->plan = {StandInClient::Connect::THROW, StandInClient::Connect::SUCCEED};
    connect();
    ASSERT_TRUE(delivered(SystemEvent::CONNECT_FAIL));
    EXPECT_EQ(network().getClientState(), NetworkConstants::CLIENT_FAILED_CONNECT);

    network().reset();
    EXPECT_EQ(network().getClientState(), NetworkConstants::CLIENT_INACTIVE);
    connect("10.0.0.7:4000");
    ASSERT_TRUE(eventually([&] { return network().getClientState() == NetworkConstants::CLIENT_CONNECTED; }));
    EXPECT_EQ(maker->client(1)->with([&] { return maker->client(1)->remote; }), "10.0.0.7:4000");
    // The creator is named by the connect.
    EXPECT_TRUE(eventually([&] { return session().getCreatorName() == "10.0.0.7:4000"; }));

    // A connect without an address fails at once.
    recorder.clear();
    network().reset();
    post(SystemEvent::CONNECT_START, "  ");
    EXPECT_TRUE(delivered(SystemEvent::CONNECT_FAIL));
}

// Immediate ones included: they overtake no bytes of their kind, so the other machines get
// the host's events in the order in which the host applied them.
TEST_F(NetworkMgrThreadedTest, BytesLeaveInTheOrderOfTheirKind) {
    // Nothing is kept while no client is connected.
    EXPECT_FALSE(network().processGameEvent(text("early"), {}));

    auto client = joined();
    client->holdSends(true);
    ASSERT_TRUE(network().processGameEvent(text("g1"), {}));
    ASSERT_TRUE(eventually([&] { return client->with([&] { return client->sendsStarted == 1; }); }));
    // While g1 is on its way the rest queues up.
    network().processChatEvent(text("c1"), {});
    network().processGameEvent(text("g2"), {});
    network().processSystemEvent(text("s1"), {});
    network().processGameEvent(text("g3"), {});
    network().processGameEventImmediate(text("i1"), {});
    network().processSystemEventImmediate(text("i2"), {});
    client->holdSends(false);
    ASSERT_TRUE(eventually([&] { return client->sentTexts().size() == 7; }));
    EXPECT_EQ(client->sentTexts(),
              (std::vector<std::string>{"game:g1", "system:s1", "system:i2", "game:g2", "game:g3", "game:i1", "chat:c1"}));
}

// The network thread is held in a heartbeat, then in a send, for up to 5 s each: a clock
// thread that waited for either would wait that out.
TEST_F(NetworkMgrThreadedTest, SlowSendsAndHeartbeatsNeverDelayTheClockThread) {
    auto client = joined();
    auto ticksGoOn = [&](const char* held) {
        for (int i = 0; i < 20; ++i) {
            const auto before = std::chrono::steady_clock::now();
            network().processGameEvent(text("more"), {});
            tick();
            network().animate(platform::currentTimeMillis());
            ASSERT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1)) << "while " << held;
        }
    };
    client->holdNextHeartbeat(true);
    ASSERT_TRUE(eventually([&] { return client->with([&] { return client->heartbeats >= 1; }); }))
        << "no heartbeat within a second or so";
    ticksGoOn("a heartbeat is held");
    // The bytes queued meanwhile go out once the heartbeat is through: the first is held.
    client->holdSends(true);
    client->holdNextHeartbeat(false);
    ASSERT_TRUE(eventually([&] { return client->with([&] { return client->sendsStarted >= 1; }); }));
    ticksGoOn("a send is held");
    client->holdSends(false);
}

TEST_F(NetworkMgrThreadedTest, PlayerAppearsGoesAndReturns) {
    joined();
    session().setGameStarted(true);
    recorder.clear();
    network().newWorldObject(player("10.0.0.2:2346", "Bea"));
    ASSERT_TRUE(delivered(SystemEvent::CLIENT_CONNECT));
    network().deleteWorldObject(player("10.0.0.2:2346", "Bea"));
    ASSERT_TRUE(delivered(SystemEvent::CLIENT_DISCONNECT));
    network().newWorldObject(player("10.0.0.2:2346", "Bea"));
    ASSERT_TRUE(delivered(SystemEvent::CLIENT_RECONNECT));

    std::lock_guard<std::mutex> lock(recorder.mLock);
    ASSERT_EQ(recorder.ids, (std::vector<int32_t>{SystemEvent::CLIENT_CONNECT, SystemEvent::CLIENT_DISCONNECT,
                                                  SystemEvent::CLIENT_RECONNECT}));
    EXPECT_EQ(recorder.strings, (std::vector<std::string>{"10.0.0.2:2346", "10.0.0.2:2346", "10.0.0.2:2346"}));
    EXPECT_EQ(recorder.ints[1], SystemEvent::CLIENT_ERROR);
    EXPECT_EQ(recorder.objects[1], "Bea");
    // The seat is kept, connected again.
    auto record = vrk::ge::net::ClientDescriptor::of(session().getClientTable()->getWithKey(platform::Value("10.0.0.2:2346")));
    EXPECT_TRUE(record->isConnected());
    EXPECT_EQ(network().activeClients(), 1);
}

// Only user objects are players: another object the session reports, under a new name or a
// player's, takes no seat, and its going takes none away.
TEST_F(NetworkMgrThreadedTest, ObjectsOtherThanUsersAreNoPlayers) {
    joined();
    network().newWorldObject(player("10.0.0.2:2346", "Bea"));
    ASSERT_TRUE(delivered(SystemEvent::CLIENT_CONNECT));
    recorder.clear();
    const auto object = [](const std::string& name, const char* type) {
        return std::make_shared<kqm::veltra::client::ClientWorldObjectDescriptorImpl>(name, "Phantom", std::string(type),
                                                                                       std::nullopt);
    };
    for (const char* type : {"player", "crate", ""}) {
        network().newWorldObject(object("10.0.0.2:7", type));
        network().deleteWorldObject(object("10.0.0.2:2346", type));
    }
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_TRUE(recorder.idsSeen().empty());
    EXPECT_EQ(session().getClientTable()->size(), 1);
    EXPECT_EQ(network().activeClients(), 1);
}

// A joiner offers its skin preference list, most wanted first, with its names.
TEST_F(NetworkMgrThreadedTest, AJoinerOffersItsSkinPreferences) {
    session().putParameter("skin_pref0", 3);
    session().putParameter("skin_pref1", 5);
    const auto client = joined();
    const auto offered = NetworkMgr::readCredentials(client->with([&] { return client->credentials; }));
    EXPECT_EQ(offered.universalName, session().getMyUniversalName());
    ASSERT_TRUE(offered.preferences);
    std::vector<int32_t> got;
    for (int32_t i = 0; i < offered.preferences->size(); ++i) got.push_back(offered.preferences->get(i).asInt());
    const auto own = session().getSkinPreferences();
    EXPECT_EQ(got, std::vector<int32_t>(own.begin(), own.end()));
    EXPECT_EQ(got[0], 3);
}

// Events decoded from a peer's bytes: they carry the seat that the connection proved.
std::shared_ptr<SystemEvent> fromPeer(int32_t id, const std::string& payload, int32_t seat) {
    auto e = SystemEvent::create(id, payload);
    auto bytes = e->serialize();
    e->destroy();
    vrk::ge::event::VRKEvent::Origin origin;
    origin.senderPlayerNum = seat;
    return SystemEvent::create(*bytes, origin);
}

TEST_F(NetworkMgrThreadedTest, DepartureReasons) {
    struct Case {
        const char* what;
        bool quitFirst;
        bool creator;
        int32_t reason;
    };
    const Case cases[] = {
        {"lost", false, false, SystemEvent::CLIENT_ERROR},
        {"quit", true, false, SystemEvent::CLIENT_VOLUNTARY},
        {"creator lost", false, true, SystemEvent::CREATOR_ERROR},
        {"creator quit", true, true, SystemEvent::CREATOR_VOLUNTARY},
    };
    joined();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = c.creator ? "10.0.0.9:2346" : "10.0.0.3:2346";
        network().newWorldObject(player(name, "P"));
        ASSERT_TRUE(delivered(SystemEvent::CLIENT_CONNECT));
        recorder.clear();
        if (c.quitFirst) {
            auto quit = fromPeer(SystemEvent::CLIENT_QUIT, name,
                                 session().getClientTable()->indexOfKey(platform::Value(name)));
            events().processSystemEvent(quit);
            quit->destroy();
        }
        network().deleteWorldObject(player(name, "P"));
        ASSERT_TRUE(delivered(SystemEvent::CLIENT_DISCONNECT));
        std::lock_guard<std::mutex> lock(recorder.mLock);
        const auto at = std::find(recorder.ids.begin(), recorder.ids.end(), SystemEvent::CLIENT_DISCONNECT) - recorder.ids.begin();
        EXPECT_EQ(recorder.ints[at], c.reason);
        EXPECT_EQ(recorder.strings[at], name);
        EXPECT_EQ(session().getClientTable()->indexOfKey(platform::Value(name)), -1) << "a player gone before the game keeps no seat";
        recorder.ids.clear();
    }
}

TEST_F(NetworkMgrThreadedTest, AJoinersFatalErrorLosesTheCreator) {
    joined();
    network().newWorldObject(player("10.0.0.9:2346", "Host"));
    ASSERT_TRUE(delivered(SystemEvent::CLIENT_CONNECT));
    recorder.clear();
    network().fatalError("heartbeat timeout");
    ASSERT_TRUE(delivered(SystemEvent::CLIENT_DISCONNECT));
    std::lock_guard<std::mutex> lock(recorder.mLock);
    EXPECT_EQ(recorder.ints[0], SystemEvent::CREATOR_ERROR);
    EXPECT_EQ(recorder.objects[0], "Host");
    EXPECT_EQ(recorder.strings[0], "10.0.0.9:2346");
}

// On the host the server is told to end the joins of those dropped.
TEST_F(NetworkMgrThreadedTest, PendingPlayersThatDoNotJoinInTimeAreDropped) {
    setting("server", NetworkConstants::SERVER_LAUNCH);
    ASSERT_TRUE(eventually([&] { return network().isActive(); }));
    session().putParameter("connect_time", 10);
    session().notifyAllObservers("connect_time");
    auto record = std::make_shared<vrk::ge::net::PendingClientRecord>();
    record->mTimestamp = 1000;
    session().getPendingClientTable()->addWithKey(platform::Value("10.0.0.4:2346"), platform::Value(record));
    network().animate(11000);
    EXPECT_EQ(session().getPendingClientTable()->size(), 1);
    network().animate(11001);
    EXPECT_EQ(session().getPendingClientTable()->size(), 0);
    EXPECT_TRUE(eventually([&] { return !maker->theServer()->endedJoins().empty(); }));
    EXPECT_EQ(maker->theServer()->endedJoins(), std::vector<std::string>{"10.0.0.4:2346"});
}

// A join that takes the seat of a machine that has spent its join time has the server end
// that machine's join before the new one goes on: its session holds the place in the server's
// table that the new join is to take.
TEST_F(NetworkMgrThreadedTest, AJoinTakingASeatHasTheServerEndTheJoinThatHadIt) {
    session().putParameter("scenario", 4);
    session().notifyAllObservers("scenario");
    setting("server", NetworkConstants::SERVER_LAUNCH);
    ASSERT_TRUE(eventually([&] { return network().isActive(); }));
    network().newWorldObject(player(session().getMyUniversalName(), "Host"));
    tick();
    const auto join = [&](int32_t k) {
        const std::string host = "10.0.0." + std::to_string(k);
        return network().admitJoin(credentials(host + ":2346", "P"), *platform::InetAddress::parse(host)).has_value();
    };
    const int32_t seats = session().getAllowedInCurrentScenario() - 1;
    for (int32_t k = 2; k < 2 + seats; ++k) ASSERT_TRUE(join(k));
    network().animate(platform::currentTimeMillis() + int64_t{session().getParameterInt("connect_time")} * 1000 + 1000);
    ASSERT_TRUE(eventually([&] { return maker->theServer()->endedJoins().size() == static_cast<size_t>(seats); }));
    for (int32_t k = 2; k < 2 + seats; ++k) ASSERT_TRUE(join(k)) << "a seat is free again";
    ASSERT_TRUE(join(99));
    const std::vector<std::string> ended = maker->theServer()->endedJoins();
    EXPECT_EQ(std::count(ended.begin(), ended.end(), "10.0.0.2:2346"), 2);
    EXPECT_EQ(ended.size(), static_cast<size_t>(seats) + 1);
}

TEST_F(NetworkMgrThreadedTest, PeersCannotConnectCancelOrQuitForOthers) {
    joined();
    session().setGameStarted(true);
    for (const char* name : {"10.0.0.9:2346", "10.0.0.2:2346", "10.0.0.3:2346"})
        network().newWorldObject(player(name, name));
    tick();
    ASSERT_EQ(network().activeClients(), 3);
    const int32_t seatOf2 = session().getClientTable()->indexOfKey(platform::Value("10.0.0.2:2346"));
    const int32_t seatOf3 = session().getClientTable()->indexOfKey(platform::Value("10.0.0.3:2346"));

    // A forged connect, cancel, and a quit for another player change nothing.
    for (auto e : {fromPeer(SystemEvent::CONNECT_START, "10.9.9.9:1", seatOf2),
                   fromPeer(SystemEvent::CANCEL_CONNECT, "", seatOf2),
                   fromPeer(SystemEvent::CLIENT_QUIT, "10.0.0.3:2346", seatOf2),
                   fromPeer(SystemEvent::CLIENT_QUIT, "10.0.0.3:2346", -1)}) {
        events().processSystemEvent(e);
        e->destroy();
    }
    recorder.clear();
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(network().activeClients(), 3);
    EXPECT_EQ(network().getClientState(), NetworkConstants::CLIENT_CONNECTED);
    EXPECT_EQ(maker->client(1), nullptr) << "a peer's connect started a client";
    auto ids = recorder.idsSeen();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), SystemEvent::CLIENT_DISCONNECT), 0);

    // A player's own quit takes it out.
    auto own = fromPeer(SystemEvent::CLIENT_QUIT, "10.0.0.3:2346", seatOf3);
    events().processSystemEvent(own);
    own->destroy();
    ASSERT_TRUE(delivered(SystemEvent::CLIENT_DISCONNECT));
    EXPECT_EQ(network().activeClients(), 2);
    std::lock_guard<std::mutex> lock(recorder.mLock);
    EXPECT_EQ(recorder.ints.back(), SystemEvent::CLIENT_VOLUNTARY);
}

}  // namespace
}  // namespace nettest
