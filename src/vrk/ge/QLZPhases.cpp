/*
 * Moves a game from phase to phase. getNextPhase picks the successor from the current phase and
 * the game state, phaseInit prepares a phase once it is current and clears the flags of the seats
 * it waits for, and isPhaseOver reads those flags back. Both of the first two also act on the game
 * (events sent, ideas awarded, the next bid drawn), so neither is a query that can be repeated
 * freely. The creator announces the input phases to the other machines, and a failed announcement
 * does not stop the phase change.
 */
#include "vrk/ge/QLZPhases.h"

#include <functional>
#include <memory>

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

PLATFORM_REGISTER_CLASS(QLZPhases);

namespace {

// Sends a game event of the id with the phase as int payload, routed by route; the event
// manager takes it and it is released.
void sendPhaseEvent(int32_t id, int32_t phase, const std::function<void(event::GameEvent&)>& route) {
    event::EventMgr* events = Mgr::getEventMgr();
    // Each caller in this file sends inside a try block, so a missing event manager costs an
    // announcement and not the phase change.
    if (!events) throw platform::NullPointerException("no event manager");
    std::shared_ptr<event::GameEvent> e = event::GameEvent::create(id, phase);
    // The route must be set before the event is handed to the manager.
    route(*e);
    events->processGameEvent(e);
    e->destroy();
}

// To this machine's screens only.
void toScreens(event::GameEvent& e) {
    e.setInternal();
    e.setOutput();
}

// To every other machine, not to this one.
void toOthers(event::GameEvent& e) {
    e.setOutput();
    e.setBroadcast();
    e.setExternal();
}

// Null when there are no rules or they are of another class; phaseInit then leaves the turn timer
// alone.
QLZRules* rules() { return dynamic_cast<QLZRules*>(Mgr::getGameRules()); }

PlayerMgr& players() {
    PlayerMgr* p = Mgr::getPlayerMgr();
    if (!p) throw platform::IllegalStateException("no player manager");
    return *p;
}

}  // namespace

QLZPhases::QLZPhases() { mPerPhase = true; }

bool QLZPhases::isCreator() {
    const SessionMgr* session = Mgr::getSessionMgr();
    // Without a session manager this machine counts as the creator and runs the engine phases
    // itself.
    return !session || session->isCreator();
}

bool QLZPhases::isLiveSeat(int32_t seat) {
    const Player* player = seat >= 0 ? players().getPlayer(seat) : nullptr;
    return player && !player->mIsZombie;
}

// ---- Transitions -------------------------------------------------------------------------------

int32_t QLZPhases::getNextPhase() {
    switch (mCurrentPhase) {
        case PhaseMgr::GAME_SETUP: return SELECT_CEO;
        case SELECT_CEO: return CORP_SETUP;
        case CORP_SETUP: return INITIAL_PLACEMENT;
        case INITIAL_PLACEMENT:
            QLZState::get().setGameInProgress(true);
            try {
                sendPhaseEvent(event::GameEvent::END_PHASE, INITIAL_PLACEMENT, toScreens);
            } catch (const std::exception&) {
                // Only the screens miss it.
            }
            return STARTUP_PLACEMENT;
        case STARTUP_PLACEMENT:
            if (!QLZState::get().isSinglePlayer()) {
                try {
                    sendPhaseEvent(QLZRules::END_PLACEMENT_PHASE, INITIAL_PLACEMENT, toOthers);
                } catch (const std::exception&) {
                    // The clients learn of the game's start from the first phase start.
                }
            }
            return ORDER_SUBMISSION;
        // The paths part here: the creator goes on through the engine phases, while a client waits
        // in TURN_PROCESSING and comes back from there to ORDER_SUBMISSION.
        case ORDER_SUBMISSION: return isCreator() ? ORDER_MODIFICATION : TURN_PROCESSING;
        case ORDER_MODIFICATION: return ORDER_PROCESSING;
        case ORDER_PROCESSING: {
            const QLZState& s = QLZState::get();
            const PhaseMgr* phases = Mgr::getPhaseMgr();
            const int32_t round = phases ? phases->getCurrentRound() : 0;
            // The comparison is strict: with a turn limit of 20, ideas for sale are auctioned up
            // to round 19, and round 20 goes on to the companies or to EVENT_GEN.
            if (s.getNumIdeasForSale() > 0 && round < s.getTurnLimit()) return BID_IDEA;
            return s.getNumCompsBidOn() > 0 ? BID_COMPANY : EVENT_GEN;
        }
        case BID_IDEA: return isCreator() ? IDEA_RESULTS : TURN_PROCESSING;
        case IDEA_RESULTS:
        case BID_COMPANY: return afterAuction();
        // The engine phases after the auctions do not follow their ids.
        case EVENT_GEN: return HAZARDS;
        case HAZARDS: return CORP_OPS;
        case CORP_OPS: return STARTUP_OPS;
        case STARTUP_OPS: return STOCK;
        case STOCK: return GRAPHICS;
        case GRAPHICS: return END;
        case END: return UPDATE;
        case UPDATE:
        case TURN_PROCESSING:
        case PhaseMgr::GAME_REFORMING: return ORDER_SUBMISSION;
        // GAME_OVER has no case above, so it gives NO_PHASE just as an unknown id does.
        default: return PhaseMgr::NO_PHASE;
    }
}

int32_t QLZPhases::afterAuction() {
    if (!isCreator()) return TURN_PROCESSING;
    // Must be sent while mCurrentPhase still names the auction being left, because the event takes
    // its payload from there.
    broadcastEndPhase();
    // BID_COMPANY follows itself while the count is above zero, so the loop relies on the state
    // lowering that count as the auctions pass.
    return QLZState::get().getNumCompsBidOn() > 0 ? BID_COMPANY : EVENT_GEN;
}

// ---- Set-up --------------------------------------------------------------------------------------

void QLZPhases::setCurrent(int32_t player) {
    mCurrentPlayer = player;
    mCurrentIndex = player;
}

platform::BooleanArray* QLZPhases::flagsToSet() {
    // A phase started before the game (a phase start arriving early) has no seats to mark.
    if (!mPlayerComplete) VRK_DEBUG(CNAME, DEBUG_LEVEL, "phaseInit(): no completion table; the seats' flags are left");
    return mPlayerComplete.get();
}

void QLZPhases::clearLiveSeats(std::optional<bool> others) {
    platform::BooleanArray* flags = flagsToSet();
    if (!flags) return;
    platform::BooleanArray& complete = *flags;
    // With seats 0 and 1 live in a table of six, others = true leaves 0 and 1 cleared and 2 to 5
    // set; an empty others clears 0 and 1 and keeps the rest as they were.
    for (int32_t seat = 0; seat < complete.length(); ++seat) {
        if (isLiveSeat(seat)) {
            complete[seat] = false;
        } else if (others) {
            complete[seat] = *others;
        }
    }
}

void QLZPhases::phaseInit() {
    QLZRules* r = rules();
    // Done before the switch, so the previous phase's timer stops whichever case follows.
    if (r) r->stopTimer();
    // Shared start of the cases from CORP_SETUP to BID_COMPANY; GAME_SETUP, UPDATE and SELECT_CEO
    // set the same player but leave the timer's started mark alone.
    const auto inputPhase = [&] {
        if (r) r->setTimerStarted(false);
        setCurrent(PhaseMgr::SIMULTANEOUS);
    };
    switch (mCurrentPhase) {
        case PhaseMgr::GAME_SETUP:
        case UPDATE: setCurrent(PhaseMgr::SIMULTANEOUS); return;
        case SELECT_CEO: {
            QLZState& s = QLZState::get();
            SessionMgr* session = Mgr::getSessionMgr();
            const bool revive = (s.getScenario() == QLZState::TAKEDOWN || s.getScenario() == QLZState::SWEEP_UP) &&
                                !s.isSinglePlayer() && session && session->getParameterInt("ai_setting") == 3;
            // Comes before setPositions and clearLiveSeats, so that the revived seat is counted
            // and waited for like the others.
            if (revive) players().raiseDead(true);
            setCurrent(PhaseMgr::SIMULTANEOUS);
            // Counts the seats in play as well: the hazards of each round weigh them.
            s.setPositions();
            clearLiveSeats(std::nullopt);
            s.skinSetup();
            return;
        }
        case CORP_SETUP:
        case INITIAL_PLACEMENT:
            inputPhase();
            clearLiveSeats(std::nullopt);
            // Announced only after the flags are cleared, so that the clearing cannot wipe a
            // completion that belongs to the new phase.
            if (isCreator()) broadcastStartPhase();
            return;
        case ORDER_SUBMISSION:
        case BID_IDEA:
            inputPhase();
            clearLiveSeats(true);
            if (isCreator()) broadcastStartPhase();
            return;
        case IDEA_RESULTS:
            inputPhase();
            // The award runs on whichever machine enters this phase; only the announcements below
            // are kept to the creator.
            QLZState::get().awardIdeas();
            clearLiveSeats(true);
            if (isCreator()) {
                try {
                    sendPhaseEvent(event::GameEvent::START_PHASE, IDEA_RESULTS, toScreens);
                } catch (const std::exception&) {
                    // The screens have the phase manager's announcement.
                }
                broadcastStartPhase();
            }
            return;
        case BID_COMPANY: {
            inputPhase();
            QLZState& s = QLZState::get();
            // Must come before getCurrentBid, whose owner then decides which seat has to act.
            s.setNextBid();
            const std::shared_ptr<CompBid>& bid = s.getCurrentBid();
            const int32_t owner = bid ? bid->mOwner : -1;
            // Only the owner of the company on offer chooses; a startup's (owner 6) or no
            // auction at all leaves nobody to wait for.
            if (platform::BooleanArray* complete = flagsToSet())
                for (int32_t seat = 0; seat < complete->length(); ++seat)
                    (*complete)[seat] = !(seat == owner && isLiveSeat(seat));
            if (isCreator()) broadcastStartPhase();
            return;
        }
        case STARTUP_PLACEMENT:
        case ORDER_MODIFICATION:
        case ORDER_PROCESSING:
        case EVENT_GEN:
        case CORP_OPS:
        case STARTUP_OPS:
        case HAZARDS:
        case STOCK:
        case GRAPHICS:
        case END:
        // The completion flags stay as the phase before left them.
        case TURN_PROCESSING: setCurrent(PhaseMgr::ENGINE); return;
        case PhaseMgr::GAME_REFORMING: {
            setCurrent(PhaseMgr::ENGINE);
            if (platform::BooleanArray* complete = flagsToSet())
                for (int32_t seat = 0; seat < complete->length(); ++seat)
                    if (const Player* player = players().getPlayer(seat)) (*complete)[seat] = player->mIsAI;
            return;
        }
        case PhaseMgr::GAME_OVER:
            setCurrent(PhaseMgr::ENGINE);
            QLZState::get().gameOver();
            return;
        default: return;
    }
}

// ---- Completion ------------------------------------------------------------------------------------

bool QLZPhases::isPhaseOver() {
    // endPlayerPhase sets the check mark for any seat, so in this mode one seat's end is enough.
    if (!mPerPhase) return mCheckMark;
    const platform::BooleanArray& complete = completeTable();
    // The number of players is asked at each step: a seat may leave while the phase runs.
    for (int32_t seat = 0; seat < players().getNumPlayers() && seat < complete.length(); ++seat)
        if (!complete[seat]) return false;
    return true;
}

void QLZPhases::endPlayerPhase(int32_t player) {
    if (mPerPhase) {
        GamePhases::endPlayerPhase(player);
        return;
    }
    mCheckMark = true;
    if (mCurrentPhase == LAST_PHASE_IN_ROUND) completeTable()[player] = true;
}

void QLZPhases::setPlayerActive(int32_t player) { completeTable()[player] = false; }

// ---- Announcements ------------------------------------------------------------------------------------

void QLZPhases::broadcastStartPhase() {
    try {
        sendPhaseEvent(event::GameEvent::START_PHASE, mCurrentPhase, toOthers);
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "Exception in broadcastStartPhase():" + platform::describe(ex));
    }
}

void QLZPhases::broadcastEndPhase() {
    try {
        sendPhaseEvent(event::GameEvent::END_PHASE, mCurrentPhase, toOthers);
        // A second event is needed because toOthers leaves this machine out. Both share one try
        // block, so when the first fails this one is not sent.
        sendPhaseEvent(event::GameEvent::END_PHASE, mCurrentPhase, toScreens);
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "Exception in broadcastEndPhase():" + platform::describe(ex));
    }
}

}  // namespace vrk::ge
