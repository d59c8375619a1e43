#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "NetFixture.h"
#include "PeerMachines.h"
#include "kqm/veltra/client/Client.h"
#include "kqm/veltra/client/ClientSession.h"
#include "kqm/veltra/client/ClientSessionImpl.h"
#include "kqm/veltra/comm/GroupEventReceiver.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/comm/RequestPool.h"
#include "kqm/veltra/server/ServerSessionImpl.h"
#include "kqm/veltra/server/ServerWorldObjectDescriptor.h"
#include "kqm/veltra/util/Exceptions.h"
#include "platform/ServerSocket.h"
#include "support/CommandLinkFixtures.h"
#include "support/Ports.h"
#include "support/SerialFixture.h"
#include "support/TestResolver.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/net/Client.h"
#include "vrk/ge/net/Server.h"

using kqm::veltra::server::ServerSessionImpl;
using vrk::ge::event::SystemEvent;
using vrk::ge::net::Client;
using vrk::ge::net::NetworkConstants;
using vrk::ge::net::Server;

namespace nettest {
namespace {

using Clock = std::chrono::steady_clock;

// A user's registration; without a place in the world (placed false) nobody hears of it, so
// it never becomes a player.
kqm::veltra::comm::RegistrationTable userTable(const std::string& name, bool placed = true) {
    kqm::veltra::comm::RegistrationTable t;
    t.put("UniversalName", name);
    t.put("FriendlyName", "raw");
    if (placed)
        for (const char* key : {"PositionX", "PositionY", "PositionZ"}) t.put(key, "0");
    return t;
}

// A serialized system event with that receiver mask.
Bytes eventTo(int32_t mask, const std::string& payload = "x") {
    auto e = SystemEvent::create(SystemEvent::CLIENT_CONNECT, payload);
    e->setReceiverMask(mask);
    std::optional<Bytes> bytes = e->serialize();
    e->destroy();
    return bytes.value_or(Bytes{});
}

// The string payloads of the system events that a receiver recorded, each from the sender.
std::vector<std::string> payloadsOf(const std::vector<test::RecordingReceiver::Request>& got, const std::string& sender) {
    std::vector<std::string> payloads;
    for (const auto& [from, data] : got) {
        EXPECT_EQ(from, sender);
        const auto bytes = SystemEvent::expandPayload(data.value_or(Bytes{}));
        EXPECT_TRUE(bytes.has_value());
        if (!bytes) continue;
        auto e = SystemEvent::create(*bytes, {});
        EXPECT_NE(e, nullptr);
        if (!e) continue;
        payloads.push_back(e->getPayloadString().value_or(""));
        e->destroy();
    }
    return payloads;
}

// What a fatal-error listener is told, from any thread.
struct FatalErrors : kqm::veltra::listeners::FatalErrorListener {
    void fatalError(const std::string& text) override {
        std::lock_guard<std::mutex> held(lock);
        texts.push_back(text);
    }
    std::vector<std::string> told() {
        std::lock_guard<std::mutex> held(lock);
        return texts;
    }
    std::mutex lock;
    std::vector<std::string> texts;
};

// The registry of one machine with the game's own client and server, on loopback: this
// machine is 127.0.0.1 with the free command port of the test.
class GameRolesTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        NetworkMgr::installRoleMaker(previous);
        resolver->setLocalHost(platform::LocalHost{"here", platform::InetAddress::loopback()});
        port = test::freeTcpPort();
        session().putParameter("local_ip_address", "127.0.0.1");
        session().putParameter("local_port", port);
        session().putParameter("connect_time", 2);
        // A send that fails tries 20 times: 100 ms in all rather than 4 s.
        session().putParameter("send_retry_millis", 5);
        session().putParameter("scenario", 4);
        session().notifyAllObservers("scenario");
        own = "127.0.0.1:" + std::to_string(port);
    }
    void TearDown() override {
        network().reset();
        NetFixture::TearDown();
    }

    // This machine's own record in the client table, as the host's own player's arrival
    // leaves it.
    void ownPlayerIn() { addPlayer(own, "Host"); }
    // A player's record in the client table, as its arrival leaves it: no longer waiting.
    void addPlayer(const std::string& name, const std::string& friendly) {
        session().getPendingClientTable()->removeWithKey(platform::Value(name));
        session().getClientTable()->addWithKey(platform::Value(name),
                                               platform::Value(std::make_shared<vrk::ge::net::ClientDescriptor>(name, friendly)));
    }
    // A server of the game on the test's port, and this machine's own client joined to it.
    std::shared_ptr<Client> ownClientJoined(const std::shared_ptr<Server>& server) {
        (void)server;
        auto client = std::make_shared<Client>(network());
        client->setName("Host");
        client->setRemote("127.0.0.1", port);
        EXPECT_TRUE(client->connect(credentials(own, "Host")));
        return client;
    }
    // A game started on this machine as its host and creator: the server, the own client
    // joined, and a framework client of another player in seat 1, whose system events are
    // recorded.
    struct Hosted {
        std::shared_ptr<Server> server;
        std::shared_ptr<Client> host;
        std::unique_ptr<kqm::veltra::client::ClientSession> player;
        std::shared_ptr<test::RecordingReceiver> received = std::make_shared<test::RecordingReceiver>();
    };
    void hostWithAPlayer(Hosted& game, const std::string& other) {
        game.server = Server::create("127.0.0.1", port, 6);
        ASSERT_NE(game.server, nullptr);
        session().setIsCreator(true);
        session().setCreatorName(own);
        game.host = ownClientJoined(game.server);
        addPlayer(own, "Host");
        game.player = rawPlayer(other);
        game.player->getChannelBackplane()->addEventReceiver("SystemEvent", game.received);
        addPlayer(other, "B");
        session().setGameStarted(true);
        ASSERT_EQ(session().getClientTable()->getKeyAt(1).asString(), other);
        game.host->updateGroups();
        game.host->setCreator();
    }
    // A framework client of another player joined to the server and its user registered.
    std::unique_ptr<kqm::veltra::client::ClientSession> rawPlayer(const std::string& name) {
        auto s = kqm::veltra::client::Client::createSession(platform::InetAddress::loopback(), port);
        s->connect(credentials(name, "raw"));
        s->registerObject(userTable(name));
        return s;
    }

    std::shared_ptr<test::TestResolver> resolver = std::make_shared<test::TestResolver>();
    test::ScopedResolver scopedResolver{resolver};
    int32_t port = 0;
    std::string own;
};

using ServerThreadedTest = GameRolesTest;
using ClientThreadedTest = GameRolesTest;
using RolesThreadedTest = GameRolesTest;

// ---- The server -----------------------------------------------------------------------------

TEST_F(ServerThreadedTest, CreateWithoutRoomForAPlayerIsRefusedWithOneLine) {
    iotest::LogCapture log;
    EXPECT_EQ(Server::create("127.0.0.1", port, 0), nullptr);
    EXPECT_EQ(log.count("Exception Server.create(): "), 1) << log.text();
    EXPECT_NE(log.text().find("max sessions (0) must be > 0"), std::string::npos) << log.text();
}

// Without the registry's managers the server's set-up fails: create destroys the session it
// made (its port is free again) and answers none.
TEST(ServerSetUpThreaded, AServerWhoseSetUpFailedIsNotHandedOut) {
    ASSERT_EQ(vrk::ge::Mgr::getNetworkMgr(), nullptr);
    const int32_t port = test::freeTcpPort();
    testing::internal::CaptureStdout();
    const std::shared_ptr<Server> server = Server::create("127.0.0.1", port, 6);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(server, nullptr);
    EXPECT_NE(out.find("Exception CollaborationServer.CollaborationServer (add new listener):  "), std::string::npos) << out;
    EXPECT_NO_THROW(platform::ServerSocket(port, 0, platform::InetAddress::loopback()));
}

TEST_F(ServerThreadedTest, JoiningPassesToTheManagerOnlyWhileAllowed) {
    auto server = Server::create("127.0.0.1", port, 6);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->getUniversalName(), own);
    server->setLocal("10.0.0.5", 2346);
    EXPECT_EQ(server->getUniversalName(), "10.0.0.5:2346");
    ownPlayerIn();
    auto pending = [&] { return session().getPendingClientTable()->size(); };

    const platform::InetAddress loopback = platform::InetAddress::loopback();

    const auto accepted = server->request(std::string("anyone"), credentials("127.0.0.1:7001", "B"));
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->getBytes(), Bytes{0});
    EXPECT_EQ(accepted->getLength(), 1);
    EXPECT_EQ(pending(), 0) << "a request held a seat";
    const auto admitted = server->admitJoin(credentials("127.0.0.1:7001", "B"), loopback);
    ASSERT_TRUE(admitted.has_value());
    EXPECT_EQ(admitted->userName, "127.0.0.1:7001");
    EXPECT_EQ(pending(), 1);
    // The manager's own refusal (the name waits already) is the server's.
    EXPECT_FALSE(server->request(std::nullopt, credentials("127.0.0.1:7001", "B")).has_value());

    server->setAllowJoin(false);
    const platform::InetAddress another = *platform::InetAddress::parse("127.0.0.2");
    EXPECT_FALSE(server->authenticate(credentials("127.0.0.2:7002", "C")));
    EXPECT_FALSE(server->admitJoin(credentials("127.0.0.2:7002", "C"), another));
    server->setAllowJoin(true);
    EXPECT_TRUE(server->admitJoin(credentials("127.0.0.2:7002", "C"), another));
    EXPECT_EQ(pending(), 2);

    {
        iotest::LogCapture log;
        server->gameStart();
        server->gameStart();
        EXPECT_EQ(log.count("gameStart() IN"), 2);
    }
    EXPECT_EQ(server->getStatus(), NetworkConstants::STATUS_INPROGRESS);
    EXPECT_FALSE(server->admitJoin(credentials("127.0.0.1:7003", "D"), loopback));
    EXPECT_EQ(pending(), 2) << "the manager was asked after the start";

    ServerSessionImpl* standing = server->getSession();
    {
        iotest::LogCapture log;
        server->shutDown();
        server->shutDown();
        ASSERT_TRUE(eventually([&] { return server->getSession() == nullptr; }));
        EXPECT_TRUE(eventually([&] { return standing->getChannelBackplane() == nullptr; })) << "the session stands";
        server->gameStart();
        server.reset();  // joins the server's thread
        EXPECT_EQ(log.count("shutDown() IN"), 1);
        EXPECT_EQ(log.count("run() calling serversession destroy..."), 1);
        EXPECT_EQ(log.count("gameStart() IN"), 1);
    }
}

TEST_F(ServerThreadedTest, RemoveClientEmptiesTheSlotClosesTheLinkAndFreesTheName) {
    auto server = Server::create("127.0.0.1", port, 6);
    ASSERT_NE(server, nullptr);
    ownPlayerIn();
    const std::string name = "127.0.0.1:7001";
    auto player = rawPlayer(name);
    ServerSessionImpl& s = *server->getSession();
    ASSERT_NE(s.getServerWorldObjectDescriptor(name), nullptr);
    const int32_t id = s.getServerWorldObjectDescriptor(name)->sessionID();

    {
        iotest::LogCapture log;
        server->removeClient("127.0.0.1:9999");
        const std::string& t = log.text();
        const size_t before = t.find("removeClient() *** before");
        const size_t missing = t.find("removeClient() could not locate serverworldobjectdescriptor");
        const size_t after = t.find("removeClient() *** after");
        ASSERT_NE(missing, std::string::npos) << t;
        EXPECT_LT(before, missing);
        EXPECT_LT(missing, after);
        EXPECT_EQ(log.count("removeClient() SessionRecord(" + std::to_string(id) + ") is: 127.0.0.1"), 2);
    }
    EXPECT_NE(s.getClientSession(id), nullptr);

    {
        iotest::LogCapture log;
        server->removeClient(name);
        EXPECT_EQ(log.count("removeClient() clobbering serverworldobjectdescriptor"), 1);
        EXPECT_EQ(log.count("removeClient() SessionRecord("), 1) << "the slot is gone from the listing after";
    }
    EXPECT_EQ(s.getClientSession(id), nullptr);
    EXPECT_EQ(s.getServerWorldObjectDescriptor(name), nullptr) << "the user object is out of the session's tables";
    EXPECT_EQ(s.findClientSession(name), -1);
    EXPECT_TRUE(eventually([&] { return player->getChannelBackplane() == nullptr; })) << "the link stays open";

    // The name may join again (the host's table handles its own bookkeeping).
    session().getPendingClientTable()->clear();
    auto again = rawPlayer(name);
    EXPECT_NE(s.getServerWorldObjectDescriptor(name), nullptr);
}

// A joined client registers only the user it was admitted as; the seat of a join whose
// session ends before its player arrived is free again.
TEST_F(ServerThreadedTest, AJoinRegistersOnlyItsAdmittedUserAndItsSeatGoesWithItsSession) {
    auto server = Server::create("127.0.0.1", port, 6);
    ASSERT_NE(server, nullptr);
    ownPlayerIn();
    const std::string name = "127.0.0.1:7001";
    auto joined = kqm::veltra::client::Client::createSession(platform::InetAddress::loopback(), port);
    joined->connect(credentials(name, "raw"));
    EXPECT_TRUE(session().getPendingClientTable()->containsKey(platform::Value(name)));
    for (const std::string& other : {std::string("127.0.0.1:7002"), own})
        EXPECT_THROW(joined->registerObject(userTable(other)), kqm::veltra::util::ServerException) << other;
    EXPECT_EQ(server->getSession()->getServerWorldObjectDescriptor("127.0.0.1:7002"), nullptr);

    dynamic_cast<kqm::veltra::client::ClientSessionImpl&>(*joined).disconnect();
    EXPECT_TRUE(eventually([&] {
        tick();
        return session().getPendingClientTable()->size() == 0;
    }));
    auto again = rawPlayer(name);
    EXPECT_NE(server->getSession()->getServerWorldObjectDescriptor(name), nullptr);
}

// The game's start ends every session whose admitted user holds no player (is not in the
// client table), one whose user registered and one that still waits for it, each with a line;
// a player's session stands. A join admitted before the start whose session would be made
// after it is no longer admitted.
TEST_F(ServerThreadedTest, TheStartEndsTheSessionsThatHoldNoPlayer) {
    auto server = Server::create("127.0.0.1", port, 6);
    ASSERT_NE(server, nullptr);
    ownPlayerIn();
    // One machine's names wait one at a time: each is let go of here before the next joins.
    const auto joined = [&](const std::string& name, bool registering) {
        auto s = kqm::veltra::client::Client::createSession(platform::InetAddress::loopback(), port);
        s->connect(credentials(name, "raw"));
        if (registering) s->registerObject(userTable(name));
        session().getPendingClientTable()->clear();
        return s;
    };
    auto player = joined("127.0.0.1:7001", true);
    addPlayer("127.0.0.1:7001", "raw");
    auto guest = joined("127.0.0.1:7002", true);
    auto waiting = joined("127.0.0.1:7003", false);
    const std::optional<Server::Admission> late = server->admitJoin(credentials("127.0.0.1:7004", "raw"), platform::InetAddress::loopback());
    ASSERT_TRUE(late.has_value());
    EXPECT_TRUE(server->stillAdmits(*late));
    ServerSessionImpl& s = *server->getSession();
    const auto sessionOf = [&](kqm::veltra::client::ClientSession& client) {
        return dynamic_cast<kqm::veltra::client::ClientSessionImpl&>(client).getID();
    };

    iotest::LogCapture log;
    server->gameStart();
    EXPECT_NE(s.getClientSession(sessionOf(*player)), nullptr);
    for (const auto& ended : {std::pair{guest.get(), "127.0.0.1:7002"}, std::pair{waiting.get(), "127.0.0.1:7003"}}) {
        kqm::veltra::client::ClientSession* client = ended.first;
        const std::string name = ended.second;
        EXPECT_EQ(s.getClientSession(sessionOf(*client)), nullptr) << name;
        EXPECT_EQ(log.count("gameStart(): the session " + std::to_string(sessionOf(*client)) + " of " + name +
                            " is ended: it holds no player"),
                  1)
            << log.text();
        EXPECT_TRUE(eventually([&] { return client->getChannelBackplane() == nullptr; })) << name << ": the link stays open";
    }
    EXPECT_EQ(s.getServerWorldObjectDescriptor("127.0.0.1:7002"), nullptr);
    EXPECT_FALSE(server->stillAdmits(*late));
}

// A join whose time is up (endJoin) gives up its place in the session unless its player came
// in: one that waits for its user and one whose user registered but brought no player (a
// guest without a place in the world) are ended, each with a line, the guest's user with it;
// the session of a player who came in stands, its user too.
TEST_F(ServerThreadedTest, AJoinOutOfTimeGivesUpItsPlaceUnlessItsPlayerCameIn) {
    auto server = Server::create("127.0.0.1", port, 6);
    ASSERT_NE(server, nullptr);
    ownPlayerIn();
    ServerSessionImpl& s = *server->getSession();
    struct Join {
        std::string name;
        bool registers;
        bool cameIn;
        bool ended;
    };
    const std::vector<Join> joins{{"127.0.0.1:7001", false, false, true},
                                  {"127.0.0.1:7002", true, false, true},
                                  {"127.0.0.1:7003", true, true, false}};
    std::vector<std::unique_ptr<kqm::veltra::client::ClientSession>> clients;
    for (const Join& join : joins) {
        auto client = kqm::veltra::client::Client::createSession(platform::InetAddress::loopback(), port);
        client->connect(credentials(join.name, "raw"));
        if (join.registers) client->registerObject(userTable(join.name, join.cameIn));
        // One machine's names wait one at a time: each is let go of before the next joins.
        session().getPendingClientTable()->clear();
        if (join.cameIn) addPlayer(join.name, "raw");
        clients.push_back(std::move(client));
    }

    for (size_t i = 0; i < joins.size(); ++i) {
        const Join& join = joins[i];
        const int32_t id = dynamic_cast<kqm::veltra::client::ClientSessionImpl&>(*clients[i]).getID();
        iotest::LogCapture log;
        server->endJoin(join.name);
        EXPECT_EQ(log.count("the join of " + join.name + " in session " + std::to_string(id) +
                            " is ended: it brought no player in time"),
                  join.ended ? 1 : 0)
            << join.name << "\n"
            << log.text();
        EXPECT_EQ(s.getClientSession(id) == nullptr, join.ended) << join.name;
        if (join.registers) EXPECT_EQ(s.getServerWorldObjectDescriptor(join.name) == nullptr, join.ended) << join.name;
        if (join.ended)
            EXPECT_TRUE(eventually([&] { return clients[i]->getChannelBackplane() == nullptr; })) << join.name << ": the link stays open";
    }
    EXPECT_NE(clients[2]->getChannelBackplane(), nullptr) << "the player's link was closed";
}

TEST_F(ServerThreadedTest, RemoveAllClientsTakesTheLastKeyFirst) {
    struct Recording : Server {
        using Server::Server;
        void removeClient(const std::string& name) override { names.push_back(name); }
        std::vector<std::string> names;
    };
    Recording server(std::make_unique<ServerSessionImpl>(port, 6, 6), 6);
    EXPECT_FALSE(server.setUpFailed());
    server.removeAllClients();
    EXPECT_TRUE(server.names.empty());
    for (const char* n : {"a:1", "b:2", "c:3"}) addPlayer(n, n);
    server.removeAllClients();
    EXPECT_EQ(server.names, (std::vector<std::string>{"c:3", "b:2", "a:1"}));
}

// ---- The client -------------------------------------------------------------------------------

// A joining player tries for longer than its host lets an admitted join wait (both the
// game's "connect_time"): the host frees the seat of a join that brought no player in that
// time at its next tick, and a player that began trying as that join was admitted still has
// seconds of tries left then.
TEST(ClientJoinTest, AJoinIsTriedSecondsPastTheHostsJoinTime) {
    for (const int32_t seconds : {0, 2, 90, 600}) {
        const int64_t lastTryAt = (Client::joinTries(seconds) - 1) * NetworkConstants::CONNECT_SLEEP_MILLISECONDS;
        const int64_t freedBy = int64_t{seconds} * 1000 + vrk::ge::net::NetworkMgr::TICK_MILLIS;
        EXPECT_GE(lastTryAt - freedBy, 3000) << seconds << " s";
    }
}

TEST_F(ClientThreadedTest, SetRemoteSplitsHostAndPort) {
    struct Case {
        std::string text;
        std::string host;
        int32_t port;
        bool logged;
    };
    const Case cases[] = {
        {"10.0.0.7:4000", "10.0.0.7", 4000, false},
        {"host: 12 ", "host", 12, false},
        {"10.0.0.8", "10.0.0.8", 4000, true},
        {"10.0.0.9:port", "10.0.0.9", 4000, true},
    };
    for (const Case& c : cases) {
        Client client(network());
        client.setRemote("none", 4000);
        iotest::LogCapture log;
        client.setRemote(c.text);
        EXPECT_EQ(client.getRemoteAddress(), c.host) << c.text;
        EXPECT_EQ(client.getRemotePort(), c.port) << c.text;
        EXPECT_EQ(log.count("setRemote() Exception: "), c.logged ? 1 : 0) << c.text;
        EXPECT_EQ(client.getRemoteUniversalName(), c.host + ":" + std::to_string(c.port));
    }
}

TEST_F(ClientThreadedTest, AfterTheStartAMaskOfNoSeatAddressesNobody) {
    Client client(network());
    addPlayer(own, "Host");
    addPlayer("127.0.0.1:7001", "B");
    session().setGameStarted(true);
    for (int32_t mask : {0, 0x00FFFF00, 0x01FFFF00}) {
        iotest::LogCapture log;
        EXPECT_FALSE(client.sendGameEvent(eventTo(mask))) << mask;
        EXPECT_EQ(log.count("sendRequest() WARNING: dest is null"), 1) << mask;
    }
}

TEST_F(ClientThreadedTest, AConnectedClientAddressesSeatsOfTheTableOnly) {
    auto server = Server::create("127.0.0.1", port, 6);
    ASSERT_NE(server, nullptr);
    auto client = ownClientJoined(server);
    EXPECT_TRUE(client->isConnected(true));
    EXPECT_EQ(client->getStatus(), NetworkConstants::STATUS_INPROGRESS);
    EXPECT_NE(server->getSession()->getServerWorldObjectDescriptor(own), nullptr);

    addPlayer(own, "Host");
    addPlayer("127.0.0.1:7001", "B");
    client->updateGroups();
    EXPECT_EQ(client->dumpNameList(), "\n***mBroadcastNames\n\t[0]: \n\t[1]: 127.0.0.1:7001\n\n");
    EXPECT_NE(client->getGroup(0x2, Client::GAME_KIND), nullptr);
    EXPECT_EQ(client->getGroup(0x2, Client::GAME_KIND), client->getGroup(0x102, Client::GAME_KIND)) << "cached by the low byte";
    EXPECT_NE(client->getGroup(0x22, Client::SYSTEM_KIND), nullptr) << "seat 5 is past the table and skipped";
    EXPECT_EQ(client->getGroup(0x20, Client::SYSTEM_KIND), nullptr) << "only seats past the table";
    EXPECT_EQ(client->getGroup(0x80, Client::CHAT_KIND), nullptr);
    EXPECT_EQ(client->getGroup(0x2, 3), nullptr);
}

// On the host: the broadcast bit reaches every other player even beside the creator bit
// (a step the host passes on keeps the bit of its way up), a seat bit the player of that
// seat, and the host's own seat nobody else.
TEST_F(ClientThreadedTest, TheHostsEventsReachThePlayersTheirMaskNames) {
    Hosted game;
    ASSERT_NO_FATAL_FAILURE(hostWithAPlayer(game, "127.0.0.1:7001"));

    using vrk::ge::event::VRKEvent;
    const int32_t broadcast = VRKEvent::PLAYER_MASK[VRKEvent::BROADCAST];
    const struct {
        int32_t mask;
        const char* payload;
    } sends[] = {{broadcast, "all"}, {broadcast | VRKEvent::CREATOR_MASK, "passed on"}, {0x1, "host"}, {0x2, "seat 1"},
                 {0x2, "last"}};
    for (const auto& send : sends) EXPECT_TRUE(game.host->sendSystemEvent(eventTo(send.mask, send.payload))) << send.payload;
    // The requests reach the player in the order sent: once the last is in, any that
    // should not have come would be there before it.
    EXPECT_EQ(payloadsOf(game.received->requests.await(4), own),
              (std::vector<std::string>{"all", "passed on", "seat 1", "last"}));
}

// An event request that the server does not take (here refused: this machine's address holds
// as many connections as the server holds for one, each still being read) is reset, and the
// client sends it again until it is taken: the player gets it, once, and after it the event
// sent next.
TEST_F(ClientThreadedTest, AnEventTheServerDidNotTakeIsSentAgain) {
    // Twenty tries span seconds: longer than the held connections are read.
    session().putParameter("send_retry_millis", 500);
    Hosted game;
    ASSERT_NO_FATAL_FAILURE(hostWithAPlayer(game, "127.0.0.1:7001"));
    // The player's group is made (its peer asked of the server) before the server refuses.
    ASSERT_NE(game.host->getGroup(0x2, Client::SYSTEM_KIND), nullptr);

    // The server accepts in order: these hold their places before the event's connection
    // comes.
    std::vector<std::unique_ptr<test::RawConnection>> held;
    for (int32_t i = 0; i < kqm::veltra::comm::RequestPool::MAX_CONNECTIONS_PER_ADDRESS; ++i) {
        held.push_back(std::make_unique<test::RawConnection>(port));
        held.back()->socket->write(Bytes{0});
    }
    const std::string printed = test::printedBy([&] {
        EXPECT_TRUE(game.host->sendSystemEvent(eventTo(0x2, "first")));
        EXPECT_TRUE(game.host->sendSystemEvent(eventTo(0x2, "next")));
    });
    EXPECT_NE(printed.find("Refused connections from 127.0.0.1: 64 of its own"), std::string::npos) << printed;
    EXPECT_EQ(payloadsOf(game.received->requests.await(2), own), (std::vector<std::string>{"first", "next"}));
}

// The server refuses the lookup of the player (its peer not yet asked) while this machine's
// address holds every place: the group is made again as a failed send is tried again, so the
// event reaches the player once, and no group short of it is kept for the next.
TEST_F(ClientThreadedTest, AnEventWhosePlayerCouldNotBeLookedUpIsSentWhenItCan) {
    session().putParameter("send_retry_millis", 500);
    Hosted game;
    ASSERT_NO_FATAL_FAILURE(hostWithAPlayer(game, "127.0.0.1:7001"));

    std::vector<std::unique_ptr<test::RawConnection>> held;
    for (int32_t i = 0; i < kqm::veltra::comm::RequestPool::MAX_CONNECTIONS_PER_ADDRESS; ++i) {
        held.push_back(std::make_unique<test::RawConnection>(port));
        held.back()->socket->write(Bytes{0});
    }
    iotest::LogCapture log;
    EXPECT_TRUE(game.host->sendSystemEvent(eventTo(0x2, "first")));
    EXPECT_TRUE(game.host->sendSystemEvent(eventTo(0x2, "next")));
    EXPECT_GE(log.count("the server was not asked for 127.0.0.1:7001"), 1);
    EXPECT_EQ(payloadsOf(game.received->requests.await(2), own), (std::vector<std::string>{"first", "next"}));
}

// A joiner names its creator before its connect returns, when the server may not know the
// creator's object yet: its first event for the creator still reaches it.
TEST_F(ClientThreadedTest, AJoinerReachesACreatorThatTheServerLearnedOfAfterItWasNamed) {
    auto server = Server::create("127.0.0.1", port, 6);
    ASSERT_NE(server, nullptr);
    const std::string creator = "127.0.0.1:7001";
    session().setCreatorName(creator);
    auto joiner = ownClientJoined(server);
    joiner->setCreator();
    ownPlayerIn();
    auto host = rawPlayer(creator);
    auto received = std::make_shared<test::RecordingReceiver>();
    host->getChannelBackplane()->addEventReceiver("GameEvent", received);
    session().setGameStarted(true);

    EXPECT_TRUE(joiner->sendGameEvent(eventTo(vrk::ge::event::VRKEvent::CREATOR_MASK, "to the host")));
    const auto got = received->requests.await(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, own);
}

TEST_F(ClientThreadedTest, TheCreatorNeverTimesOutAJoinerDoes) {
    auto server = Server::create("127.0.0.1", port, 6);
    ASSERT_NE(server, nullptr);
    struct Errors : kqm::veltra::listeners::FatalErrorListener {
        void fatalError(const std::string& text) override {
            texts.push_back(text);
            statusAtError = client->getStatus();
        }
        std::vector<std::string> texts;
        Client* client = nullptr;
        int32_t statusAtError = -9;
    } errors;

    // The creator: its heartbeats keep it in progress, and even a silent one stays.
    session().setIsCreator(true);
    auto creator = ownClientJoined(server);
    errors.client = creator.get();
    creator->addFatalErrorListener(&errors);
    for (int i = 0; i < 60; ++i) {
        creator->animate(0);
        creator->sendHeartbeats();
    }
    EXPECT_EQ(creator->getStatus(), NetworkConstants::STATUS_INPROGRESS);
    for (int i = 0; i < 60; ++i) creator->animate(0);
    EXPECT_EQ(creator->getStatus(), NetworkConstants::STATUS_HEARTBEAT);
    EXPECT_TRUE(creator->isConnected(true));
    EXPECT_TRUE(errors.texts.empty());
    creator->removeFatalErrorListener(&errors);
    creator->disconnect();
    ASSERT_TRUE(eventually([&] { return creator->getSession() == nullptr; }));
    creator.reset();

    // A joiner: 15 silent seconds make the heartbeat due, 30 more end the connection.
    session().setIsCreator(false);
    session().getPendingClientTable()->clear();
    auto joiner = ownClientJoined(server);
    errors.client = joiner.get();
    joiner->addFatalErrorListener(&errors);
    for (int i = 0; i < NetworkConstants::HEARTBEAT_SECONDS; ++i) joiner->animate(0);
    EXPECT_EQ(joiner->getStatus(), NetworkConstants::STATUS_HEARTBEAT);
    // A received request restores it.
    joiner->event("127.0.0.1:7001", Bytes{0, 0});
    EXPECT_EQ(joiner->getStatus(), NetworkConstants::STATUS_INPROGRESS);
    for (int i = 0; i < NetworkConstants::HEARTBEAT_SECONDS + NetworkConstants::TIMEOUT_SECONDS - 1; ++i) joiner->animate(0);
    EXPECT_TRUE(errors.texts.empty());
    EXPECT_TRUE(joiner->isConnected(true));
    joiner->animate(0);
    EXPECT_EQ(errors.texts, std::vector<std::string>{"heartbeat timeout"});
    EXPECT_EQ(errors.statusAtError, NetworkConstants::STATUS_HEARTBEAT) << "told before the disconnect";
    EXPECT_FALSE(joiner->isConnected(true));
    EXPECT_EQ(joiner->getStatus(), NetworkConstants::STATUS_FINISHED);
    EXPECT_TRUE(eventually([&] { return joiner->getSession() == nullptr; }));
    joiner->removeFatalErrorListener(&errors);
}

// Whatever ends a joiner's connection from within reaches the fatal-error listener: here a
// send that failed for good (the heartbeat's time-out is the case above), to a group that no
// send reaches, as a heartbeat without a peer once was. The heartbeat goes out by the peer
// that the connect learned, so a server that no longer answers for the client's name still
// gets it.
TEST_F(ClientThreadedTest, ASendThatFailsForGoodIsToldToTheFatalErrorListener) {
    auto server = Server::create("127.0.0.1", port, 6);
    ASSERT_NE(server, nullptr);
    FatalErrors errors;
    auto client = ownClientJoined(server);
    client->addFatalErrorListener(&errors);
    server->getSession()->withdrawWorldObject(own);
    EXPECT_TRUE(client->sendHeartbeat()) << "the heartbeat asked the server for this client's peer";

    kqm::veltra::client::ClientSession* session = client->getSession();
    ASSERT_NE(session, nullptr);
    EXPECT_FALSE(client->sendRequest(session->getEventReceiverGroup(nullptr, "Heartbeat"), own, Client::HEARTBEAT_BYTE, 1));
    EXPECT_EQ(client->getStatus(), NetworkConstants::STATUS_FINISHED);
    EXPECT_TRUE(eventually([&] { return client->getSession() == nullptr; }));
    EXPECT_EQ(errors.told(), std::vector<std::string>{"send failed"});
    client->removeFatalErrorListener(&errors);
}

// The host goes as soon as the client has joined, before the client's fatal-error listener
// comes (the network manager adds it once the connect has returned): the session's failure
// is told to the listener as it comes, once, and the client is down.
TEST_F(ClientThreadedTest, AHostLostBeforeTheListenerCameIsToldToIt) {
    auto server = Server::create("127.0.0.1", port, 6);
    ASSERT_NE(server, nullptr);
    auto client = ownClientJoined(server);
    kqm::veltra::client::ClientSession* joined = client->getSession();
    ASSERT_NE(joined, nullptr);
    server.reset();
    // Its joined connection ended, the session has destroyed itself (the client keeps it).
    ASSERT_TRUE(eventually([&] { return joined->getChannelBackplane() == nullptr; }));

    FatalErrors errors;
    client->addFatalErrorListener(&errors);
    EXPECT_TRUE(eventually([&] { return !errors.told().empty(); }));
    client->addFatalErrorListener(&errors);
    const std::vector<std::string> told = errors.told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("ReliableCommClient:  FATAL ERROR:  ", 0), 0u) << told[0];
    EXPECT_FALSE(client->isConnected(true));
    EXPECT_EQ(client->getStatus(), NetworkConstants::STATUS_FINISHED);
    EXPECT_TRUE(eventually([&] { return client->getSession() == nullptr; }));
    client->removeFatalErrorListener(&errors);
}

// The host goes while a joiner's connect is still under way (here the server refuses the
// joiner's user, which the connect tries again every half second, for half a minute): the
// connect gives up as soon as its session has failed, not at the end of its tries.
TEST_F(ClientThreadedTest, AHostLostWhileAJoinerConnectsEndsTheConnectAtOnce) {
    auto server = Server::create("127.0.0.1", port, 6);
    ASSERT_NE(server, nullptr);
    ownPlayerIn();
    // Admitted as another user than the one it registers.
    const std::string admitted = "127.0.0.1:7001";
    auto joiner = std::make_shared<Client>(network());
    joiner->setRemote("127.0.0.1", port);
    auto connecting = std::async(std::launch::async, [&] { return joiner->connect(credentials(admitted, "Joiner")); });
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::recursive_mutex> tables(session().getClientTableLock());
        return session().getPendingClientTable()->containsKey(platform::Value(admitted));
    }));
    kqm::veltra::client::ClientSession* joined = joiner->getSession();
    ASSERT_NE(joined, nullptr);
    server.reset();
    // The session ends its threads, then destroys itself (seconds on loaded cores), then it
    // tells of its failure.
    ASSERT_TRUE(eventually([&] { return joined->getChannelBackplane() == nullptr; }, std::chrono::seconds(60)));
    const auto failedAt = Clock::now();
    // Milliseconds from there; the connect's tries would go on for up to 30 s.
    ASSERT_EQ(connecting.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the connect went on trying";
    EXPECT_THROW(connecting.get(), platform::IOException);
    EXPECT_LT(Clock::now() - failedAt, std::chrono::seconds(10));
    EXPECT_FALSE(joiner->isConnected(true));
    EXPECT_TRUE(eventually([&] { return joiner->getSession() == nullptr; }));
}

// A lookup of a player that waits on the server (its session's monitor held here, as a busy
// or stalled host holds it) holds none of the locks of the clock's tick, whichever lookup it
// is: the tick's update of the groups goes on meanwhile, and the lookup, once the server
// answers, is answered. (Held by the lookup, the update would wait until the lookup had given
// up at its time limit, 10 s: the mark of the fault, whatever the machine's load.)
TEST_F(ClientThreadedTest, ALookupWaitingOnTheServerNeverHoldsUpTheUpdateOfTheGroups) {
    auto server = Server::create("127.0.0.1", port, 6);
    ASSERT_NE(server, nullptr);
    auto client = ownClientJoined(server);
    ownPlayerIn();
    // A player for each lookup, not looked up before it; player i has seat i + 1.
    std::vector<std::string> names;
    std::vector<std::unique_ptr<kqm::veltra::client::ClientSession>> players;
    for (int32_t i = 0; i < 4; ++i) {
        names.push_back("127.0.0.1:" + std::to_string(7001 + i));
        players.push_back(rawPlayer(names.back()));
        addPlayer(names.back(), "P" + std::to_string(i));
    }
    session().setGameStarted(true);
    client->updateGroups();
    struct Case {
        const char* what;
        std::function<void()> lookUp;
    };
    const Case cases[] = {
        {"the creator's group, for a send (the creator not named before)",
         [&] {
             session().setCreatorName(names[0]);
             client->sendGameEvent(eventTo(vrk::ge::event::VRKEvent::CREATOR_MASK, "to the creator"));
         }},
        {"the creator's groups",
         [&] {
             session().setCreatorName(names[1]);
             client->setCreator();
         }},
        {"a seat's group", [&] { client->getGroup(1 << 3, Client::GAME_KIND); }},
        {"every other player's group", [&] { client->getChatEventGroup(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        iotest::LogCapture log;
        std::unique_lock<std::recursive_mutex> busy(server->getSession()->monitor());
        const int32_t open = test::connectionsOpenTo(port);
        auto lookingUp = std::async(std::launch::async, c.lookUp);
        // The lookup's connection is open: the client waits for the server's answer.
        ASSERT_TRUE(eventually([&] { return test::connectionsOpenTo(port) > open; }, std::chrono::seconds(30)));
        auto updating = std::async(std::launch::async, [&] { client->updateGroups(); });
        // Milliseconds, seconds on loaded cores.
        EXPECT_EQ(updating.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        busy.unlock();
        lookingUp.get();
        EXPECT_EQ(log.count("timed out"), 0) << "the update waited for the lookup to give up:\n" << log.text();
    }
    EXPECT_TRUE(client->isConnected(true));
}

// The server refused the connect's lookup of the heartbeat's way back (this machine's address
// held every place as the client registered), and it serves again: the client asks again
// before its heartbeat is due, and a quiet stretch passes with the heartbeat going out and
// coming back through the server. (Without the way back, no heartbeat would go out, and the
// client would end its connection itself at the end of its time-out: "heartbeat timeout".)
TEST_F(ClientThreadedTest, AHeartbeatWhoseWayBackWasRefusedAtTheConnectIsLookedUpAgain) {
    constexpr int32_t HEARTBEAT = 2;
    constexpr int32_t TIMEOUT = 3;
    session().putParameter(Client::HEARTBEAT_SETTING, HEARTBEAT);
    session().putParameter(Client::TIMEOUT_SETTING, TIMEOUT);
    auto server = Server::create("127.0.0.1", port, 6);
    ASSERT_NE(server, nullptr);
    // Fills this address's places as the client's own user arrives, between its registration
    // and its lookup.
    struct FloodOnArrival : kqm::veltra::listeners::WorldObjectListener {
        void newWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>& arrived) override {
            if (arrived->universalName() != own || !held.empty()) return;
            for (int32_t i = 0; i < kqm::veltra::comm::RequestPool::MAX_CONNECTIONS_PER_ADDRESS; ++i) {
                held.push_back(std::make_unique<test::RawConnection>(port));
                held.back()->socket->write(Bytes{0});
            }
        }
        void deleteWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>&) override {}
        std::string own;
        int32_t port = 0;
        std::vector<std::unique_ptr<test::RawConnection>> held;
    } flood;
    flood.own = own;
    flood.port = port;
    auto client = std::make_shared<Client>(flood);
    client->setRemote("127.0.0.1", port);
    {
        iotest::LogCapture log;
        ASSERT_TRUE(client->connect(credentials(own, "Host")));
        EXPECT_EQ(log.count("the server named no peer for " + own), 1);
    }
    ASSERT_FALSE(flood.held.empty());
    flood.held.clear();
    ASSERT_TRUE(eventually([&] {
        kqm::veltra::comm::CommandOutput ask(kqm::veltra::comm::Constants::CMD_GET_INDIVIDUAL);
        ask.writeUTF(std::string(kqm::veltra::comm::Constants::SERVER_UNIVERSAL_NAME));
        try {
            test::RawConnection probe(port);
            probe.send(ask);
            return !probe.untilClosed().empty();
        } catch (const platform::IOException&) {
            return false;
        }
    }, std::chrono::seconds(60))) << "the server does not serve this address again";

    FatalErrors errors;
    client->addFatalErrorListener(&errors);
    // Nothing arrives: each second the clock ticks the client, and the network manager asks
    // for its heartbeat, which must come back before the next second (a test's second lasts
    // until then: milliseconds, seconds on loaded cores; without a way back, for ever).
    for (int32_t second = 1; second <= HEARTBEAT + TIMEOUT; ++second) {
        client->animate(0);
        client->sendHeartbeats();
        if (client->getStatus() == NetworkConstants::STATUS_HEARTBEAT)
            ASSERT_TRUE(eventually([&] { return client->getStatus() == NetworkConstants::STATUS_INPROGRESS; },
                                   std::chrono::seconds(20)))
                << "no heartbeat came back in second " << second;
    }
    EXPECT_TRUE(errors.told().empty());
    EXPECT_TRUE(client->isConnected(true));
    client->removeFatalErrorListener(&errors);
}

TEST_F(ClientThreadedTest, AnAbandonedConnectKeepsNoSession) {
    auto server = Server::create("127.0.0.1", port, 6);
    ASSERT_NE(server, nullptr);

    // Abandoned once it has registered: true, and the session is gone.
    struct AbandonOnArrival : kqm::veltra::listeners::WorldObjectListener {
        void newWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>&) override {
            if (client) client->isConnected(false);
        }
        void deleteWorldObject(const std::shared_ptr<kqm::veltra::comm::WorldObjectDescriptor>&) override {}
        Client* client = nullptr;
    } abandon;
    auto late = std::make_shared<Client>(abandon);
    abandon.client = late.get();
    late->setRemote("127.0.0.1", port);
    EXPECT_TRUE(late->connect(credentials(own, "Host")));
    EXPECT_EQ(late->getSession(), nullptr);
    EXPECT_TRUE(eventually([&] { return server->getSession()->getClientSession(0) == nullptr; }));
    abandon.client = nullptr;

    // Abandoned while the server refuses it, once its session is made: the connect gives up
    // at once, not after "connect_time".
    session().putParameter("connect_time", 60);
    server->setAllowJoin(false);
    auto early = std::make_shared<Client>(network());
    early->setRemote("127.0.0.1", port);
    auto connecting = std::async(std::launch::async, [&] { return early->connect(credentials(own, "Host")); });
    ASSERT_TRUE(eventually([&] { return early->getSession() != nullptr; }));
    const auto abandonedAt = Clock::now();
    EXPECT_FALSE(early->isConnected(false));
    EXPECT_THROW(connecting.get(), platform::IOException);
    EXPECT_LT(Clock::now() - abandonedAt, std::chrono::seconds(10));
    EXPECT_EQ(early->getSession(), nullptr);
}

TEST_F(ClientThreadedTest, AReceivedRequestNeverWaitsForASendInProgress) {
    // The game's own pause between tries: the send goes on for 4 s, which a received request
    // that waited for it would wait out.
    session().putParameter(Client::SEND_RETRY_SETTING, Client::SEND_RETRY_MILLIS);
    auto server = Server::create("127.0.0.1", port, 6);
    ASSERT_NE(server, nullptr);
    auto client = ownClientJoined(server);
    addPlayer(own, "Host");
    addPlayer("127.0.0.1:7001", "B");
    client->updateGroups();
    const auto group = client->getGroup(0x2, Client::GAME_KIND);
    ASSERT_NE(group, nullptr);
    // With the server gone every try fails: the send goes on for 20 tries. It counts its
    // bytes as it starts.
    server.reset();
    network().setOutgoingBytes(0);
    auto sending = std::async(std::launch::async, [&] { return client->sendRequest(group, own, eventTo(0x2), 1); });
    ASSERT_TRUE(eventually([&] { return network().getOutgoingBytes() > 0; }));
    const auto before = Clock::now();
    client->event("127.0.0.1:7001", Bytes{0, 0});
    // Waiting for the send would take its tries' pauses, seconds in all.
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(1));
    EXPECT_FALSE(sending.get());
    EXPECT_EQ(client->getStatus(), NetworkConstants::STATUS_FINISHED) << "20 failed tries disconnect";
}

// ---- The roles ----------------------------------------------------------------------------------

TEST_F(RolesThreadedTest, HostingMakesTheServerAndTheOwnPlayerAndOthersJoinAfterIt) {
    session().putParameter("server", NetworkConstants::SERVER_LAUNCH);
    session().notifyAllObservers("server");
    ASSERT_TRUE(eventually([&] {
        tick();
        return network().isActive() && network().getClientState() == NetworkConstants::CLIENT_CONNECTED &&
               session().getClientTable()->containsKey(platform::Value(own));
    }));
    EXPECT_TRUE(session().isCreator());
    EXPECT_EQ(session().getCreatorName(), own);

    const std::string other = "127.0.0.1:7001";
    auto player = rawPlayer(other);
    ASSERT_TRUE(eventually([&] {
        tick();
        return session().getClientTable()->containsKey(platform::Value(other));
    }));

    // The start closes joining; the joined players stay.
    session().setGameStarted(true);
    auto late = kqm::veltra::client::Client::createSession(platform::InetAddress::loopback(), port);
    EXPECT_TRUE(eventually([&] {
        try {
            late->connect(credentials("127.0.0.1:7002", "late"));
            return false;
        } catch (const kqm::veltra::util::AuthenticationException&) {
            return true;
        }
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(player->getChannelBackplane(), nullptr) << "a client session did not outlive the start";
    EXPECT_EQ(network().activeClients(), 2);

    network().reset();
    EXPECT_FALSE(network().isActive());
    EXPECT_EQ(network().getClientState(), NetworkConstants::CLIENT_INACTIVE);
    EXPECT_TRUE(eventually([&] { return player->getChannelBackplane() == nullptr; })) << "the server is still up";
}

// RolesThreadedTest with whether a joining guest registers its user after each join, without
// a place in the world, so that it still brings no player.
class RolesJoinThreadedTest : public GameRolesTest, public testing::WithParamInterface<bool> {};

// In a session of two places (the host's own player and one more), a machine on 127.0.0.9
// joins and keeps its connections open: it waits in one seat, no other of its names gets
// one, and joining again under its name ends the join it gave up. Its join brings no player
// within the join time ("connect_time", passed on the clock's tick that the test makes), so
// the join is ended, and a player of another machine takes the place. A user that the guest
// registered keeps neither of its joins.
TEST_P(RolesJoinThreadedTest, AJoinThatBringsNoPlayerInTimeIsEndedAndItsPlaceFreed) {
    const bool registering = GetParam();
    session().putParameter("max_players", 2);
    session().putParameter("connect_time", 60);
    session().putParameter("server", NetworkConstants::SERVER_LAUNCH);
    session().notifyAllObservers("server");
    ASSERT_TRUE(eventually([&] {
        tick();
        return network().isActive() && session().getClientTable()->containsKey(platform::Value(own));
    }));

    Rogue rogue;
    const platform::InetAddress host = platform::InetAddress::loopback();
    const auto joinAs = [&](const std::string& name) {
        Rogue::Held held = rogue.hold(host, port, test::joinCommand("127.0.0.9", 4000, credentials(name, "Rogue")).bytes());
        if (registering && held.answer.value_or(-1) >= 0)
            EXPECT_EQ(rogue.registerUser(host, port, *held.answer, name, "Rogue"), 1) << name << ": its user was refused";
        return held;
    };
    Rogue::Held first = joinAs("127.0.0.9:1");
    ASSERT_NE(first.socket, nullptr);
    EXPECT_GE(first.answer.value_or(-1), 0) << "the first join has no session";
    EXPECT_EQ(joinAs("127.0.0.9:2").answer, kqm::veltra::comm::Constants::ERR_AUTHENTICATION);
    Rogue::Held again = joinAs("127.0.0.9:1");
    ASSERT_NE(again.socket, nullptr);
    EXPECT_GE(again.answer.value_or(-1), 0) << "the place of the join given up is not free";
    EXPECT_TRUE(Rogue::endedByServer(*first.socket, std::chrono::seconds(10)));
    network().animate(platform::currentTimeMillis());
    EXPECT_FALSE(Rogue::endedByServer(*again.socket, std::chrono::milliseconds(300))) << "ended before its time";

    network().animate(platform::currentTimeMillis() + 61000);
    EXPECT_TRUE(Rogue::endedByServer(*again.socket, std::chrono::seconds(10)));
    EXPECT_EQ(session().getPendingClientTable()->size(), 0);
    const std::string other = "127.0.0.1:7001";
    auto player = rawPlayer(other);
    EXPECT_TRUE(eventually([&] {
        tick();
        return session().getClientTable()->containsKey(platform::Value(other));
    }));
}

INSTANTIATE_TEST_SUITE_P(, RolesJoinThreadedTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? std::string("WithItsUserRegistered") : std::string("WaitingForItsUser");
});

// The host goes as soon as the joiner has connected, while the joiner may still be setting up
// (adding its fatal-error listener, looking up its creator at the host): the joiner learns of
// it at once, whatever it was doing, and not after a request of its own has waited out its
// time limit (10 s), as one did that the gone host's server held open, silent, while the tick
// that tells of the loss waited on a lock held across it. That mark tells the fault on any
// machine: the time does not, since on two loaded cores a pass may take seconds (once 8.8 s in
// 2,000 runs, as the session's threads waited for a core) where the fault took 9.3 to 10 s.
TEST_F(RolesThreadedTest, AJoinerNamesItsHostAsCreatorAndLosesIt) {
    // A framework server stands in for the host's game server (it admits everyone).
    const int32_t hostPort = test::freeTcpPort();
    auto host = std::make_unique<ServerSessionImpl>(hostPort, 6, 6);
    post(SystemEvent::CONNECT_START, "localhost:" + std::to_string(hostPort));
    // The connect tries again what the server does not take in time; on loaded cores that
    // may take a while.
    ASSERT_TRUE(eventually([&] { return network().getClientState() == NetworkConstants::CLIENT_CONNECTED; },
                           std::chrono::seconds(30)));
    EXPECT_TRUE(eventually([&] { return session().getCreatorName() == "127.0.0.1:" + std::to_string(hostPort); }));
    EXPECT_FALSE(session().isCreator());
    EXPECT_NE(host->getServerWorldObjectDescriptor(own), nullptr);

    iotest::LogCapture log;
    recorder.clear();
    host->destroy(0);
    // Milliseconds, seconds on loaded cores; without the joiner's own listener on its session,
    // its heartbeat's 45 s.
    ASSERT_TRUE(eventually(
        [&] {
            tick();
            auto ids = recorder.idsSeen();
            return std::find(ids.begin(), ids.end(), SystemEvent::CLIENT_DISCONNECT) != ids.end();
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(log.count("timed out"), 0) << log.text();
    std::lock_guard<std::mutex> lock(recorder.mLock);
    const size_t at = std::find(recorder.ids.begin(), recorder.ids.end(), SystemEvent::CLIENT_DISCONNECT) - recorder.ids.begin();
    EXPECT_EQ(recorder.ints[at], SystemEvent::CREATOR_ERROR);
    EXPECT_EQ(recorder.strings[at], "127.0.0.1:" + std::to_string(hostPort));
}

}  // namespace
}  // namespace nettest
