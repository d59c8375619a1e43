/*
 * Moves a game through its rounds and phases on a phase table fetched from Mgr, and announces each
 * new round or phase as an event. init must run first to fetch the table; startGame then opens
 * round 1 and its first phase, and endPhase carries the game on as players finish. Whether a round
 * or the game is over is not stored but worked out from the counters and the table. The counters
 * and the table are saved and loaded as one record.
 */
#include "vrk/ge/PhaseMgr.h"

#include <algorithm>
#include <memory>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

namespace {
// Saved games and the host's state refill the registry's PhaseMgr.
const bool kPhaseMgrRegistered = io::SerialMgr::registerRunningObject(io::VRKSerialTypes::PHASEMGR, PhaseMgr::CLASS_NAME,
                                                                      [] { return Mgr::share(Mgr::getPhaseMgr()); }, 320);

// Turns a missing table into an exception for the methods that cannot work without one; the two
// getters answer NO_PHASE and -1 instead.
GamePhases& tableOf(GamePhases* phases) {
    if (!phases) throw platform::IllegalStateException("the phase manager has no phase table");
    return *phases;
}
}  // namespace

PhaseMgr::PhaseMgr() = default;
PhaseMgr::~PhaseMgr() = default;

void PhaseMgr::init() {
    mNumRounds = 0;
    mCurrentRound = 0;
    mGamePhases = Mgr::getGamePhases();
    if (mGamePhases) {
        mGamePhases->setCurrentPhase(NO_PHASE);
        mGamePhases->setCurrentPlayer(-1);
    }
    mNumPhases = 3;
}

int32_t PhaseMgr::getCurrentPhase() const { return mGamePhases ? mGamePhases->getCurrentPhase() : NO_PHASE; }

int32_t PhaseMgr::getCurrentPlayer() const { return mGamePhases ? mGamePhases->getCurrentPlayer() : -1; }

// A std::exception raised while the event is made or processed is logged and goes no further. The
// callers change the round or phase before they announce it, so that change stands even when a
// handler throws.
void PhaseMgr::announce(int32_t id, int32_t value, const char* failurePrefix) {
    try {
        event::EventMgr* events = Mgr::getEventMgr();
        if (!events) throw platform::NullPointerException("no event manager");
        std::shared_ptr<event::GameEvent> e = event::GameEvent::create(id, value);
        e->setInternal();
        e->setOutput();
        events->processGameEvent(e);
        e->destroy();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, failurePrefix + platform::describe(e));
    }
}

void PhaseMgr::createGame() {
    tableOf(mGamePhases).setCurrentPhase(GAME_SETUP);
    // Zero because newRound counts up before it announces, which makes the first round 1.
    mCurrentRound = 0;
    SessionMgr* session = Mgr::getSessionMgr();
    mNumRounds = session ? session->getParameterInt("rounds") : 0;
}

void PhaseMgr::startGame() {
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "Entering startGame()");
    GamePhases& phases = tableOf(mGamePhases);
    const PlayerMgr* players = Mgr::getPlayerMgr();
    const int32_t n = players ? players->getNumPlayers() : 0;
    SessionMgr* session = Mgr::getSessionMgr();
    mNumRounds = session ? session->getParameterInt("rounds") : 0;

    // The table needs its arrays before the first phase is set up. The loop at the end writes
    // through these same pointers, so it takes effect only as long as the table holds these arrays
    // and not copies. With 4 players, seats 0 to 3 end up not complete and the later seats
    // complete.
    auto complete = std::make_shared<platform::BooleanArray>(GamePhases::NUM_SEATS);
    auto order = std::make_shared<platform::IntArray>(GamePhases::NUM_SEATS);
    phases.setTables(complete, order);

    // The round is opened before the phase, so START_ROUND is announced ahead of START_PHASE.
    newRound();
    nextPhase();

    // The seats of the game start the first phase; every other seat counts as done. This
    // overrides what the first phase's set-up wrote.
    for (int32_t seat = 0; seat < GamePhases::NUM_SEATS; ++seat) {
        (*complete)[seat] = seat >= n;
        (*order)[seat] = -1;
    }
}

void PhaseMgr::nextPhase() {
    GamePhases& phases = tableOf(mGamePhases);
    phases.setCurrentPhase(phases.getNextPhase());
    phases.phaseInit();
    // Announced after phaseInit, so handlers find the phase set up. The number is read back from
    // the table, so it is the phase that is current after the set-up.
    announce(event::GameEvent::START_PHASE, phases.getCurrentPhase(), "Exception in PhaseMgr.nextPhase(): ");
}

void PhaseMgr::newRound() {
    // With 3 rounds, the counter goes 0, 1, 2, 3 and each step is announced; a further call ends
    // the game instead.
    if (!isGameOver() && mCurrentRound < mNumRounds) {
        ++mCurrentRound;
        announce(event::GameEvent::START_ROUND, mCurrentRound, "Exception in newRound()[START_ROUND]: ");
    } else {
        endGame();
    }
}

void PhaseMgr::endPhase(int32_t phase, int32_t player) {
    GamePhases& phases = tableOf(mGamePhases);
    // A report for a phase that is no longer current marks nobody as finished, but the test for a
    // finished phase below still runs.
    if (phase == phases.getCurrentPhase()) phases.endPlayerPhase(player);
    // The game-over test must come before newRound. In round 2 of 3 with the last phase finished
    // it is false, so round 3 opens; once the counter is 3 and that finished phase is still
    // current, it would be true. When round 3 itself finishes, nothing moves and the last phase
    // stays current.
    if (!isGameOver() && phases.isPhaseOver()) {
        if (isRoundOver()) {
            VRK_DEBUG("", DEBUG_LEVEL, "PhaseMgr: Round " + std::to_string(mCurrentRound) + " is over");
            newRound();
            phases.roundInit();
        }
        nextPhase();
    }
}

void PhaseMgr::endGame() {
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "Entering endGame()");
    tableOf(mGamePhases).setCurrentPhase(GAME_OVER);
}

bool PhaseMgr::isRoundOver() const {
    // True only while the finished last phase is still current, so it has to be asked before
    // nextPhase moves on.
    return getCurrentPhase() == LAST_BASE_PHASE && tableOf(mGamePhases).isPhaseOver();
}

bool PhaseMgr::isGameOver() const {
    // The game is over in either of two ways: the last round has been played out, or endGame has
    // set the phase to GAME_OVER.
    return (mCurrentRound == mNumRounds && isRoundOver()) || getCurrentPhase() == GAME_OVER;
}

bool PhaseMgr::isPlayerActive(int32_t player) const {
    try {
        const GamePhases& phases = tableOf(mGamePhases);
        const int32_t current = phases.getCurrentPlayer();
        // In a simultaneous phase each player is active until marked complete. Otherwise only the
        // current player is, and only while the check mark is not set.
        if (current == SIMULTANEOUS && !phases.isPlayerComplete(player)) return true;
        return current == player && !phases.getCheckMark();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "Exception in playerMgr.isPlayerActive(): " + platform::describe(e));
        return false;
    }
}

// Jumps straight to the round without checking it against the number of rounds, and leaves the
// phase as it is.
void PhaseMgr::setRound(int32_t round) {
    mCurrentRound = round;
    announce(event::GameEvent::START_ROUND, round, "Exception in PhaseMgr.setRound(): ");
}

void PhaseMgr::setPhase(int32_t phase) {
    GamePhases& phases = tableOf(mGamePhases);
    phases.setCurrentPhase(phase);
    phases.phaseInit();
    announce(event::GameEvent::START_PHASE, phase, "Exception in PhaseMgr.setPhase(): ");
}

void PhaseMgr::reset() {
    mNumRounds = 0;
    mCurrentRound = 0;
    if (mGamePhases) {
        mGamePhases->reset();
        // Set after the table's own reset, so these values hold whatever that reset leaves behind.
        // The table pointer is kept, not fetched again as in init.
        mGamePhases->setCurrentPhase(NO_PHASE);
        mGamePhases->setCurrentPlayer(-1);
    }
    mNumPhases = 3;
}

void PhaseMgr::read(io::VRKDataInputStream& in) {
    SerialGuard::read(in, CNAME, false, DEBUG_LEVEL, "read() Exception: ", [&] {
        GamePhases& running = tableOf(mGamePhases);
        const int32_t numRounds = RecordReader::inRange(in, in.readInt(), 0, INT32_MAX, "the number of rounds");
        // The number of rounds is read first because it is the upper limit here: with 5 rounds, a
        // current round of 6 is out of range.
        const int32_t currentRound = RecordReader::inRange(in, in.readInt(), 0, numRounds, "the current round");
        const int32_t code = in.readShort();
        if (code != io::VRKSerialTypes::GAMEPHASES)
            RecordReader::fail(in, "type code " + std::to_string(code) + " in place of the phase table");
        // Read aside, installed in the running table only with the rest of the record.
        auto fresh = std::make_shared<GamePhases>();
        fresh->readChecked(in, running);
        if (in.hasFailed()) throw platform::IOException("the phase table was not read whole");
        const int32_t numPhases = RecordReader::inRange(in, in.readInt(), 0, GamePhases::NUM_PHASES, "the number of phases");
        // All reading and checking is done by now, so a refused record leaves the counters
        // unchanged too. Copying into the running table keeps the same object in place for whoever
        // else points to it.
        running.copyFrom(*fresh);
        mNumRounds = numRounds;
        mCurrentRound = currentRound;
        mNumPhases = numPhases;
    });
}

void PhaseMgr::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, false, DEBUG_LEVEL, "write() Exception: ", [&] {
        GamePhases& phases = tableOf(mGamePhases);
        out.writeInt(mNumRounds);
        out.writeInt(mCurrentRound);
        // The table's typed value: its code, then its record, whatever the table's class.
        out.writeShort(io::VRKSerialTypes::GAMEPHASES);
        phases.write(out);
        // Turns the stream's failure mark into an exception, so that the number of phases is not
        // written behind a broken table.
        if (out.hasFailed()) throw platform::IOException("the phase table was not written whole");
        out.writeInt(mNumPhases);
    });
}

int32_t PhaseMgr::getSerialType() const { return io::VRKSerialTypes::PHASEMGR; }

}  // namespace vrk::ge
