/*
 * Drives the engine by hand and records what it does. start() builds the registry with the
 * recording state and rules, stops the registry's own clock and puts the event and game managers
 * on a second clock that moves only when tick() is called. Calls into the state and rules go to
 * the shared calls() log, events that reach the output processors go to screens.seen. start()
 * empties both at its end, so a test sees nothing of the start-up.
 */
#include "EngineFixture.h"

#include "platform/ClassRegistry.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/util/HashVector.h"
#include "support/ClientRecords.h"

namespace enginetest {

PLATFORM_REGISTER_CLASS(TestState);
PLATFORM_REGISTER_CLASS(StepRules);

std::vector<std::string>& calls() {
    static std::vector<std::string> log;
    return log;
}

bool TestState::gameSetup(const std::shared_ptr<GameEvent>&) {
    calls().push_back("gameSetup");
    return true;
}

// After Mgr::reset() on a started game the entry reads "state.reset phase=0 players=0 objects=2",
// which shows that phases, players and objects were reset before the state.
void TestState::reset() {
    // What the managers reset before the state look like by now.
    calls().push_back("state.reset phase=" + std::to_string(Mgr::getPhaseMgr()->getCurrentPhase()) +
                      " players=" + std::to_string(Mgr::getPlayerMgr()->getNumPlayers()) +
                      " objects=" + std::to_string(Mgr::getGameObjMgr()->size()));
}

bool StepRules::testAndExecuteGameEvent(const std::shared_ptr<GameEvent>& e, bool execute) {
    calls().push_back(std::string(execute ? "rules:" : "test:") + std::to_string(e->getID()));
    return GameRules::testAndExecuteGameEvent(e, execute);
}

bool StepRules::clientConnect(const std::shared_ptr<SystemEvent>& e, bool) {
    calls().push_back("connect:" + e->getPayloadString().value_or(""));
    return true;
}

bool StepRules::clientDisconnect(const std::optional<std::string>& name) {
    calls().push_back("disconnect:" + name.value_or(""));
    return true;
}

void StepRules::animate() {
    const int32_t phase = mPhaseMgr->getCurrentPhase();
    if (phase < GamePhases::GAME_BASE) return;
    // Checked before the seats: in a game of three rounds "move:1002" is logged only twice,
    // because the third PHASE_3 ends here with END_GAME.
    if (mPhaseMgr->isGameOver()) {
        // isGameOver() can still hold on later calls, so the flag keeps END_GAME to one per game
        // until reset().
        if (!mEndSent) {
            std::shared_ptr<GameEvent> end = GameEvent::create(GameEvent::END_GAME);
            Mgr::getGameMgr()->processGameEvent(end);
            end->destroy();
            mEndSent = true;
        }
        return;
    }
    // Returning after the first active seat limits a call to one seat, so four players fill four
    // calls in PHASE_1, "act:1000:0" to "act:1000:3".
    for (int32_t seat = 0; seat < PlayerMgr::MAX_PLAYERS; ++seat) {
        if (mPhaseMgr->isPlayerActive(seat)) {
            calls().push_back("act:" + std::to_string(phase) + ":" + std::to_string(seat));
            mPhaseMgr->endPhase(phase, seat);
            return;
        }
    }
    calls().push_back("move:" + std::to_string(phase));
    mPhaseMgr->endPhase(phase, 0);
}

void StepRules::reset() {
    calls().push_back("rules.reset");
    mEndSent = false;
}

bool Screens::processGameEvent(const std::shared_ptr<GameEvent>& e) {
    switch (e->getID()) {
        case GameEvent::START_ROUND: seen.push_back("R" + std::to_string(e->getPayloadInt())); break;
        case GameEvent::START_PHASE: seen.push_back("P" + std::to_string(e->getPayloadInt())); break;
        case GameEvent::END_PHASE: seen.push_back("E" + std::to_string(e->getPhaseId())); break;
        default:
            seen.push_back("G" + std::to_string(e->getID()) + ":" +
                           (e->hasPayloadInt() ? std::to_string(e->getPayloadInt()) : std::string("-")));
    }
    return true;
}

void EngineTest::start(const std::vector<std::pair<std::string, std::string>>& parameters) {
    if (Mgr::getSessionMgr()) TearDown();
    iotest::LogCapture quiet;
    Mgr::create();
    session().putParameter("game_rules", StepRules::CLASS_NAME);
    session().putParameter("game_phases", GamePhases::CLASS_NAME);
    session().putParameter("game_states", TestState::CLASS_NAME);
    // Comes after the defaults, so a test can replace the class names too, and before Mgr::init(),
    // which works from these parameters.
    for (const auto& [key, value] : parameters) session().putParameter(key, value);
    Mgr::init();
    vrk::ge::ClockMgr& registryClock = *Mgr::getClockMgr();
    // The registry's clock must have finished before the test ticks, or two clocks would drive the
    // same managers.
    registryClock.stop();
    registryClock.join();
    ASSERT_TRUE(registryClock.isRegistered(Mgr::getEventMgr()));
    ASSERT_TRUE(registryClock.isRegistered(&game()));
    // In the registry's order: the game manager, registered last, is ticked first.
    mClock = std::make_unique<vrk::ge::ClockMgr>();
    mClock->init();
    mClock->registerListener(Mgr::getEventMgr(), vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL, true);
    mClock->registerListener(&game(), GameMgr::REFRESH_RATE, true);
    mNow = 0;
    Mgr::getEventMgr()->addOutputGameEventProcessor(&screens);
    screens.seen.clear();
    calls().clear();
}

void EngineTest::TearDown() {
    if (vrk::ge::event::EventMgr* events = Mgr::getEventMgr()) events->removeOutputGameEventProcessor(&screens);
    mClock.reset();
    Mgr::destroy();
}

void EngineTest::tick() {
    mNow += 100;
    mClock->runPass(mNow);
}

// done() is asked before each tick, so 0 means it held already. A result equal to max does not
// tell success from giving up; the caller has to check the condition itself.
int EngineTest::ticksUntil(const std::function<bool()>& done, int max) {
    int n = 0;
    while (!done() && n < max) {
        tick();
        ++n;
    }
    return n;
}

// INT32_MIN stands for "no payload" and so cannot be sent as a value. destroy() gives back only
// this function's share; the queued event lives on until the game manager has executed it.
void EngineTest::send(int32_t id, int32_t value) {
    std::shared_ptr<GameEvent> e = value == INT32_MIN ? GameEvent::create(id) : GameEvent::create(id, value);
    Mgr::getEventMgr()->processGameEvent(e);
    e->destroy();
}

void EngineTest::sendSystem(int32_t id, const std::string& text) {
    std::shared_ptr<SystemEvent> e = SystemEvent::create(id, text);
    Mgr::getEventMgr()->processSystemEvent(e);
    e->destroy();
}

void EngineTest::setNetworked(bool creator) {
    session().putParameter("single_player", false);
    session().setIsCreator(creator);
    ASSERT_FALSE(session().isSinglePlayer());
    ASSERT_EQ(session().isCreator(), creator);
}

void EngineTest::knowCreator() {
    // This machine's client comes first in the session's table, the creator's second (the
    // table is sorted by name when a game starts, which keeps this order).
    session().getClientTable()->addWithKey("a:2346", test::clientRecord("a:2346"));
    session().getClientTable()->addWithKey(CREATOR_NAME, test::clientRecord(CREATOR_NAME));
    session().setCreatorName(std::string(CREATOR_NAME));
}

// Marks and returns the same event, not a copy, so the caller still has to destroy() it.
std::shared_ptr<GameEvent> EngineTest::fromCreator(std::shared_ptr<GameEvent> e) {
    e->setSenderPlayerNum(CREATOR_SEAT);
    return e;
}

}  // namespace enginetest
