#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/Collections.h"
#include "vrk/ge/ClockListener.h"
#include "vrk/ge/ResetListener.h"
#include "vrk/ge/Savable.h"
#include "vrk/ge/event/EventProcessor.h"

namespace vrk::ge {

namespace util {
class Dice;
}
namespace event {
class EventMgr;
}

class GameObjMgr;
class GameRules;
class GameState;
class PhaseMgr;
class PlayerMgr;
class SessionMgr;
class ClockMgr;

// The one consumer of input game events and of system events, and the clock-driven heart
// of play. The event manager hands it every input game event and every system event; it
// keeps them in two queues of its own and, each time the event manager flushes it (every
// 100 ms), executes at most one system event and then at most one game event, in arrival
// order. It carries out the engine's own game-event ids (creating, starting and ending a
// game, rounds and phases, the host's set-up) and passes every other game event to the
// rules. Its own clock tick (every 100 ms) lets the rules run the engine step of the current
// phase. It owns the game's dice.
//
// The creator is the machine that hosts the session (always the local one in single
// player): SessionMgr::isCreator.
//
// Every handler takes an execute flag: with false it only tests its conditions and returns
// whether they hold, with true it also acts when they hold. A refused event logs
// "Failed condition(s) in GameMgr.<handler>():" and one "--->" line per failed condition.
//
// Clock thread only: the queues are touched by the event manager's tick, by this manager's
// own handlers and by the rules, all on that thread.
class GameMgr : public event::EventProcessor, public Savable, public ClockListener, public ResetListener {
public:
    static constexpr const char* CNAME = "GameMgr";
    static constexpr int DEBUG_LEVEL = 1;
    static constexpr int64_t REFRESH_RATE = 100;
    static constexpr int32_t EVT_QUEUE_CAPACITY = 10;
    static constexpr int32_t EVT_QUEUE_INCR = 5;
    static constexpr int32_t SYS_QUEUE_CAPACITY = 5;
    static constexpr int32_t SYS_QUEUE_INCR = 2;

    GameMgr();
    ~GameMgr() override;
    GameMgr(const GameMgr&) = delete;
    GameMgr& operator=(const GameMgr&) = delete;

    // Takes the managers, the game state and the rules from the registry; registers with the
    // clock at REFRESH_RATE (permanent; ClockMgr::gameTick) and with the event manager as a system-event
    // processor and an input game-event processor; clears the game-created flag and makes the
    // dice, seeded with the wall-clock time in milliseconds. Called once by the registry,
    // after the rules, the phase table and the state exist.
    void init();

    // The phase manager's current phase and round.
    int32_t getCurrentPhase() const;
    int32_t getCurrentRound() const;
    // The one source of the game's random draws; null before init. While a DiceLoan lives,
    // its dice stand in for the game's own.
    util::Dice* getDice() const {
        util::Dice* lent = mLentDice.load();
        return lent ? lent : mDice.get();
    }
    // Puts other dice in the place of the game's own for the guard's lifetime (a step whose
    // draws the host records for the clients, see util::ReplayedDice). Loans nest.
    class DiceLoan {
    public:
        DiceLoan(GameMgr& game, util::Dice& dice) : mGame(game), mSaved(game.mLentDice.exchange(&dice)) {}
        ~DiceLoan() { mGame.mLentDice.store(mSaved); }
        DiceLoan(const DiceLoan&) = delete;
        DiceLoan& operator=(const DiceLoan&) = delete;

    private:
        GameMgr& mGame;
        util::Dice* const mSaved;
    };
    // The sum of count dice of that many sides when both are above 0, else 0.
    // IllegalStateException before init.
    int32_t getRandom(int32_t count, int32_t sides);

    // ---- Events ----------------------------------------------------------------------------
    // Queue a share of the event (taken with share(), released once it was executed); true,
    // or false for a null or released event. The rules may call processGameEvent to have an
    // event executed on this machine on a later tick.
    bool processGameEvent(const std::shared_ptr<event::GameEvent>& e) override;
    bool processSystemEvent(const std::shared_ptr<event::SystemEvent>& e) override;
    // Nothing; true.
    bool processChatEvent(const std::shared_ptr<event::ChatEvent>& e) override;
    bool processUIEvent(const std::shared_ptr<event::UIEvent>& e) override;
    // The per-tick step: at most one system event, then at most one game event; a failure
    // is logged and dropped. Always true.
    bool flushEvents() override;
    // Dispatch by id: the engine's ids here, every other id to the rules. The handler's
    // result. An engine id other than NO_OP is the creator's alone (isCreatorOnly): from
    // anybody else, by the sender that the connection proved, it is refused ("From
    // creator") before any handler sees it.
    bool testAndExecuteGameEvent(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // The engine's ids START_GAME (1) to CREATE_GAME (15): creating, starting and ending the
    // game, rounds and phases, the host's set-up, the players' table and the game's end.
    // Only the host's screens, phase manager, phase table, game manager, rules and state
    // send them.
    static bool isCreatorOnly(int32_t id);
    // testAndExecuteGameEvent at once with execute true, bypassing the queue.
    bool injectGameEvent(const std::shared_ptr<event::GameEvent>& e);
    // testAndExecuteGameEvent with execute false.
    bool testGameEvent(const std::shared_ptr<event::GameEvent>& e);
    // Tests the event here and, when it passes, sends a copy on: on the creator broadcast to
    // the other machines and queued here as well, on a client to the creator. True when
    // sent.
    bool testAndSendGameEvent(const std::shared_ptr<event::GameEvent>& e);
    // The number of events waiting in the two queues.
    int32_t getQueuedGameEvents() const { return static_cast<int32_t>(mGameEventQueue.size()); }
    int32_t getQueuedSystemEvents() const { return static_cast<int32_t>(mSysEventQueue.size()); }

    // ---- The game's life cycle ---------------------------------------------------------------
    // Builds a new game (the state's gameInit, the phase manager's createGame, the rules'
    // postCreate), unless the game-created flag is set; once the state has dropped the
    // previous game, the game-object registry frees that world (GameObjMgr::worldReplaced).
    // With execute false only the flag is tested.
    bool createGame(bool execute = true);
    void setGameCreatedFlag(bool flag) { gameCreatedFlag = flag; }
    bool isGameCreatedFlag() const { return gameCreatedFlag; }
    // The players of a new game, then round 1 and the first phase. False when it failed.
    bool startGame();
    // START_GAME: on the creator starts the game and broadcasts GAME_STARTED with the number
    // of players; refused on a client. False when refused or when starting failed.
    bool startGameEvt(bool execute);
    // GAME_STARTED: nothing on the creator; on a client not yet started, takes the number of
    // players, announces the start to its screens, marks the session started and starts
    // the game; refused on a client already started.
    bool gameStarted(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // GAME_SETUP on a client: the host's set-up (a HashVector payload) goes to the state,
    // then the game is created. Refused on the creator ("Not creator").
    bool gameSetup(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // END_GAME: the phase manager ends the game.
    bool endGame(bool execute = true);

    // ---- Rounds and phases --------------------------------------------------------------------
    bool startRound(const std::shared_ptr<event::GameEvent>& e, bool execute);
    bool endRound(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // START_PHASE and END_PHASE name a phase of the registry's phase table, else they are
    // refused before the phase manager sees them ("Valid phase #").
    bool startPhase(const std::shared_ptr<event::GameEvent>& e, bool execute);
    bool endPhase(const std::shared_ptr<event::GameEvent>& e, bool execute);
    bool isKnownPhase(int32_t phase) const;

    // ---- Session events, passed to the rules --------------------------------------------------
    // The system events come from this machine's session layer: one decoded from a peer's
    // bytes (VRKEvent::isFromPeer) is taken off the queue and dropped, logged.
    bool clientConnect(const std::shared_ptr<event::SystemEvent>& e, bool execute);
    bool clientReconnect(const std::shared_ptr<event::SystemEvent>& e, bool execute);
    bool clientDisconnect(const std::shared_ptr<event::SystemEvent>& e, bool execute);
    bool reformGame();
    bool assumeCreatorship(const std::shared_ptr<event::SystemEvent>& e, bool execute);
    bool restartGame();

    // The rules' connection preferences, then the state's, in a new vector.
    std::shared_ptr<platform::Vector> getConnectionPrefs();

    // The clock tick: the rules' engine step.
    void animate(int64_t now) override;

    // Nothing is saved here.
    void saveGameState(io::VRKDataOutputStream& out) override;
    void loadGameState(io::VRKDataInputStream& in) override;

    // The registry's reset: clears the game-created flag, then resets the phase manager, the
    // player manager, the game-object registry, the game state and the rules, in that order.
    // The queues are kept.
    void reset() override;

private:
    void handleSysEvent();
    void handleNextEvent();
    bool isCreator() const;

    PhaseMgr* mPhaseMgr = nullptr;
    PlayerMgr* mPlayerMgr = nullptr;
    GameObjMgr* mGameObjMgr = nullptr;
    GameState* mGameState = nullptr;
    GameRules* mGameRules = nullptr;
    std::unique_ptr<util::Dice> mDice;
    std::atomic<util::Dice*> mLentDice{nullptr};
    bool gameCreatedFlag = false;
    std::deque<std::shared_ptr<event::GameEvent>> mGameEventQueue;
    std::deque<std::shared_ptr<event::SystemEvent>> mSysEventQueue;
    event::EventMgr* mEventMgr = nullptr;
    SessionMgr* mSessionMgr = nullptr;
    // The clock this manager registered with, so that it can leave it again.
    ClockMgr* mClockMgr = nullptr;
};

}  // namespace vrk::ge
