/*
 * Drives a turn-based game in step on several machines. Events go through one table to handlers,
 * which check a list of conditions and, when asked to execute, change the game; the clock hook
 * carries out the engine phases and looks for the end of the waiting ones. In a multiplayer game
 * the host runs a phase, records its dice rolls in a results table and broadcasts it, and the
 * clients replay the same phase methods from that table. A client's submissions are forwarded to
 * the host, which ends the player's part of the phase. The managers and the state fetched by
 * init() are shared throughout, so init() has to run first.
 */
#include "vrk/ge/QLZRules.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <vector>

#include "platform/ClassRegistry.h"
#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Contracts.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/GameSetupTable.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderResolution.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/OrderValidator.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AIMgr.h"
#include "vrk/ge/resolve/OrderResolvers.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/SetUpChecks.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge {

using platform::Value;

PLATFORM_REGISTER_CLASS(QLZRules);

namespace {

void log(int level, const std::string& message) { VRK_DEBUG(QLZRules::CNAME, level, message); }

// Whether the event may act for its sender's seat: a human's seat, or a computer seat that
// this machine drives, and then only by an event raised here. A peer's event carries the
// seat its connection proves, which may have been handed to the computer since.
bool actsForOwnSeat(const event::GameEvent& e, const PlayerMgr& p) {
    const int32_t sender = e.getSenderPlayerNum();
    // For example, seat 2 was handed to the computer and is driven here. An event raised here for
    // seat 2 passes, while one arriving from a peer still holding seat 2 fails on the last test.
    // For a human seat the first test alone decides.
    return !p.isAI(sender) || (p.IControlAI(sender) && !e.isFromPeer());
}

// Hands out the game's dice by reference, so a caller needs no null test; a game manager that is
// absent and one without dice end in the same exception.
util::Dice& gameDice() {
    const GameMgr* game = Mgr::getGameMgr();
    util::Dice* dice = game ? game->getDice() : nullptr;
    if (!dice) throw platform::IllegalStateException("the game has no dice");
    return *dice;
}

// Hands a game event to the event manager and releases it.
void send(const std::shared_ptr<event::GameEvent>& e) {
    event::EventMgr* events = Mgr::getEventMgr();
    if (!events) throw platform::NullPointerException("no event manager");
    events->processGameEvent(e);
    // The event is released as soon as it has been processed, so a caller must not touch it after
    // send(). Code that needs the event twice, such as announceSubmission() and checkForTimer(),
    // calls the event manager itself and releases the event last.
    e->destroy();
}

// The entries of the slots of a "Corp" string table that one player slot draws among.
constexpr int32_t CORP_NAMES_PER_SLOT = 15;

// The id of the submission that an expiry sends in a phase without one; every handler
// refuses it.
constexpr int32_t NO_SUBMISSION = -1;

// Sends an event of the id to this machine's screens only.
void sendLocal(int32_t id) {
    std::shared_ptr<event::GameEvent> e = event::GameEvent::create(id);
    e->setInternal();
    e->setOutput();
    send(e);
}

// Hands the event manager a copy of e as output: to this machine's screens (internal), or
// to every other machine (external, broadcast). A failure is logged after failure.
void sendCopy(const event::GameEvent& e, bool toOthers, const std::string& failure) {
    try {
        std::shared_ptr<event::GameEvent> copy = event::GameEvent::create();
        // A copy is sent because send() destroys what it is given, while e still belongs to the
        // caller. The receivers are then set on the copy alone, so the original keeps its own.
        copy->copy(e);
        if (toOthers) {
            copy->setExternal();
            copy->setBroadcast();
        } else {
            copy->setInternal();
        }
        copy->setOutput();
        send(copy);
    } catch (const std::exception& ex) {
        log(QLZRules::DEBUG_LEVEL, failure + platform::describe(ex));
    }
}

// Like session() below, turns a missing manager into an exception, so that handlers can use the
// result without a null test of their own.
PlayerMgr& players() {
    PlayerMgr* p = Mgr::getPlayerMgr();
    if (!p) throw platform::IllegalStateException("no player manager");
    return *p;
}

SessionMgr& session() {
    SessionMgr* s = Mgr::getSessionMgr();
    if (!s) throw platform::IllegalStateException("no session manager");
    return *s;
}

// The session settings that the host hands a connecting client, with the values each may
// take.
struct Setting {
    // Both bounds are inclusive: with min 0 and max 3 the values 0, 1, 2 and 3 pass and 4 is
    // refused.
    const char* key;
    int32_t min;
    int32_t max;
};
// Both ends of a connection walk this table: clientConnect() fills in one value for each row and
// sessMgrConnect() refuses the message unless each row has a value in range. A row added here
// therefore changes what the host sends and what a client demands at once.
constexpr Setting HOST_SETTINGS[] = {
    {"scenario", QLZState::CAMPAIGN, QLZState::ARMAGEDDON},
    {"difficulty", QLZState::EASY, QLZState::HARD},
    {"ai_setting", 0, 3},
    {"game_length", 0, 2},
};

}  // namespace

// The game-event catalogue: every id that reaches a handler. A null handler stands for a
// handler still to be built; its events are refused. Ids not listed here (those only sent
// to the screens, and any unknown id) are refused without a handler.
const QLZRules::Route* QLZRules::findRoute(int32_t id) {
    // The last column marks an event that is taken only from the game's creator;
    // testAndExecuteGameEvent() checks it before the handler runs. Events that a client may raise
    // as well, such as PLACE_COMPANY or DIPLOMACY, have false there, and their handlers decide
    // themselves who may send what.
    static const Route kRoutes[] = {
        {SUBMIT_ORDERS, "submitOrders", &QLZRules::submitOrders, false},
        {SUBMIT_IDEA_BID, "submitIdeaBid", &QLZRules::submitIdeaBid, false},
        {CREATE_COMPANY, "createCompany", &QLZRules::createCompany, false},
        {CORP_SETUP_COMPLETE, "corpSetupComplete", &QLZRules::corpSetupComplete, false},
        {PLACEMENT_COMPLETE, "placementComplete", &QLZRules::placementComplete, false},
        {CANCEL_GAME, "cancelGame", &QLZRules::cancelGame, false},
        {SELECT_CEO_COMPLETE, "selectCEOComplete", &QLZRules::selectCEOComplete, false},
        {SUBMIT_COMP_BID, "submitCompBid", &QLZRules::submitCompBid, false},
        {IDEA_PROCEED, "submitIdeaProceed", &QLZRules::submitIdeaProceed, false},
        {TURN_RESULTS, "turnResults", &QLZRules::turnResults, true},
        {START_TIMER, "startTimer", &QLZRules::startTimer, true},
        {PLACE_COMPANY, "placeCompany", &QLZRules::placeCompany, false},
        {CORP_SETUP_INFO, "corpSetupInfo", &QLZRules::corpSetupInfo, false},
        {END_PLACEMENT_PHASE, "endPlacementPhase", &QLZRules::endPlacementPhase, true},
        {NEW_STARTUP, "newStartup", &QLZRules::newStartup, true},
        {END_STARTUP_PHASE, "endStartupPhase", &QLZRules::endStartupPhase, true},
        {SET_SKIN, "setSkin", &QLZRules::setSkin, true},
        {SHATTER_CORP, "shatterCorp", &QLZRules::shatterCorp, true},
        {MULTIPLAYER, "phaseInfoEvent", &QLZRules::phaseInfoEvent, true},
        {IDEA_BIDS, "ideaBids", &QLZRules::ideaBids, true},
        {SESS_MGR_CONNECT, "sessMgrConnect", &QLZRules::sessMgrConnect, true},
        {PLAYER_SUBMIT, "echoEvent", &QLZRules::echoEvent, true},
        {AIS_DONE, "echoEvent", &QLZRules::echoEvent, true},
        {DROP_PLAYER, "dropPlayer", &QLZRules::dropPlayer, true},
        {PLACEMENT_REFUSED, "placementRefused", &QLZRules::placementRefused, true},
        {DIPLOMACY, "diplomacy", &QLZRules::diplomacy, false},
        {SEND_INFO, "sendInfo", &QLZRules::sendInfo, false},
    };
    // The first row with the id wins, so an id may stand in the table only once. The returned
    // pointer leads into a static table and stays valid for the life of the program.
    const auto it = std::find_if(std::begin(kRoutes), std::end(kRoutes), [&](const Route& r) { return r.id == id; });
    return it == std::end(kRoutes) ? nullptr : &*it;
}

QLZRules::QLZRules() = default;
// The body of a destructor runs before the members are destroyed, so the timer lets go of this
// observer while both still exist.
QLZRules::~QLZRules() { mTimer.deleteObserver(this); }

void QLZRules::init() {
    // Before any order of the game is resolved.
    resolve::OrderResolvers::install();
    mPhaseMgr = Mgr::getPhaseMgr();
    GameState* state = Mgr::getGameState();
    // A missing state is accepted here, since state() then falls back on QLZState::current(). A
    // state of another type is refused at once, because the phase methods rely on the members of
    // QLZState.
    mQLZState = dynamic_cast<QLZState*>(state);
    if (state && !mQLZState) throw platform::ClassCastException("the game state is a " + state->className() + ", not a QLZState");
    mGameObjMgr = Mgr::getGameObjMgr();
    if (SessionMgr* s = Mgr::getSessionMgr()) {
        const int32_t seconds = s->getParameterInt("timer_seconds");
        // A setting of 90 gives 90 seconds, while 0 or a negative number gives the default, so
        // that the countdown never starts without a length.
        mTimerSeconds = seconds > 0 ? seconds : DEFAULT_TIMER_SECONDS;
        if (seconds <= 0)
            log(0, "timer_seconds " + std::to_string(seconds) + " is no length; the timer counts " +
                       std::to_string(DEFAULT_TIMER_SECONDS));
    }
}

// The single way to the game state in this class: the pointer kept by init() if there is one,
// otherwise the current state. It throws rather than return null, so a handler called without a
// game ends in an exception before it changes anything through the state.
QLZState& QLZRules::state() const {
    QLZState* s = mQLZState ? mQLZState : QLZState::current();
    if (!s) throw platform::IllegalStateException("no game state");
    return *s;
}

// ---- Dispatch ---------------------------------------------------------------------------------

bool QLZRules::testAndExecuteGameEvent(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    // Once the game is over, events are turned away before their id is even read, including those
    // that would otherwise pass as host events.
    if (mPhaseMgr && mPhaseMgr->isGameOver()) {
        VRK_DEBUG("", 1, "Illegal event");
        return false;
    }
    if (!e) return false;
    const int32_t id = e->getID();
    log(1, "Received a " + eventName(id) + " event");
    // An incoming GET_SKIN is refused, although clientConnect() still sends one to this machine's
    // own screens.
    if (id == GET_SKIN) {
        log(0, "GET_SKIN is not used anymore!!!");
        return false;
    }
    const Route* route = findRoute(id);
    if (!route) return false;
    // The origin is checked here for all host-only rows, so their handlers can assume that the
    // event came from the creator and check just its content.
    if (route->hostOnly && !checkConditions("testAndExecuteGameEvent", {{"From creator", isFromCreator(*e)}}))
        return false;
    // With execute false a handler answers whether the event is acceptable, and with execute true
    // it tests again and then acts. The state may have changed between the two calls, so a handler
    // must not rely on an earlier test.
    return (this->*(route->handler))(e, execute);
}

// Succeeds when each condition holds, and otherwise logs the failing ones by name. The conditions
// arrive as finished values, so nothing is skipped after the first failure. An entry that depends
// on an earlier one must therefore guard itself, as in "deal && deal->getID() != ...".
bool QLZRules::checkConditions(const char* method, std::span<const Condition> conditions) {
    const bool all = std::all_of(conditions.begin(), conditions.end(), [](const Condition& c) { return c.second; });
    if (all) return true;
    log(DEBUG_LEVEL, std::string("Failed condition(s) in QLZRules.") + method + "():");
    for (const Condition& c : conditions)
        if (!c.second) log(DEBUG_LEVEL, std::string("--->") + c.first);
    return false;
}

// Serves the log only. An id without a name here, such as IDEA_BIDS, is logged as "<Unknown n>"
// but may still have a handler; findRoute() decides that.
std::string QLZRules::eventName(int32_t id) {
    switch (id) {
        case SUBMIT_ORDERS: return "SubmitOrders";
        case SUBMIT_IDEA_BID: return "SubmitIdeaBid";
        case CREATE_COMPANY: return "CreateCompany";
        case CORP_SETUP_COMPLETE: return "CorpSetupComplete";
        case PLACEMENT_COMPLETE: return "PlacementComplete";
        case CANCEL_GAME: return "CancelGame";
        case SELECT_CEO_COMPLETE: return "SelectCEOComplete";
        case IDEA_PROCEED: return "IdeaProceed";
        case TURN_RESULTS: return "TurnResults";
        case START_TIMER: return "StartTimer";
        case PLACE_COMPANY: return "PlaceCompany";
        case CORP_SETUP_INFO: return "CorpSetupInfo";
        case NEW_STARTUP: return "New Startup";
        case END_STARTUP_PHASE: return "End Startup Phase";
        case SKIN_UPDATE: return "Skin Update";
        case DIPLOMACY: return "Diplomacy";
        case SEND_INFO: return "SendInfo";
        case DROP_PLAYER: return "DropPlayer";
        case PLACEMENT_REFUSED: return "PlacementRefused";
        case SHOW_TIMER: return "ShowTimer";
        case HIDE_TIMER: return "HideTimer";
        case GET_MARKET: return "GetMarket";
        case REFRESH_MARKET: return "RefreshMarket";
        case REFRESH_TILE: return "RefreshTile";
        case NEW_COMPANY: return "NewCompany";
        case SETUP_COMPANY: return "SetupCompany";
        default: return "<Unknown " + std::to_string(id) + ">";
    }
}

// Joins two sources: the ids that the game manager reserves for the creator and the rows of the
// route table marked host-only. An id named by either of them counts.
bool QLZRules::isHostOnlyEvent(int32_t id) {
    if (GameMgr::isCreatorOnly(id)) return true;
    const Route* route = findRoute(id);
    return route && route->hostOnly;
}


// ---- Lockstep ------------------------------------------------------------------------------------

int32_t QLZRules::getRandom(util::HashVector& results, const std::string& key, int32_t sides) {
    // Checked before the lookup, so a senseless die fails on the host and on a client alike, even
    // when a value is already recorded under the key.
    if (sides <= 0)
        throw platform::IllegalArgumentException("QLZRules.getRandom(): a die of " + std::to_string(sides) +
                                                 " sides for \"" + key + "\"");
    const Value k(key);
    // This keeps the machines in step. The host starts with an empty table, rolls, say, 7 for
    // "growthDie" and records it; a client replaying the phase finds the key and takes 7 without
    // rolling. The key must be unique within a phase, because a second draw under it returns the
    // first value. A recorded value is returned without a range check, so a caller that depends on
    // the range tests it.
    if (results.containsKey(k)) return results.getIntWithKey(k);
    util::Dice& dice = gameDice();
    const SessionMgr* session = Mgr::getSessionMgr();
    // A client gets here only when the host's table lacks the key. The phase goes on with a local
    // roll, which can differ from the host's, hence the entry at log level 0.
    if (session && !session->isCreator())
        log(0, "getRandom(): the host's results lack \"" + key + "\"; drawing it here, out of step with the host");
    const int32_t value = dice.roll(1, sides);
    results.addWithKey(k, value);
    return value;
}

// Broadcasts a phase the host has just run, so that the clients can replay it in phaseInfoEvent().
// A failure is logged and not passed on, so the callers still go on to the next phase. A
// single-player game has nobody to tell.
void QLZRules::sendPhaseInfo(int32_t phase, const std::shared_ptr<util::HashVector>& results) {
    try {
        if (state().isSinglePlayer()) return;
        std::shared_ptr<event::GameEvent> e = event::GameEvent::create(MULTIPLAYER);
        e->setBroadcast();
        e->setOutput();
        e->setExternal();
        // The payload has a fixed layout that phaseInfoEvent() reads back: the phase as the
        // integer, the results table as entry 0 and, for ORDER_PROCESSING, the order sets as entry
        // 1.
        e->setPayload(phase);
        e->addPayload(Value(results));
        if (phase == ORDER_PROCESSING) {
            log(1, "Creating list of orderSets");
            auto sets = std::make_shared<platform::Vector>();
            // A seat without orders is sent as an empty set. The receiver refuses the whole
            // message over an entry that is no OrderSet, or when there are not exactly MAX_PLAYERS
            // of them.
            for (const auto& set : state().getAllOrders()) sets->add(Value(set ? set : std::make_shared<OrderSet>()));
            e->addPayload(Value(sets));
        }
        if (phase == ORDER_MODIFICATION || phase == ORDER_PROCESSING) e->setImmediateSend();
        send(e);
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception in sendPhaseInfo: " + platform::describe(ex));
    }
}

// Replays on a client a phase that the host has run. It calls the same phase methods as the host's
// clock hook, but with the results table already filled. It leaves this machine's phase where it
// is; the client moves on in turnResults().
bool QLZRules::phaseInfoEvent(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    if (!execute) return true;
    const auto refuse = [](const std::string& why) {
        log(0, "phaseInfoEvent(): " + why + "; the phase message is refused");
        return false;
    };
    if (!e->hasPayloadInt()) return refuse("no phase");
    const int32_t phase = e->getPayloadInt();
    const auto results = e->getPayload(0).tryAs<util::HashVector>();
    if (!results) return refuse("no results table");
    // Checked whole before anything is replayed.
    std::vector<std::shared_ptr<OrderSet>> sets;
    if (phase == ORDER_PROCESSING) {
        const auto list = e->getPayload(1).tryAs<platform::Vector>();
        if (!list) return refuse("no order sets");
        for (const Value& item : list->items()) {
            auto set = item.tryAs<OrderSet>();
            if (!set) return refuse("an order set of type <" + item.typeName() + ">");
            sets.push_back(std::move(set));
        }
        // One set for each seat is needed, because the position in the list is what ties a set to
        // its player.
        if (static_cast<int32_t>(sets.size()) != QLZState::MAX_PLAYERS)
            return refuse(std::to_string(sets.size()) + " order sets");
    }
    log(1, "Handling phaseInfoEvent:");
    e->debugOut("", 1, "");
    switch (phase) {
        case ORDER_MODIFICATION: orderModPhase(*results); break;
        case ORDER_PROCESSING:
            // The host's order sets replace the local ones first, since orderProcPhase() resolves
            // whatever the state holds.
            state().setAllOrders(sets);
            orderProcPhase(*results);
            break;
        case CORP_OPS: corpOpsPhase(*results); break;
        case HAZARDS: hazardsPhase(*results); break;
        case STOCK: stockPhase(*results); break;
        // A phase without a replay, such as EVENT_GEN, is accepted and changes nothing.
        default: break;
    }
    return true;
}

void QLZRules::sendResults() {
    // Cleared at the end of a round, so that checkForTimer() may start a countdown again in the
    // next one.
    mTimerStarted = false;
    std::shared_ptr<event::GameEvent> e = event::GameEvent::create(TURN_RESULTS);
    e->setOutput();
    e->setBroadcast();
    e->setInternalExternal();
    send(e);
}

// Whole-number percentage that drops the fraction towards zero: 10 percent of 15 is 150 / 100 = 1,
// and of -15 it is -1. The product is formed before the division, so value * pct has to fit into
// 32 bits; at 100 percent that holds up to 21474836.
int32_t QLZRules::applyPct(int32_t value, int32_t pct) { return value * pct / 100; }

// Draws a default name at random from the block of the string table that belongs to the slot. The
// blocks do not overlap, so two slots never draw the same entry. An entry that is not in the table
// gives an empty name.
std::string QLZRules::getCorpName(int32_t slot) {
    if (slot < 0 || slot >= QLZState::MAX_PLAYERS)
        throw platform::IndexOutOfBoundsException("no default corporation name for slot " + std::to_string(slot));
    const std::shared_ptr<util::StrTbl> names = util::StrMgr::getTable("Corp");
    if (!names) throw platform::IllegalStateException("no \"Corp\" string table");
    const int32_t roll = gameDice().roll(1, CORP_NAMES_PER_SLOT);
    // The roll runs from 1 to 15 and the entries count from 0, hence the -1. Slot 0 draws entries
    // 0 to 14; slot 2 with a roll of 15 gives 15 * 2 + 15 - 1 = 44, the last one of its block 30
    // to 44.
    return names->get(CORP_NAMES_PER_SLOT * slot + roll - 1).value_or("");
}

// ---- Engine phases replayed from the host's results -------------------------------------------

void QLZRules::orderModPhase(util::HashVector& results) {
    // The boundary event concerns this machine's screens only, so a failure to send it must not
    // keep the phase itself from running.
    try {
        std::shared_ptr<event::GameEvent> boundary = event::GameEvent::create(BOUNDARY);
        boundary->setInternal();
        boundary->setOutput();
        send(boundary);
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception sending BOUNDARY event: " + platform::describe(ex));
    }
    state().orderModPhase(results);
}

// Resolves the orders of a turn, on the host from its own sets and on a client from those just
// installed by phaseInfoEvent(). The order of the steps is part of the rules: outlays and
// departments are reset before orders change them, cancellations are handled before the orders are
// processed, and the market changes last. Both sides run this one method, so a change of order
// applies to both.
void QLZRules::orderProcPhase(util::HashVector& results) {
    QLZState& s = state();
    s.resetOutlays();
    s.resetDepts();
    s.eventReset();
    s.handleCancels();
    processOrders();
    s.setIdeasForSale();
    changeMarket(results);
}

// Runs through the categories from the highest number down to 0 and takes the intelligence orders
// after all of them, so those see the outcome of the others. The fixed sequence matters, as each
// machine resolves the orders for itself.
void QLZRules::processOrders() {
    QLZState& s = state();
    for (int32_t category = OrderConstants::NUM_CATEGORIES - 1; category >= 0; --category) s.processOrderCategory(category);
    s.processIntelOrders();
}

// Applies the market behaviour chosen for the game at the end of order processing. The draws go
// through the results table, so a client repeats the host's change. A failure is logged and ends
// the change, but not the phase.
void QLZRules::changeMarket(util::HashVector& results) {
    // A slow-growth market keeps between these many active tiles.
    constexpr int32_t FEWEST_TILES = 49;
    constexpr int32_t MOST_TILES = 207;
    try {
        QLZState& s = state();
        switch (s.getMarketBehavior()) {
            case QLZState::SHRINKING: {
                log(DEBUG_LEVEL, "Shrinking market");
                const int32_t round = mPhaseMgr ? mPhaseMgr->getCurrentRound() : 0;
                // The pace depends on the round: up to round 7 the call is made with 10 and true,
                // from 8 to 15 with 10 and false, and from 16 on with 5 and false. Without a phase
                // manager the round counts as 0 and falls into the first case.
                if (round <= 7) {
                    s.shrinkMarket(results, 10, true);
                } else if (round <= 15) {
                    s.shrinkMarket(results, 10, false);
                } else {
                    s.shrinkMarket(results, 5, false);
                }
                break;
            }
            case QLZState::SLOW_GROWTH: {
                log(DEBUG_LEVEL, "Slow growth market");
                Market* market = s.getMarket();
                if (!market) throw platform::IllegalStateException("no market");
                const int32_t n = market->getNumActiveTiles();
                // Recorded, so that a client replaying the phase changes its market alike.
                const int32_t die = getRandom(results, "growthDie", 10);
                // getRandom() hands back a recorded value unchecked, and on a client that value
                // came over the network. A number outside 1 to 10 would change the market by an
                // amount the rules do not know.
                if (die < 1 || die > 10)
                    throw platform::IllegalArgumentException("recorded growthDie " + std::to_string(die) + " is no die of 10");
                // The die of 10 becomes a change of -2 to +7: 1 gives -2, 3 gives 0 and 10 gives
                // 7. Over all ten faces that averages 2.5 tiles, hence slow growth.
                int32_t d = die - 3;
                if (d < 0 && n > FEWEST_TILES) {
                    // Cuts a loss so that it stops at the lower bound: with 50 tiles and d = -2
                    // the result would be 48, so d becomes 49 - 50 = -1 and one tile goes.
                    // shrinkMarket() gets the count as a positive number, hence -d below.
                    if (n + d < FEWEST_TILES) d = FEWEST_TILES - n;
                    log(DEBUG_LEVEL, "-->Subtracting " + std::to_string(d) + " tiles (" + std::to_string(n) + ")");
                    s.shrinkMarket(results, -d, false);
                } else if (d > 0 && n < MOST_TILES) {
                    // Cuts a gain at the upper bound in the same way: with 205 tiles and d = 7 the
                    // sum is 212, so d becomes 207 - 205 = 2. A market already at 207 or more is
                    // not touched.
                    if (n + d > MOST_TILES) d = MOST_TILES - n;
                    log(DEBUG_LEVEL, "-->Adding " + std::to_string(d) + " tiles (" + std::to_string(n) + ")");
                    s.growMarket(results, d);
                }
                break;
            }
            default: log(DEBUG_LEVEL, "Normal market"); break;
        }
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception while changing market:" + platform::describe(ex));
    }
}

// Has no work of its own, but runResultsPhase() needs it to announce the phase and advance like
// the others.
void QLZRules::eventGenPhase(util::HashVector& /*results*/) {}

// Runs the corporations' operations, then the lawsuits and contracts. The order sets are cleared
// last, when the steps of the turn that may read them are done. Only the operations take the
// results table; the other steps get nothing from it and have to come out alike on each machine.
void QLZRules::corpOpsPhase(util::HashVector& results) {
    try {
        QLZState& s = state();
        s.corpOperations(results);
        s.preOrderPhase();
        s.processLawsuits();
        Contracts::processContracts();
        s.clearOrderSets();
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception in corpOpsPhase(): " + platform::describe(ex));
    }
}

void QLZRules::hazardsPhase(util::HashVector& results) { state().processCalamities(results); }

void QLZRules::stockPhase(util::HashVector& /*results*/) { state().stockPhase(); }

// The variant for the machine that places the startups itself. Owners are worked out first, as the
// placement starts from the board as it stands, and finishStartupPlacement() works them out again
// afterwards. A client receives its startups one by one through newStartup() and runs just the
// second half, from endStartupPhase().
void QLZRules::startupPlacementPhase() {
    QLZState& s = state();
    if (Market* market = s.getMarket()) market->calcOwners();
    s.initialStartups();
    finishStartupPlacement();
}

// The part that follows the placement on each machine. The owners come first because the startups
// have changed the board, and the cash flows are set before the history of this starting position
// is recorded.
void QLZRules::finishStartupPlacement() {
    QLZState& s = state();
    s.updateProducts();
    if (Market* market = s.getMarket()) market->calcOwners();
    s.setCashFlows();
    s.resetOutlays();
    s.generateHistory();
    s.preOrderPhase();
    s.setDifficulty();
}

// ---- The clock hook -------------------------------------------------------------------------------

void QLZRules::animate() {
    // Called for each tick of the clock. Waiting phases only check whether somebody is still
    // active, and working phases do their whole work within one tick and then advance.
    if (!mPhaseMgr) return;
    const int32_t phase = mPhaseMgr->getCurrentPhase();
    // The record of the tick starts empty each time, so that recoverTick() judges just what this
    // tick has got done before an exception.
    mTick = Tick();
    mTick.phase = phase;
    // The flag is set before nextPhase() is called, so that an exception from nextPhase() itself
    // is also picked up by recoverTick().
    const auto advance = [&] {
        mTick.advances = true;
        mPhaseMgr->nextPhase();
    };
    try {
        switch (phase) {
            // Without a running game nobody may be left with a countdown. TURN_PROCESSING, a few
            // lines down, does nothing at all, since the machine waits there for an event.
            case PhaseMgr::NO_PHASE: stopTimerSilently(); break;
            case PhaseMgr::GAME_SETUP:
            case PhaseMgr::GAME_REFORMING:
            case QLZPhases::TURN_PROCESSING: break;
            case QLZPhases::ORDER_SUBMISSION:
            case QLZPhases::BID_IDEA:
            case QLZPhases::CORP_SETUP:
            case QLZPhases::INITIAL_PLACEMENT:
            case QLZPhases::SELECT_CEO:
            case QLZPhases::IDEA_RESULTS: checkForTimer(); break;
            case QLZPhases::BID_COMPANY:
                // A company auction waits for its owner's choice; its end is looked for
                // every 51st tick only.
                if (mPhasePause < 50) {
                    ++mPhasePause;
                } else {
                    mPhasePause = 0;
                    checkForTimer();
                }
                break;
            case QLZPhases::ORDER_MODIFICATION:
                runResultsPhase("ORDER_MODIFICATION", phase, &QLZRules::orderModPhase);
                break;
            case QLZPhases::ORDER_PROCESSING: runOrderProcessing(); break;
            case QLZPhases::EVENT_GEN: runResultsPhase("EVENT_GEN", phase, &QLZRules::eventGenPhase); break;
            case QLZPhases::CORP_OPS: runResultsPhase("CORP_OPS", phase, &QLZRules::corpOpsPhase); break;
            case QLZPhases::HAZARDS: runResultsPhase("HAZARDS", phase, &QLZRules::hazardsPhase); break;
            case QLZPhases::STOCK: runResultsPhase("STOCK", phase, &QLZRules::stockPhase); break;
            case QLZPhases::UPDATE: closeRound(); break;
            // Sets the flag first but leaves the results table of the tick empty, so after a
            // failure recoverTick() advances the phase without sending any phase message.
            case QLZPhases::STARTUP_PLACEMENT:
                mTick.advances = true;
                log(1, "Startup placement ");
                startupPlacementPhase();
                mPhaseMgr->nextPhase();
                break;
            default: advance(); break;  // GAME_OVER, LOAD_GAME, STARTUP_OPS, GRAPHICS, END, unknown
        }
    } catch (const std::exception& ex) {
        // Exceptions end here and never reach the caller of the tick. recoverTick() then moves a
        // working phase on, so that one failure does not repeat on each following tick.
        log(DEBUG_LEVEL, "Exception caught in animate():" + platform::describe(ex));
        std::cerr << util::Debug::getStackTrace(ex) << "\n";
        recoverTick();
    }
}

// The common course of a working phase on the host: do the work with a fresh results table, send
// the table to the clients, advance. The work comes before the sending because the table is filled
// by the draws made during the work.
void QLZRules::runResultsPhase(const char* name, int32_t phase, void (QLZRules::*work)(util::HashVector&)) {
    mTick.advances = true;
    log(1, std::string(name) + " IN");
    mTick.results = std::make_shared<util::HashVector>();
    (this->*work)(*mTick.results);
    // Set before the call and not after it, so that recoverTick() never sends the same phase a
    // second time if something fails from here on.
    mTick.sent = true;
    sendPhaseInfo(phase, mTick.results);
    mPhaseMgr->nextPhase();
    log(1, std::string(name) + " OUT");
}

// Differs from runResultsPhase() in catching failures itself. Even a half-finished resolution is
// sent to the clients with the draws made so far, and the phase advances in the normal way instead
// of through recoverTick().
void QLZRules::runOrderProcessing() {
    mTick.advances = true;
    log(1, "ORDER_PROCESSING IN");
    mTick.results = std::make_shared<util::HashVector>();
    try {
        orderProcPhase(*mTick.results);
        mTick.sent = true;
        sendPhaseInfo(ORDER_PROCESSING, mTick.results);
        // Comes after the sending, so a failure here is caught below with the phase already sent,
        // and the message does not go out twice.
        ai::AIMgr::resetPlanning();
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception in order proc phase: " + platform::describe(ex));
        std::cout << "------> exception in order proc phase\n" << util::Debug::getStackTrace(ex) << "\n";
        // The clients resolve the same orders and meet the same failure.
        if (!mTick.sent) {
            mTick.sent = true;
            sendPhaseInfo(ORDER_PROCESSING, mTick.results);
        }
    }
    mPhaseMgr->nextPhase();
    log(1, "ORDER_PROCESSING OUT");
}

// Ends the round on the host. The results event goes out before the host checks the win conditions
// and records the history itself; the clients do those two steps in turnResults() when it arrives.
void QLZRules::closeRound() {
    mTick.advances = true;
    log(1, "UPDATE IN");
    // Read before newRound(), which moves the round on and could change the answer.
    const bool last = mPhaseMgr->isLastRound();
    mTick.sent = true;
    sendResults();
    state().checkWinConditions(last);
    state().generateHistory();
    // Set before newRound(), so that a failure in it or after it does not make recoverTick() open
    // a second round and skip one.
    mTick.roundOpened = true;
    mPhaseMgr->newRound();
    mPhaseMgr->nextPhase();
    log(1, "UPDATE OUT");
}

// Finishes a tick that was cut short by an exception: it makes up for the sending and the new
// round as far as the tick had not started them, then advances. If this fails too, it is only
// logged; the phase is unchanged and the next tick runs it again.
void QLZRules::recoverTick() {
    // Does nothing for a waiting phase, which simply tries again on the next tick, nor when the
    // phase has already changed, as a second nextPhase() would then skip one.
    if (!mTick.advances || mPhaseMgr->getCurrentPhase() != mTick.phase) return;
    try {
        if (mTick.phase == QLZPhases::UPDATE) {
            if (!mTick.sent) sendResults();
            if (!mTick.roundOpened) mPhaseMgr->newRound();
        } else if (mTick.results && !mTick.sent) {
            // Sends the draws recorded before the failure, so that the clients get a message for
            // this phase at all and replay the same values as far as they go.
            sendPhaseInfo(mTick.phase, mTick.results);
        }
        mTick.sent = true;
        mPhaseMgr->nextPhase();
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception while moving on from phase " + std::to_string(mTick.phase) + ": " +
                             platform::describe(ex));
    }
}

// ---- The submission pattern ----------------------------------------------------------------------

bool QLZRules::isHost() {
    const SessionMgr* s = Mgr::getSessionMgr();
    // A machine without a session manager counts as the host, so a game without a network runs all
    // phases itself and never waits for results.
    return !s || s->isCreator();
}

// The checks shared by all submissions: the right phase, a seat that has not submitted yet, and a
// sender entitled to the seat. A caller adds its own conditions through extra. Since a seat stops
// being active once its part is ended, a repeated submission is refused here. activeName is only
// the label under which that condition is logged.
bool QLZRules::checkSubmission(const char* method, std::initializer_list<int32_t> phases, const event::GameEvent& e,
                               std::initializer_list<Condition> extra, const char* activeName, bool forComputer) const {
    const int32_t sender = e.getSenderPlayerNum();
    const PlayerMgr& p = players();
    // The range is tested before actsForOwnSeat() asks about the seat. forComputer opens the seat
    // to a choice that the host made for a computer player; submitCompBid() sets it after checking
    // the origin.
    const bool seat = sender >= 0 && sender < p.getNumPlayers() && (actsForOwnSeat(e, p) || forComputer);
    std::vector<Condition> conditions = {
        {"Correct phase", mPhaseMgr && std::find(phases.begin(), phases.end(), mPhaseMgr->getCurrentPhase()) != phases.end()},
        {activeName, mPhaseMgr && mPhaseMgr->isPlayerActive(sender)},
        {"Sender's seat", seat},
    };
    conditions.insert(conditions.end(), extra.begin(), extra.end());
    return checkConditions(method, conditions);
}

// The last step of an accepted submission on the host. The seat is ended before the others hear of
// it, so the announcement describes a state that already holds.
void QLZRules::completeSubmission(const char* method, int32_t phase, int32_t sender) {
    endPhaseFor(phase, sender);
    announceSubmission(method, sender);
}

// Ends the player's part and stops a countdown running here, which would otherwise expire later
// and send a submission for a part that is already over.
void QLZRules::endPhaseFor(int32_t phase, int32_t sender) {
    mPhaseMgr->endPhase(phase, sender);
    stopTimerSilently();
}

// Tells the other machines and this machine's own screens that the seat has submitted. A failure
// is only logged, since the submission itself already stands; method merely names the caller in
// the log.
void QLZRules::announceSubmission(const char* method, int32_t sender) {
    try {
        std::shared_ptr<event::GameEvent> e = event::GameEvent::create(PLAYER_SUBMIT, sender);
        e->setExternal();
        e->setOutput();
        e->setBroadcast();
        Mgr::getEventMgr()->processGameEvent(e);
        // The event goes to the other machines only, so the local screens get their copy through
        // echoEvent(). That is why the event is not passed to send(), which would have destroyed
        // it one step too early.
        echoEvent(e, true);
        e->destroy();
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, std::string("Exception in ") + method + ":" + platform::describe(ex));
    }
}

// Sends a client's own submission on to the creator and tells whether that worked. submitOrders()
// goes on to the next phase only after a true result, so a failed sending leaves the player in the
// phase.
bool QLZRules::forwardSubmission(const char* method, const std::shared_ptr<event::GameEvent>& e) {
    // Only the seat of this machine's player is passed on; for another sender nothing is sent and
    // the result is false.
    if (e->getSenderPlayerNum() != players().getMyPlayerIndex()) return false;
    try {
        std::shared_ptr<event::GameEvent> copy = event::GameEvent::create();
        copy->copy(*e);
        copy->setExternal();
        copy->setOutput();
        copy->setCreator();
        send(copy);
        return true;
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, std::string("Exception in ") + method + "(2):" + platform::describe(ex));
        return false;
    }
}

// Completes a set-up step on either side. The host ends the seat and announces it. A client
// forwards the step and ends its own part at once, without waiting for an answer, unlike with
// orders, whose results have to come from the host.
void QLZRules::completeSetUpStep(const char* method, int32_t phase, const std::shared_ptr<event::GameEvent>& e) {
    const int32_t sender = e->getSenderPlayerNum();
    if (isHost()) {
        completeSubmission(method, phase, sender);
        return;
    }
    forwardSubmission(method, e);
    endPhaseFor(phase, sender);
}

// ---- Handlers ------------------------------------------------------------------------------------------

bool QLZRules::submitOrders(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    // A payload of another type gives null here, and the condition below then refuses the event
    // instead of failing on it.
    const auto set = e->getPayload(0).tryAs<OrderSet>();
    if (!checkSubmission("submitOrders", QLZPhases::ORDER_SUBMISSION, *e,
                         {{"Order set", set && set->getNumOrders() <= OrderSet::MAX_ORDERS + 1}}))
        return false;
    if (!execute) return true;
    const int32_t sender = e->getSenderPlayerNum();
    if (isHost()) {
        // Orders are filtered on the host only, and before the state takes them, so the sets that
        // are resolved and later sent to the clients hold what the validator has left.
        OrderValidator::filter(*set, sender);
        state().submitOrders(set, sender);
        completeSubmission("submitOrders", QLZPhases::ORDER_SUBMISSION, sender);
    } else if (forwardSubmission("submitOrders", e)) {
        // The client waits for the host's results.
        mPhaseMgr->nextPhase();
    }
    return true;
}

// For events with nothing to change in the game, such as PLAYER_SUBMIT and AIS_DONE: they are only
// handed on to this machine's screens.
bool QLZRules::echoEvent(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    if (execute) sendCopy(*e, false, "Exception in echoEvent(): ");
    return true;
}

bool QLZRules::sessMgrConnect(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    if (!execute) return true;
    const auto values = e->getPayload(0).tryAs<util::HashVector>();
    // All settings are checked before the first one is stored, so a message with one bad value
    // changes none of them. A scenario in range next to a difficulty out of range leaves both as
    // they were.
    bool valid = values != nullptr;
    for (const Setting& setting : HOST_SETTINGS) {
        if (!valid) break;
        const Value v = values->getWithKey(Value(setting.key));
        valid = v.is(Value::Kind::Int) && v.asInt() >= setting.min && v.asInt() <= setting.max;
    }
    if (!checkConditions("sessMgrConnect", {{"Valid settings", valid}})) return false;
    for (const Setting& setting : HOST_SETTINGS)
        session().putParameter(setting.key, values->getIntWithKey(Value(setting.key)));
    return true;
}

bool QLZRules::cancelGame(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    // Only this machine's own player can cancel the game here; an event with another sender has no
    // effect.
    if (!checkConditions("cancelGame", {{"From this machine's player", e->getSenderPlayerNum() == players().getMyPlayerIndex()}}))
        return false;
    if (!execute) return true;
    mPhaseMgr->setPhase(PhaseMgr::GAME_SETUP);
    // The phase is set back before the state is built anew, and the flags for a started and a
    // created game fall after that, so that a new game can be set up from here.
    state().initialize();
    session().setGameStarted(false);
    if (GameMgr* game = Mgr::getGameMgr()) game->setGameCreatedFlag(false);
    return true;
}

// The client's end of a round, the counterpart of closeRound() on the host: win conditions and
// history in the same order, then the new round. The market is brought up to date first.
bool QLZRules::turnResults(const std::shared_ptr<event::GameEvent>& /*e*/, bool execute) {
    VRK_DEBUG("", 1, "QLZRules.turnResults()");
    if (!execute) return true;
    if (Market* market = state().getMarket()) market->updateMarket();
    // Read before newRound() for the same reason as on the host, and used twice: for the win
    // conditions and to decide whether another round follows.
    const bool last = mPhaseMgr->isLastRound();
    state().checkWinConditions(last);
    state().generateHistory();
    // After the last round no new one is opened, and the phase stays as checkWinConditions() left
    // it.
    if (!last) {
        mPhaseMgr->newRound();
        mPhaseMgr->nextPhase();
    }
    return true;
}

// Accepts the event without doing anything, so that it does not count as refused.
bool QLZRules::sendInfo(const std::shared_ptr<event::GameEvent>& /*e*/, bool /*execute*/) {
    VRK_DEBUG("", 1, "QLZRules.sendInfo()");
    return true;
}

// ---- Deals between players -------------------------------------------------------------------------------

namespace {

// The rounds a deal of the given length may still run: the turns left in the game (none
// below 0), or the whole length without a turn limit.
int32_t clippedLength(const QLZState& s, int32_t round, int32_t length) {
    const int32_t limit = s.getTurnLimit();
    if (limit < 0) return length;
    // With a limit of 20 and a deal of 5 rounds made in round 17, 3 rounds are left and the deal
    // runs 3. In round 22 the difference is -2, which is raised to 0, so no negative length can
    // arise.
    const int32_t left = std::max(limit - round, 0);
    return left < length ? left : length;
}

// The rounds a term runs once the deal is clipped to the game.
int32_t termLength(const QLZState& s, int32_t round, const DiplomacyObject& deal, const Proposal& p) {
    const int32_t length = clippedLength(s, round, deal.mRound);
    // A deal that has to be cut gives both its terms the cut length; otherwise the term keeps its
    // own. This foretells what diplomacy() writes into the terms later, so that the check and the
    // change agree.
    return length < deal.mRound ? length : p.mRounds;
}

// A transfer's amount is 0 or more; the other actions give nothing, so their amount may
// also be unset (-1), as the deal editor leaves it.
bool validTerm(const Proposal& p) {
    const bool transfer = p.mAction == Proposal::TRANSFER_CASH || p.mAction == Proposal::TRANSFER_IDEAS ||
                          p.mAction == Proposal::TRANSFER_LEGAL_POINTS;
    // A transfer of 0 passes and one of -1 does not, while an action that gives nothing passes
    // with -1 as well. A term already marked fulfilled is refused, because its transfer would
    // otherwise be taken as still to be made.
    return p.mAction >= 0 && p.mAction < Proposal::NUM_ACTIONS && p.mValue >= (transfer ? 0 : -1) && p.mRounds >= 0 &&
           !p.mFulfilled;
}

// Whether the contract holds, slot by slot, the terms of the pending deal: the same
// players, action, amount and sense, and no term longer than agreed.
bool agreedTerms(const QLZState& s, int32_t round, const DiplomacyObject& contract, const DiplomacyObject* pending) {
    // Without a pending deal there is nothing to accept, so a contract that nobody has offered is
    // refused.
    if (!pending) return false;
    for (int32_t slot : {DiplomacyObject::FROM, DiplomacyObject::TO}) {
        const std::shared_ptr<Proposal> c = contract.getProposal(slot);
        const std::shared_ptr<Proposal> p = pending->getProposal(slot);
        // Everything but the length has to match exactly. The length may be shorter, since rounds
        // may have passed between offer and acceptance: a deal offered for 5 rounds and accepted
        // with 4 left gives 4, which passes, while 6 against 5 does not.
        if (!c || !p || c->mSrcPlayerIdx != p->mSrcPlayerIdx || c->mDestPlayerIdx != p->mDestPlayerIdx ||
            c->mAction != p->mAction || c->mValue != p->mValue || c->mAgreesTo != p->mAgreesTo ||
            termLength(s, round, contract, *c) > p->mRounds)
            return false;
    }
    return true;
}

// A copy of the step for other machines, holding the deal as it stands now: the event goes
// out later, after this machine has carried the step out.
std::shared_ptr<event::GameEvent> stepAsItStands(const event::GameEvent& e, const DiplomacyObject& deal) {
    std::shared_ptr<event::GameEvent> copy = event::GameEvent::create();
    copy->copy(e);
    auto payload = std::make_shared<platform::Vector>();
    // The snapshot separates the message from the live deal, so later changes to the deal, such as
    // shortened lengths or fulfilled terms, do not show up in it.
    payload->add(Value(deal.snapshot()));
    copy->setPayloadVector(payload);
    return copy;
}

}  // namespace

// Takes one step of a negotiation: an offer, a counter, a refusal or an acceptance. All facts are
// gathered first, then checked together, and only then is something changed. A client's own step
// merely travels to the host; it takes effect on the client when the host sends it back. The host
// carries the step out and then passes it on.
bool QLZRules::diplomacy(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    log(DEBUG_LEVEL, "QLZRules.diplomacy()");
    QLZState& s = state();
    PlayerMgr& p = players();
    const int32_t sender = e->getSenderPlayerNum();
    const int32_t me = p.getMyPlayerIndex();
    const int32_t round = mPhaseMgr ? mPhaseMgr->getCurrentRound() : 0;
    // If the payload is no deal, both terms become null, the players become NO_PLAYER and the
    // corporations stay null. Each later expression is guarded for that case, so the event ends in
    // the condition list as refused.
    const auto deal = e->getPayload(0).tryAs<DiplomacyObject>();
    const std::shared_ptr<Proposal> from = deal ? deal->getProposal(DiplomacyObject::FROM) : nullptr;
    const std::shared_ptr<Proposal> to = deal ? deal->getProposal(DiplomacyObject::TO) : nullptr;
    const bool terms = from && to;
    // The mover is the player whose step this is; the sender is the seat whose machine delivered
    // it. They differ when the host passes on a client's step or moves for a computer player.
    const int32_t mover = e->hasPayloadInt() ? e->getPayloadInt() : PlayerMgr::NO_PLAYER;
    const int32_t a = terms ? from->mSrcPlayerIdx : PlayerMgr::NO_PLAYER;
    const int32_t b = terms ? to->mSrcPlayerIdx : PlayerMgr::NO_PLAYER;
    const auto seated = [&](int32_t seat) { return seat >= 0 && seat < QLZState::MAX_PLAYERS && p.isStillInGame(seat); };
    // Two players promise each other; a term may aim at a third player (an attack on a
    // rival, a transfer withheld from one), never at its own promiser.
    const auto aimed = [&](const Proposal& t) { return t.mDestPlayerIdx != t.mSrcPlayerIdx && seated(t.mDestPlayerIdx); };
    const bool parties = terms && a != b && seated(a) && seated(b) && aimed(*from) && aimed(*to);
    // Offers and counters belong to the promiser of the first term, acceptances and refusals to
    // the promiser of the second. With player 1 in the first term and 4 in the second, an
    // INITIAL_OFFER must come from 1 and a CONTRACT from 4. An unknown stage leaves NO_PLAYER,
    // which no mover can match.
    int32_t stepper = PlayerMgr::NO_PLAYER;  // whose step the stage is
    if (terms) {
        switch (deal->mAgreeValue) {
            case DiplomacyObject::INITIAL_OFFER:
            case DiplomacyObject::COUNTER: stepper = a; break;
            case DiplomacyObject::CONTRACT:
            case DiplomacyObject::NOT_NOW:
            case DiplomacyObject::NEVER: stepper = b; break;
            default: break;
        }
    }
    const bool contract = deal && deal->mIsContract;
    // The host puts every step in its order and passes it on to every other machine; a
    // client takes a peer's step only as the host passes it on, whoever moved.
    const bool relayed = !isHost() && isFromCreator(*e);
    // A move made directly needs the sender to be the mover and entitled to the seat. On a client
    // it must also have been raised here, so a step arriving straight from another client does not
    // count.
    const bool ownMove = mover == sender && actsForOwnSeat(*e, p) && (isHost() || !e->isFromPeer());
    Corporation* c0 = parties ? s.getCorp(a) : nullptr;
    Corporation* c1 = parties ? s.getCorp(b) : nullptr;
    // A contract has two more conditions than an offer: its stage must be the acceptance, and its
    // terms must agree with the deal that the first player's corporation holds as pending. An
    // offer skips both, because they start with !contract.
    if (!checkConditions(
            "diplomacy",
            {{"Deal with both terms", terms},
             {"Registered deal", deal && deal->getID() != GameObjectImpl::NO_ID},
             {"Mover's machine", relayed ? mover >= 0 : ownMove || (isFromCreator(*e) && mover >= 0 && p.isAI(mover))},
             {"Mover's step", mover != PlayerMgr::NO_PLAYER && mover == stepper},
             {"Two players in the game", parties && c0 && c1},
             {"Valid terms", terms && validTerm(*from) && validTerm(*to)},
             {"Contract by acceptance", !contract || deal->mAgreeValue == DiplomacyObject::CONTRACT},
             {"Agreed terms", !contract || (c0 && agreedTerms(s, round, *deal, c0->getProposalWith(b)))}}))
        return false;
    if (!execute) return true;

    // A client's own step goes to the host alone and takes effect here when the host passes
    // it back: a step that another one overtook on the host (and that the host then refuses)
    // has changed nothing here, not even the registry (a new deal is registered only below).
    if (!isHost() && sender == me) {
        try {
            std::shared_ptr<event::GameEvent> up = stepAsItStands(*e, *deal);
            up->setCreator();
            up->setExternal();
            up->setOutput();
            send(up);
        } catch (const std::exception& ex) {
            log(DEBUG_LEVEL, "Exception sending diplomacy event to the host:" + platform::describe(ex));
        }
        return true;
    }
    // The other machines get the step as it came here, before the contract's transfers
    // below mark its terms fulfilled: each of them carries the transfers out itself.
    const std::shared_ptr<event::GameEvent> passOn = isHost() ? stepAsItStands(*e, *deal) : nullptr;
    // A deal enters the registry here, under the id it was made with, whichever machine made
    // it: a new deal is not registered as it is made (DiplomacyObject::init).
    if (mGameObjMgr && mGameObjMgr->getObject(deal->getID()) != deal.get()) mGameObjMgr->replaceObject(deal.get());
    const int32_t length = clippedLength(s, round, deal->mRound);
    // A deal that outlasts the game is cut to the turns left, in the deal and in both terms. With
    // 3 turns left a deal of 5 rounds gets 3 in all three places, even if one term had been agreed
    // for another length.
    if (length < deal->mRound) {
        deal->mRound = static_cast<int16_t>(length);
        from->mRounds = to->mRounds = static_cast<int16_t>(length);
    }
    if (contract) {
        s.addContract(deal);
        // contractXfer() returns true when the transfer could not be made. The promise then counts
        // as broken at once towards the other player: the first term towards b, the second towards
        // a.
        if (contractXfer(*from)) Contracts::brokenDeal(*from, b);
        if (contractXfer(*to)) Contracts::brokenDeal(*to, a);
        // An accepted deal is no longer pending, so both sides drop it here and the contract list
        // holds it from now on. For any other step both corporations are given the deal as pending
        // instead.
        c0->setProposalWith(b, nullptr, mover == a);
        c1->setProposalWith(a, nullptr, mover == b);
    } else {
        c0->setProposalWith(b, deal.get(), mover == a);
        c1->setProposalWith(a, deal.get(), mover == b);
    }
    if (passOn) sendCopy(*passOn, true, "Exception broadcasting diplomacy event:");
    // The screens hear of a step only when this player is a party to the deal and did not make the
    // step himself.
    if (mover != me && (me == a || me == b)) sendCopy(*e, false, "Exception sending diplomacy event to GUI:");
    return true;
}

// Carries out the immediate part of a contract term and returns true if it was due but could not
// be made. It also settles an earlier promise not to do the very thing now agreed. It runs on each
// machine for itself, so it may use nothing but the shared state.
bool QLZRules::contractXfer(Proposal& p) {
    // A promise not to do something has nothing to transfer and therefore cannot fail at this
    // point.
    if (!p.mAgreesTo) return false;
    QLZState& s = state();
    Corporation* src = s.getCorp(p.mSrcPlayerIdx);
    Corporation* dest = s.getCorp(p.mDestPlayerIdx);
    Company* destHQ = dest ? dest->getHQ() : nullptr;
    const int32_t value = p.mValue;
    bool failed = false;
    switch (p.mAction) {
        case Proposal::TRANSFER_CASH:
            // A transfer is made in full or not at all: with 100 to spend and 120 promised,
            // nothing moves and the term fails. The receiver needs a headquarters for each kind of
            // transfer, although only legal points are booked there.
            if (src && destHQ && src->howMuchCanISpend() >= value) {
                src->spendCash(value);
                dest->addCash(value);
            } else {
                failed = true;
            }
            // Marked as done even when the transfer failed, because there is no second attempt:
            // the caller reports the broken promise instead.
            p.mFulfilled = true;
            break;
        case Proposal::TRANSFER_IDEAS:
            if (src && destHQ && src->getNumIdeas() >= value) {
                for (int32_t i = 0; i < value; ++i) {
                    src->removeIdea();
                    dest->addIdea();
                }
            } else {
                failed = true;
            }
            p.mFulfilled = true;
            break;
        case Proposal::TRANSFER_LEGAL_POINTS:
            if (src && destHQ && src->getTotalLegalPts() >= value) {
                src->subtractLegalPts(value);
                destHQ->addLegalPts(value);
            } else {
                failed = true;
            }
            p.mFulfilled = true;
            break;
        default: break;  // watched round by round by the contract pass
    }
    if (failed)
        log(DEBUG_LEVEL, "contractXfer(): player " + std::to_string(p.mSrcPlayerIdx) + " cannot make transfer " +
                             std::to_string(p.mAction) + " of " + std::to_string(value) + " to player " +
                             std::to_string(p.mDestPlayerIdx));
    // An earlier promise not to do this is broken now.
    if (s.isContractTo(p.mSrcPlayerIdx, p.mDestPlayerIdx, p.mAction, false)) {
        const std::shared_ptr<DiplomacyObject> earlier = s.getDealTo(p.mSrcPlayerIdx, p.mDestPlayerIdx, p.mAction, false);
        const std::shared_ptr<Proposal> first = earlier ? earlier->getProposal(DiplomacyObject::FROM) : nullptr;
        const std::shared_ptr<Proposal> second = earlier ? earlier->getProposal(DiplomacyObject::TO) : nullptr;
        if (first && second) {
            // The earlier deal may hold the promise in either term, so it is looked for by its
            // promiser. The promiser of the other term is the player to whom the promise was made
            // and who is named as wronged.
            const bool isFirst = first->mSrcPlayerIdx == p.mSrcPlayerIdx;
            Proposal& promise = isFirst ? *first : *second;
            Contracts::brokenDeal(promise, (isFirst ? *second : *first).mSrcPlayerIdx);
            // Closes the old promise, so that having been reported as broken here it does not
            // stand open any longer.
            promise.mFulfilled = true;
        }
    }
    return failed;
}

// ---- Turn timer -------------------------------------------------------------------------------------------

void QLZRules::checkForTimer() {
    try {
        // Only the host decides when a waiting phase is over, so on a client this does nothing,
        // whatever phase it is in.
        if (!isHost()) return;
        const PlayerMgr& p = players();
        // Counts the seats still to submit. last ends up as the highest active seat, which names
        // the right one only when the count is 1, and it is used in no other case.
        int32_t active = 0;
        int32_t last = -1;
        for (int32_t i = 0; i < p.getNumPlayers(); ++i) {
            if (mPhaseMgr->isPlayerActive(i)) {
                ++active;
                last = i;
            }
        }
        // Everybody has submitted, so the phase advances and no countdown is needed.
        if (active == 0) {
            mPhaseMgr->nextPhase();
            return;
        }
        // The clock runs only for a single straggler in a game of several players. mTimerStarted
        // prevents a new START_TIMER on each tick; it stays set until sendResults() clears it, so
        // the event goes out at most once between two results.
        if (active != 1 || session().getParameterBoolean("single_player") || mTimerStarted) return;
        const Player* slow = p.getPlayer(last);
        if (!slow) throw platform::NullPointerException("no player in seat " + std::to_string(last));
        const std::string name = slow->mUniversalName;
        log(1, "Starting timer - waiting for " + name);
        mTimerStarted = true;
        // The event carries the player's name and not the seat, and startTimer() compares it with
        // its own player's name.
        std::shared_ptr<event::GameEvent> e = event::GameEvent::create(START_TIMER, name);
        e->setOutput();
        e->setInternalExternal();
        e->setBroadcast();
        // The event is needed twice, here and for the game manager below, so it does not go
        // through send(), which would destroy it after the first use.
        Mgr::getEventMgr()->processGameEvent(e);
        if (GameMgr* game = Mgr::getGameMgr()) game->processGameEvent(e);
        e->destroy();
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception in checkForTimer()" + platform::describe(ex));
    }
}

// The broadcast reaches all machines, but the countdown starts only where the named player sits.
// For the others the event is valid and has no effect.
bool QLZRules::startTimer(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    if (!execute) return true;
    const std::optional<std::string> slowName = e->hasPayloadString() ? e->getPayloadString() : std::nullopt;
    const Player* me = players().getMyPlayer();
    const std::optional<std::string> myName = me ? std::optional<std::string>(me->mUniversalName) : std::nullopt;
    log(1, "Entering startTimer()");
    log(1, "--->slowName = " + slowName.value_or("null"));
    log(1, "--->my name  = " + myName.value_or("null"));
    if (slowName && myName && *slowName == *myName) {
        log(1, "Starting the timer!!!!");
        // Seconds become thousandths, widened to 64 bits before the multiplication so that a long
        // setting cannot overflow: 60 gives 60000.
        mTimer.startCountdown(static_cast<int64_t>(mTimerSeconds) * 1000);
        mTimer.addObserver(this);
        try {
            sendLocal(SHOW_TIMER);
        } catch (const std::exception& ex) {
            log(DEBUG_LEVEL, "Exception in startTimer(): " + platform::describe(ex));
        }
    }
    return true;
}

// Acts for a player whose time has run out: it sends the submission that belongs to the current
// phase, with what the player has entered so far or an empty choice. The event then passes through
// the same checks as one made by hand.
void QLZRules::update(platform::Observable<util::Timer*>& source, util::Timer* const& /*arg*/) {
    log(1, "update sending clock expired event");
    // The timer also notifies while it is still counting, so anything but 0 minutes and 0 seconds
    // is passed over.
    if (&source != &mTimer || mTimer.getMinutesLeft() != 0 || mTimer.getSecondsLeft() != 0) return;
    // Detached before the submission is sent, so one expiry cannot lead to a second submission.
    mTimer.deleteObserver(this);
    try {
        const int32_t phase = mPhaseMgr ? mPhaseMgr->getCurrentPhase() : PhaseMgr::NO_PHASE;
        int32_t id = NO_SUBMISSION;
        bool output = false;
        // Picks the submission for the phase. In CORP_SETUP and INITIAL_PLACEMENT the event is
        // also marked as output.
        switch (phase) {
            case QLZPhases::ORDER_SUBMISSION: id = SUBMIT_ORDERS; break;
            case QLZPhases::BID_IDEA: id = SUBMIT_IDEA_BID; break;
            case QLZPhases::CORP_SETUP: id = CORP_SETUP_COMPLETE; output = true; break;
            case QLZPhases::INITIAL_PLACEMENT: id = PLACEMENT_COMPLETE; output = true; break;
            case QLZPhases::SELECT_CEO: id = SELECT_CEO_COMPLETE; break;
            case QLZPhases::BID_COMPANY: id = SUBMIT_COMP_BID; break;
            case QLZPhases::IDEA_RESULTS: id = IDEA_PROCEED; break;
            default: break;
        }
        std::shared_ptr<event::GameEvent> e = event::GameEvent::create();
        e->setID(id);
        if (output) e->setOutput();
        try {
            if (id == SUBMIT_ORDERS) {
                // The orders entered so far count. A player without any submits an empty set, as
                // submitOrders() refuses an event without a set.
                std::shared_ptr<OrderSet> set = state().getOrderSet(players().getMyPlayerIndex());
                e->setPayload(Value(set ? set : std::make_shared<OrderSet>()));
            } else if (id == SUBMIT_IDEA_BID) {
                e->setPayload(int32_t{0});
            } else if (id == SUBMIT_COMP_BID) {
                const std::shared_ptr<CompBid>& bid = state().getCurrentBid();
                if (!bid) throw platform::NullPointerException("no auction running");
                // No bidder chosen (-1) unless a mandatory auction names the first seat that
                // bid more than 0.
                int32_t chosen = -1;
                // For bids of 0, 0, 300, 500 in the first four seats of a mandatory auction the
                // choice is seat 2: the search goes by seat and stops at the first hit, so the
                // higher 500 is not considered. In other auctions the loop never runs and -1
                // remains.
                for (int32_t seat = 0; bid->mMandatory && seat < CompBid::NUM_SEATS && chosen < 0; ++seat)
                    if (bid->mBids[static_cast<size_t>(seat)] > 0) chosen = seat;
                e->setPayload(chosen);
            }
        } catch (const std::exception& ex) {
            // A failure while filling the payload does not stop the expiry: the event still goes
            // out with what it has, and the handler decides whether that is enough.
            log(DEBUG_LEVEL, "Exception setting the payload in update(): " + platform::describe(ex));
        }
        e->setInternal();
        send(e);
        sendLocal(HIDE_TIMER);
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception in update(): " + platform::describe(ex));
    }
}

// ---- Bidding handlers ----------------------------------------------------------------------------------

bool QLZRules::submitIdeaBid(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    // Stores a player's bid for the ideas on sale. The host also ends the player's part. A client
    // only forwards the bid and leaves its phase alone.
    const int32_t sender = e->getSenderPlayerNum();
    log(DEBUG_LEVEL, "QLZRules.submitIdeaBid():[" + std::to_string(sender) + "]");
    if (!checkSubmission("submitIdeaBid", {QLZPhases::BID_IDEA, QLZPhases::TURN_PROCESSING}, *e, {}))
        return false;
    if (!execute) return true;
    int32_t amount = e->getPayloadInt();
    // A bid is bounded as the slider and the computer players bound it: by what the corporation
    // can spend, its debt limit included, so that paying it never takes the corporation past
    // that limit. A peer's bid outside it counts as no bid.
    const Corporation* corp = state().getCorp(sender);
    // A bid out of range is not cut to the limit but dropped: with 500 to spend, 600 becomes 0 and
    // not 500. The submission itself stays valid, so the player's part still ends and nobody waits
    // for him.
    if (amount < 0 || !corp || amount > corp->howMuchCanISpend()) {
        log(DEBUG_LEVEL, "submitIdeaBid(): a bid of " + std::to_string(amount) + " by player " +
                             std::to_string(sender) + " counts as 0");
        amount = 0;
    }
    // A client stores its bid too; the host's full list in ideaBids() overwrites it later.
    state().setIdeaBid(sender, amount);
    if (isHost()) {
        log(DEBUG_LEVEL, "- - - - - - - - - - - - - - -");
        log(DEBUG_LEVEL, "Received idea bid for player " + std::to_string(sender) + " : " + std::to_string(amount));
        completeSubmission("submitIdeaBid", QLZPhases::BID_IDEA, sender);
    } else {
        // The event is forwarded as it came, with the amount before the check above, so the host
        // applies the same limit again for itself.
        forwardSubmission("submitIdeaBid", e);
    }
    return true;
}

// Gives the clients the complete list of bids from the host, one for each seat. A list of any
// other length is refused, since the index is the seat.
bool QLZRules::ideaBids(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    log(DEBUG_LEVEL, "QLZRules.ideaBids():[" + std::to_string(e->getSenderPlayerNum()) + "]");
    const auto bids = e->getPayload(0).tryAs<platform::IntArray>();
    const Condition bidsOf6{"Six bids", bids && bids->data().size() == static_cast<size_t>(QLZState::MAX_PLAYERS)};
    if (!checkConditions("ideaBids", std::span<const Condition>(&bidsOf6, 1))) return false;
    if (!execute) return true;
    // The host has taken the bids one by one in submitIdeaBid(), so its own list needs no filling.
    if (isHost()) {
        log(DEBUG_LEVEL, "I'm the creator, so don't fill the array");
        return true;
    }
    log(DEBUG_LEVEL, "Filling bids array");
    for (int32_t i = 0; i < QLZState::MAX_PLAYERS; ++i) {
        state().setIdeaBid(i, bids->data()[static_cast<size_t>(i)]);
        log(DEBUG_LEVEL, "-->" + std::to_string(i));
    }
    return true;
}

// Only confirms that the player has seen the idea results. It carries no data, so the common
// submission checks are enough.
bool QLZRules::submitIdeaProceed(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    log(DEBUG_LEVEL, "QLZRules.submitIdeaProceed()");
    if (!checkSubmission("submitIdeaProceed", QLZPhases::IDEA_RESULTS, *e)) return false;
    if (!execute) return true;
    if (isHost()) {
        completeSubmission("submitIdeaProceed", QLZPhases::IDEA_RESULTS, e->getSenderPlayerNum());
    } else {
        forwardSubmission("submitIdeaProceed", e);
    }
    return true;
}

// Ends an auction with its owner's choice: the payload names the seat whose bid is taken, or -1
// for none. The acquisition is carried out on each machine, the losing bids go into the history,
// and the choice is passed on by the machine where it was made.
bool QLZRules::submitCompBid(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    log(DEBUG_LEVEL, "QLZRules.submitCompBid()");
    const int32_t index = e->getPayloadInt();
    // Held by its own shared pointer, so the auction stays alive until the end of the method even
    // if the state moves on to another one meanwhile.
    const std::shared_ptr<CompBid> bid = state().getCurrentBid();
    // The host drives a computer owner and passes its choice on; the event arrives under
    // the host's seat, but the choice is the owner's.
    const PlayerMgr& p = players();
    const bool forComputer =
        bid && !isHost() && isFromCreator(*e) && p.isAI(bid->mOwner) && !p.IControlAI(bid->mOwner);
    // The sender is changed to the owner before anything is checked, so the checks for an active
    // seat and for the owner apply to the owner and not to the host. This happens on a mere test
    // too.
    if (forComputer) e->setSenderPlayerNum(bid->mOwner);
    const int32_t sender = e->getSenderPlayerNum();
    // A seat whose bid can be accepted: above 0 and made by an acquisition order.
    const auto acceptable = [&](int32_t seat) {
        return seat >= 0 && seat < CompBid::NUM_SEATS && bid->mBids[static_cast<size_t>(seat)] > 0 &&
               bid->mOrders[static_cast<size_t>(seat)] &&
               bid->mOrders[static_cast<size_t>(seat)]->mOrderNum == Order::ACQUIRE_COMPANY;
    };
    // Needed for a mandatory auction: its owner may answer -1 only when there is no bid that could
    // be accepted. With one valid bid of 200, -1 is refused and that seat has to be named.
    bool anyAcceptable = false;
    for (int32_t seat = 0; bid && seat < CompBid::NUM_SEATS; ++seat) anyAcceptable = anyAcceptable || acceptable(seat);
    if (!checkSubmission("submitCompBid", {QLZPhases::BID_COMPANY, QLZPhases::TURN_PROCESSING}, *e,
                         {{"Running auction", bid != nullptr},
                          {"Owner of the company", bid && bid->mOwner == sender},
                          {"Valid bidder",
                           bid && (index == -1 ? !(bid->mMandatory && anyAcceptable) : acceptable(index))}},
                         "Not submitted yet", forComputer))
        return false;
    if (!execute) return true;
    if (index != -1) {
        try {
            // A failure here is logged and the auction still ends; otherwise the phase would wait
            // for an owner who has already chosen.
            OrderResolution::installed().acquireExecute(bid->mOrders[static_cast<size_t>(index)], true);
        } catch (const std::exception& ex) {
            log(DEBUG_LEVEL, "Exception in submitCompBid(): the bid was not carried out: " + platform::describe(ex));
        }
        // The winning order is replaced by a blank one, so that the loop below, which records each
        // remaining acquisition order as a failed bid, passes over it.
        bid->mOrders[static_cast<size_t>(index)] = std::make_shared<Order>();
    }
    for (const std::shared_ptr<Order>& o : bid->mOrders)
        if (o && o->mOrderNum == Order::ACQUIRE_COMPANY) state().failedBidHistory(o);
    stopTimerSilently();
    // Only the machine where the choice was made sends it on. Without this test each receiver
    // would send it out again.
    if (sender == p.getMyPlayerIndex() || p.IControlAI(sender)) sendCopy(*e, true, "Exception in submitCompBid:");
    // The host ends the owner's part and lets the phase manager see whether the phase is over,
    // while a client has no such decision to make and moves straight on.
    if (isHost()) {
        mPhaseMgr->endPhase(QLZPhases::BID_COMPANY, sender);
    } else {
        mPhaseMgr->nextPhase();
    }
    return true;
}

// Stops the countdown in any state and hides the clock on the screens. stopTimerSilently() does
// the first part only, and only while the timer is counting, which makes it cheap enough to call
// on each tick or submission.
void QLZRules::stopTimer() {
    mTimer.clearTimer();
    mTimer.deleteObserver(this);
    try {
        sendLocal(HIDE_TIMER);
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception in stopTimer(): " + platform::describe(ex));
    }
}

void QLZRules::stopTimerSilently() {
    if (!mTimer.isCounting()) return;
    mTimer.clearTimer();
    mTimer.deleteObserver(this);
}

// ---- Set-up --------------------------------------------------------------------------------------------

void QLZRules::postCreate() {
    // Only the host's settings count, so a client creating its game sends nothing.
    if (!isHost()) return;
    log(1, "Client connect sending gameSetup event");
    std::shared_ptr<event::GameEvent> e = event::GameEvent::create(event::GameEvent::GAME_SETUP);
    e->setExternal();
    e->setOutput();
    e->setBroadcast();
    try {
        const GameSetupTable setup = GameSetupTable::ofGame(state(), session());
        // The set-up travels as two entries in a fixed order: the table first and the grid second.
        e->addPayload(Value(setup.toHashVector()));
        e->addPayload(setup.gridValue());
    } catch (const std::exception& ex) {
        log(1, "Exception setting payload in clientConnect(): " + platform::describe(ex));
    }
    send(e);
}

// ---- Connections, creatorship, reform and restart ------------------------------------------------

bool QLZRules::clientConnect(const std::shared_ptr<event::SystemEvent>& e, bool /*execute*/) {
    try {
        SessionMgr& s = session();
        // A late connection is not taken into the game here.
        if (s.isGameStarted()) return false;
        const std::optional<std::string> name = e->getPayloadString();
        // The host answers the connection of another machine only, not its own, and sends it the
        // settings that sessMgrConnect() checks on arrival. On a client the connection is simply
        // accepted.
        if (name != s.getMyUniversalName() && s.isCreator()) {
            std::shared_ptr<event::GameEvent> connect = event::GameEvent::create(SESS_MGR_CONNECT);
            connect->setExternal();
            connect->setOutput();
            connect->setPayload(name);
            try {
                auto settings = std::make_shared<util::HashVector>();
                for (const Setting& setting : HOST_SETTINGS)
                    settings->addWithKey(Value(setting.key), s.getParameterInt(setting.key));
                connect->addPayload(Value(settings));
            } catch (const std::exception& ex) {
                log(DEBUG_LEVEL, "Exception setting payload in clientConnect(): " + platform::describe(ex));
            }
            send(connect);
            // Kept in a try block of its own, so that a failure here does not undo the connection
            // already answered above.
            try {
                std::shared_ptr<event::GameEvent> skin = event::GameEvent::create(GET_SKIN);
                skin->setInternal();
                skin->setOutput();
                skin->setPayload(name);
                if (e->hasPayload()) skin->addPayload(e->getPayload(0));
                send(skin);
            } catch (const std::exception& ex) {
                log(DEBUG_LEVEL, "Exception trying to send getSkin event:" + platform::describe(ex));
            }
        }
        return true;
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception in clientConnect(): " + platform::describe(ex) + ", sec. - start");
        return false;
    }
}

bool QLZRules::clientReconnect(const std::shared_ptr<event::SystemEvent>& /*e*/, bool /*execute*/) { return true; }

// Deals with a lost connection. Before the start only the player's skin is given back. In a
// running game the seat is marked as disconnected at once, but it becomes a zombie only through
// dropSeat(), which the host runs and then orders from the others with DROP_PLAYER.
bool QLZRules::clientDisconnect(const std::optional<std::string>& name) {
    SessionMgr& s = session();
    if (!s.isGameStarted()) {
        state().freeSkin(name);
        return true;
    }
    const int32_t index = seatNamed(name);
    if (index < 0) return true;
    Player& player = *players().getPlayer(index);
    player.mIsDisconnected = true;
    // Each machine's network layer tells it of the departure at its own moment; the player
    // leaves the game where the host drops it, in the order of the host's events.
    if (!isHost() || !dropSeat(index)) return true;
    try {
        std::shared_ptr<event::GameEvent> drop = event::GameEvent::create(DROP_PLAYER, index);
        drop->setPayload(player.mUniversalName);
        drop->setExternal();
        drop->setOutput();
        drop->setBroadcast();
        send(drop);
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception in QLZRules.clientDisconnect()" + platform::describe(ex));
    }
    return true;
}

// Finds the seat of a player by name; the position in the client table is the seat number. A name
// that is absent, unknown, or beyond the seats of the game gives -1, and callers then change
// nothing.
int32_t QLZRules::seatNamed(const std::optional<std::string>& name) {
    const std::shared_ptr<util::HashVector>& clients = session().getClientTable();
    const int32_t index = name && clients ? clients->indexOfKey(Value(*name)) : -1;
    if (index >= 0 && index < QLZState::MAX_PLAYERS && players().getPlayer(index)) return index;
    log(DEBUG_LEVEL, "clientDisconnect(): " + name.value_or("<no name>") + " holds no seat; nothing changes");
    return -1;
}

// Takes a player out of the game for good and returns true only if this call did it. A second call
// finds the zombie mark and returns false, so clientDisconnect() does not broadcast the departure
// twice.
bool QLZRules::dropSeat(int32_t index) {
    Player* player = players().getPlayer(index);
    if (!player) return false;
    player->mIsDisconnected = true;
    if (player->mIsZombie) return false;
    // Done while the seat is still part of the placement, before it is marked as complete. Only
    // the host does it, because the squares are drawn with its dice and the clients must not draw
    // their own.
    if (mPhaseMgr && mPhaseMgr->getCurrentPhase() == QLZPhases::INITIAL_PLACEMENT && isHost())
        placeLeavingCompanies(index);
    // Marked as complete, so that nobody goes on waiting for a submission from an empty seat.
    if (bool* complete = completeFlag(index)) *complete = true;
    player->mIsZombie = true;
    state().removeContractsFor(index);
    log(0, "Set player #" + std::to_string(index) + " to zombie");
    try {
        std::shared_ptr<event::GameEvent> left = event::GameEvent::create(event::GameEvent::PLAYER_DISCONNECT);
        left->setInternal();
        left->setOutput();
        left->setPayload(player->mUniversalName + "|" + player->mName);
        send(left);
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception in QLZRules.clientDisconnect()" + platform::describe(ex));
    }
    return true;
}

bool QLZRules::dropPlayer(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    const int32_t seat = e->hasPayloadInt() ? e->getPayloadInt() : -1;
    if (!checkConditions("dropPlayer",
                         {{"A seat of the game", seat >= 0 && seat < QLZState::MAX_PLAYERS && players().getPlayer(seat)}}))
        return false;
    // The host has dropped the seat before sending this event, so only the clients still have to
    // do it.
    if (execute && !isHost()) dropSeat(seat);
    return true;
}

// Places the companies that a player has not put on the board, on random squares of the region
// allowed to the seat. The allowed squares are listed and shuffled, then each company takes the
// first one that works. Besides leaving players it serves those whose placement ended early,
// called from placementComplete().
void QLZRules::placeLeavingCompanies(int32_t seat) {
    QLZState& s = state();
    Corporation* corp = s.getCorp(seat);
    Market* market = s.getMarket();
    if (!corp || !market) return;
    const QLZState::PlacementMask allowed = s.getPlacementInfo(seat);
    std::vector<std::pair<int32_t, int32_t>> squares;
    for (int32_t x = 0; x < QLZState::GRID_SIZE; ++x)
        for (int32_t y = 0; y < QLZState::GRID_SIZE; ++y)
            if (allowed[static_cast<size_t>(x)][static_cast<size_t>(y)]) squares.emplace_back(x, y);
    util::Dice& dice = gameDice();
    // Shuffles in place from the back: for i = 3 the roll of 1 to 3, less 1, picks index 0, 1 or
    // 2, which changes places with index 2. Each order of the squares is thus equally likely with
    // fair dice, and an empty or single-entry list needs no roll.
    for (size_t i = squares.size(); i > 1; --i)
        std::swap(squares[i - 1], squares[static_cast<size_t>(dice.roll(1, static_cast<int32_t>(i)) - 1)]);
    for (Company* company : corp->getCompanies()) {
        // Companies already on the board stay where they are, which makes it possible to call this
        // for a seat that has placed some of its own.
        if (company->getNode()) continue;
        const auto taken = std::find_if(squares.begin(), squares.end(), [&](const std::pair<int32_t, int32_t>& at) {
            return market->canAddCompany(seat, at.first, at.second) && s.placeCompany(seat, at.first, at.second, company);
        });
        if (taken == squares.end())
            log(0, "clientDisconnect(): no allowed square takes company #" + std::to_string(company->getID()) +
                       " of player #" + std::to_string(seat) + "; it stays off the board");
    }
}

// True from the set-up to the last round. Both the manager's flag and the phase itself are asked,
// so a game that is over by either of them does not count.
bool QLZRules::isGameUnderWay() const {
    if (!mPhaseMgr || mPhaseMgr->isGameOver()) return false;
    const int32_t phase = mPhaseMgr->getCurrentPhase();
    return phase != PhaseMgr::NO_PHASE && phase != PhaseMgr::GAME_OVER;
}

// Gives direct access to a seat's entry in the table of completed players, so callers can read or
// set it through the pointer. It is null without a table or for a seat outside it, and is meant
// for immediate use, not for keeping.
bool* QLZRules::completeFlag(int32_t seat) const {
    GamePhases* table = mPhaseMgr ? mPhaseMgr->getGamePhases() : nullptr;
    platform::BooleanArray* complete = table ? table->getPlayerComplete().get() : nullptr;
    if (!complete || seat < 0 || seat >= complete->length()) return nullptr;
    return &(*complete)[seat];
}

void QLZRules::markMyPlayerComplete() {
    if (bool* complete = completeFlag(players().getMyPlayerIndex())) *complete = true;
}

// Puts a running game into the re-forming phase and marks this machine's player as present.
// restartGame() later takes the seats without that mark as absent.
bool QLZRules::reformGame() {
    if (!checkConditions("reformGame", {{"Game under way", isGameUnderWay()}})) return false;
    mPhaseMgr->setPhase(PhaseMgr::GAME_REFORMING);
    markMyPlayerComplete();
    return true;
}

bool QLZRules::assumeCreatorship() {
    const int32_t phase = mPhaseMgr ? mPhaseMgr->getCurrentPhase() : PhaseMgr::NO_PHASE;
    // A new creator gathers the players again only when the game was waiting for orders or for the
    // host's results. In other phases it carries on, which is why the result is true as well.
    if (phase != QLZPhases::ORDER_SUBMISSION && phase != QLZPhases::TURN_PROCESSING) return true;
    log(1, "assumeCreator(): my index = " + std::to_string(players().getMyPlayerIndex()));
    mPhaseMgr->setPhase(PhaseMgr::GAME_REFORMING);
    markMyPlayerComplete();
    return true;
}

// Resumes a re-formed game at the given round. Seats marked as complete have answered and stay;
// the others are dropped, before the phase moves on without them.
bool QLZRules::restartGame(int32_t round) {
    if (!checkConditions("restartGame", {{"Game under way", isGameUnderWay()}})) return false;
    mPhaseMgr->setRound(round);
    for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat) {
        const bool* complete = completeFlag(seat);
        // No flag means that the table is missing or ends here, so no later seat can have one
        // either.
        if (!complete) break;
        if (*complete) {
            VRK_DEBUG("", 0, "Player #" + std::to_string(seat) + " is still here");
        } else if (const Player* player = players().getPlayer(seat)) {
            // Every machine re-forms the game at this point and drops the absent itself.
            if (const int32_t index = seatNamed(player->mUniversalName); index >= 0) dropSeat(index);
        }
    }
    mPhaseMgr->nextPhase();
    return true;
}

bool QLZRules::setSkin(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    // The host assigns the skins, so its own event passes without effect, even as a mere test.
    if (isHost()) return true;
    const int32_t skin = e->hasPayloadInt() ? e->getPayloadInt() : -1;
    if (!checkConditions("setSkin", {{"Player's skin", skin >= 0 && skin < QLZState::MAX_PLAYERS}})) return false;
    if (!execute) return true;
    log(1, "Entering setSkin()");
    state().setMySkin(skin);
    log(1, "Setting player #" + std::to_string(players().getMyPlayerIndex()) + " to " + std::to_string(skin));
    try {
        std::shared_ptr<event::GameEvent> local = event::GameEvent::create(SET_SKIN, skin);
        local->setOutput();
        local->setInternal();
        send(local);
    } catch (const std::exception&) {
        // Only the screens hear of it.
    }
    // The connection counts as successful only now, when the skin is set, so whoever reacts to the
    // event finds the skin in the state.
    log(0, "setSkin() issuing connect_succeed event");
    std::shared_ptr<event::SystemEvent> connected =
        event::SystemEvent::create(event::SystemEvent::CONNECT_SUCCEED, session().getMyUniversalName());
    connected->setOutput();
    connected->setInternal();
    // System events have their own entry in the event manager, so send() cannot be used, and the
    // event is destroyed by hand afterwards.
    Mgr::getEventMgr()->processSystemEvent(connected);
    connected->destroy();
    return true;
}

bool QLZRules::selectCEOComplete(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    if (!checkSubmission("selectCEOComplete", QLZPhases::SELECT_CEO, *e)) return false;
    if (execute) completeSetUpStep("selectCEOComplete", QLZPhases::SELECT_CEO, e);
    return true;
}

bool QLZRules::placementComplete(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    if (!checkSubmission("placementComplete", QLZPhases::INITIAL_PLACEMENT, *e)) return false;
    if (!execute) return true;
    // A peer's companies still off the board (its turn timer ran out before the host had
    // answered them all) are placed by the host, in its order of the placements.
    const int32_t sender = e->getSenderPlayerNum();
    const Corporation* corp = state().getCorp(sender);
    // Concerns only seats that play on another machine. It has to happen before
    // completeSetUpStep(), because that ends the seat's part of the placement.
    if (isHost() && e->isFromPeer() && corp) {
        const auto& companies = corp->getCompVector();
        if (std::any_of(companies.begin(), companies.end(), [](const Company* c) { return !c->getNode(); }))
            placeLeavingCompanies(sender);
    }
    completeSetUpStep("placementComplete", QLZPhases::INITIAL_PLACEMENT, e);
    return true;
}

// True for this machine's own player and for the computer seats it drives. The set-up handlers use
// it to keep each corporation's founding on a single machine.
bool QLZRules::isPlayedHere(int32_t seat) {
    const PlayerMgr& p = players();
    return seat == p.getMyPlayerIndex() || p.IControlAI(seat);
}

bool QLZRules::createCompany(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    const int32_t sender = e->getSenderPlayerNum();
    if (!checkSubmission("createCompany", QLZPhases::CORP_SETUP, *e, {{"Seat played here", isPlayedHere(sender)}},
                         "Not done yet"))
        return false;
    if (!execute) return true;
    // The new company is made in the state first; the screens then get nothing but its id and look
    // the rest up themselves.
    const int32_t id = state().createCompany(sender);
    try {
        std::shared_ptr<event::GameEvent> opened = event::GameEvent::create(SETUP_COMPANY, id);
        opened->setOutput();
        opened->addReceiver(event::VRKEventConstants::INTERNAL);
        send(opened);
    } catch (const std::exception&) {
        // Only the screens hear of it.
    }
    return true;
}

// Finishes the founding of a corporation on the machine where it is played, then sends the whole
// corporation to the others, which take it in through corpSetupInfo(). Before the checks, a
// computer seat may still change its ticker.
bool QLZRules::corpSetupComplete(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    const int32_t sender = e->getSenderPlayerNum();
    const auto corp = e->getPayload(0).tryAs<Corporation>();
    // A computer seat named its corporation before a client's corporation arrived with the
    // same ticker: it steps to a free one, as it would have had the client's been here first.
    if (execute && corp && corp.get() == state().getCorp(sender) && players().IControlAI(sender) &&
        !state().isTickerFree(corp->getTicker(), sender))
        corp->setTicker(ai::AIBrain::freeTicker(corp->getTicker(), corp->getName(), sender));
    // The payload has to be the very object that the state holds, not an equal copy, so this event
    // is of use only on the machine where the corporation was built.
    if (!checkSubmission("corpSetupComplete", QLZPhases::CORP_SETUP, *e,
                         {{"Seat played here", isPlayedHere(sender)},
                          {"Own corporation", corp && corp.get() == state().getCorp(sender)},
                          {"Free ticker", corp && state().isTickerFree(corp->getTicker(), sender)}}))
        return false;
    if (!execute) return true;
    endPhaseFor(QLZPhases::CORP_SETUP, sender);
    if (state().isSinglePlayer()) return true;
    // Only the host announces a submission; a client's corporation is announced by the host
    // when it arrives there.
    if (isHost()) announceSubmission("corpSetupComplete", sender);
    try {
        // Names this machine's player as originator. corpSetupInfo() uses that to recognise its
        // own corporation coming back and to compare it with the sender.
        std::shared_ptr<event::GameEvent> info = event::GameEvent::create(CORP_SETUP_INFO, players().getMyPlayerIndex());
        info->setOutput();
        info->setBroadcast();
        info->addPayload(Value(corp));
        send(info);
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception in corpSetupComplete():" + platform::describe(ex));
    }
    return true;
}

// Takes in a corporation founded on another machine. The host accepts one only from its own seat;
// a client also takes those of computer seats from the creator. The content is checked whole
// before anything is installed, and a reason found by SetUpChecks is logged with the refusal.
bool QLZRules::corpSetupInfo(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    const int32_t sender = e->getSenderPlayerNum();
    const int32_t originator = e->hasPayloadInt() ? e->getPayloadInt() : PlayerMgr::NO_PLAYER;
    log(1, "Entering corpSetupInfo()");
    log(1, "-->originator = " + std::to_string(originator));
    if (originator == players().getMyPlayerIndex()) {
        log(1, "-->Already have this corp...");
        return true;
    }
    const auto corp = e->getPayload(0).tryAs<Corporation>();
    const int32_t seat = corp ? corp->getIndex() : PlayerMgr::NO_PLAYER;
    Corporation* local = state().getCorp(seat);
    const bool seatOfSender = seat == sender || (isFromCreator(*e) && players().isAI(seat));
    // The creator's world is the game's; what a client founded must be what the set-up can
    // found there.
    std::string why;
    const bool founded = corp && local && SetUpChecks::foundedCorporation(*corp, *local, sender, why) &&
                         (isFromCreator(*e) || SetUpChecks::asSetUpFounds(*corp, *local, state(), why));
    // The host ends the set-up before it sends the last corporation founded on its machine,
    // so a client may find itself in the placement already when that one arrives.
    const int32_t phase = mPhaseMgr ? mPhaseMgr->getCurrentPhase() : PhaseMgr::NO_PHASE;
    const bool setUpPhase = phase == QLZPhases::CORP_SETUP || (!isHost() && phase == QLZPhases::INITIAL_PLACEMENT);
    if (!checkConditions("corpSetupInfo", {{"Correct phase", setUpPhase},
                                           {"Originator is the sender", originator == sender},
                                           {"Corporation", corp != nullptr},
                                           {"Sender's seat", local && seatOfSender},
                                           {"Not set up yet", local && local->getNumCompanies() == 0},
                                           // The host completes the seat on arrival: a second
                                           // one, even of a corporation without companies,
                                           // is refused there.
                                           {"Seat still setting up", !isHost() || (mPhaseMgr && mPhaseMgr->isPlayerActive(seat))},
                                           {"Founded corporation", founded}})) {
        if (!why.empty())
            log(DEBUG_LEVEL, "corpSetupInfo(): the corporation of seat " + std::to_string(seat) + " from seat " +
                                 std::to_string(sender) + " is refused: " + why);
        return false;
    }
    if (!execute) return true;
    log(1, "-->Grabbing corp");
    log(1, corp->toString());
    installCorporation(corp);
    // The arrival on the host stands for the player's submission, so the seat is ended here and
    // announced to all.
    if (isHost()) completeSubmission("corpSetupInfo", QLZPhases::CORP_SETUP, originator);
    return true;
}

// Puts a received corporation in the place of the local one. The objects come from a message, so
// their links to each other and their entries in the registry have to be made anew; otherwise a
// lookup by id would still lead to the old objects.
void QLZRules::installCorporation(const std::shared_ptr<Corporation>& corp) {
    const int32_t seat = corp->getIndex();
    GameObjMgr& registry = *Mgr::getGameObjMgr();
    state().setCorp(seat, corp);
    registry.replaceObject(corp.get());
    state().setSkin(seat, corp->getSkin());
    // The ids were checked to be free here (or held by the very object).
    for (Company* company : corp->getCompanies()) {
        company->setCorp(corp.get());
        registry.replaceObject(company);
        log(1, "Added company w/id#" + std::to_string(company->getID()));
        // All department slots are registered, whether in use or not, so that a department opened
        // later in one of them is already known by its id.
        for (int32_t i = 0; i < Company::MAX_DEPTS; ++i) registry.replaceObject(&company->getDeptSlot(i));
        if (Executive* exec = company->getExecutive()) {
            exec->setCorp(corp.get());
            exec->setCompany(company);
            // Marks the executive's photo as used on this machine too, since it was handed out on
            // another one.
            Executive::setPhotoTaken(exec->getType(), exec->getPhotoIdx());
            registry.replaceObject(exec);
            log(1, "Added exec w/id#" + std::to_string(exec->getID()));
        }
    }
}

// Puts a company on the board in the order set by the host. A client's placement travels to the
// host, which carries it out and passes it on under its own seat, or sends a refusal to the
// client. The placing client does the same work only when the host's answer arrives, so all boards
// fill in one order.
bool QLZRules::placeCompany(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    log(1, "Entering placeCompany");
    const int32_t sender = e->getSenderPlayerNum();
    const int32_t originator = e->hasPayloadInt() ? e->getPayloadInt() : PlayerMgr::NO_PLAYER;
    const int32_t me = players().getMyPlayerIndex();
    log(1, "-->originator = " + std::to_string(originator));
    log(1, "-->myPlayerIndex = " + std::to_string(me));
    // A placement that started here is already known. The host's answer carries the host as
    // originator, so on the placing client it gets past this point.
    if (originator == me) return true;

    const auto entries = e->getPayload(0).tryAs<platform::ShortArray>();
    const bool four = entries && entries->length() == 4;
    // The entries are seat, x, y and company id. With any other length all of them become -1,
    // which no seat or grid square matches, and the checks below refuse the event.
    const int32_t seat = four ? (*entries)[0] : -1;
    const int32_t x = four ? (*entries)[1] : -1;
    const int32_t y = four ? (*entries)[2] : -1;
    const int32_t compId = four ? (*entries)[3] : -1;
    log(1, "[0]: plyrIndex = " + std::to_string(seat));
    log(1, "[1]:         x = " + std::to_string(x));
    log(1, "[2]:         y = " + std::to_string(y));
    log(1, "[3]:    compId = " + std::to_string(compId));
    const bool host = isHost();
    const Corporation* owner = state().getCorp(seat);
    // Looked for among the companies of the named seat alone, so an id belonging to somebody else
    // finds nothing.
    Company* company = nullptr;
    if (owner)
        for (Company* c : owner->getCompVector())
            if (c->getID() == compId) company = c;
    const bool onGrid = x >= 0 && x < QLZState::GRID_SIZE && y >= 0 && y < QLZState::GRID_SIZE;
    // The region is read only after onGrid has held, as x and y index the mask directly. Computer
    // seats are not bound to a region here.
    const bool home = onGrid && owner &&
                      (players().isAI(seat) || state().getPlacementInfo(seat)[static_cast<size_t>(x)][static_cast<size_t>(y)]);
    // The host orders the placements: a client takes them only as the host passes them on,
    // and the host takes from a peer only the peer's own seat.
    if (!checkConditions("placeCompany",
                         {{"Correct phase", mPhaseMgr && mPhaseMgr->getCurrentPhase() == QLZPhases::INITIAL_PLACEMENT},
                          {"Originator is the sender", originator == sender},
                          {"From the host", host || isFromCreator(*e)},
                          {"Four entries", four},
                          {"Sender's seat", owner && (!host || seat == sender)},
                          {"Company of the seat", company != nullptr},
                          {"Off the board", company && !company->getNode()},
                          {"On the grid", onGrid},
                          {"Home region", home}})) {
        // A refusal is sent only when the event was meant to be executed; a mere test stays
        // without an answer.
        if (execute && host) refusePlacement(*e);
        return false;
    }
    if (!execute) return true;
    log(1, "Past game obj. fetch");
    const bool placed = state().placeCompanyInMarket(seat, x, y, company);
    if (host) {
        // Passed on to every other machine, the placing one too, as the host's own.
        if (placed) {
            passOnPlacement(*e);
        } else {
            refusePlacement(*e);
        }
    } else if (seat == me) {
        if (!placed) log(0, "placeCompany(): the host's placement of company " + std::to_string(compId) + " fails here");
        // The wait ends even if the company could not be placed here, as the host will not answer
        // a second time.
        state().placementAnswered(compId);
        sendCopy(*e, false, "Exception in placeCompany(): ");
    }
    return true;
}

void QLZRules::passOnPlacement(const event::GameEvent& e) {
    try {
        std::shared_ptr<event::GameEvent> copy = event::GameEvent::create();
        copy->copy(e);
        // Originator and sender both become the host's player. The receivers demand that the two
        // are equal, and the placing client would ignore an event that still named itself.
        copy->setPayload(players().getMyPlayerIndex());
        copy->setSenderPlayerNum(players().getMyPlayerIndex());
        // The copy brings the receivers of the incoming event along, so they are cleared before
        // the broadcast is set.
        copy->setReceiverMask(0);
        copy->setExternal();
        copy->setBroadcast();
        copy->setOutput();
        send(copy);
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception passing on placeCompany: " + platform::describe(ex));
    }
}

// Answers a client whose placement cannot be carried out, so that it stops waiting for it. The
// four entries go back unchanged, because placementRefused() matches them with the awaited
// company.
void QLZRules::refusePlacement(const event::GameEvent& e) {
    const int32_t sender = e.getSenderPlayerNum();
    // Only an event from another machine gets an answer, and the sender has to be a valid seat, as
    // it is used as the receiver.
    if (!e.isFromPeer() || sender < 0 || sender >= QLZState::MAX_PLAYERS) return;
    try {
        std::shared_ptr<event::GameEvent> refusal = event::GameEvent::create(PLACEMENT_REFUSED);
        refusal->setPayloadVector(e.getPayloadVector());
        refusal->setPayload(players().getMyPlayerIndex());
        refusal->setOutput();
        refusal->addReceiver(sender);
        refusal->setExternal();
        send(refusal);
    } catch (const std::exception& ex) {
        log(DEBUG_LEVEL, "Exception refusing placeCompany: " + platform::describe(ex));
    }
}

// Ends the wait for a placement that the host has turned down. It counts only if it names this
// machine's seat and the very company awaited, so a late answer to an earlier placement has no
// effect.
bool QLZRules::placementRefused(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    const auto entries = e->getPayload(0).tryAs<platform::ShortArray>();
    const bool four = entries && entries->length() == 4;
    const Company* awaited = state().placementAwaited();
    if (!checkConditions("placementRefused", {{"Four entries", four},
                                              {"This machine's seat", four && (*entries)[0] == players().getMyPlayerIndex()},
                                              {"Awaited company", four && awaited && awaited->getID() == (*entries)[3]}}))
        return false;
    if (!execute) return true;
    state().placementAnswered((*entries)[3]);
    sendCopy(*e, false, "Exception in placementRefused(): ");
    return true;
}

// Breaks up the corporation of a seat for which isEvilSoft() holds, and only during the initial
// placement. The root of its network must have a company, since the steps below work on that.
bool QLZRules::shatterCorp(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    const int32_t slot = e->hasPayloadInt() ? e->getPayloadInt() : -1;
    Corporation* corp = state().getCorp(slot);
    Node* root = corp ? corp->getNetwork() : nullptr;
    if (!checkConditions("shatterCorp", {{"Correct phase", mPhaseMgr && mPhaseMgr->getCurrentPhase() == QLZPhases::INITIAL_PLACEMENT},
                                         {"Rival's seat", corp && corp->isEvilSoft()},
                                         {"Network root", root && root->comp}}))
        return false;
    if (!execute) return true;
    // The executive leaves the root company before the corporation is broken up, while the company
    // can still be reached through the network.
    if (root->comp->getExecutive()) root->comp->removeExecutive();
    state().shatterCorp(slot);
    return true;
}

// Marks the game as running and tells the screens that the placement is over. The phase itself is
// not advanced here.
bool QLZRules::endPlacementPhase(const std::shared_ptr<event::GameEvent>& /*e*/, bool execute) {
    if (!execute) return true;
    state().setGameInProgress(true);
    try {
        std::shared_ptr<event::GameEvent> end = event::GameEvent::create(event::GameEvent::END_PHASE, QLZPhases::INITIAL_PLACEMENT);
        end->setOutput();
        end->setInternal();
        send(end);
    } catch (const std::exception&) {
        // Only the screens hear of it.
    }
    return true;
}

// Takes in a startup that the host has placed. The cell must be free on this board and the objects
// that come with it must pass as new ones of the sender, so that no existing object is replaced
// through its id. The end of the series is announced by a separate event, handled below.
bool QLZRules::newStartup(const std::shared_ptr<event::GameEvent>& e, bool execute) {
    const auto startup = e->getPayload(0).tryAs<Company>();
    std::vector<const GameObjectImpl*> objects;
    if (startup) SetUpChecks::objectsOf(*startup, objects);
    std::string why;
    const bool fresh = startup && SetUpChecks::newObjectsOf(e->getSenderPlayerNum(), objects, why);
    Market* market = state().getMarket();
    if (!checkConditions("newStartup", {{"Startup", startup && startup->getOwner() == Corporation::STARTUP},
                                        {"Free cell", startup && market && market->canAddCompany(Corporation::STARTUP, startup->getX(), startup->getY())},
                                        {"Creator's objects", fresh}})) {
        if (!why.empty()) log(DEBUG_LEVEL, "newStartup(): " + why);
        return false;
    }
    if (!execute) return true;
    state().newStartup(startup.get());
    return true;
}

// All startups have arrived by now, so the client does the closing steps that the host does at the
// end of startupPlacementPhase().
bool QLZRules::endStartupPhase(const std::shared_ptr<event::GameEvent>& /*e*/, bool execute) {
    if (!execute) return true;
    finishStartupPlacement();
    return true;
}

}  // namespace vrk::ge
