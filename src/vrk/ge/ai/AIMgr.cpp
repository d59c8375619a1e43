/*
 * Turns clock ticks into the actions of the computer seats. Each tick takes one seat from a shared
 * cursor, checks that this machine is the creator and controls the seat, and hands the current
 * phase's work to AIBrain. Per-player flags keep the set-up steps from repeating on later ticks,
 * and a shared counter spaces out company bids. Seats marked as zombies are served during order
 * submission only. Deal answers and planning resets arrive by direct call and do not use the
 * cursor.
 */
#include "vrk/ge/ai/AIMgr.h"

#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AIPlayer.h"
#include "vrk/ge/ai/AISetup.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::ai {

namespace {

void log(int level, const std::string& message) { VRK_DEBUG(AIMgr::CNAME, level, message); }

bool isCreator() {
    const SessionMgr* s = Mgr::getSessionMgr();
    return s && s->isCreator();
}

// During a tick the exception ends in animate's handler, so missing state costs the seat its turn
// and is logged.
QLZState& state() {
    if (!AIBrain::mState) throw platform::IllegalStateException("the computer players have no game state");
    return *AIBrain::mState;
}

}  // namespace

std::atomic<int32_t> AIMgr::mPlayerNum{0};
std::atomic<int32_t> AIMgr::mPhasePause{0};

AIMgr::AIMgr() = default;

// The clock was given this object's raw pointer, so it must be taken back before the object goes
// away.
AIMgr::~AIMgr() {
    if (ClockMgr* clock = Mgr::getClockMgr()) clock->unregister(this);
}

void AIMgr::init() {
    try {
        if (ClockMgr* clock = Mgr::getClockMgr()) clock->registerListener(this, ClockMgr::gameTick(REFRESH_RATE), true);
        AIBrain::init();
        Corporation::setNewProposalHook(&AIMgr::newProposal);
        mPlayerNum = 0;
        mPhasePause = 0;
        AISetup::requestLoad();
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception in init(): " + platform::describe(ex));
    }
}

bool AIMgr::processSystemEvent(const std::shared_ptr<event::SystemEvent>&) { return true; }
bool AIMgr::processGameEvent(const std::shared_ptr<event::GameEvent>&) { return true; }
bool AIMgr::processChatEvent(const std::shared_ptr<event::ChatEvent>&) { return true; }
bool AIMgr::processUIEvent(const std::shared_ptr<event::UIEvent>&) { return true; }
bool AIMgr::flushEvents() { return true; }

void AIMgr::saveGameState(io::VRKDataOutputStream&) {}
void AIMgr::loadGameState(io::VRKDataInputStream&) {}

void AIMgr::reset() {
    mPlayerNum = 0;
    mPhasePause = 0;
}

// The cursor moves on before any work is tried, so a seat that fails cannot hold up the others.
// With n = 3, four ticks read 0, 1, 2 and 3; the last finds no seat and sets the cursor back to 0.
// The same test recovers the cursor if the number of players has shrunk.
void AIMgr::animate(int64_t /*currentTime*/) {
    PlayerMgr* players = Mgr::getPlayerMgr();
    SessionMgr* session = Mgr::getSessionMgr();
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    if (!players || !session || !phases) return;
    const int32_t n = players->getNumPlayers();
    const bool firstStyle = session->getParameterInt("ai_setting") == 0;
    const int32_t seat = mPlayerNum++;
    if (seat >= n) {
        mPlayerNum = 0;
        return;
    }
    // Declared outside the try block so that the handler can log it; -1 there means the failure
    // came before the phase was known.
    int32_t phase = -1;
    try {
        if (!players->IControlAI(seat) || !isCreator()) return;
        phase = phases->getCurrentPhase();
        if (!players->getPlayer(seat)->mIsZombie) {
            serveLive(seat, phase, n, firstStyle);
        } else if (phase == QLZPhases::ORDER_SUBMISSION) {
            AIBrain::ordersPhase(seat);
        }
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception caught in animate():" + platform::describe(ex) + " in phase " + std::to_string(phase));
    }
}

void AIMgr::serveLive(int32_t seat, int32_t phase, int32_t n, bool firstStyle) {
    // The cast is to a reference, so a player of another class raises std::bad_cast, which animate
    // logs.
    auto& player = dynamic_cast<AIPlayer&>(*Mgr::getPlayerMgr()->getPlayer(seat));
    const PhaseMgr& phases = *Mgr::getPhaseMgr();
    switch (phase) {
        case QLZPhases::ORDER_SUBMISSION: AIBrain::ordersPhase(seat); break;
        case QLZPhases::BID_IDEA:
            if (phases.isPlayerActive(seat)) AIBrain::ideaBid(seat);
            break;
        case QLZPhases::CORP_SETUP:
            // The flag is raised before the work, so a set-up that throws is not tried again on
            // the next tick. Clearing mSetup2 at the same time lets the placement step run
            // afterwards.
            if (player.mSetup) break;
            player.mSetup = true;
            player.mSetup2 = false;
            setUpCorporation(seat, n, firstStyle);
            break;
        case QLZPhases::INITIAL_PLACEMENT:
            if (player.mSetup2) break;
            player.mSetup2 = true;
            // The style must match the one used in setUpCorporation: setupPlayer goes with
            // placeCompanies, setup2 with placement2.
            if (firstStyle) {
                AIBrain::placeCompanies(seat);
            } else {
                AIBrain::placement2(seat);
            }
            // The rival is the last seat, n - 1. This sits behind the mSetup2 check, so it is
            // reached only on the tick that placed its companies.
            if (state().evilSoftExists() && seat == n - 1 && state().getEvilSetup().mCEOLevel == 0) shatterRival(seat);
            break;
        case QLZPhases::SELECT_CEO:
            if (player.mSetup2) break;
            player.mSetup2 = true;
            AIBrain::selectCEO(seat);
            break;
        case QLZPhases::BID_COMPANY:
            // The count is shared by all live computer seats and rises even for a seat that is not
            // active. From 0, the sixteenth served seat is the first to find it above 15 and may
            // bid if active. It returns to 0 only after companyBid comes back, so a bid that
            // throws leaves the next active seat free to bid at once.
            ++mPhasePause;
            if (phases.isPlayerActive(seat) && mPhasePause > BID_PAUSE) {
                AIBrain::companyBid(seat);
                mPhasePause = 0;
            }
            break;
        case QLZPhases::IDEA_RESULTS:
            if (phases.isPlayerActive(seat)) AIBrain::ideaProceed(seat);
            break;
        default: break;
    }
}

// The last seat becomes the rival when the game state has one; it takes a fixed name and its own
// set-up values, while other seats are named by the brain and share the player set-up. A missing
// corporation raises before anything is changed.
void AIMgr::setUpCorporation(int32_t seat, int32_t n, bool firstStyle) {
    QLZState& s = state();
    Corporation* corp = s.getCorp(seat);
    if (!corp) throw platform::NullPointerException("no corporation for seat " + std::to_string(seat));
    const bool rival = s.evilSoftExists() && seat == n - 1;
    if (rival) {
        s.setSkin(seat, EVIL_SKIN);
        corp->setEvilSoft(true);
        corp->setPositionNum(QLZState::RIVAL_POSITION);
        corp->setName(EVIL_NAME);
        corp->setTicker(AIBrain::freeTicker(EVIL_TICKER, EVIL_NAME, seat));
        corp->setStockPrice(s.getEvilSetup().mStockValue);
    } else {
        // A corporation that cannot be named keeps its name; its set-up goes on.
        try {
            AIBrain::nameCorporation(*corp, seat);
        } catch (const std::exception& ex) {
            log(DEBUG_LEVEL, "Exception naming the corporation of seat " + std::to_string(seat) + ": " +
                                 platform::describe(ex));
        }
    }
    const PlayerSetupInfo& setup = rival ? s.getEvilSetup() : s.getPlayerSetup();
    if (firstStyle) {
        AIBrain::setupPlayer(setup, seat);
    } else {
        AIBrain::setup2(setup, seat);
    }
}

// The executive is removed from the root company before the corporation is broken up. Marking the
// player a zombie then keeps later ticks out of serveLive for this seat.
void AIMgr::shatterRival(int32_t seat) {
    QLZState& s = state();
    Corporation* corp = s.getCorp(seat);
    Node* root = corp ? corp->getNetwork() : nullptr;
    if (root && root->comp) root->comp->removeExecutive();
    s.shatterCorp(seat);
    Mgr::getPlayerMgr()->getPlayer(seat)->mIsZombie = true;
    // The local state is already changed at this point; the event carries the break-up to other
    // machines, which a single-player game does not have.
    if (s.isSinglePlayer()) return;
    std::shared_ptr<event::GameEvent> e = event::GameEvent::create(QLZRules::SHATTER_CORP, seat);
    e->setExternal();
    e->setBroadcast();
    e->setOutput();
    if (event::EventMgr* events = Mgr::getEventMgr()) events->processGameEvent(e);
    e->destroy();
}

// Nothing is caught here, so a failure at one seat leaves the seats after it without their reset.
void AIMgr::resetPlanning() {
    if (!isCreator()) return;
    PlayerMgr* players = Mgr::getPlayerMgr();
    if (!players) return;
    for (int32_t seat = 0; seat < players->getNumPlayers(); ++seat)
        if (players->IControlAI(seat)) AIBrain::resetPlanning(seat);
}

// Called through the corporation's hook, so standard exceptions stop here rather than unwinding
// into the code that registered the deal. Offers to seats this machine does not control are passed
// over silently.
void AIMgr::newProposal(int32_t seat, int32_t offering) {
    try {
        if (!isCreator()) return;
        const PlayerMgr* players = Mgr::getPlayerMgr();
        if (players && players->IControlAI(seat)) AIBrain::newProposal(seat, offering);
    } catch (const std::exception& ex) {
        log(0, "newProposal() Exception: " + platform::describe(ex));
    }
}

}  // namespace vrk::ge::ai
