#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/Collections.h"
#include "platform/Object.h"
#include "vrk/ge/ResetListener.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

// The phase table: the current phase, whose turn it is and which seats have completed the
// phase; it knows the successor of each phase and how to set a phase up. The phase manager
// drives it (getNextPhase, phaseInit, endPlayerPhase, isPhaseOver).
//
// This base class is a complete table for a generic round of three phases: PHASE_1 played
// by every seat at once, PHASE_2 played in turn, PHASE_3 played by the seats of the group
// "GROUP A". A game replaces it by its own subclass, chosen by the configuration
// ("game_phases"); the fields, the completion rules and the record are shared.
//
// The completion table and the turn order have one entry per seat (six); the phase manager
// creates them when a game starts, so both are null before. An operation that needs a
// missing table raises NullPointerException; a seat outside the table raises
// IndexOutOfBoundsException.
//
// Record (type code 160; a saved game or the host's state is read into the running table):
// the completion table (a typed boolean array, or the null code), the turn order (a typed
// int array, or the null code), the current player, the current index, the per-phase flag,
// the current phase and the check mark. A table present in a record must have six entries.
// The record is read whole before any field changes; a failure marks the stream failed and
// leaves the table as it was.
//
// Clock thread only.
class GamePhases : public platform::Object, public io::VRKSerial, public ResetListener {
public:
    PLATFORM_CLASS_NAME("vrk.ge.GamePhases")
    static constexpr const char* CNAME = "GamePhases";
    static constexpr int DEBUG_LEVEL = 1;

    // The first id of a game's own phases, and the base table's phases.
    static constexpr int32_t GAME_BASE = 1000;
    static constexpr int32_t PHASE_1 = 1000;
    static constexpr int32_t PHASE_2 = 1001;
    static constexpr int32_t PHASE_3 = 1002;
    static constexpr int32_t NUM_PHASES = 3;
    static constexpr int32_t LAST_PHASE_IN_ROUND = 1002;
    // Entries of the completion table and of the turn order.
    static constexpr int32_t NUM_SEATS = 6;

    GamePhases();
    ~GamePhases() override;

    // The successor of the current phase; the current phase does not change. Base: GAME_SETUP
    // -> PHASE_1 -> PHASE_2 -> PHASE_3 -> PHASE_1; anything else -> NO_PHASE.
    virtual int32_t getNextPhase();
    // Sets the current phase up: current player and index, completion flags, turn order.
    virtual void phaseInit();
    // After the phase manager has opened a new round. Base: nothing.
    virtual void roundInit();
    // Per-phase counting: every entry of the completion table is set; otherwise the check
    // mark.
    virtual bool isPhaseOver();
    // The seat has finished the current phase. Per-phase counting: its flag is set and,
    // while the phase is not over and there is a turn order, the turn moves to the next
    // position (whichever seat completed); a next position outside the turn order leaves
    // the turn where it is. Otherwise the check mark is set, and in the round's last phase
    // the seat's flag too.
    virtual void endPlayerPhase(int32_t player);
    // Nothing: the phase manager resets the current phase and player itself.
    void reset() override;

    // Whether the id names a phase of this table: the phase manager's own (NO_PHASE ..
    // GAME_REFORMING) or one of the table's game phases. Base: PHASE_1 .. PHASE_3.
    virtual bool isPhase(int32_t phase) const;

    // The record refuses a value out of range: a current phase that is not one of this
    // table's (isPhase), a current player, current index or turn-order entry outside the
    // seats (-2 and -1 stand for the engine and for every seat).
    void read(io::VRKDataInputStream& in) override;
    // The same into this table, with the phase checked against the phases of table.
    void readChecked(io::VRKDataInputStream& in, const GamePhases& table);
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

    // ---- Fields that the phase manager sets and reads ---------------------------------
    int32_t getCurrentPhase() const { return mCurrentPhase; }
    void setCurrentPhase(int32_t phase) { mCurrentPhase = phase; }
    // -1 every incomplete seat may act, -2 the engine runs the phase, else the seat.
    int32_t getCurrentPlayer() const { return mCurrentPlayer; }
    void setCurrentPlayer(int32_t player) { mCurrentPlayer = player; }
    int32_t getCurrentIndex() const { return mCurrentIndex; }
    bool isPerPhase() const { return mPerPhase; }
    bool getCheckMark() const { return mCheckMark; }
    // Whether the seat has completed the current phase (see the class comment for a
    // missing table or a seat outside it).
    bool isPlayerComplete(int32_t seat) const;
    // The two tables, shared with the caller, who may fill them.
    const std::shared_ptr<platform::BooleanArray>& getPlayerComplete() const { return mPlayerComplete; }
    const std::shared_ptr<platform::IntArray>& getPlayerOrder() const { return mPlayerOrder; }
    void setTables(std::shared_ptr<platform::BooleanArray> complete, std::shared_ptr<platform::IntArray> order);
    // Takes over every field of another table (its two tables shared), as a record read
    // into a fresh table is installed.
    void copyFrom(const GamePhases& other);

protected:
    static bool isEnginePhase(int32_t phase);

    // PHASE_2: a turn order of every seat, sorted by a key that is 0 for all (so 0, 1, 2
    // ...). Other phases: nothing.
    void setTurnOrder(int32_t phase);
    // PHASE_3: every seat complete except the seats of the group "GROUP A". Other phases:
    // nothing.
    void setPlayerComplete(int32_t phase);

    // The tables, raising NullPointerException when missing.
    platform::BooleanArray& completeTable() const;
    platform::IntArray& orderTable() const;
    // Every completion flag / turn-order entry set to the value.
    void fillComplete(bool value);
    void fillOrder(int32_t value);

    std::shared_ptr<platform::BooleanArray> mPlayerComplete;
    std::shared_ptr<platform::IntArray> mPlayerOrder;
    int32_t mCurrentPlayer = -1;
    int32_t mCurrentIndex = -1;
    bool mPerPhase = true;
    // Read on the clock thread (the computer players, the screens) while the game moves on.
    std::atomic<int32_t> mCurrentPhase{0};
    bool mCheckMark = false;
};

}  // namespace vrk::ge
