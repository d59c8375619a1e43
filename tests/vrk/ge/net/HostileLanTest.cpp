#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "HostileLan.h"
#include "NetFixture.h"
#include "PeerMachines.h"
#include "kqm/veltra/client/Client.h"
#include "kqm/veltra/client/ClientSessionImpl.h"
#include "kqm/veltra/comm/CommandOutput.h"
#include "kqm/veltra/comm/Constants.h"
#include "kqm/veltra/comm/RegistrationTable.h"
#include "kqm/veltra/comm/ReliableCommServer.h"
#include "platform/InetAddress.h"
#include "support/CommandLinkFixtures.h"
#include "support/Eventually.h"
#include "support/Golden.h"
#include "support/TempFolder.h"
#include "vrk/ge/net/NetworkConstants.h"

namespace nettest {
namespace {

using kqm::veltra::comm::CommandOutput;
using kqm::veltra::comm::Constants;
using Clock = std::chrono::steady_clock;
using vrk::ge::net::NetworkConstants;

// A host stopped (as by SIGSTOP) and let go on before its players' heartbeat gives it up
// keeps them: the game goes on, alike on every machine. Stopped past that time-out, every
// player learns that its host is lost, returns to the main screen and ends cleanly. The
// heartbeat's seconds are made short here: due after 3 silent seconds (more than a game
// between live machines is silent), given up 9 later; the machines log everything, so that
// the test sees the players wait. The game has more rounds than are played before the host
// stops for good.
TEST_F(HostileLan, AStalledHostKeepsItsPlayersUntilTheirHeartbeatGivesItUp) {
    const Game game{3, 20, 3, 9, 0};
    const auto timeOut = std::chrono::seconds(game.heartbeatSeconds + game.heartbeatTimeoutSeconds);
    start({HOST, "127.0.0.2", "127.0.0.3"}, game);
    for (size_t i : {1, 2}) ASSERT_TRUE(awaitLines(digests(i), 1, std::chrono::seconds(120))) << tailOf(log(i));

    // Stopped until each player has waited for the host all but 4 of its seconds.
    const std::string waiting = "animate() mStatus == STATUS_HEARTBEAT";
    std::vector<int> before;
    for (size_t i : {1, 2}) before.push_back(countOf(log(i), waiting));
    machines[0]->stop();
    for (size_t i : {1, 2})
        EXPECT_TRUE(awaitCount(log(i), waiting, before[i - 1] + game.heartbeatTimeoutSeconds - 4, timeOut))
            << configs[i].address << ":\n" << tailOf(log(i));
    machines[0]->resume();
    const size_t stalledAt = lineCount(digests(0));
    ASSERT_TRUE(awaitLines(digests(0), stalledAt + 2, std::chrono::seconds(120))) << tailOf(log(0));
    for (size_t i : {1, 2}) {
        EXPECT_FALSE(hasLine(events(0), "disconnect 1 " + name(i))) << configs[i].address;
        EXPECT_FALSE(hasLine(events(i), "main")) << configs[i].address << ":\n" << tailOf(log(i));
        EXPECT_EQ(partedAfter(digests(0), digests(i), stalledAt + 1), "") << configs[i].address;
    }

    // Stopped for good: the players leave within the time-out.
    machines[0]->stop();
    const auto stoppedAt = Clock::now();
    std::map<size_t, std::chrono::milliseconds> noticed;
    test::eventually(
        [&] {
            for (size_t i : {1, 2})
                if (!noticed.count(i) && hasLine(events(i), "main"))
                    noticed[i] = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stoppedAt);
            return noticed.size() == 2;
        },
        timeOut + std::chrono::seconds(10));
    for (size_t i : {1, 2}) {
        ASSERT_TRUE(noticed.count(i)) << configs[i].address << ":\n" << tailOf(log(i));
        RecordProperty("noticed_ms_" + configs[i].address, std::to_string(noticed[i].count()));
        EXPECT_LE(noticed[i], timeOut + std::chrono::seconds(2)) << configs[i].address;
        EXPECT_TRUE(hasLine(events(i), "disconnect 3 " + name(0))) << configs[i].address;
    }
    machines[0]->resume();
    for (size_t i : {1, 2}) expectCleanExit(i);
}

// What a rogue on 127.0.0.9 asks of the host, every tenth of a second, while two players
// join (and twice at least once they were started): bare authentications and authenticator
// requests in many names, joins in the players' own names, and a join in a name of its own
// that it leaves at once. None of it keeps a seat: both players get in and the host's room
// is never full.
TEST_F(HostileLan, SquattersHoldNoSeats) {
    start({HOST}, Game{});
    const platform::InetAddress host = *platform::InetAddress::parse(HOST);
    Rogue rogue;
    const auto joinAs = [&](const std::string& universalName) {
        return rogue.ask(host, port, test::joinCommand(ROGUE, 4000, credentials(universalName, "Squatter")).bytes());
    };
    int32_t ownJoins = 0;
    const auto squat = [&] {
        for (int32_t k = 1; k <= 5; ++k) {
            CommandOutput authenticate(Constants::CMD_AUTHENTICATE);
            authenticate.writeBlock(credentials("10.9.9." + std::to_string(k) + ":2346", "Squatter"));
            rogue.command(host, port, authenticate.bytes());
            CommandOutput servlet(Constants::CMD_SERVLET_REQUEST);
            servlet.writeUTF(ROGUE);
            servlet.writeUTF(Constants::SERVLET_AUTHENTICATOR);
            servlet.writeBlock(credentials("10.9.8." + std::to_string(k) + ":2346", "Squatter"));
            rogue.command(host, port, servlet.bytes());
        }
        for (const char* player : {"127.0.0.2", "127.0.0.3"}) joinAs(name(player));
        if (const std::optional<int32_t> id = joinAs(std::string(ROGUE) + ":" + std::to_string(++ownJoins)); id && *id >= 0) {
            CommandOutput leave(Constants::CMD_LEAVE_WORLD);
            leave.writeInt(*id);
            // Sent until the host has read it: the seat's release is looked for below.
            test::deliver(port, leave, *platform::InetAddress::parse(ROGUE));
        }
    };
    auto nextSquat = Clock::now();
    const auto squattingUntil = [&](auto done) {
        return [&, done] {
            if (Clock::now() >= nextSquat) {
                squat();
                nextSquat = Clock::now() + std::chrono::milliseconds(100);
            }
            return done();
        };
    };
    ASSERT_TRUE(test::eventually(squattingUntil([&] { return seats(0, name(HOST)); }), std::chrono::seconds(30)))
        << tailOf(log(0));
    start({"127.0.0.2", "127.0.0.3"}, Game{});
    const int32_t joinsBefore = ownJoins;
    const bool joined = test::eventually(squattingUntil([&] {
                                             return seats(0, name("127.0.0.2")) && seats(0, name("127.0.0.3")) &&
                                                    ownJoins >= joinsBefore + 2;
                                         }),
                                         std::chrono::seconds(60));
    EXPECT_TRUE(joined) << tailOf(log(0));
    EXPECT_EQ(seated(0), (std::set<std::string>{name(HOST), name("127.0.0.2"), name("127.0.0.3")}));
    EXPECT_EQ(countOf(log(0), "refused: the game is full"), 0) << tailOf(log(0));
    // Every join in a name of the rogue's own gives its seat up once it has left.
    const auto seatsHeld = [&] {
        const std::vector<std::string> hostLog = linesOf(log(0));
        const auto logged = [&](const std::string& name, const std::string& what) {
            return std::any_of(hostLog.begin(), hostLog.end(), [&](const std::string& line) {
                return line.find(" " + name + " ") != std::string::npos && line.find(what) != std::string::npos;
            });
        };
        int32_t held = 0;
        for (int32_t k = 1; k <= ownJoins; ++k) {
            const std::string own = std::string(ROGUE) + ":" + std::to_string(k);
            if (logged(own, "admitted; its seat is held") && !logged(own, "its seat is free")) ++held;
        }
        return held;
    };
    EXPECT_TRUE(test::eventually([&] { return seatsHeld() == 0; })) << tailOf(log(0));
    RecordProperty("squatter_joins", std::to_string(ownJoins));
    RecordProperty("squatter_seats_held", std::to_string(seatsHeld()));
    EXPECT_GE(ownJoins, 2);
}

// A rogue on 127.0.0.9 joins under five names of its address, keeping every connection open,
// before the second player of a game of two joins: the rogue waits in one seat at most, the
// player gets in and the game is played, alike on both machines.
TEST_F(HostileLan, AMachineJoiningUnderManyNamesWaitsInOneSeat) {
    // Logging everything, so that the host's refusals are there to count.
    const Game game{2, 2, 0, 0, 0};
    start({HOST}, game);
    ASSERT_TRUE(test::eventually([&] { return seats(0, name(HOST)); }, std::chrono::seconds(30))) << tailOf(log(0));
    const platform::InetAddress host = *platform::InetAddress::parse(HOST);
    Rogue rogue;
    std::vector<Rogue::Held> joins;
    int32_t admitted = 0;
    for (int32_t k = 1; k <= 5; ++k) {
        const std::string own = std::string(ROGUE) + ":" + std::to_string(k);
        joins.push_back(rogue.hold(host, port, test::joinCommand(ROGUE, 4000, credentials(own, "Squatter")).bytes()));
        admitted += joins.back().answer.value_or(-1) >= 0 ? 1 : 0;
    }
    start({"127.0.0.2"}, game);
    EXPECT_TRUE(test::eventually([&] { return seats(0, name("127.0.0.2")); }, std::chrono::seconds(60))) << tailOf(log(0));
    RecordProperty("rogue_seats", std::to_string(admitted));
    RecordProperty("refused_full", std::to_string(countOf(log(0), "refused: the game is full")));
    EXPECT_EQ(admitted, 1);
    EXPECT_EQ(countOf(log(0), "refused: the game is full"), 0) << tailOf(log(0));
    for (size_t i : {0, 1}) expectCleanExit(i);
    EXPECT_EQ(lineCount(digests(0)), static_cast<size_t>(game.rounds));
    EXPECT_EQ(partedAfter(digests(0), digests(1)), "");
    EXPECT_EQ(seated(0), (std::set<std::string>{name(HOST), name("127.0.0.2")}));
}

// HostileLan with how often each rogue joins again, in milliseconds (0: at two thirds of the
// host's join time).
class HostileLanJoiningAgain : public HostileLan, public testing::WithParamInterface<int32_t> {};

// Five rogue machines (127.0.0.11 to 127.0.0.15) take every free seat, each joining under a
// name of its own, and join again under it, keeping the last connection open, until the
// game has been played. A join that brings no player holds its seat against another machine's for
// one join time at most, however often it joins again: both players get in and the game is
// played, alike on every machine.
TEST_P(HostileLanJoiningAgain, AJoinThatBringsNoPlayerHoldsItsSeatForOneJoinTimeAtMost) {
    // Logging everything, so that the host's refusals are there to count.
    const Game game{.players = 3, .rounds = 2, .debugLevel = 0, .joinSeconds = 6};
    const auto rejoin = GetParam() > 0 ? std::chrono::milliseconds(GetParam()) : std::chrono::milliseconds(game.joinSeconds * 2000 / 3);
    start({HOST}, game);
    ASSERT_TRUE(test::eventually([&] { return seats(0, name(HOST)); }, std::chrono::seconds(30))) << tailOf(log(0));
    const platform::InetAddress host = *platform::InetAddress::parse(HOST);
    struct Squatter {
        std::string address;
        Rogue rogue;
        Rogue::Held join;
    };
    std::vector<Squatter> squatters;
    for (int32_t k = 11; k <= 15; ++k) {
        const std::string address = "127.0.0." + std::to_string(k);
        squatters.push_back({address, Rogue(address.c_str()), {}});
    }
    int32_t joins = 0;
    int32_t admitted = 0;
    const auto joinAgain = [&] {
        for (Squatter& s : squatters) {
            const Bytes own = credentials(s.address + ":4000", "Squatter");
            s.join = s.rogue.hold(host, port, test::joinCommand(s.address, 4000, own).bytes());
            ++joins;
            admitted += s.join.answer.value_or(-1) >= 0 ? 1 : 0;
        }
    };
    joinAgain();
    ASSERT_EQ(admitted, 5) << "the rogues hold every free seat\n" << tailOf(log(0));
    start({"127.0.0.2", "127.0.0.3"}, game);
    auto next = Clock::now() + rejoin;
    const auto joiningAgainUntil = [&](auto done) {
        return [&, done] {
            if (Clock::now() >= next) {
                joinAgain();
                next = Clock::now() + rejoin;
            }
            return done();
        };
    };
    const bool seatedBoth = test::eventually(
        joiningAgainUntil([&] { return seats(0, name("127.0.0.2")) && seats(0, name("127.0.0.3")); }), std::chrono::seconds(60));
    RecordProperty("rogue_joins_until_seated", std::to_string(joins));
    RecordProperty("refused_full", std::to_string(countOf(log(0), "refused: the game is full")));
    ASSERT_TRUE(seatedBoth) << tailOf(log(0));
    const bool played = test::eventually(joiningAgainUntil([&] {
                                             for (size_t i : {0, 1, 2})
                                                 if (lineCount(digests(i)) < static_cast<size_t>(game.rounds)) return false;
                                             return true;
                                         }),
                                         std::chrono::seconds(120));
    EXPECT_TRUE(played) << tailOf(log(0));
    for (size_t i : {0, 1, 2}) expectCleanExit(i);
    for (size_t i : {1, 2}) EXPECT_EQ(partedAfter(digests(0), digests(i)), "") << configs[i].address;
    EXPECT_EQ(seated(0), (std::set<std::string>{name(HOST), name("127.0.0.2"), name("127.0.0.3")}));
}

INSTANTIATE_TEST_SUITE_P(, HostileLanJoiningAgain, testing::Values(0, 50), [](const testing::TestParamInfo<int32_t>& info) {
    return info.param == 0 ? std::string("AtTwoThirdsOfTheJoinTime") : "Every" + std::to_string(info.param) + "Ms";
});

// A game and the guests that come to it before its players.
struct Guests {
    int32_t players;  // the host's own included
    int32_t guests;
};

// HostileLan with a game and its guests.
class HostileLanGuests : public HostileLan, public testing::WithParamInterface<Guests> {};

// Guests (127.0.0.11 on) each join once before the players, every one that is admitted
// registers its own user without a place in the world, so that it brings no player, and keeps
// its connection open. A guest gives up its place in the session by the host's join time, as
// a join that never registers does: every player gets in within about one join time, and the
// game is played, alike on every machine. The host logs everything, so that its refusals and
// the guests' ends are there to count.
TEST_P(HostileLanGuests, AGuestWhoseUserRegisteredGivesUpItsPlaceByTheJoinTime) {
    const Game game{.players = GetParam().players, .rounds = 2, .debugLevel = 0, .joinSeconds = 6};
    start({HOST}, game);
    ASSERT_TRUE(test::eventually([&] { return seats(0, name(HOST)); }, std::chrono::seconds(30))) << tailOf(log(0));
    const platform::InetAddress host = *platform::InetAddress::parse(HOST);
    struct Guest {
        std::string name;
        Rogue::Held join;
    };
    std::vector<Guest> admitted;
    for (int32_t k = 11; k < 11 + GetParam().guests; ++k) {
        const std::string address = "127.0.0." + std::to_string(k);
        Rogue rogue(address.c_str());
        Guest guest{address + ":4000", {}};
        guest.join = rogue.hold(host, port, test::joinCommand(address, 4000, credentials(guest.name, "Guest")).bytes());
        if (guest.join.answer.value_or(-1) < 0) continue;
        ASSERT_EQ(rogue.registerUser(host, port, *guest.join.answer, guest.name, "Guest"), 1) << tailOf(log(0));
        admitted.push_back(std::move(guest));
    }
    // The host's session has a place for as many players as the game has at most, one its own.
    ASSERT_EQ(admitted.size(), static_cast<size_t>(std::min(GetParam().guests, NetworkConstants::MAX_CLIENTS - 1)))
        << "the guests hold every free place they can\n"
        << tailOf(log(0));

    std::vector<std::string> players;
    for (int32_t k = 2; k <= game.players; ++k) players.push_back("127.0.0." + std::to_string(k));
    const auto started = Clock::now();
    start(players, game);
    const auto seatedPlayers = [&] {
        return std::count_if(players.begin(), players.end(), [&](const std::string& p) { return seats(0, name(p)); });
    };
    // A player that a guest keeps out waits for good: ten join times are ample for the rest.
    const bool seatedAll =
        test::eventually([&] { return seatedPlayers() == static_cast<std::ptrdiff_t>(players.size()); }, std::chrono::seconds(60));
    RecordProperty("players_seated", std::to_string(seatedPlayers()));
    RecordProperty("seated_after_ms",
                   std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count()));
    RecordProperty("too_many_sessions", std::to_string(countOf(log(0), "Too many sessions!")));
    ASSERT_TRUE(seatedAll) << tailOf(log(0));
    for (Guest& guest : admitted) EXPECT_TRUE(Rogue::endedByServer(*guest.join.socket, std::chrono::seconds(5))) << guest.name;
    for (size_t i = 0; i < machines.size(); ++i) expectCleanExit(i);
    for (size_t i = 0; i < machines.size(); ++i)
        EXPECT_EQ(lineCount(digests(i)), static_cast<size_t>(game.rounds)) << configs[i].address;
    for (size_t i = 1; i < machines.size(); ++i) EXPECT_EQ(partedAfter(digests(0), digests(i)), "") << configs[i].address;
    // The host's log is whole once it has ended.
    for (const Guest& guest : admitted)
        EXPECT_EQ(countOf(log(0), "the join of " + guest.name + " in session " + std::to_string(*guest.join.answer) +
                                      " is ended: it brought no player in time"),
                  1)
            << guest.name;
    std::set<std::string> everyone{name(HOST)};
    for (const std::string& p : players) everyone.insert(name(p));
    EXPECT_EQ(seated(0), everyone);
}

INSTANTIATE_TEST_SUITE_P(, HostileLanGuests, testing::Values(Guests{3, 5}, Guests{6, 1}),
                         [](const testing::TestParamInfo<Guests>& info) {
                             return "Players" + std::to_string(info.param.players) + "Guests" + std::to_string(info.param.guests);
                         });

// A joined rogue on 127.0.0.9 registers, before its own user object, a second user object of
// its address and objects of other kinds (as many as the host's table of objects holds): none
// of them becomes a player on the host or on the other player, where the rogue itself does.
TEST_F(HostileLan, PhantomObjectsTakeNoSeat) {
    start({HOST, "127.0.0.2"}, Game{4});
    ASSERT_TRUE(test::eventually([&] { return seats(0, name("127.0.0.2")); }, std::chrono::seconds(60))) << tailOf(log(0));

    const platform::InetAddress host = *platform::InetAddress::parse(HOST);
    const std::string self = name(ROGUE);
    kqm::veltra::comm::Constants::setLocalHost(platform::InetAddress::parse(ROGUE));
    std::unique_ptr<kqm::veltra::client::ClientSession> rogue = kqm::veltra::client::Client::createSession(host, port);
    rogue->connect(credentials(self, "Rogue"));
    const int32_t sessionID = dynamic_cast<kqm::veltra::client::ClientSessionImpl&>(*rogue).getID();
    const auto object = [](const std::string& universalName, const char* type) {
        kqm::veltra::comm::RegistrationTable table;
        table.put("UniversalName", universalName);
        table.put("FriendlyName", "Phantom");
        if (type) table.put("ObjectType", type);
        for (const char* key : {"PositionX", "PositionY", "PositionZ"}) table.put(key, "0");
        return table;
    };
    for (const auto& [phantom, type] : std::vector<std::pair<std::string, const char*>>{
             {std::string(ROGUE) + ":1", nullptr}, {"crate", "crate"}, {"10.1.1.1:5", "player"}}) {
        CommandOutput registration(Constants::CMD_REGISTER_WORLD_OBJECT);
        registration.writeInt(sessionID);
        object(phantom, type).write(registration);
        test::deliver(port, registration, *platform::InetAddress::parse(ROGUE));
    }
    rogue->registerObject(object(self, nullptr));
    for (size_t i : {0, 1})
        EXPECT_TRUE(test::eventually([&] { return seats(i, self); }, std::chrono::seconds(30))) << tailOf(log(i));
    size_t phantoms = 0;
    for (size_t i : {0, 1}) {
        const std::set<std::string> players = seated(i);
        EXPECT_EQ(players, (std::set<std::string>{name(HOST), name("127.0.0.2"), self})) << configs[i].address;
        phantoms += players.size() - std::min<size_t>(players.size(), 3);
    }
    RecordProperty("phantoms_seated", std::to_string(phantoms));
    rogue->destroy();
    kqm::veltra::comm::Constants::setLocalHost(std::nullopt);
}

// A guest on 127.0.0.9 joins in the lobby and registers its own user object, without a place
// in the world, so that it brings no player; once the third round has begun it relays three
// packets of the longest a request carries, each naming the player 127.0.0.2 255 times, and
// the host refuses them while the game goes on. Its session ends as the game starts, so its
// relays reach nobody: the game plays on, alike on every machine, and no player leaves it.
// The machines log everything, so that the host's line for the guest's end is there to see.
TEST_F(HostileLan, AGuestThatBringsNoPlayerCannotThrowAPlayerOut) {
    const Game game{3, 10, 0, 0, 0};
    start({HOST}, game);
    ASSERT_TRUE(test::eventually([&] { return seats(0, name(HOST)); }, std::chrono::seconds(30))) << tailOf(log(0));
    const platform::InetAddress host = *platform::InetAddress::parse(HOST);
    const std::string self = name(ROGUE);
    Rogue rogue;
    Rogue::Held guest = rogue.hold(host, port, test::joinCommand(ROGUE, 4000, credentials(self, "Guest")).bytes());
    ASSERT_GE(guest.answer.value_or(-1), 0) << tailOf(log(0));
    ASSERT_EQ(rogue.registerUser(host, port, *guest.answer, self, "Guest"), 1);

    start({"127.0.0.2", "127.0.0.3"}, game);
    ASSERT_TRUE(awaitLines(digests(1), 2, std::chrono::seconds(120))) << tailOf(log(1));
    EXPECT_TRUE(Rogue::endedByServer(*guest.socket, std::chrono::seconds(5)));
    const std::string refused = "Refused a reliable packet to relay from " + std::string(ROGUE);
    {
        // Each relay is sent until the host has read it. The player the relays name plays on;
        // the other one is held, so that the game cannot end before the host has refused them.
        const HeldPlayer held(*machines[2]);
        const std::vector<std::string> listed(kqm::veltra::comm::ReliableCommServer::MAX_DESTINATIONS, name("127.0.0.2"));
        for (int32_t minorType = 1; minorType <= 3; ++minorType)
            test::deliver(port, test::longRelay(self, listed, minorType), *platform::InetAddress::parse(ROGUE));
        EXPECT_TRUE(awaitCount(log(0), refused, 1, std::chrono::seconds(120))) << tailOf(log(0));
        EXPECT_LT(lineCount(digests(0)), static_cast<size_t>(game.rounds));
    }

    for (size_t i : {0, 1, 2}) expectCleanExit(i);
    EXPECT_EQ(lineCount(digests(0)), static_cast<size_t>(game.rounds));
    for (size_t i : {1, 2}) {
        EXPECT_EQ(partedAfter(digests(0), digests(i)), "") << configs[i].address;
        EXPECT_FALSE(hasLine(events(i), "main")) << configs[i].address << ":\n" << tailOf(log(i));
    }
    EXPECT_EQ(seated(0), (std::set<std::string>{name(HOST), name("127.0.0.2"), name("127.0.0.3")}));
    EXPECT_EQ(countOf(log(0), "gameStart(): the session " + std::to_string(*guest.answer) + " of " + self +
                                  " is ended: it holds no player"),
              1)
        << tailOf(log(0));
}

}  // namespace
}  // namespace nettest
