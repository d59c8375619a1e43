/*
 * Steps a game through a repeating round of three phases, tracks which seats are done, and saves
 * and loads that state. The current phase id selects both the successor and the setup, so a step
 * asks getNextPhase, stores the answer with setCurrentPhase and then calls phaseInit, which
 * prepares the tables for the stored phase. From there endPlayerPhase records each seat and moves
 * the turn until isPhaseOver answers true. All of these work on the same completion table and turn
 * order, which must exist before the first game phase is set up.
 */
#include "vrk/ge/GamePhases.h"

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

PLATFORM_REGISTER_CLASS(GamePhases);

namespace {
// Saved games and the host's state refill the registry's phase table, whatever its class.
const bool kGamePhasesRegistered = io::SerialMgr::registerRunningObject(io::VRKSerialTypes::GAMEPHASES, GamePhases::CLASS_NAME,
                                                                        [] { return Mgr::share(Mgr::getGamePhases()); }, 192);

constexpr const char* GROUP_A = "GROUP A";

// A table of a record: none, or one entry per seat.
template <class A>
std::shared_ptr<A> readTable(io::VRKDataInputStream& in, const char* field) {
    // The length is checked here because later code indexes both tables by seat or position. A
    // table of five entries, for instance, would otherwise be accepted and raise only when seat 5
    // is looked up.
    std::shared_ptr<A> table = RecordReader::readObject<A>(in, field, true);
    if (table && table->length() != GamePhases::NUM_SEATS)
        RecordReader::fail(in, std::string(field) + " holds " + std::to_string(table->length()) + " entries; " +
                                   std::to_string(GamePhases::NUM_SEATS) + " expected");
    return table;
}
}  // namespace

GamePhases::GamePhases() = default;
GamePhases::~GamePhases() = default;

int32_t GamePhases::getNextPhase() {
    switch (mCurrentPhase) {
        case PhaseMgr::GAME_SETUP: return PHASE_1;
        case PHASE_1: return PHASE_2;
        case PHASE_2: return PHASE_3;
        case PHASE_3: return PHASE_1;
        default: return PhaseMgr::NO_PHASE;
    }
}

// Switches on the phase already stored, so the new id has to be set before the call. GAME_SETUP
// touches neither table and therefore works while both are still null; the three game phases raise
// NullPointerException then.
void GamePhases::phaseInit() {
    switch (mCurrentPhase) {
        case PhaseMgr::GAME_SETUP:
            mCurrentPlayer = PhaseMgr::SIMULTANEOUS;
            mCurrentIndex = PhaseMgr::SIMULTANEOUS;
            return;
        case PHASE_1:
            mCurrentPlayer = PhaseMgr::SIMULTANEOUS;
            mCurrentIndex = PhaseMgr::SIMULTANEOUS;
            fillComplete(false);
            fillOrder(-1);
            return;
        case PHASE_2:
            fillComplete(false);
            // The order has to be rebuilt before its first entry is read: PHASE_1 left every entry
            // at -1, and that value would otherwise become the current player.
            setTurnOrder(PHASE_2);
            mCurrentIndex = 0;
            mCurrentPlayer = orderTable()[0];
            return;
        case PHASE_3:
            mCurrentPlayer = PhaseMgr::SIMULTANEOUS;
            mCurrentIndex = PhaseMgr::SIMULTANEOUS;
            // Writes every flag, true or false, so the flags left over from PHASE_2 need no
            // separate clearing.
            setPlayerComplete(PHASE_3);
            fillOrder(-1);
            return;
        default:
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "Invalid phase passed to GamePhases.phaseInit()");
            return;
    }
}

void GamePhases::roundInit() {}

// With per-phase counting one unset flag keeps the phase open, so seats that take no part must be
// marked complete during setup, as PHASE_3 does.
bool GamePhases::isPhaseOver() {
    if (!mPerPhase) return mCheckMark;
    const platform::BooleanArray& complete = completeTable();
    for (bool done : complete.data())
        if (!done) return false;
    return true;
}

void GamePhases::endPlayerPhase(int32_t player) {
    if (mPerPhase) {
        // The flag is set before isPhaseOver is asked, so the last seat to finish closes the phase
        // and the turn stays put. In PHASE_2, when seat 0 finishes first, the index goes from 0 to
        // 1 and the current player becomes order[1], which is 1. An index of -1 means no turn
        // order is in use and nothing moves.
        completeTable()[player] = true;
        if (!isPhaseOver() && mCurrentIndex != -1) {
            const int32_t next = mCurrentIndex + 1;
            const platform::IntArray& order = orderTable();
            if (next >= 0 && next < order.length()) {
                mCurrentIndex = next;
                mCurrentPlayer = order[next];
            }
        }
        return;
    }
    // Without per-phase counting a single call ends the phase for everyone, and the completion
    // table is needed only in the last phase of the round.
    mCheckMark = true;
    if (mCurrentPhase == LAST_PHASE_IN_ROUND) completeTable()[player] = true;
}

void GamePhases::reset() {}

bool GamePhases::isPlayerComplete(int32_t seat) const { return completeTable()[seat]; }

void GamePhases::setTables(std::shared_ptr<platform::BooleanArray> complete, std::shared_ptr<platform::IntArray> order) {
    mPlayerComplete = std::move(complete);
    mPlayerOrder = std::move(order);
}

// The tables are shared, not cloned: a later fill through either object shows in both.
void GamePhases::copyFrom(const GamePhases& other) {
    mPlayerComplete = other.mPlayerComplete;
    mPlayerOrder = other.mPlayerOrder;
    mCurrentPlayer = other.mCurrentPlayer;
    mCurrentIndex = other.mCurrentIndex;
    mPerPhase = other.mPerPhase;
    mCurrentPhase = other.mCurrentPhase.load();
    mCheckMark = other.mCheckMark;
}

void GamePhases::setTurnOrder(int32_t phase) {
    if (phase != PHASE_2) return;
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "Creating turn order for PHASE_2");
    platform::IntArray& order = orderTable();
    const int32_t n = order.length();
    std::vector<int32_t> keys(static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i) order[i] = i;
    // Largest key first; equal keys keep their order.
    for (int32_t i = 0; i + 1 < n; ++i) {
        // An exchange sort that swaps keys and seats together to keep them paired. The strict
        // comparison never swaps equal keys, so with every key 0 the order stays 0, 1, 2, 3, 4, 5.
        for (int32_t j = i + 1; j < n; ++j) {
            if (keys[static_cast<size_t>(j)] > keys[static_cast<size_t>(i)]) {
                std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(j)]);
                const int32_t t = order[i];
                order[i] = order[j];
                order[j] = t;
            }
        }
    }
}

void GamePhases::setPlayerComplete(int32_t phase) {
    if (phase != PHASE_3) return;
    platform::BooleanArray& complete = completeTable();
    const PlayerMgr* players = Mgr::getPlayerMgr();
    // Without a player manager no seat counts as a group member, so all are marked complete and
    // the phase is over at once under per-phase counting.
    for (int32_t seat = 0; seat < complete.length(); ++seat)
        complete[seat] = !(players && players->isPlayerInGroup(seat, GROUP_A));
}

// Const, yet it hands out a writable table, because the constness of the object does not extend to
// what its shared pointer refers to.
platform::BooleanArray& GamePhases::completeTable() const {
    if (!mPlayerComplete) throw platform::NullPointerException("the phase table has no completion table");
    return *mPlayerComplete;
}

platform::IntArray& GamePhases::orderTable() const {
    if (!mPlayerOrder) throw platform::NullPointerException("the phase table has no turn order");
    return *mPlayerOrder;
}

void GamePhases::fillComplete(bool value) {
    for (auto&& flag : completeTable().data()) flag = value;
}

void GamePhases::fillOrder(int32_t value) {
    for (int32_t& entry : orderTable().data()) entry = value;
}

bool GamePhases::isEnginePhase(int32_t phase) { return phase >= PhaseMgr::NO_PHASE && phase <= PhaseMgr::GAME_REFORMING; }

// The upper bound is exclusive: 1000 to 1002 pass and 1003 is refused. A subclass with other
// phases has to override this, or its records are refused on reading.
bool GamePhases::isPhase(int32_t phase) const {
    return isEnginePhase(phase) || (phase >= GAME_BASE && phase < GAME_BASE + NUM_PHASES);
}

void GamePhases::read(io::VRKDataInputStream& in) { readChecked(in, *this); }

// The separate table argument lets a plain GamePhases take in a record whose phase id is known
// only to a subclass.
void GamePhases::readChecked(io::VRKDataInputStream& in, const GamePhases& table) {
    SerialGuard::read(in, CNAME, false, DEBUG_LEVEL, "read() Exception: ", [&] {
        constexpr int32_t kLastSeat = NUM_SEATS - 1;
        auto complete = readTable<platform::BooleanArray>(in, "the completion table");
        auto order = readTable<platform::IntArray>(in, "the turn order");
        // -1 is allowed because PHASE_1 and PHASE_3 fill the whole order with it.
        if (order)
            for (int32_t seat : order->data()) RecordReader::inRange(in, seat, -1, kLastSeat, "a turn-order entry");
        const int32_t currentPlayer = RecordReader::inRange(in, in.readInt(), PhaseMgr::ENGINE, kLastSeat, "the current player");
        const int32_t currentIndex = RecordReader::inRange(in, in.readInt(), PhaseMgr::ENGINE, kLastSeat, "the current index");
        const bool perPhase = in.readBoolean();
        const int32_t currentPhase = in.readInt();
        if (!table.isPhase(currentPhase))
            RecordReader::fail(in, "phase " + std::to_string(currentPhase) + " is not one of the " + table.className());
        const bool checkMark = in.readBoolean();
        // Fields change only from here on, after the last value has been read and checked, so a
        // failure above cannot leave a mix of old and new state.
        mPlayerComplete = std::move(complete);
        mPlayerOrder = std::move(order);
        mCurrentPlayer = currentPlayer;
        mCurrentIndex = currentIndex;
        mPerPhase = perPhase;
        mCurrentPhase = currentPhase;
        mCheckMark = checkMark;
    });
}

// The order of the fields must match readChecked exactly, since the plain values carry no names or
// tags.
void GamePhases::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, false, DEBUG_LEVEL, "write() Exception: ", [&] {
        io::SerialMgr& serial = io::SerialMgr::of(out);
        serial.writeToStream(out, mPlayerComplete ? platform::Value(mPlayerComplete) : platform::Value(),
                             mPlayerComplete ? io::VRKSerialTypes::BOOLEAN_ARRAY : io::VRKSerialTypes::UNKNOWN);
        serial.writeToStream(out, mPlayerOrder ? platform::Value(mPlayerOrder) : platform::Value(),
                             mPlayerOrder ? io::VRKSerialTypes::INT_ARRAY : io::VRKSerialTypes::UNKNOWN);
        out.writeInt(mCurrentPlayer);
        out.writeInt(mCurrentIndex);
        out.writeBoolean(mPerPhase);
        out.writeInt(mCurrentPhase);
        out.writeBoolean(mCheckMark);
    });
}

int32_t GamePhases::getSerialType() const { return io::VRKSerialTypes::GAMEPHASES; }

}  // namespace vrk::ge
