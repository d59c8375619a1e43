/*
 * Runs the game from two event queues and the clock. Events arrive through the process methods,
 * which store a share of each, and flushEvents() later takes them out, runs them and gives the
 * share back. Game events are dispatched by id to the life-cycle, round and phase handlers or to
 * the rules, while system events become calls on the rules. init() has to come first, as it
 * fetches the managers these handlers use; a handler that finds one missing throws, and the queue
 * runner logs that and goes on. Creator and client run the same code, with isCreator() choosing
 * what is refused or done.
 */
#include "vrk/ge/GameMgr.h"

#include <initializer_list>
#include <utility>

#include "platform/Exceptions.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/GameRules.h"
#include "vrk/ge/GameState.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge {

using event::GameEvent;
using event::SystemEvent;

namespace {

void log(int level, const std::string& message) { VRK_DEBUG(GameMgr::CNAME, level, message); }

// One named condition of a handler.
using Condition = std::pair<const char*, bool>;

// Whether every condition holds; when one does not, logs the header and one "--->" line per
// failed condition, in list order.
bool conditionsHold(const char* handler, std::initializer_list<Condition> conditions) {
    // All conditions were evaluated when the caller built the list, so an earlier one cannot
    // shield a later one: each expression must be valid on its own.
    bool valid = true;
    for (const Condition& c : conditions) valid = valid && c.second;
    if (valid) return true;
    log(GameMgr::DEBUG_LEVEL, std::string("Failed condition(s) in GameMgr.") + handler + "():");
    for (const Condition& c : conditions)
        if (!c.second) log(GameMgr::DEBUG_LEVEL, std::string("--->") + c.first);
    return false;
}

template <class T>
T& required(T* manager, const char* what) {
    // Turns a missing manager into an exception that names it, which the queue runner can log,
    // instead of a null dereference.
    if (!manager) throw platform::IllegalStateException(std::string("GameMgr has no ") + what);
    return *manager;
}

// Gives a queue's share of an event back, however its execution ends.
template <class K>
void release(const std::shared_ptr<K>& e) {
    // A failure is kept in here because release() runs after the handler. If it escaped from a
    // system event, flushEvents() would skip the game event of the same tick.
    try {
        e->destroy();
    } catch (const std::exception& ex) {
        log(GameMgr::DEBUG_LEVEL, "release of a queued event failed: " + platform::describe(ex));
    }
}

// Queues a share of the event (taken with share()); false for a null or released event.
template <class E>
bool enqueue(std::deque<std::shared_ptr<E>>& queue, const std::shared_ptr<E>& e, const char* what) {
    if (!e) return false;
    try {
        // The queue holds its own share, so the poster may give up its share right after the call,
        // as testAndSendGameEvent() does.
        queue.push_back(e->share());
        return true;
    } catch (const std::exception& ex) {
        log(GameMgr::DEBUG_LEVEL, std::string(what) + "() refused: " + platform::describe(ex));
        return false;
    }
}

// Takes the first event of the queue and runs it; a failure of run is logged and dropped,
// and the queue's share is given back in every case.
template <class E, class Run>
void runFirst(std::deque<std::shared_ptr<E>>& queue, const char* what, Run&& run) {
    // The event leaves the queue before it runs, so one that throws is not tried again on the next
    // tick. Events that the handler adds to the same queue wait for a later flush.
    std::shared_ptr<E> e = std::move(queue.front());
    queue.pop_front();
    try {
        run(e);
    } catch (const std::exception& ex) {
        log(GameMgr::DEBUG_LEVEL, std::string(what) + "() Exception: " + platform::describe(ex));
    }
    release(e);
}

}  // namespace

GameMgr::GameMgr() = default;

GameMgr::~GameMgr() {
    // Leave the clock and the event manager this manager registered with, when they are
    // still the registry's (the registry drops the event manager before this manager).
    if (mClockMgr && mClockMgr == Mgr::getClockMgr()) mClockMgr->unregister(this);
    if (mEventMgr && mEventMgr == Mgr::getEventMgr()) {
        mEventMgr->removeSystemEventProcessor(this);
        mEventMgr->removeInputGameEventProcessor(this);
    }
}

void GameMgr::init() {
    mGameEventQueue.clear();
    mSysEventQueue.clear();
    // These are borrowed pointers that may be null. They are fetched once, so later code either
    // tests them or goes through required().
    mPhaseMgr = Mgr::getPhaseMgr();
    mPlayerMgr = Mgr::getPlayerMgr();
    mGameObjMgr = Mgr::getGameObjMgr();
    mGameState = Mgr::getGameState();
    mEventMgr = Mgr::getEventMgr();
    mSessionMgr = Mgr::getSessionMgr();
    mGameRules = Mgr::getGameRules();
    if (ClockMgr* clock = Mgr::getClockMgr()) {
        clock->registerListener(this, ClockMgr::gameTick(REFRESH_RATE), true);
        // Remembered only when a registration was made; the destructor uses it to know which clock
        // to leave.
        mClockMgr = clock;
    }
    gameCreatedFlag = false;
    mDice = std::make_unique<util::Dice>();
    if (mEventMgr) {
        mEventMgr->addSystemEventProcessor(this);
        mEventMgr->addInputGameEventProcessor(this);
    }
}

int32_t GameMgr::getCurrentPhase() const {
    // Falls back to the registry so that the question can be answered before init(). With no phase
    // manager at all the answer is NO_PHASE.
    const PhaseMgr* phases = mPhaseMgr ? mPhaseMgr : Mgr::getPhaseMgr();
    return phases ? phases->getCurrentPhase() : PhaseMgr::NO_PHASE;
}

int32_t GameMgr::getCurrentRound() const {
    const PhaseMgr* phases = mPhaseMgr ? mPhaseMgr : Mgr::getPhaseMgr();
    return phases ? phases->getCurrentRound() : 0;
}

int32_t GameMgr::getRandom(int32_t count, int32_t sides) {
    // Tested before the dice, so getRandom(0, 6) gives 0 even before init(), while getRandom(1, 6)
    // throws there.
    if (count <= 0 || sides <= 0) return 0;
    if (!mDice) throw platform::IllegalStateException("GameMgr.getRandom() before init()");
    return mDice->roll(count, sides);
}

bool GameMgr::isCreator() const {
    const SessionMgr* session = mSessionMgr ? mSessionMgr : Mgr::getSessionMgr();
    // Without a session manager this machine counts as the creator.
    return !session || session->isCreator();
}

// ---- Queues -------------------------------------------------------------------------------

bool GameMgr::processGameEvent(const std::shared_ptr<GameEvent>& e) {
    return enqueue(mGameEventQueue, e, "processGameEvent");
}

bool GameMgr::processSystemEvent(const std::shared_ptr<SystemEvent>& e) {
    return enqueue(mSysEventQueue, e, "processSystemEvent");
}

bool GameMgr::processChatEvent(const std::shared_ptr<event::ChatEvent>& /*e*/) { return true; }

bool GameMgr::processUIEvent(const std::shared_ptr<event::UIEvent>& /*e*/) { return true; }

bool GameMgr::flushEvents() {
    try {
        // The system event goes first, so a disconnection or change of creator at the head of its
        // queue takes effect before this tick's game event. With one event per queue and flush,
        // three waiting game events need three flushes.
        if (!mSysEventQueue.empty()) handleSysEvent();
        if (!mGameEventQueue.empty()) handleNextEvent();
    } catch (const std::exception& e) {
        log(1, "GameMgr: Exception in flushEvents()" + platform::describe(e));
    }
    return true;
}

void GameMgr::handleSysEvent() {
    runFirst(mSysEventQueue, "handleSysEvent", [&](const std::shared_ptr<SystemEvent>& e) {
        // Connections and the session's re-forming are this machine's session layer's word
        // alone: what a peer's bytes claim about them is dropped.
        if (e->isFromPeer()) {
            log(DEBUG_LEVEL, "handleSysEvent(): system event " + std::to_string(e->getID()) + " from player #" +
                                 std::to_string(e->getSenderPlayerNum()) + " refused: only this machine's session posts them");
            // Leaves only the lambda: runFirst() still gives the event's share back.
            return;
        }
        switch (e->getID()) {
            case SystemEvent::CLIENT_CONNECT: clientConnect(e, true); break;
            case SystemEvent::CLIENT_RECONNECT: clientReconnect(e, true); break;
            case SystemEvent::CLIENT_DISCONNECT: clientDisconnect(e, true); break;
            case SystemEvent::RECREATE_START: reformGame(); break;
            case SystemEvent::RECREATE_START_CREATOR: assumeCreatorship(e, true); break;
            case SystemEvent::RECREATE_END: restartGame(); break;
            default: break;
        }
    });
}

void GameMgr::handleNextEvent() {
    runFirst(mGameEventQueue, "handleNextEvent",
             [&](const std::shared_ptr<GameEvent>& e) { testAndExecuteGameEvent(e, true); });
}

// ---- Dispatch -----------------------------------------------------------------------------

bool GameMgr::testAndExecuteGameEvent(const std::shared_ptr<GameEvent>& e, bool execute) {
    if (!e) return false;
    // The sender is checked for tests as well as for executions, and ahead of the switch, so the
    // engine handlers below need no sender check of their own. NO_OP and the rules' ids skip it.
    if (isCreatorOnly(e->getID()) && !conditionsHold("testAndExecuteGameEvent", {{"From creator", GameRules::isFromCreator(*e)}}))
        return false;
    switch (e->getID()) {
        case GameEvent::NO_OP: return true;
        case GameEvent::START_GAME: return startGameEvt(execute);
        case GameEvent::END_GAME: return endGame(execute);
        case GameEvent::START_ROUND: return startRound(e, execute);
        case GameEvent::END_ROUND: return endRound(e, execute);
        case GameEvent::START_PHASE: return startPhase(e, execute);
        case GameEvent::END_PHASE: return endPhase(e, execute);
        case GameEvent::GAME_SETUP:
            log(DEBUG_LEVEL, "GameMgr handling GAME_SETUP event");
            return gameSetup(e, execute);
        case GameEvent::GAME_STARTED: return gameStarted(e, execute);
        case GameEvent::CREATE_GAME: return createGame(execute);
        // Ids not listed above belong to the rules, which also receive the execute flag and so
        // must not act on a mere test.
        default: return required(mGameRules, "rules").testAndExecuteGameEvent(e, execute);
    }
}

// Relies on the engine's ids forming one unbroken range: START_GAME (1) and CREATE_GAME (15) are
// inside, NO_OP is not. An engine id added outside this range would skip the creator check.
bool GameMgr::isCreatorOnly(int32_t id) { return id > GameEvent::NO_OP && id <= GameEvent::CREATE_GAME; }

bool GameMgr::injectGameEvent(const std::shared_ptr<GameEvent>& e) { return testAndExecuteGameEvent(e, true); }

bool GameMgr::testGameEvent(const std::shared_ptr<GameEvent>& e) { return testAndExecuteGameEvent(e, false); }

bool GameMgr::testAndSendGameEvent(const std::shared_ptr<GameEvent>& e) {
    // The routing marks below are set on a copy, so the caller's event keeps its own.
    std::shared_ptr<GameEvent> copy = GameEvent::create();
    bool sent = false;
    // The order matters: the null test guards the dereference in copy(), and a failed copy ends
    // the attempt before the handlers are asked.
    if (e && copy->copy(*e) && testGameEvent(e)) {
        try {
            if (isCreator()) {
                copy->setBroadcast();
                // The creator's own execution waits in the queue for a flush, so a result of true
                // means sent on, not yet carried out.
                processGameEvent(copy);
            } else {
                // A client queues nothing for itself: the event is only addressed to the creator,
                // and the local game does not change here.
                copy->setCreator();
            }
            copy->setExternal();
            copy->setOutput();
            required(mEventMgr, "event manager").processGameEvent(copy);
            sent = true;
        } catch (const std::exception&) {
            log(DEBUG_LEVEL, "Exception while accessing event in GameMgr.testAndSendGameEvent()");
        }
    } else {
        log(DEBUG_LEVEL, "GameMgr.testAndSendGameEvent() - test FAILED");
    }
    // Reached after success, a failed test and a caught exception alike, because create() gave
    // this method a share to return.
    release(copy);
    return sent;
}

// ---- The game's life cycle ------------------------------------------------------------------

bool GameMgr::createGame(bool execute) {
    log(DEBUG_LEVEL, "createGame() IN");
    // The flag is only read here. It is set through setGameCreatedFlag() and cleared by init() and
    // reset().
    if (gameCreatedFlag) {
        log(DEBUG_LEVEL, "createGame() OUT gameCreatedFlag = true");
        return false;
    }
    if (!execute) return true;
    // The state comes first because worldReplaced() may free the old world only after the state
    // has let go of it. The rules' postCreate() comes last, when the state and the phases of the
    // new game are in place.
    required(mGameState, "game state").gameInit();
    // The state has dropped the previous game: the registry frees what is left of it.
    if (mGameObjMgr) mGameObjMgr->worldReplaced();
    log(DEBUG_LEVEL, "createGame() mGameState.gameInit()");
    required(mPhaseMgr, "phase manager").createGame();
    log(DEBUG_LEVEL, "createGame() mPhaseMgr.createGame()");
    required(mGameRules, "rules").postCreate();
    log(DEBUG_LEVEL, "createGame() mGameRules.postCreate()");
    log(DEBUG_LEVEL, "createGame() OUT gameCreatedFlag = false");
    return true;
}

bool GameMgr::startGame() {
    // Shared by startGameEvt() on the creator and gameStarted() on a client. A failure shows as an
    // exception: startGameEvt() turns it into false, while for a client's queued event runFirst()
    // logs it.
    required(mPlayerMgr, "player manager").newGame();
    required(mPhaseMgr, "phase manager").startGame();
    return true;
}

bool GameMgr::startGameEvt(bool execute) {
    // A client is refused here whoever sent the event; it starts its game on GAME_STARTED instead.
    if (!isCreator()) {
        const SessionMgr* session = mSessionMgr;
        const bool single = session && session->isSinglePlayer();
        log(0, std::string("startGameEvt() isCreator returned false (isSinglePlayer = ") + (single ? "true" : "false") + ")");
        return false;
    }
    log(DEBUG_LEVEL, "Entering startGameEvt()");
    if (!execute) return true;
    try {
        // The local game starts before the announcement, so if starting throws, no client is told
        // to start. The number of players is also read only after newGame() has run.
        if (!startGame()) return false;
        std::shared_ptr<GameEvent> started =
            GameEvent::create(GameEvent::GAME_STARTED, required(mPlayerMgr, "player manager").getNumPlayers());
        started->setOutput();
        started->setExternal();
        started->setBroadcast();
        // The result is kept so that this method's share is given back before a refusal is turned
        // into an exception.
        const bool handedOver = required(mEventMgr, "event manager").processGameEvent(started);
        started->destroy();
        if (!handedOver) throw platform::IllegalStateException("the event manager refused GAME_STARTED");
        return true;
    } catch (const std::exception& e) {
        log(0, "startGameEvt() Exception: " + platform::describe(e));
        return false;
    }
}

bool GameMgr::gameStarted(const std::shared_ptr<GameEvent>& e, bool execute) {
    // The creator already started its game in startGameEvt() before sending this event, so nothing
    // is left to do.
    if (isCreator()) return true;
    SessionMgr& session = required(mSessionMgr, "session manager");
    // Refusing a repeated announcement keeps a running game from having its players and phases
    // started again.
    if (session.isGameStarted()) {
        log(DEBUG_LEVEL, "-->game's already started?!");
        return false;
    }
    if (!execute) return true;
    const int32_t players = e->getPayloadInt();
    session.putParameter("number_of_players", players);
    // The screens get a new event marked internal, not the received one, so the notice stays on
    // this machine.
    std::shared_ptr<GameEvent> local = GameEvent::create(GameEvent::GAME_STARTED, players);
    local->setOutput();
    local->setInternal();
    required(mEventMgr, "event manager").processGameEvent(local);
    local->destroy();
    // Set before startGame(), so a further GAME_STARTED is refused from here on, even if
    // startGame() throws.
    session.setGameStarted(true);
    return startGame();
}

bool GameMgr::gameSetup(const std::shared_ptr<GameEvent>& e, bool execute) {
    log(DEBUG_LEVEL, "Entering gameSetup()");
    // The first condition is a constant, so being the creator is the one reason for refusal at
    // this point.
    if (!conditionsHold("gameSetup", {{"Correct phase", true}, {"Not creator", !isCreator()}})) return false;
    if (!execute) return true;
    log(DEBUG_LEVEL, "-->gameSetup() is valid..now processing");
    const platform::Value setup = e->getPayload();
    // The payload's type is checked before the state sees it, so a wrong type is logged by name
    // and changes nothing.
    if (!setup.tryAs<util::HashVector>()) {
        log(DEBUG_LEVEL, "gameSetup() refused: the set-up is <" + setup.typeName() + ">, not a HashVector");
        return false;
    }
    // The set-up must be in the state before createGame() runs gameInit(). If the state refuses
    // it, no game is built.
    if (!required(mGameState, "game state").gameSetup(e)) {
        log(DEBUG_LEVEL, "gameSetup() refused: the game state did not take the set-up");
        return false;
    }
    // With the game-created flag set this still answers false, although the state has taken the
    // set-up by then.
    return createGame(true);
}

bool GameMgr::endGame(bool execute) {
    if (execute) required(mPhaseMgr, "phase manager").endGame();
    return true;
}

// ---- Rounds and phases ----------------------------------------------------------------------

bool GameMgr::startRound(const std::shared_ptr<GameEvent>& e, bool execute) {
    PhaseMgr& phases = required(mPhaseMgr, "phase manager");
    const int32_t round = e->getPayloadInt();
    // Only the first condition is checked; the other two fail with it.
    const bool valid = round < phases.getNumRounds();
    if (!conditionsHold("startRound",
                        {{"Valid round #", valid}, {"Correct round #", valid}, {"Previous round complete", valid}}))
        return false;
    if (execute) phases.setRound(round);
    return true;
}

bool GameMgr::endRound(const std::shared_ptr<GameEvent>& e, bool /*execute*/) {
    const PhaseMgr& phases = required(mPhaseMgr, "phase manager");
    const int32_t round = e->getPayloadInt();
    // This handler is a check only and changes nothing, whatever the execute flag says. If the
    // current round is 5, an event naming round 4 is refused.
    return conditionsHold("endRound", {{"Valid round #", round < phases.getNumRounds()},
                                       {"Correct round #", round == phases.getCurrentRound()}});
}

bool GameMgr::isKnownPhase(int32_t phase) const {
    // Without a phase manager or a phase table every phase is unknown, so startPhase() and
    // endPhase() refuse their events.
    const GamePhases* table = mPhaseMgr ? mPhaseMgr->getGamePhases() : nullptr;
    return table && table->isPhase(phase);
}

bool GameMgr::startPhase(const std::shared_ptr<GameEvent>& e, bool execute) {
    // An event without a whole-number payload is judged as phase -1, which the table then accepts
    // or refuses like any other number.
    const int32_t phase = e->hasPayloadInt() ? e->getPayloadInt() : -1;
    // Only clients follow this event: on the creator it is refused and setPhase() is not reached.
    if (!conditionsHold("startPhase", {{"Not creator", !isCreator()}, {"Valid phase #", isKnownPhase(phase)}}))
        return false;
    if (execute) required(mPhaseMgr, "phase manager").setPhase(phase);
    return true;
}

bool GameMgr::endPhase(const std::shared_ptr<GameEvent>& e, bool execute) {
    // The second condition is a constant: the phase must be in the table but is not compared with
    // the current one here. It comes from the event's phase id, whereas startPhase() takes it from
    // the payload.
    if (!conditionsHold("endPhase", {{"Valid phase #", isKnownPhase(e->getPhaseId())}, {"Correct phase #", true}}))
        return false;
    if (!execute) return true;
    // The sender goes along with the phase, so the phase manager learns which player has finished
    // it.
    required(mPhaseMgr, "phase manager").endPhase(e->getPhaseId(), e->getSenderPlayerNum());
    // The phase manager has already acted, so trouble in telling the screens is logged and the
    // handler still answers true.
    try {
        std::shared_ptr<GameEvent> screens = GameEvent::create();
        // The received event is copied because the marks set next are meant for the screens'
        // notice alone.
        if (!screens->copy(*e)) throw platform::IllegalStateException("the event could not be copied");
        screens->setInternal();
        screens->setOutput();
        required(mEventMgr, "event manager").processGameEvent(screens);
        screens->destroy();
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception in endPhase(), sending event to GUI:" + platform::describe(ex));
    }
    return true;
}

// ---- Session events -------------------------------------------------------------------------

bool GameMgr::clientConnect(const std::shared_ptr<SystemEvent>& e, bool execute) {
    // There is no condition to fail, so a test answers true and only an execution reaches the
    // rules. The next two handlers work the same way.
    if (execute) required(mGameRules, "rules").clientConnect(e, execute);
    return true;
}

bool GameMgr::clientReconnect(const std::shared_ptr<SystemEvent>& e, bool execute) {
    if (execute) required(mGameRules, "rules").clientReconnect(e, execute);
    return true;
}

bool GameMgr::clientDisconnect(const std::shared_ptr<SystemEvent>& e, bool execute) {
    // Unlike the two handlers above, this passes on only the event's text, so the rules do not see
    // the event itself.
    if (execute) required(mGameRules, "rules").clientDisconnect(e->getPayloadString());
    return true;
}

bool GameMgr::reformGame() {
    // There is no execute flag here: calling this acts at once, so it cannot be used as a test.
    required(mGameRules, "rules").reformGame();
    return true;
}

bool GameMgr::assumeCreatorship(const std::shared_ptr<SystemEvent>& /*e*/, bool execute) {
    if (execute) required(mGameRules, "rules").assumeCreatorship();
    return true;
}

bool GameMgr::restartGame() {
    // The round is read at the moment of the restart, and is 0 when there is no phase manager.
    required(mGameRules, "rules").restartGame(getCurrentRound());
    return true;
}

std::shared_ptr<platform::Vector> GameMgr::getConnectionPrefs() {
    auto prefs = std::make_shared<platform::Vector>();
    // Both calls fill the same vector, so a reader that goes by position depends on the rules
    // coming first.
    required(mGameRules, "rules").getConnectionPrefs(*prefs);
    required(mGameState, "game state").getConnectionPrefs(*prefs);
    return prefs;
}

void GameMgr::animate(int64_t /*now*/) {
    // A tick without rules does nothing, where required() would throw on every tick.
    if (mGameRules) mGameRules->animate();
}

void GameMgr::saveGameState(io::VRKDataOutputStream& /*out*/) {}

void GameMgr::loadGameState(io::VRKDataInputStream& /*in*/) {}

void GameMgr::reset() {
    // Clearing the flag lets createGame() build a game again. Each manager is tested for null, so
    // a reset before init() does no more than this.
    gameCreatedFlag = false;
    if (mPhaseMgr) mPhaseMgr->reset();
    if (mPlayerMgr) mPlayerMgr->reset();
    if (mGameObjMgr) mGameObjMgr->reset();
    if (mGameState) mGameState->reset();
    if (mGameRules) mGameRules->reset();
}

}  // namespace vrk::ge
