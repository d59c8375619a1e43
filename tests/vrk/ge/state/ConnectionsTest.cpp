/*
 * Takes a three-seat networked game through connections, leaves, drops, re-forming, restarts and
 * events forged by peers, and compares the results with what the host or a client should do. The
 * helpers work on the one game behind Mgr, so two of the table tests call TearDown and SetUp
 * themselves to give each row a fresh game. A row arranges the board and phase first, then
 * triggers one rule, then reads back the phase, the queued events, the player flags and the log.
 * For refusals, a digest of the saved game is taken before and after, and equality proves that
 * nothing moved.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RoundFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/util/HashVector.h"
#include "support/ClientRecords.h"

using platform::Value;
using statetest::Bytes;
using statetest::dealOf;
using vrk::ge::Company;
using vrk::ge::DiplomacyObject;
using vrk::ge::Mgr;
using vrk::ge::Order;
using vrk::ge::PhaseMgr;
using vrk::ge::Player;
using vrk::ge::Proposal;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::QLZState;
using vrk::ge::event::GameEvent;
using vrk::ge::event::SystemEvent;

namespace {

using Ids = std::vector<int32_t>;
using Cells = std::vector<std::pair<int32_t, int32_t>>;

// A networked game of three seats in its first ORDER_SUBMISSION, started, hosted by this
// machine in seat 0; every seat is a connected machine of the client table.
class ConnectionsTest : public statetest::RoundFixture {
protected:
    // The base fixture has to build the game before anything here can reach the session, the
    // client table or the players. The same name goes into the client table and into the player,
    // because a leave is reported by name and has to be matched to a seat.
    void SetUp() override {
        RoundFixture::SetUp();
        networked(true);
        // The local address must be the address part of nameOf(0), since the machine's own name is
        // derived from it. The assertion further down stops the setup if the two drift apart, as
        // seat 0 would then not be this machine.
        session().setLocalIPAddress("10.0.0.0");
        auto& clients = *session().getClientTable();
        clients.clear();
        for (int32_t seat = 0; seat < 3; ++seat) {
            clients.addWithKey(Value(nameOf(seat)), test::clientRecord(nameOf(seat)));
            Player& p = player(seat);
            p.mUniversalName = nameOf(seat);
            p.mName = "Player " + std::to_string(seat);
        }
        session().setCreatorName(nameOf(0));
        session().setGameStarted(true);
        ASSERT_EQ(session().getMyUniversalName(), nameOf(0));
        iotest::LogCapture quiet;
        state().setPositions();  // seat n plays home region n + 1
    }

    static std::string nameOf(int32_t seat) { return "10.0.0." + std::to_string(seat) + ":2346"; }
    static Player& player(int32_t seat) { return *Mgr::getPlayerMgr()->getPlayer(seat); }
    static bool isComplete(int32_t seat) { return phases().getGamePhases()->isPlayerComplete(seat); }

    // The phase begins as its table leaves it: every seat of the game still to act.
    static void enterPhase(int32_t phase) {
        vrk::ge::GamePhases& table = *phases().getGamePhases();
        table.setCurrentPhase(phase);
        table.setCurrentPlayer(PhaseMgr::SIMULTANEOUS);
        platform::BooleanArray& complete = *table.getPlayerComplete();
        // Seats without a player count as complete, so the phase has nobody to wait for there.
        // With six entries the flags become false, false, false, true, true, true.
        for (int32_t seat = 0; seat < complete.length(); ++seat) complete[seat] = seat >= 3;
    }

    // Only these cells of the board are the seat's home region; nothing else is anyone's.
    static void homeRegion(int32_t seat, const Cells& cells) {
        // The whole grid is cleared first, so regions set up by setPositions() cannot offer extra
        // squares and the tests can count on exactly the listed cells. The cells then get the
        // seat's position number, not its seat index.
        for (int32_t x = 0; x < QLZState::GRID_SIZE; ++x)
            for (int32_t y = 0; y < QLZState::GRID_SIZE; ++y) vrk::ge::QLZStateProbe::placement(state(), x, y) = -1;
        for (auto [x, y] : cells) vrk::ge::QLZStateProbe::placement(state(), x, y) = corp(seat).getPositionNum();
    }
    // The seat's headquarters, the root of its network, stands on the cell.
    void standHq(int32_t seat, int32_t x, int32_t y) {
        // Both records are needed: the market ties the cell to the company, and the company's own
        // coordinates are what placedAtHome() later uses to find the tile again.
        Company* c = hq[static_cast<size_t>(seat)];
        ASSERT_TRUE(state().getMarket()->addCompany(x, y, c, false));
        c->setX(x);
        c->setY(y);
    }
    // A company of seat 0 standing on the cell, which is then no longer free.
    static void occupy(int32_t x, int32_t y) {
        // The company belongs to seat 0, so it blocks a square of another seat's region without
        // being counted among that seat's own companies.
        Company* c = registry().getObjectAs<Company>(state().createCompany(0));
        ASSERT_TRUE(state().getMarket()->addCompany(x, y, c, false));
    }
    // The seat's companies still off the board.
    static std::vector<Company*> unplaced(int32_t seat) {
        // A company counts as off the board as long as it has no network node, whatever
        // coordinates it carries.
        std::vector<Company*> out;
        for (Company* c : corp(seat).getCompanies())
            if (!c->getNode()) out.push_back(c);
        return out;
    }
    // The seat's companies standing on its home region (and linked into its network).
    static int placedAtHome(int32_t seat) {
        // A company counts when three things agree: it has a node, the tile at its coordinates
        // points back to it, and that cell lies in the region. The tile is tested before the mask
        // is indexed, so coordinates for which the market gives no tile are not used as an index.
        const QLZState::PlacementMask home = state().getPlacementInfo(seat);
        int n = 0;
        for (Company* c : corp(seat).getCompanies()) {
            const vrk::ge::Tile* tile = state().getMarket()->getTile(c->getX(), c->getY());
            n += c->getNode() && tile && tile->getCompany() == c &&
                 home[static_cast<size_t>(c->getX())][static_cast<size_t>(c->getY())];
        }
        return n;
    }

    // The payload number comes out again on the host's GET_SKIN event, where a later test expects
    // the same 4.
    static std::shared_ptr<SystemEvent> connectOf(const std::string& name) {
        auto e = SystemEvent::create(SystemEvent::CLIENT_CONNECT, name);
        e->addPayload(Value::integer(4));  // what the connecting machine asked of the skins
        return e;
    }

    // Everything a refused event may not change: the saved game (registry, state, phases,
    // players) and the session's start and seat count.
    static Bytes digest() {
        // A failed save could still yield bytes that compare equal, so the failure flag is checked
        // separately before the digest is used.
        bool failed = false;
        Bytes all = bytesOf([](auto& out) { Mgr::saveGameState(out); }, &failed);
        EXPECT_FALSE(failed);
        all.push_back(session().isGameStarted());
        // The count is cut to one byte, which is enough to tell 3 seats from 5.
        all.push_back(static_cast<uint8_t>(session().getParameterInt("number_of_players")));
        return all;
    }
};

// Each row describes one event and the full reaction to it, including the events that must not be
// sent: an empty id list is compared like any other, so a stray event fails the row. Rows that
// differ only in who is host, or in whether the game has started, show which condition decides.
TEST_F(ConnectionsTest, TheSessionsEventsAsTheHostAndAClientAnswerThem) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<bool()> act;
        bool result;
        // Compared in every row, so a rule that should leave the phase alone has to name the phase
        // it started from.
        int32_t phaseAfter;
        Ids wire;   // ids sent to the other machines
        Ids local;  // ids sent to this machine's screens
        // Indexed by seat, 0 to 2. Empty braces expect no zombie at all, and {false, true, false}
        // expects seat 1 alone.
        std::array<bool, 3> zombies;
        const char* line;  // a log line, and how often it must appear
        int lines;
        std::function<void()> check;
    };
    const int32_t ORDERS = QLZPhases::ORDER_SUBMISSION;
    const int32_t REFORMING = PhaseMgr::GAME_REFORMING;
    // The name is captured by value because the returned function runs much later, in the loop,
    // when the temporary string passed here is gone.
    const auto disconnect = [](const std::string& name) { return [name] { return rules().clientDisconnect(name); }; };
    const auto notStarted = [] { session().setGameStarted(false); };
    // While the game re-forms, a completed seat counts as a machine that is present. With six
    // flags set a restart logs "is still here" six times; with seat 2 cleared it logs five and
    // seat 2 becomes a zombie.
    const auto allComplete = [] {
        enterPhase(PhaseMgr::GAME_REFORMING);
        for (int32_t seat = 0; seat < 6; ++seat) (*phases().getGamePhases()->getPlayerComplete())[seat] = true;
    };
    // Three squares: one for the headquarters and two for the companies that a leave must place.
    const Cells home = {{10, 10}, {10, 13}, {13, 10}};
    // The rows hold functions that have not run yet, so nothing touches the game until the loop
    // has rebuilt it. Some capture the locals above by reference, which holds because the loop
    // runs in the same scope.
    const Case cases[] = {
        {"a connection after the start", [] {}, [] { return rules().clientConnect(connectOf(nameOf(3)), true); }, false,
         ORDERS, {}, {}, {}, "", 0, nullptr},
        {"the host answers another machine's connection", notStarted,
         [] { return rules().clientConnect(connectOf(nameOf(3)), true); }, true, ORDERS,
         {QLZRules::SESS_MGR_CONNECT}, {QLZRules::GET_SKIN}, {}, "", 0, nullptr},
        {"a connection under this machine's own name", notStarted,
         [] { return rules().clientConnect(connectOf(nameOf(0)), true); }, true, ORDERS, {}, {}, {}, "", 0, nullptr},
        {"a connection on a client",
         [] {
             // The connection is still accepted on a machine that is not the creator, but it
             // answers nothing and asks its screens nothing: both id lists are empty.
             session().setGameStarted(false);
             session().setIsCreator(false);
         },
         [] { return rules().clientConnect(connectOf(nameOf(2)), true); }, true, ORDERS, {}, {}, {}, "", 0, nullptr},
        {"a leave before the start frees the skin",
         [] {
             // Before the start a leave gives back the skin held under the leaver's name and goes
             // no further: the player is not marked as disconnected and nobody is told.
             session().setGameStarted(false);
             state().setSkinTaken(3, nameOf(2));
         },
         disconnect(nameOf(2)), true, ORDERS, {}, {}, {}, "Set player #", 0,
         [] {
             EXPECT_FALSE(state().isSkinTaken(3));
             EXPECT_FALSE(player(2).mIsDisconnected);
         }},
        // The host drops the player and tells the others where, in the order of its events.
        {"a leave in the orders phase leaves the companies as they are",
         [] { state().createCompany(1); }, disconnect(nameOf(1)), true, ORDERS, {QLZRules::DROP_PLAYER},
         {GameEvent::PLAYER_DISCONNECT},
         {false, true, false}, "Set player #1 to zombie", 1,
         [] {
             // Placing belongs to the placement phase, so the new company stays off the board
             // here. The seat is nevertheless marked complete, so the orders phase does not wait
             // for a player who has gone.
             EXPECT_EQ(unplaced(1).size(), 1u);
             EXPECT_TRUE(isComplete(1));
             EXPECT_TRUE(player(1).mIsDisconnected);
         }},
        {"a leave in the placement has the leaver's companies placed at home",
         [&] {
             // One of three squares goes to the headquarters, leaving two for two companies. This
             // yields two PLACE_COMPANY events, and they come before DROP_PLAYER, so the other
             // machines place the companies while the seat is still a player's.
             homeRegion(1, home);
             standHq(1, 10, 10);
             state().createCompany(1);
             state().createCompany(1);
             enterPhase(QLZPhases::INITIAL_PLACEMENT);
         },
         // Every machine hears of each placement, this machine's screens too.
         disconnect(nameOf(1)), true, QLZPhases::INITIAL_PLACEMENT,
         {QLZRules::PLACE_COMPANY, QLZRules::PLACE_COMPANY, QLZRules::DROP_PLAYER},
         {QLZRules::PLACE_COMPANY, QLZRules::PLACE_COMPANY, GameEvent::PLAYER_DISCONNECT}, {false, true, false}, "Set player #1 to zombie", 1,
         [] {
             // Three at home are the headquarters and the two companies just placed.
             EXPECT_TRUE(unplaced(1).empty());
             EXPECT_EQ(placedAtHome(1), 3);
             EXPECT_TRUE(isComplete(1));
         }},
        {"a client's own notice of a leave only marks the player",
         [] { session().setIsCreator(false); }, disconnect(nameOf(1)), true, ORDERS, {}, {}, {}, "Set player #", 0,
         [] {
             // A client that notices the leave itself sets the disconnected flag and nothing more.
             // Zombie state and completion come with the host's DROP_PLAYER, which keeps the
             // machines in the same order of events.
             EXPECT_TRUE(player(1).mIsDisconnected);
             EXPECT_FALSE(isComplete(1));
         }},
        {"a client drops the player where the host says, leaving the placing to the host",
         [&] {
             homeRegion(1, home);
             state().createCompany(1);
             enterPhase(QLZPhases::INITIAL_PLACEMENT);
             // The drop below is accepted because it arrives from seat 2 with the creator flag.
             // The next row uses the same arrangement but sends from seat 1 without the flag, and
             // is refused.
             networked(false, 2);
         },
         [] { return rules().testAndExecuteGameEvent(fromPeer(eventOf(QLZRules::DROP_PLAYER, 2, 1), 2, true), true); },
         true, QLZPhases::INITIAL_PLACEMENT, {}, {GameEvent::PLAYER_DISCONNECT}, {false, true, false},
         "Set player #1 to zombie", 1,
         [] {
             // The region has free squares, yet the company stays off the board: a client waits
             // for the host's PLACE_COMPANY events instead of choosing squares on its own.
             EXPECT_EQ(unplaced(1).size(), 1u);
             EXPECT_TRUE(isComplete(1));
             EXPECT_TRUE(player(1).mIsDisconnected);
         }},
        {"a drop from another than the host", [] { networked(false, 2); },
         [] { return rules().testAndExecuteGameEvent(fromPeer(eventOf(QLZRules::DROP_PLAYER, 1, 1), 1), true); }, false,
         ORDERS, {}, {}, {}, "Set player #", 0, nullptr},
        {"a drop of a seat without a player", [] { networked(false, 2); },
         [] { return rules().testAndExecuteGameEvent(fromPeer(eventOf(QLZRules::DROP_PLAYER, 2, 7), 2, true), true); },
         false, ORDERS, {}, {}, {}, "--->A seat of the game", 1, nullptr},
        {"a second leave only marks the disconnection", [] { player(1).mIsZombie = true; }, disconnect(nameOf(1)), true,
         ORDERS, {}, {}, {false, true, false}, "Set player #", 0,
         [] {
             // The zombie flag is already set, so the drop is not repeated: no DROP_PLAYER goes
             // out and the seat's completion is left as it was.
             EXPECT_TRUE(player(1).mIsDisconnected);
             EXPECT_FALSE(isComplete(1));
         }},
        {"a name that no seat holds", [] {}, disconnect(nameOf(7)), true, ORDERS, {}, {}, {}, "holds no seat", 1, nullptr},
        {"a name beyond the six seats",
         [] {
             // Four more records bring the table to seven, so the leaver is a known client at
             // index 6, while seats run from 0 to 5. It must be turned away by the seat limit, not
             // for lack of a client record.
             for (int32_t i = 3; i < 7; ++i) session().getClientTable()->addWithKey(Value(nameOf(i)), test::clientRecord(nameOf(i)));
         },
         disconnect(nameOf(6)), true, ORDERS, {}, {}, {}, "holds no seat", 1, nullptr},
        {"the creator's departure re-forms the game", [] {}, [] { return rules().reformGame(); }, true, REFORMING, {},
         {QLZRules::HIDE_TIMER, GameEvent::START_PHASE}, {}, "", 0, [] { EXPECT_TRUE(isComplete(0)); }},
        {"taking over as creator in the idea bidding changes nothing", [] { enterPhase(QLZPhases::BID_IDEA); },
         [] { return rules().assumeCreatorship(); }, true, QLZPhases::BID_IDEA, {}, {}, {}, "assumeCreator()", 0,
         [] { EXPECT_FALSE(isComplete(0)); }},
        {"taking over as creator in the orders phase re-forms the game", [] {},
         [] { return rules().assumeCreatorship(); }, true, REFORMING, {}, {QLZRules::HIDE_TIMER, GameEvent::START_PHASE}, {},
         "assumeCreator(): my index = 0", 1, [] { EXPECT_TRUE(isComplete(0)); }},
        // The host announces the new orders phase to the others.
        {"a restart with every seat present", allComplete, [] { return rules().restartGame(1); }, true, ORDERS,
         {GameEvent::START_PHASE}, {GameEvent::START_ROUND, QLZRules::HIDE_TIMER, GameEvent::START_PHASE}, {},
         "is still here", 6, nullptr},
        {"a restart without seat 2",
         [&] {
             // The cleared flag must follow allComplete(), which would otherwise set it again. The
             // missing seat adds a PLAYER_DISCONNECT to the local events, between the start of the
             // round and that of the phase.
             allComplete();
             (*phases().getGamePhases()->getPlayerComplete())[2] = false;
         },
         [] { return rules().restartGame(1); }, true, ORDERS, {GameEvent::START_PHASE},
         {GameEvent::START_ROUND, GameEvent::PLAYER_DISCONNECT, QLZRules::HIDE_TIMER, GameEvent::START_PHASE},
         {false, false, true},
         "is still here", 5, nullptr},
        {"re-forming a finished game", [] { phases().endGame(); }, [] { return rules().reformGame(); }, false,
         PhaseMgr::GAME_OVER, {}, {}, {}, "--->Game under way", 1, nullptr},
        {"restarting a finished game", [] { phases().endGame(); }, [] { return rules().restartGame(1); }, false,
         PhaseMgr::GAME_OVER, {}, {}, {}, "--->Game under way", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows change the phase, the role of this machine and the client table, so each gets a
        // rebuilt fixture. The first row merely repeats the setup the framework has already done.
        TearDown();
        SetUp();
        c.arrange();
        events();
        iotest::LogCapture log;
        const bool result = c.act();
        log.text();  // the capture ends here: what follows reports as usual
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(phases().getCurrentPhase(), c.phaseAfter);
        Ids wire, local;
        for (const auto& e : events().wire()) wire.push_back(e->getID());
        for (const auto& e : events().local()) local.push_back(e.id);
        EXPECT_EQ(wire, c.wire);
        EXPECT_EQ(local, c.local);
        for (int32_t seat = 0; seat < 3; ++seat) EXPECT_EQ(player(seat).mIsZombie, c.zombies[static_cast<size_t>(seat)]) << seat;
        // A row without a log line makes no claim about the log, whereas a line with a count of 0
        // requires that it does not appear.
        if (*c.line) {
            EXPECT_EQ(log.count(c.line), c.lines) << c.line;
        }
        if (c.check) c.check();
    }
}

// The answer has two halves: one event to the other machines with the settings in its payload, and
// one to the local screens asking for the skin.
TEST_F(ConnectionsTest, TheHostHandsAConnectingMachineItsSettingsAndAsksItsScreensForTheSkin) {
    // A connection after the start is refused, so the flag has to be cleared before the call.
    session().setGameStarted(false);
    session().putParameter("scenario", 3);
    session().putParameter("difficulty", 2);
    session().putParameter("ai_setting", 1);
    session().putParameter("game_length", 2);
    events();
    ASSERT_TRUE(rules().clientConnect(connectOf(nameOf(2)), true));
    const auto wire = events().wire();
    ASSERT_EQ(wire.size(), 1u);
    // The payload string names the machine the settings are meant for.
    EXPECT_EQ(wire[0]->getPayloadString(), nameOf(2));
    const auto settings = wire[0]->getPayload(0).as<vrk::ge::util::HashVector>();
    ASSERT_TRUE(settings);
    std::vector<std::string> keys;
    for (const Value& k : settings->getKeyVector()) keys.push_back(k.asString());
    // The comparison covers order as well as content, so a fifth setting or a changed sequence
    // fails here.
    EXPECT_EQ(keys, (std::vector<std::string>{"scenario", "difficulty", "ai_setting", "game_length"}));
    EXPECT_EQ(settings->getIntWithKey(Value("scenario")), 3);
    EXPECT_EQ(settings->getIntWithKey(Value("game_length")), 2);
    const auto local = events().local();
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].id, QLZRules::GET_SKIN);
    EXPECT_EQ(local[0].payload.asInt(), 4);
}

// The region has three squares and the headquarters takes one, so the companies left over are two
// minus the squares still free. With one square taken, one company is placed and one stays off,
// which makes 3 - 1 = 2 at home.
TEST_F(ConnectionsTest, ALeaversCompaniesTakeTheFreeSquaresOfItsRegionThatRemain) {
    // The leaver's headquarters stands at home and two of its companies are off the board;
    // its region has two squares more, of which another corporation's companies already
    // stand on some.
    struct Case {
        const char* name;
        Cells taken;
        size_t left;  // companies that stay off the board
    } cases[] = {
        {"both squares free", {}, 0},
        {"one square left", {{10, 13}}, 1},
        {"no square left", {{10, 13}, {13, 10}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        homeRegion(1, {{10, 10}, {10, 13}, {13, 10}});
        standHq(1, 10, 10);
        // The squares must be occupied before the leave, because the host places the companies
        // during clientDisconnect() itself.
        for (auto [x, y] : c.taken) occupy(x, y);
        state().createCompany(1);
        state().createCompany(1);
        // Without this phase the leave would not place companies at all, and the counts below
        // would say nothing about free squares.
        enterPhase(QLZPhases::INITIAL_PLACEMENT);
        iotest::LogCapture log;
        const bool result = rules().clientDisconnect(nameOf(1));
        log.text();
        EXPECT_TRUE(result);
        EXPECT_EQ(unplaced(1).size(), c.left);
        EXPECT_EQ(placedAtHome(1), static_cast<int>(3 - c.left));
        // One log line is expected for each company that found no square.
        EXPECT_EQ(log.count("it stays off the board"), static_cast<int>(c.left));
        // Made a zombie all the same, and the placement waits for it no longer.
        EXPECT_TRUE(player(1).mIsZombie);
        EXPECT_TRUE(isComplete(1));
    }
}

// Six system event ids are tried, each once with and once without the creator flag, so being the
// creator does not help a peer. One digest serves as the baseline for all twelve, since none of
// them may change the game.
TEST_F(ConnectionsTest, SystemEventsFromAPeerNeverReachTheRules) {
    const Bytes before = digest();
    vrk::ge::GameMgr& game = *Mgr::getGameMgr();
    // The flush carries out whatever the event queued, so a delayed effect would show up in the
    // checks that follow.
    const auto post = [&](const std::shared_ptr<SystemEvent>& e) {
        game.processSystemEvent(e);
        e->destroy();
        iotest::LogCapture quiet;
        game.flushEvents();
    };
    // Serializing and reading back gives the event the form it has when it comes from another
    // machine: the Origin, here seat 2, is attached on reading.
    const auto fromPeerBytes = [](const std::shared_ptr<SystemEvent>& e, bool creator) {
        auto bytes = e->serialize();
        EXPECT_TRUE(bytes);
        e->destroy();
        return SystemEvent::create(*bytes, vrk::ge::event::VRKEvent::Origin{2, creator});
    };
    for (const bool creator : {false, true}) {
        SCOPED_TRACE(creator ? "the creator's bytes" : "a client's bytes");
        for (int32_t id : {SystemEvent::CLIENT_CONNECT, SystemEvent::CLIENT_RECONNECT, SystemEvent::CLIENT_DISCONNECT,
                           SystemEvent::RECREATE_START, SystemEvent::RECREATE_START_CREATOR, SystemEvent::RECREATE_END}) {
            post(fromPeerBytes(SystemEvent::create(id, nameOf(1)), creator));
            EXPECT_EQ(digest(), before) << id;
            EXPECT_FALSE(player(1).mIsDisconnected) << id;
            EXPECT_EQ(phases().getCurrentPhase(), QLZPhases::ORDER_SUBMISSION) << id;
        }
    }
    // The same event posted by this machine's session layer is carried out.
    post(SystemEvent::create(SystemEvent::CLIENT_DISCONNECT, nameOf(1)));
    // This also shows that post() can reach the rules, so the refusals above are not due to a path
    // that leads nowhere.
    EXPECT_TRUE(player(1).mIsZombie);
}

// The rows share one game without a rebuild in between. That works because a refused event leaves
// no trace, and because the digest is taken anew for each row.
TEST_F(ConnectionsTest, ForgedEventsFromAPeerAreRefusedAndChangeNothing) {
    // Round 3 of the game; seat 0 has offered seat 2 a deal, seat 2 has offered seat 1 one.
    {
        iotest::LogCapture quiet;
        phases().setRound(3);
        phases().setPhase(QLZPhases::ORDER_SUBMISSION);
    }
    // Seat a offers seat b 100 cash for a promise not to sue: made here (registered), or
    // another machine's copy of the deal of that id.
    const auto deal = [](int8_t a, int8_t b, int32_t id = vrk::ge::GameObjectImpl::NO_ID) {
        return dealOf(a, b, {Proposal::TRANSFER_CASH, true, 2, 100}, {Proposal::LEGAL_ATTACK, false, 2}, id);
    };
    // The contract flag is derived from the stage so that the two agree, and a refusal must then
    // come from who sends or who moves.
    const auto diplomacy = [](const std::shared_ptr<DiplomacyObject>& d, int16_t stage, int32_t mover, int32_t sender = 2) {
        d->mAgreeValue = stage;
        d->mIsContract = stage == DiplomacyObject::CONTRACT;
        return eventOf(QLZRules::DIPLOMACY, sender, mover, Value(d));
    };
    const auto hostsOffer = deal(0, 2);
    // Two forged contracts build on these offers. For this one seat 2, the offerer, also plays the
    // accepting side; for the host's offer seat 2 sends the contract but names seat 0 as the
    // mover.
    const auto peersOffer = deal(2, 1);
    iotest::LogCapture log;
    const bool offered = execute(diplomacy(hostsOffer, DiplomacyObject::INITIAL_OFFER, 0, 0)) &&
                         execute(fromPeer(diplomacy(peersOffer, DiplomacyObject::INITIAL_OFFER, 2), 2));
    ASSERT_TRUE(offered) << log.text();
    log.text();
    const Company* seat1Company = registry().getObjectAs<Company>(state().createCompany(1));
    // The last entry is the id of seat 1's company, while sender and mover are both seat 2. That
    // mismatch is what the row is about.
    const auto placement = [&] {
        auto entries = std::make_shared<platform::ShortArray>(4);
        (*entries)[0] = 1;
        (*entries)[1] = 11;
        (*entries)[2] = 15;
        (*entries)[3] = static_cast<int16_t>(seat1Company->getID());
        return eventOf(QLZRules::PLACE_COMPANY, 2, 2, Value(entries));
    };
    struct Case {
        const char* name;
        std::function<std::shared_ptr<GameEvent>()> make;
        // Rows that name no phase are tried in the orders phase. The two tried in
        // INITIAL_PLACEMENT name it after their event.
        int32_t phase = QLZPhases::ORDER_SUBMISSION;
    };
    std::vector<Case> cases = {
        {"START_ROUND back to round 1", [] { return eventOf(GameEvent::START_ROUND, 2, 1); }},
        {"CREATE_GAME", [] { return eventOf(GameEvent::CREATE_GAME, 2); }},
        {"END_GAME", [] { return eventOf(GameEvent::END_GAME, 2); }},
        {"START_GAME mid-round", [] { return eventOf(GameEvent::START_GAME, 2); }},
        {"GAME_STARTED", [] { return eventOf(GameEvent::GAME_STARTED, 2, 5); }},
        {"GAME_SETUP", [] { return eventOf(GameEvent::GAME_SETUP, 2, std::nullopt, Value(std::make_shared<vrk::ge::util::HashVector>())); }},
        {"MULTIPLAYER", [] { return eventOf(QLZRules::MULTIPLAYER, 2, QLZRules::HAZARDS, Value(std::make_shared<vrk::ge::util::HashVector>())); }},
        {"SHATTER_CORP", [] { return eventOf(QLZRules::SHATTER_CORP, 2, 1); }, QLZPhases::INITIAL_PLACEMENT},
        {"PLACE_COMPANY for another seat", placement, QLZPhases::INITIAL_PLACEMENT},
        {"SUBMIT_ORDERS naming another seat's executive",
         [&] {
             // Seat 2 hands in the set, but the order in it is given by an executive of seat 1.
             auto set = std::make_shared<vrk::ge::OrderSet>();
             set->addOrder(orderOf(1, Order::BUILD_HR));
             return eventOf(QLZRules::SUBMIT_ORDERS, 2, std::nullopt, Value(set));
         }},
        {"a contract accepted by the offerer",
         [&] { return diplomacy(deal(2, 1, peersOffer->getID()), DiplomacyObject::CONTRACT, 2); }},
        {"a contract with another mover",
         [&] { return diplomacy(deal(0, 2, hostsOffer->getID()), DiplomacyObject::CONTRACT, 0); }},
    };
    // Walks the whole id range, both ends included, so ids without a row of their own are covered
    // too. The id is captured by value because the loop variable is gone when the event is built.
    for (int32_t id = GameEvent::START_GAME; id <= GameEvent::CREATE_GAME; ++id)
        cases.push_back({"an engine id", [id] { return eventOf(id, 2, 2); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterPhase(c.phase);
        // Taken after the phase is set and before the event is built, so it covers the building as
        // well as the injection.
        const Bytes before = digest();
        const auto e = fromPeer(c.make(), 2);
        const int32_t id = e->getID();
        iotest::LogCapture quiet;
        const bool accepted = Mgr::getGameMgr()->injectGameEvent(e);
        quiet.text();
        // This event is accepted as a whole and filtered inside: one order goes in, and the set
        // stored for seat 2 holds none. The game does change, so the row skips the equality check
        // below.
        if (id == QLZRules::SUBMIT_ORDERS) {
            // The seat's own hand-in stands; the order of seat 1's executive does not.
            EXPECT_TRUE(accepted);
            const auto stored = state().getAllOrders()[2];
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->getNumOrders(), 0);
            continue;
        }
        EXPECT_FALSE(accepted) << id;
        EXPECT_TRUE(digest() == before) << id;
        EXPECT_EQ(phases().getCurrentRound(), 3);
    }
}

// The same start event is refused from seats 0 and 2 and obeyed from seat 1, which alone sends
// with the creator flag.
TEST_F(ConnectionsTest, AClientStartsOnlyOnTheCreatorsWord) {
    networked(false, 1);
    session().setGameStarted(false);
    // Differs from the 5 carried by the start event, so accepting it would show in the digest,
    // which ends with the start flag and this count.
    session().putParameter("number_of_players", 3);
    const Bytes before = digest();
    iotest::LogCapture quiet;
    for (const int32_t seat : {0, 2}) {
        EXPECT_FALSE(Mgr::getGameMgr()->injectGameEvent(fromPeer(eventOf(GameEvent::GAME_STARTED, seat, 5), seat))) << seat;
        EXPECT_FALSE(Mgr::getGameMgr()->injectGameEvent(
            fromPeer(eventOf(QLZRules::MULTIPLAYER, seat, QLZRules::HAZARDS, Value(std::make_shared<vrk::ge::util::HashVector>())), seat)))
            << seat;
        EXPECT_TRUE(digest() == before) << seat;
    }
    EXPECT_TRUE(Mgr::getGameMgr()->injectGameEvent(fromPeer(eventOf(GameEvent::GAME_STARTED, 1, 5), 1, true)));
    EXPECT_TRUE(session().isGameStarted());
    // The number in the creator's event replaces the count set above.
    EXPECT_EQ(session().getParameterInt("number_of_players"), 5);
}

}  // namespace
