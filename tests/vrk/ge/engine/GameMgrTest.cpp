#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "support/SerialFixture.h"
#include "vrk/ge/util/HashVector.h"

using iotest::LogCapture;
using Lines = std::vector<std::string>;

namespace enginetest {
namespace {

// The calls of one kind ("act:", "rules:", ...), in order.
Lines callsStartingWith(const std::string& prefix) {
    Lines out;
    for (const std::string& c : calls())
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

TEST_F(EngineTest, EachTickExecutesOneSystemEventThenOneGameEvent) {
    // Queued before a tick, in this order: game, system, game, system, game.
    std::shared_ptr<GameEvent> first = GameEvent::create(100);
    Mgr::getEventMgr()->processGameEvent(first);
    sendSystem(SystemEvent::CLIENT_CONNECT, "a");
    send(101);
    sendSystem(SystemEvent::CLIENT_DISCONNECT, "b");
    send(102);

    tick();
    EXPECT_EQ(calls(), (Lines{"connect:a", "rules:100"}));
    EXPECT_EQ(game().getQueuedSystemEvents(), 1);
    EXPECT_EQ(game().getQueuedGameEvents(), 2);
    // The manager gave its share of the executed event back; the test's own remains.
    EXPECT_EQ(first->getReferenceCount(), 1);
    tick();
    EXPECT_EQ(calls(), (Lines{"connect:a", "rules:100", "disconnect:b", "rules:101"}));
    tick();
    EXPECT_EQ(calls(), (Lines{"connect:a", "rules:100", "disconnect:b", "rules:101", "rules:102"}));
    tick();
    EXPECT_EQ(calls().size(), 5u);
    first->destroy();

    // A system event of an id the manager does not handle is taken off and released.
    std::shared_ptr<SystemEvent> quit = SystemEvent::create(SystemEvent::CLIENT_QUIT, "c");
    Mgr::getEventMgr()->processSystemEvent(quit);
    tick();
    EXPECT_EQ(game().getQueuedSystemEvents(), 0);
    EXPECT_EQ(quit->getReferenceCount(), 1);
    EXPECT_EQ(calls().size(), 5u);
    quit->destroy();
}

TEST_F(EngineTest, AGameOfThreeRoundsRunsThroughEveryPhaseToItsEnd) {
    start({{"rounds", "3"}, {"number_of_players", "4"}});
    send(GameEvent::CREATE_GAME);
    send(GameEvent::START_GAME);

    tick();
    EXPECT_EQ(calls(), (Lines{"gameInit", "postCreate"}));
    EXPECT_EQ(phases().getCurrentPhase(), PhaseMgr::GAME_SETUP);
    EXPECT_EQ(phases().getNumRounds(), 3);

    tick();
    EXPECT_EQ(phases().getCurrentRound(), 1);
    EXPECT_EQ(phases().getCurrentPhase(), GamePhases::PHASE_1);
    EXPECT_EQ(players().getNumPlayers(), 4);
    for (int32_t seat = 0; seat < 6; ++seat) EXPECT_EQ(table().isPlayerComplete(seat), seat >= 4) << seat;

    const int ticks = ticksUntil([] { return phases().getCurrentPhase() == PhaseMgr::GAME_OVER; });
    EXPECT_EQ(phases().getCurrentPhase(), PhaseMgr::GAME_OVER);
    EXPECT_TRUE(phases().isGameOver());
    EXPECT_EQ(phases().getCurrentRound(), 3);
    // Every round and phase was announced to this machine's screens, in order.
    EXPECT_EQ(screens.seen, (Lines{"R1", "P1000", "P1001", "P1002", "R2", "P1000", "P1001", "P1002", "R3",
                                   "P1000", "P1001", "P1002"}));
    // The first PHASE_1 waits for the four players only; the base table's later rounds set
    // every seat to play PHASE_1 and PHASE_2 (all six take their turn in PHASE_2, in turn
    // order), and PHASE_3 (nobody in "GROUP A") is over at once.
    Lines expected = {"act:1000:0", "act:1000:1", "act:1000:2", "act:1000:3"};
    const Lines allSeats = {"act:1000:0", "act:1000:1", "act:1000:2", "act:1000:3", "act:1000:4", "act:1000:5"};
    const Lines turns = {"act:1001:0", "act:1001:1", "act:1001:2", "act:1001:3", "act:1001:4", "act:1001:5"};
    for (int r = 0; r < 3; ++r) {
        if (r > 0) expected.insert(expected.end(), allSeats.begin(), allSeats.end());
        expected.insert(expected.end(), turns.begin(), turns.end());
    }
    EXPECT_EQ(callsStartingWith("act:"), expected);
    EXPECT_EQ(callsStartingWith("move:"), (Lines{"move:1002", "move:1002"}));
    EXPECT_LT(ticks, 100);

    // A game that is over refuses the rules' events and stays over.
    LogCapture log;
    send(GameRules::PICK_NUMBER);
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(log.count("Illegal event"), 1);
    EXPECT_EQ(phases().getCurrentPhase(), PhaseMgr::GAME_OVER);
}

TEST_F(EngineTest, AGameWithoutRoundsEndsAsItStarts) {
    start({{"rounds", "0"}});
    send(GameEvent::CREATE_GAME);
    send(GameEvent::START_GAME);
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(phases().getCurrentRound(), 0);
    EXPECT_EQ(phases().getCurrentPhase(), PhaseMgr::NO_PHASE);
    // No round was opened; the game went to GAME_OVER and on to NO_PHASE, which the screens
    // receive as phase 0.
    EXPECT_EQ(screens.seen, (Lines{"P0"}));
    EXPECT_TRUE(callsStartingWith("act:").empty());
}

TEST_F(EngineTest, AnEndOfPhaseEventMovesOnlyAPhaseThatIsOverAndReachesTheScreens) {
    start({{"rounds", "2"}, {"number_of_players", "2"}});
    game().createGame();
    game().startGame();
    // An END_PHASE made on this machine carries phase id 0: it marks nobody.
    std::shared_ptr<GameEvent> end = GameEvent::create(GameEvent::END_PHASE);
    EXPECT_TRUE(game().injectGameEvent(end));
    EXPECT_FALSE(table().isPlayerComplete(0));
    EXPECT_EQ(phases().getCurrentPhase(), GamePhases::PHASE_1);
    // Once both players are done the same event moves the phase on.
    (*table().getPlayerComplete())[0] = true;
    (*table().getPlayerComplete())[1] = true;
    EXPECT_TRUE(game().injectGameEvent(end));
    EXPECT_EQ(phases().getCurrentPhase(), GamePhases::PHASE_2);
    end->destroy();
    tick();
    EXPECT_EQ(screens.seen, (Lines{"R1", "P1000", "E0", "P1001", "E0"}));
}

TEST_F(EngineTest, HandlersCalledOnlyToTestDoNotAct) {
    auto test = [](int32_t id, int32_t value = INT32_MIN) {
        std::shared_ptr<GameEvent> e = value == INT32_MIN ? GameEvent::create(id) : GameEvent::create(id, value);
        const bool result = game().testGameEvent(e);
        e->destroy();
        return result;
    };
    // Creator, before a game.
    EXPECT_TRUE(test(GameEvent::CREATE_GAME));
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(phases().getCurrentPhase(), PhaseMgr::NO_PHASE);
    EXPECT_TRUE(test(GameEvent::START_GAME));
    EXPECT_EQ(players().getNumPlayers(), 0);

    game().createGame();
    game().startGame();
    EXPECT_TRUE(test(GameEvent::END_GAME));
    EXPECT_EQ(phases().getCurrentPhase(), GamePhases::PHASE_1);
    EXPECT_TRUE(test(GameEvent::START_ROUND, 2));
    EXPECT_EQ(phases().getCurrentRound(), 1);
    EXPECT_TRUE(test(GameEvent::END_PHASE));
    EXPECT_TRUE(test(GameEvent::NO_OP));
    EXPECT_TRUE(test(GameRules::PICK_GROUP));
    EXPECT_FALSE(test(100));

    // A client, whose session has not started yet.
    setNetworked(false);
    knowCreator();
    EXPECT_FALSE(test(GameEvent::START_PHASE, GamePhases::PHASE_3));  // not from the creator
    std::shared_ptr<GameEvent> announced = fromCreator(GameEvent::create(GameEvent::START_PHASE, GamePhases::PHASE_3));
    EXPECT_TRUE(game().testGameEvent(announced));
    announced->destroy();
    EXPECT_EQ(phases().getCurrentPhase(), GamePhases::PHASE_1);
    EXPECT_FALSE(test(GameEvent::GAME_STARTED, 3));  // made on this client
    std::shared_ptr<GameEvent> hostStarted = fromCreator(GameEvent::create(GameEvent::GAME_STARTED, 3));
    EXPECT_TRUE(game().testGameEvent(hostStarted));
    hostStarted->destroy();
    EXPECT_FALSE(session().isGameStarted());
    std::shared_ptr<GameEvent> setup = fromCreator(GameEvent::create(GameEvent::GAME_SETUP, platform::Value(std::make_shared<vrk::ge::util::HashVector>())));
    EXPECT_TRUE(game().testGameEvent(setup));
    setup->destroy();
    EXPECT_EQ(callsStartingWith("gameSetup"), Lines{});
}

TEST_F(EngineTest, CreatorAndClientTakeTheirPartsOfTheLifeCycle) {
    // A client refuses START_GAME, the creator's START_PHASE and GAME_SETUP are refused.
    {
        setNetworked(false);
        LogCapture log;
        EXPECT_FALSE(game().startGameEvt(true));
        EXPECT_EQ(log.count("startGameEvt() isCreator returned false (isSinglePlayer = false)"), 1);
    }
    {
        setNetworked(true);
        LogCapture log;
        std::shared_ptr<GameEvent> phase = GameEvent::create(GameEvent::START_PHASE, GamePhases::PHASE_2);
        std::shared_ptr<GameEvent> setup = GameEvent::create(GameEvent::GAME_SETUP, platform::Value(std::make_shared<vrk::ge::util::HashVector>()));
        EXPECT_FALSE(game().injectGameEvent(phase));
        EXPECT_FALSE(game().injectGameEvent(setup));
        phase->destroy();
        setup->destroy();
        EXPECT_EQ(log.count("Failed condition(s) in GameMgr.startPhase():"), 1);
        EXPECT_EQ(log.count("Failed condition(s) in GameMgr.gameSetup():"), 1);
        EXPECT_EQ(log.count("--->Not creator"), 2);
        EXPECT_EQ(log.count("--->Correct phase"), 0);
        EXPECT_TRUE(calls().empty());
    }
    // A client builds its game from the host's set-up, then starts it on GAME_STARTED.
    setNetworked(false);
    knowCreator();
    std::shared_ptr<GameEvent> bad = fromCreator(GameEvent::create(GameEvent::GAME_SETUP, 5));
    EXPECT_FALSE(game().injectGameEvent(bad));
    bad->destroy();
    EXPECT_TRUE(calls().empty());
    {
        // The host's set-up from anyone but the creator is refused.
        LogCapture log;
        std::shared_ptr<GameEvent> forged = GameEvent::create(GameEvent::GAME_SETUP, platform::Value(std::make_shared<vrk::ge::util::HashVector>()));
        forged->setSenderPlayerNum(3);
        EXPECT_FALSE(game().injectGameEvent(forged));
        forged->destroy();
        EXPECT_EQ(log.count("--->From creator"), 1);
        EXPECT_TRUE(calls().empty());
    }
    std::shared_ptr<GameEvent> setup = fromCreator(GameEvent::create(GameEvent::GAME_SETUP, platform::Value(std::make_shared<vrk::ge::util::HashVector>())));
    EXPECT_TRUE(game().injectGameEvent(setup));
    setup->destroy();
    EXPECT_EQ(calls(), (Lines{"gameSetup", "gameInit", "postCreate"}));
    EXPECT_EQ(phases().getCurrentPhase(), PhaseMgr::GAME_SETUP);

    std::shared_ptr<GameEvent> started = fromCreator(GameEvent::create(GameEvent::GAME_STARTED, 3));
    EXPECT_TRUE(game().injectGameEvent(started));
    EXPECT_TRUE(session().isGameStarted());
    EXPECT_EQ(session().getParameterInt("number_of_players"), 3);
    EXPECT_EQ(phases().getCurrentRound(), 1);
    {
        LogCapture log;
        EXPECT_FALSE(game().injectGameEvent(started));
        EXPECT_EQ(log.count("-->game's already started?!"), 1);
    }
    started->destroy();
    // The screens heard of the start, then of the round and phase.
    tick();
    EXPECT_EQ(screens.seen, (Lines{"G10:3", "R1", "P1000"}));
    // A client takes up the phase that the creator announces.
    std::shared_ptr<GameEvent> phase = fromCreator(GameEvent::create(GameEvent::START_PHASE, GamePhases::PHASE_2));
    EXPECT_TRUE(game().injectGameEvent(phase));
    phase->destroy();
    EXPECT_EQ(phases().getCurrentPhase(), GamePhases::PHASE_2);
    EXPECT_EQ(phases().getCurrentPlayer(), 0);
}

TEST_F(EngineTest, StartingAGameThatFailsIsReportedAsAFailure) {
    setNetworked(true);
    // A client table whose entry has no universal name: the players cannot be built.
    session().getClientTable()->addWithKey(platform::Value::integer(7), platform::Value::integer(1));
    LogCapture log;
    EXPECT_FALSE(game().startGameEvt(true));
    EXPECT_EQ(log.count("startGameEvt() Exception: "), 1);
}

TEST_F(EngineTest, RefusedRoundEventsNameTheirConditions) {
    start({{"rounds", "3"}});
    game().createGame();
    game().startGame();
    LogCapture log;
    std::shared_ptr<GameEvent> last = GameEvent::create(GameEvent::START_ROUND, 3);
    EXPECT_FALSE(game().injectGameEvent(last));
    last->destroy();
    EXPECT_EQ(log.count("Failed condition(s) in GameMgr.startRound():"), 1);
    for (const char* name : {"--->Valid round #", "--->Correct round #", "--->Previous round complete"})
        EXPECT_EQ(log.count(name), 1) << name;
    EXPECT_EQ(phases().getCurrentRound(), 1);

    std::shared_ptr<GameEvent> two = GameEvent::create(GameEvent::START_ROUND, 2);
    EXPECT_TRUE(game().injectGameEvent(two));
    two->destroy();
    EXPECT_EQ(phases().getCurrentRound(), 2);

    LogCapture endLog;
    std::shared_ptr<GameEvent> endOther = GameEvent::create(GameEvent::END_ROUND, 1);
    EXPECT_FALSE(game().injectGameEvent(endOther));
    endOther->destroy();
    EXPECT_EQ(endLog.count("Failed condition(s) in GameMgr.endRound():"), 1);
    EXPECT_EQ(endLog.count("--->Correct round #"), 1);
    EXPECT_EQ(endLog.count("--->Valid round #"), 0);
}

TEST_F(EngineTest, TheGameCreatedFlagStopsCreation) {
    EXPECT_TRUE(game().createGame());
    EXPECT_TRUE(game().createGame());
    EXPECT_EQ(callsStartingWith("gameInit").size(), 2u);
    game().setGameCreatedFlag(true);
    LogCapture log;
    EXPECT_FALSE(game().createGame());
    EXPECT_EQ(log.count("createGame() OUT gameCreatedFlag = true"), 1);
    EXPECT_EQ(callsStartingWith("gameInit").size(), 2u);
}

TEST_F(EngineTest, DiceOfTheGame) {
    EXPECT_EQ(game().getRandom(0, 6), 0);
    EXPECT_EQ(game().getRandom(2, 0), 0);
    EXPECT_EQ(game().getRandom(-1, 6), 0);
    for (int i = 0; i < 200; ++i) {
        const int32_t r = game().getRandom(2, 6);
        ASSERT_GE(r, 2);
        ASSERT_LE(r, 12);
    }
}

TEST_F(EngineTest, ResetClearsTheGameInTheManagersOrder) {
    start({{"number_of_players", "3"}});
    game().createGame();
    game().startGame();
    game().setGameCreatedFlag(true);
    const int32_t before = Mgr::getGameObjMgr()->size();
    ASSERT_EQ(before, 8);  // the player manager, the state and six players
    calls().clear();
    Mgr::reset();
    EXPECT_FALSE(game().isGameCreatedFlag());
    EXPECT_EQ(phases().getCurrentPhase(), PhaseMgr::NO_PHASE);
    EXPECT_EQ(phases().getNumRounds(), 0);
    EXPECT_EQ(players().getNumPlayers(), 0);
    EXPECT_EQ(players().getPlayer(0), nullptr);
    // The phase manager, the players and the registry were reset before the state, and the
    // rules last; the players left the registry, the player manager and the state stayed.
    EXPECT_EQ(calls(), (Lines{"state.reset phase=0 players=0 objects=2", "rules.reset"}));
    EXPECT_EQ(Mgr::getGameObjMgr()->size(), 2);
}

}  // namespace
}  // namespace enginetest
