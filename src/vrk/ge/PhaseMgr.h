#pragma once

#include <cstdint>
#include <string>

#include "platform/Object.h"
#include "vrk/ge/ResetListener.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

class GamePhases;

// Counts the rounds of a game and moves it from phase to phase. It holds the number of
// rounds and the current round; the current phase, the current player and the seats'
// completion flags live in the phase table (GamePhases), which it asks for the next phase
// and tells to set a phase up. Every new round and phase is announced to this machine's
// screens (START_ROUND, START_PHASE: internal and output game events). The registry makes
// one instance (Mgr::getPhaseMgr). Clock thread only.
//
// Record (type code 150; a saved game or the host's state is read into the running object):
// the number of rounds, the current round, the phase table as a typed value (code 160,
// read into the registry's running table), the number of phases. Rounds are not negative,
// the current round is at most their number, the table's values are those of the running
// table's class, and the number of phases is at most 3; a value outside is refused. The
// record is read whole before anything changes; a failure marks the stream failed and
// leaves the manager and its table as they were.
class PhaseMgr : public platform::Object, public io::VRKSerial, public ResetListener {
public:
    PLATFORM_CLASS_NAME("vrk.ge.PhaseMgr")
    static constexpr const char* CNAME = "PhaseMgr";
    static constexpr int DEBUG_LEVEL = 1;

    // Current-player values: every incomplete player may act; the engine runs the phase.
    static constexpr int32_t SIMULTANEOUS = -1;
    static constexpr int32_t ENGINE = -2;
    // Phase ids of the engine; the game's own phases start at 1000.
    static constexpr int32_t NO_PHASE = 0;
    static constexpr int32_t GAME_SETUP = 1;
    static constexpr int32_t GAME_OVER = 2;
    static constexpr int32_t LOAD_GAME = 3;
    static constexpr int32_t GAME_REFORMING = 4;
    // The last phase of a round of the base table, which isRoundOver looks for whatever the
    // class of the table.
    static constexpr int32_t LAST_BASE_PHASE = 1002;

    PhaseMgr();
    // A phase manager that drives the given table, not the registry's: what a staged load
    // (a saved game) reads a record into before the running manager takes it over. The
    // table must outlive it.
    explicit PhaseMgr(GamePhases& table) : mGamePhases(&table) {}
    ~PhaseMgr() override;

    // No text.
    std::string toString() const override { return std::string(); }

    // No rounds, round 0; takes the registry's phase table and sets it to NO_PHASE with
    // current player -1; 3 phases.
    void init();

    int32_t getNumRounds() const { return mNumRounds; }
    // 0 before the first round; rounds count from 1.
    int32_t getCurrentRound() const { return mCurrentRound; }
    int32_t getNumPhases() const { return mNumPhases; }
    // The phase table's current phase and player (NO_PHASE and -1 without a table).
    int32_t getCurrentPhase() const;
    int32_t getCurrentPlayer() const;
    // The table the manager drives (the registry's).
    GamePhases* getGamePhases() const { return mGamePhases; }

    // A new game: phase GAME_SETUP, round 0, the number of rounds from the session
    // parameter "rounds".
    void createGame();
    // Opens round 1 and the first phase; seats from the number of players on are complete,
    // the others not, every turn-order entry -1.
    void startGame();
    // The table's successor becomes the current phase, which is set up and announced
    // (START_PHASE); a failure to announce is logged and keeps the phase.
    void nextPhase();
    // Opens the next round (START_ROUND) while the game is not over and rounds are left;
    // otherwise ends the game.
    void newRound();
    // The seat has finished the phase: a phase other than the current one marks nobody.
    // While the game is not over, a phase that is over moves on (after the round's last
    // phase, into a new round first).
    void endPhase(int32_t phase, int32_t player);
    // The phase becomes GAME_OVER, without set-up or announcement.
    void endGame();
    bool isLastRound() const { return mCurrentRound == mNumRounds; }
    // The current phase is the base table's last and the table reports it over.
    bool isRoundOver() const;
    // The last round is over, or the phase is GAME_OVER.
    bool isGameOver() const;
    // Whether the seat may still act in the current phase: in a simultaneous phase while
    // its flag is clear, in a turn phase while it is the current seat and the check mark is
    // clear. A missing completion table or a seat outside it answers false (logged).
    bool isPlayerActive(int32_t player) const;
    // Sets the current round and announces it; the round is not checked.
    void setRound(int32_t round);
    // Sets the current phase, sets it up and announces it; the phase is not checked.
    void setPhase(int32_t phase);

    // No rounds, round 0; the table reset, NO_PHASE, current player -1; 3 phases.
    void reset() override;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

private:
    // Sends a round or phase announcement to this machine's screens; a failure is logged
    // as failurePrefix and its text.
    static void announce(int32_t id, int32_t value, const char* failurePrefix);

    int32_t mNumRounds = 0;
    int32_t mCurrentRound = 0;
    int32_t mNumPhases = 0;
    GamePhases* mGamePhases = nullptr;
};

}  // namespace vrk::ge
