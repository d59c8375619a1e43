#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/Observable.h"
#include "vrk/ge/GameRules.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/util/Timer.h"

namespace vrk::ge {

namespace util {
class HashVector;
}
namespace event {
class GameEvent;
}
class Corporation;
class DiplomacyObject;
class GameObjMgr;
class Proposal;
class QLZState;

// The game's own rules, the configuration's default class: the handlers of the game's
// events, the engine phases and the recorded random draws of lockstep play.
//
// Dispatch. testAndExecuteGameEvent routes every id of the game's event catalogue to its
// handler (bool handler(event, execute)); with execute false a handler only tests. The
// catalogue is one table (see QLZRules.cpp): an id, its handler and whether only the
// session's creator may send it; the ids that only the rules send to the screens have no
// entry and are refused.
// An event of a creator-only id from anybody else is refused, as is every event once the
// game is over. A handler is a member function; every entry of the table holds one.
//
// Lockstep. Every random draw of an engine phase goes through getRandom, recorded in the
// phase's result table under a key; the host sends the table after the phase
// (sendPhaseInfo, MULTIPLAYER) and each client replays the phase with it (phaseInfoEvent).
//
// Submissions. The players' submissions (orders, bids, set-up, placement) share one
// pattern: the conditions "Correct phase", "Not submitted yet" and "Sender's seat" (the
// sender is a seat of the game, and a computer seat only when this machine drives it; a
// peer's events carry the seat its connection proves), plus the handler's own; on the
// host the submission is stored, the sender completes the phase, the turn timer stops
// silently and PLAYER_SUBMIT tells every machine; a client forwards only its own player's
// submission to the host and moves on to wait. Handlers act only with execute true.
//
// Turn timer. In an input phase the host announces the one player still to submit
// (START_TIMER, once per phase, never in single player); that player's machine counts
// TIMER_SECONDS down and, at 0:00, submits what the player has for the phase.
class QLZRules : public GameRules, public platform::Observer<util::Timer*> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.QLZRules")
    static constexpr const char* CNAME = "QLZRules";
    static constexpr bool DB = true;
    static constexpr int DEBUG_LEVEL = 1;

    // ---- Game-event ids ----------------------------------------------------------------------
    static constexpr int32_t GROUP_1 = 100, GROUP_2 = 200, GROUP_3 = 300, GROUP_4 = 400;
    // The players' submissions.
    static constexpr int32_t SUBMIT_ORDERS = 100, SUBMIT_IDEA_BID = 101, CREATE_COMPANY = 102,
                             CORP_SETUP_COMPLETE = 103, PLACEMENT_COMPLETE = 104, CANCEL_GAME = 105,
                             SELECT_CEO_COMPLETE = 106, SUBMIT_COMP_BID = 107, IDEA_PROCEED = 108;
    // Results and set-up traffic.
    static constexpr int32_t TURN_RESULTS = 200, START_TIMER = 201, PLACE_COMPANY = 202, CORP_SETUP_INFO = 203,
                             END_PLACEMENT_PHASE = 204, NEW_STARTUP = 205, END_STARTUP_PHASE = 206, GET_SKIN = 207,
                             SET_SKIN = 208, SHATTER_CORP = 209, MULTIPLAYER = 210, SKIN_UPDATE = 211,
                             BOUNDARY = 212, IDEA_BIDS = 213, SESS_MGR_CONNECT = 214, PLAYER_SUBMIT = 215,
                             AIS_DONE = 216, DROP_PLAYER = 217, PLACEMENT_REFUSED = 218;
    // Between players.
    static constexpr int32_t DIPLOMACY = 300, SEND_INFO = 302;
    // Updates for the screens.
    static constexpr int32_t SHOW_TIMER = 400, HIDE_TIMER = 401, GET_MARKET = 402, REFRESH_MARKET = 403,
                             REFRESH_TILE = 404, NEW_COMPANY = 405, SETUP_COMPANY = 406, CONFIRM_ON = 407,
                             CONFIRM_OFF = 408, SLIDER_ON = 409, SLIDER_OFF = 410, SET_ORDER_TEXT = 411,
                             SET_SECONDARY_TEXT = 412, SET_SPEND_TEXT = 413, SET_COST_TEXT = 414,
                             FIREWALL_BUTTONS_ON = 415, FIREWALL_BUTTONS_OFF = 416, DATARUN_BUTTONS_ON = 417,
                             DATARUN_BUTTONS_OFF = 418, VIRUS_BUTTONS_ON = 419, VIRUS_BUTTONS_OFF = 420,
                             FRAME_BUTTONS_ON = 421, FRAME_BUTTONS_OFF = 422, SET_SELECT_MODE = 423, HEADLINE = 424,
                             HIRE_PROSPECT = 425, NEW_EXEC = 426, JUSTICE_ON = 427, JUSTICE_OFF = 428,
                             NEW_COMPANY_ON = 429, NEW_COMPANY_OFF = 430, SET_BASE_COST_TEXT = 431;

    // Error codes of the order tests.
    static constexpr int32_t ERR_CANT_AFFORD = 0, ERR_BAD_DEPT = 1, ERR_NETWORK = 2, ERR_INVALID_TILE = 3,
                             ERR_NUM_COMPANIES = 4, ERR_INVALID_COMPANY = 5, ERR_CO_OPTED = 6;

    // Engine phases whose results travel in MULTIPLAYER (the phase table's ids).
    static constexpr int32_t ORDER_MODIFICATION = QLZPhases::ORDER_MODIFICATION;
    static constexpr int32_t ORDER_PROCESSING = QLZPhases::ORDER_PROCESSING;
    static constexpr int32_t EVENT_GEN = QLZPhases::EVENT_GEN;
    static constexpr int32_t CORP_OPS = QLZPhases::CORP_OPS;
    static constexpr int32_t HAZARDS = QLZPhases::HAZARDS;
    static constexpr int32_t STOCK = QLZPhases::STOCK;

    QLZRules();
    ~QLZRules() override;

    // Takes the registry's phase manager, game state (which must be a QLZState) and game-
    // object registry, and the turn timer's length ("timer_seconds"; DEFAULT_TIMER_SECONDS
    // for a value of 0 or less, logged).
    void init() override;

    // The dispatcher: refuses every event once the game is over ("Illegal event") and a
    // creator-only event from anybody else; otherwise the handler's answer. Ids without a
    // handler are refused (GET_SKIN with a log line).
    bool testAndExecuteGameEvent(const std::shared_ptr<event::GameEvent>& e, bool execute) override;

    // The display name of an id for log lines ("<Unknown " id ">" for most ids).
    static std::string eventName(int32_t id);
    // Whether only the session's creator sends events of this id: the engine's own ids
    // (GameMgr::isCreatorOnly), results, phase messages, the turn timer, the idea bids, the
    // submission announcements, the startups' placement and the session settings.
    static bool isHostOnlyEvent(int32_t id);

    // ---- Lockstep --------------------------------------------------------------------------
    // The recorded draw of an engine phase: the int that results holds under key, or else
    // one die of that many sides from the game's dice, stored under key and returned. A
    // later request for a key takes the recorded value, whatever its number of sides. On a
    // client (not the creator) a key that the host's table lacks is drawn locally with a
    // desync warning. IllegalArgumentException for sides of 0 or less (nothing drawn);
    // ClassCastException when the table holds something else than an int under key;
    // IllegalStateException without the game's dice.
    static int32_t getRandom(util::HashVector& results, const std::string& key, int32_t sides);

    // Sends a phase's results to the clients (MULTIPLAYER); nothing in a single-player
    // game. A failure is logged ("Exception in sendPhaseInfo: ...").
    void sendPhaseInfo(int32_t phase, const std::shared_ptr<util::HashVector>& results);
    // MULTIPLAYER on a client: replays the host's phase with the host's results (and, for
    // ORDER_PROCESSING, its order sets). With execute false: true, nothing done. A payload
    // that is not a phase message is refused (false, logged).
    bool phaseInfoEvent(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // TURN_RESULTS to the clients and this machine's screens; the turn timer may start
    // again in the next input phase.
    void sendResults();

    // Set-up of a new game, on the host: GAME_SETUP with the settings and the placement grid
    // to every other machine (GameSetupTable).
    void postCreate() override;

    // ---- Connections, creatorship, reform and restart -----------------------------------------
    // The session's system events, which the game manager takes only from this machine's
    // session layer.
    //
    // CLIENT_CONNECT: false once the game has started. On the host, for another machine's
    // universal name (the string payload): SESS_MGR_CONNECT with the host's "scenario",
    // "difficulty", "ai_setting" and "game_length" to the network, GET_SKIN with the name
    // and the event's first payload object to this machine's screens. True.
    bool clientConnect(const std::shared_ptr<event::SystemEvent>& e, bool execute) override;
    // CLIENT_RECONNECT: nothing; true.
    bool clientReconnect(const std::shared_ptr<event::SystemEvent>& e, bool execute) override;
    // CLIENT_DISCONNECT. Before the start the name's skin becomes free. After it the player
    // at the name's position in the client table (a position outside the seats, or one
    // without a player, changes nothing) is marked disconnected. On the host it is then
    // dropped (dropSeat), and DROP_PLAYER tells the other machines to drop it too: every
    // machine learns of a departure at its own moment, but drops the player where the host
    // did in the order of the host's events, so that the worlds stay alike. A client's own
    // notice only marks the player. True.
    bool clientDisconnect(const std::optional<std::string>& name) override;
    // RECREATE_START: GAME_REFORMING, this machine's player present. False, nothing done, once
    // the game is over (or there is none).
    bool reformGame() override;
    // RECREATE_START_CREATOR: as reformGame, but only in ORDER_SUBMISSION and
    // TURN_PROCESSING; true.
    bool assumeCreatorship() override;
    // RECREATE_END: the round set again, every seat not marked present and holding a player
    // disconnected (a zombie), each present one logged ("Player #<n> is still here"), the
    // next phase (ORDER_SUBMISSION after GAME_REFORMING). False, nothing done, once the game
    // is over (or there is none).
    bool restartGame(int32_t round) override;

    // The clock hook (every 100 ms, on every machine): the current phase's share of work.
    // An engine phase does all its work in one tick: its opening line ("<PHASE> IN"), a
    // fresh result table, the work, the table to the clients, the next phase, its closing
    // line ("<PHASE> OUT"). STARTUP_PLACEMENT places the startups and sends no table; UPDATE
    // sends the round's results, checks the win conditions, writes the round's history and
    // opens the next round. Input phases look for their end (checkForTimer), BID_COMPANY
    // only on every 51st tick; STARTUP_OPS, GRAPHICS, END, GAME_OVER, LOAD_GAME and any
    // unknown phase advance at once; NO_PHASE stops a counting timer silently.
    //
    // An exception that escapes the work is logged once ("Exception caught in animate():",
    // or "Exception in order proc phase: " in ORDER_PROCESSING); the clients still get what
    // the phase has (its table so far, with the order sets in ORDER_PROCESSING; the round's
    // results in UPDATE, sent once) and the phase advances, so a failing phase cannot stop
    // the game or repeat its work.
    void animate() override;

    // value * pct / 100 in integer arithmetic.
    static int32_t applyPct(int32_t value, int32_t pct);
    // A default name for a player slot 0..5: one of the slot's 15 entries of the "Corp"
    // string table, drawn on the game's dice (not recorded). IndexOutOfBoundsException for
    // another slot; IllegalStateException without the table or the dice.
    static std::string getCorpName(int32_t slot);

    // ---- Turn timer ------------------------------------------------------------------------
    // The countdown's length when "timer_seconds" is 0 or less.
    static constexpr int32_t DEFAULT_TIMER_SECONDS = 120;

    int32_t getTimerSeconds() const { return mTimerSeconds; }
    bool isTimerStarted() const { return mTimerStarted; }
    virtual void setTimerStarted(bool started) { mTimerStarted = started; }
    // The countdown, which the screens read to draw the time left.
    virtual util::Timer& getTimer() { return mTimer; }
    // Stops the countdown, stops observing it and hides the display (HIDE_TIMER), also
    // when it was not counting. Every phase set-up begins with it.
    virtual void stopTimer();
    // The host's look at an input phase (every tick): nobody active ends the phase; one
    // seat active in a networked game gets START_TIMER once per phase. Nothing on a client.
    // A failure is logged ("Exception in checkForTimer()").
    void checkForTimer();
    // The countdown's notices: at 0:00 left, submits this machine's player's part of the
    // current phase (the phase's submission event, or id -1 in a phase without one), then
    // HIDE_TIMER; the rules stop observing first, so this happens once.
    void update(platform::Observable<util::Timer*>& source, util::Timer* const& arg) override;

protected:
    using Handler = bool (QLZRules::*)(const std::shared_ptr<event::GameEvent>&, bool);
    // One entry of the catalogue. A handler of null refuses the event: either the id is
    // only sent to the screens (built: true) or its handler is still to be built.
    struct Route {
        int32_t id;
        const char* handlerName;
        Handler handler;
        bool hostOnly;
    };
    static const Route* findRoute(int32_t id);

    // A named precondition of a handler.
    using Condition = std::pair<const char*, bool>;
    // True when every condition holds; otherwise logs "Failed condition(s) in
    // QLZRules.<method>():" and "--->" + the name of each failed one.
    static bool checkConditions(const char* method, std::span<const Condition> conditions);
    static bool checkConditions(const char* method, std::initializer_list<Condition> conditions) {
        return checkConditions(method, std::span<const Condition>(conditions.begin(), conditions.size()));
    }

    // ---- The submission pattern -------------------------------------------------------------
    // The submission conditions for the phase ("Correct phase", active (under activeName),
    // "Sender's seat"), then the handler's own (extra), checked and logged as one list under
    // the handler's name.
    bool checkSubmission(const char* method, int32_t phase, const event::GameEvent& e,
                         std::initializer_list<Condition> extra = {},
                         const char* activeName = "Not submitted yet") const {
        return checkSubmission(method, {phase}, e, extra, activeName);
    }
    // The same, in any of the phases. forComputer: the creator's event speaks for the
    // computer seat in its sender slot, which the creator drives.
    bool checkSubmission(const char* method, std::initializer_list<int32_t> phases, const event::GameEvent& e,
                         std::initializer_list<Condition> extra, const char* activeName = "Not submitted yet",
                         bool forComputer = false) const;
    // The host's part after storing: the sender completes the phase (endPhaseFor) and
    // PLAYER_SUBMIT tells every machine and this machine's screens (announceSubmission).
    void completeSubmission(const char* method, int32_t phase, int32_t sender);
    // The sender has finished the phase here; a counting timer stops silently.
    void endPhaseFor(int32_t phase, int32_t sender);
    // PLAYER_SUBMIT for the sender, to every machine and this machine's screens. A failure
    // is logged ("Exception in <method>:...").
    void announceSubmission(const char* method, int32_t sender);
    // A client's part: its own player's submission goes to the host (a copy, external,
    // output, creator); true when it went. Another player's does nothing; a failure is
    // logged ("Exception in <method>(2):...").
    bool forwardSubmission(const char* method, const std::shared_ptr<event::GameEvent>& e);
    // The set-up phases that record only that a seat is done (SELECT_CEO,
    // INITIAL_PLACEMENT): the host completes the sender (completeSubmission); a client
    // forwards its own player's to the host and completes the sender in its own table.
    void completeSetUpStep(const char* method, int32_t phase, const std::shared_ptr<event::GameEvent>& e);
    // Single player, or the creator of a networked game.
    static bool isHost();

    // The host's word on a peer's placement: passed on to every other machine as the host's
    // own, or refused to the peer alone (nothing for an event of this machine or of no seat).
    // A failure is logged.
    void passOnPlacement(const event::GameEvent& e);
    void refusePlacement(const event::GameEvent& e);
    // The leaving seat's companies without a node, each on one of the seat's allowed squares
    // that the board still takes: the squares in one order shuffled on the game's dice, each
    // tried at most once per company. A company that no square takes stays off the board,
    // logged.
    void placeLeavingCompanies(int32_t seat);
    // The seat that the name holds in the client table (a seat with a player), or -1, logged.
    int32_t seatNamed(const std::optional<std::string>& name);
    // A lost player leaves the game: marked disconnected; unless already a zombie it no
    // longer holds up the current phase, becomes a zombie and loses its deals, and the
    // screens hear PLAYER_DISCONNECT ("<universal name>|<name>"). On the host in
    // INITIAL_PLACEMENT its companies still off the board are placed first
    // (placeLeavingCompanies). False when the seat holds no player or a zombie already.
    bool dropSeat(int32_t seat);
    // A game is under way: there is one, and it is not over.
    bool isGameUnderWay() const;
    // This machine's player no longer holds up the current phase.
    void markMyPlayerComplete();
    // The seat's entry of the phase table's completion flags; null outside the table.
    bool* completeFlag(int32_t seat) const;

    // ---- Handlers ----------------------------------------------------------------------------
    // SUBMIT_ORDERS: the sender's order set (at most MAX_ORDERS + 1 orders). The host keeps
    // only the orders that pass OrderValidator (each one dropped is logged).
    bool submitOrders(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // PLAYER_SUBMIT, AIS_DONE: a copy to this machine's screens; true.
    bool echoEvent(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // SESS_MGR_CONNECT: the host's "scenario", "difficulty", "ai_setting" and "game_length",
    // stored only when all four are there and in range.
    bool sessMgrConnect(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // CANCEL_GAME, from this machine's own player: back to set-up, a fresh game next time.
    bool cancelGame(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // DROP_PLAYER (the seat as int payload, its universal name as string payload): a client
    // drops the seat at this point of the host's events (dropSeat); the host has already.
    bool dropPlayer(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // TURN_RESULTS: a client closes the round after the host's results.
    bool turnResults(const std::shared_ptr<event::GameEvent>& e, bool execute);
    bool sendInfo(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // START_TIMER: the named player's machine starts the countdown; true in any case.
    bool startTimer(const std::shared_ptr<event::GameEvent>& e, bool execute);

    // ---- Set-up handlers ---------------------------------------------------------------------
    // The events that are only this machine's business (CREATE_COMPANY, CORP_SETUP_COMPLETE)
    // come from a seat that it plays: its own, or a computer seat it drives. What a peer
    // sends is checked whole before anything changes (SetUpChecks).
    //
    // SET_SKIN (from the creator): a client's player takes the skin (0..5) and the joining
    // screens hear that the connection is complete. Nothing on the host.
    bool setSkin(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // SELECT_CEO_COMPLETE, PLACEMENT_COMPLETE: the sender is done with the phase. A peer's
    // PLACEMENT_COMPLETE with companies still off the board has the host place them first
    // (placeLeavingCompanies).
    bool selectCEOComplete(const std::shared_ptr<event::GameEvent>& e, bool execute);
    bool placementComplete(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // CREATE_COMPANY: a new company of the sender's corporation, opened for editing
    // (SETUP_COMPANY to this machine's screens).
    bool createCompany(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // CORP_SETUP_COMPLETE with the sender's own corporation, whose ticker no other
    // corporation holds (QLZState::isTickerFree): the sender is done; in a
    // networked game the corporation goes to every machine (CORP_SETUP_INFO, this machine's
    // player as originator) and the host announces the sender.
    bool corpSetupComplete(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // CORP_SETUP_INFO: another machine's corporation, in CORP_SETUP, once per seat, from the
    // seat's machine (or the creator's, for a computer seat), takes the seat here with its
    // companies, departments and executives under their own ids; one that a client founded
    // must hold no more than the set-up gives (SetUpChecks::asSetUpFounds), or nothing of
    // it is taken (logged). On the host the originator is then done with the phase and
    // announced.
    bool corpSetupInfo(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // PLACE_COMPANY: another machine's placement (seat, x, y, company id), in
    // INITIAL_PLACEMENT, of that seat's company still off the board, on the grid and, for a
    // human seat, in its home region. The host orders the placements of every machine: it
    // takes from a peer only the peer's own seat, and passes each placement that succeeds on
    // to every other machine, the placing one too (as its own, originator the host); a peer's
    // placement that it refuses, or that fails, goes back to the peer alone as
    // PLACEMENT_REFUSED. A client takes placements only from the host; one of its own seat
    // is no longer awaited (QLZState::placementAwaited) and goes on to this machine's screens.
    bool placeCompany(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // PLACEMENT_REFUSED (from the creator; the refused placement's four entries): this
    // machine's awaited placement was refused; it is no longer awaited and the screens hear
    // of it.
    bool placementRefused(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // SHATTER_CORP (from the creator): the rival's corporation, placed, is broken up.
    bool shatterCorp(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // END_PLACEMENT_PHASE (from the creator): the game is in progress.
    bool endPlacementPhase(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // NEW_STARTUP (from the creator): a startup made on the creator's machine, for a free
    // cell.
    bool newStartup(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // END_STARTUP_PHASE (from the creator): a client's half of the host's start-up placement.
    bool endStartupPhase(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // This machine plays the seat: its own, or a computer seat it drives.
    static bool isPlayedHere(int32_t seat);
    // The corporation takes its seat here, its objects registered under their own ids.
    void installCorporation(const std::shared_ptr<Corporation>& corp);

    // ---- Bidding handlers ----------------------------------------------------------------------
    // SUBMIT_IDEA_BID (in BID_IDEA, or TURN_PROCESSING on a client): the sender's bid, the
    // int payload; an amount below 0 or above what the corporation can spend counts as 0. Every
    // machine stores it; the host completes the sender's phase, a client forwards its own.
    bool submitIdeaBid(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // IDEA_BIDS (host only): a client takes the host's six bids; the host changes nothing.
    bool ideaBids(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // IDEA_PROCEED (in IDEA_RESULTS): the sender has seen the results.
    bool submitIdeaProceed(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // SUBMIT_COMP_BID (in BID_COMPANY or TURN_PROCESSING), from the owner of the running
    // auction's company: the int payload is the accepted bidder's seat, or -1 for none (not
    // allowed in a mandatory auction that has a bidder). Every machine carries it out: the
    // accepted bid is taken over, every other bid recorded as failed. The owner's machine
    // passes the event on to the others.
    bool submitCompBid(const std::shared_ptr<event::GameEvent>& e, bool execute);

    // ---- Deals between players -----------------------------------------------------------------
    // DIPLOMACY: one step of a negotiation, the whole deal as payload and the mover (the
    // player making the step) as int payload. The host orders the steps: a client sends its
    // own step to the host alone and carries it out when the host passes it back, so that a
    // step that another overtook on the host changes no machine. Refused (false, logged)
    // unless the mover is the sender (on a client: this machine's own step), or the sender
    // is the creator and the mover a computer seat (on a client: any seat); the stage is
    // the mover's (an offer or counter-offer is made by FROM's player, an acceptance or a
    // refusal by TO's); the two terms bind two distinct players still in the game to each
    // other; actions are known, a transfer's amount and the rounds not below 0 (another action's amount
    // 0 or unset), no term fulfilled; and a
    // contract is an acceptance that holds, term by term, the deal pending between the two
    // (no term longer). Carried out: a deal a peer sent is registered under its id; the
    // length is clipped to the turns left (none without a turn limit, never below 0). A
    // contract is registered, its transfers made (contractXfer; a failed one is a broken
    // deal) and the pending deal of both corporations cleared; any other step becomes the
    // pending deal of both (the one that did not move hears of it through the computer
    // players' hook). The host passes every step it carries out on to every other machine;
    // this machine's screens see it when its player is a party and did not make the step.
    bool diplomacy(const std::shared_ptr<event::GameEvent>& e, bool execute);
    // A contract term's immediate transfer of cash, ideas or legal points, all or nothing:
    // true when it failed (too little to give, or a receiver without headquarters). A
    // transfer term is fulfilled either way; other terms wait for the round's check. A
    // promise to refrain needs no transfer. An earlier contract in which the giver
    // promised not to make this transfer is broken by it (and that promise settled).
    virtual bool contractXfer(Proposal& p);

    // Stops a counting timer without hiding the display.
    void stopTimerSilently();

    // The engine phases, run by the host from animate and replayed by a client with the
    // host's table (phaseInfoEvent).
    // BOUNDARY to this machine's screens, then the executives' initiative.
    void orderModPhase(util::HashVector& results);
    // The round's orders resolved category by category (processOrders), the ideas put up
    // for sale and the market's change of the round (changeMarket).
    void orderProcPhase(util::HashVector& results);
    void eventGenPhase(util::HashVector& results);
    // The corporations' and startups' operations, the lawsuits, the contracts, the order
    // sets cleared; an exception is logged ("Exception in corpOpsPhase(): ") and ends it.
    void corpOpsPhase(util::HashVector& results);
    void hazardsPhase(util::HashVector& results);
    void stockPhase(util::HashVector& results);
    // The categories from hacking down to corporate, then the intelligence orders.
    void processOrders();
    // The market's change of the round by its behaviour: a shrinking market loses 10 tiles
    // from the outer ring up to round 7, 10 by erosion up to round 15, then 5; a slow-growth
    // market changes by one die of 10 minus 3 (recorded under "growthDie"), never below 49
    // or above 207 active tiles. An exception is logged ("Exception while changing
    // market:") and ends the step.
    void changeMarket(util::HashVector& results);
    // The host's placement of the startups before the first round (no result table: the
    // clients hear of each startup and of the end, END_STARTUP_PHASE).
    void startupPlacementPhase();
    // What follows the startups' placement on every machine: products, owners, cash flows,
    // outlays, the first history, the orders' preparation, the computer players' difficulty.
    void finishStartupPlacement();

    // One engine phase with results, as animate runs it: the opening line, a fresh table,
    // the work, the table to the clients, the next phase, the closing line.
    void runResultsPhase(const char* name, int32_t phase, void (QLZRules::*work)(util::HashVector&));
    // ORDER_PROCESSING: the same, with the planning reset, and an exception inside logged
    // and followed by the table so far and the next phase.
    void runOrderProcessing();
    // UPDATE: the round's results, the win check, the history, the next round.
    void closeRound();
    // After an exception escaped a tick's work: what the phase has goes to the clients, once,
    // and the phase advances unless it already has.
    void recoverTick();

    QLZState& state() const;

    util::Timer mTimer;
    bool mTimerStarted = false;
    // The ticks of BID_COMPANY since its last look for the auction's end.
    int32_t mPhasePause = 0;
    // What the current tick's phase has done so far, for recoverTick.
    struct Tick {
        int32_t phase = 0;
        bool advances = false;                      // the phase moves on in this tick
        std::shared_ptr<util::HashVector> results;  // its table, when it has one
        bool sent = false;                          // its table or the round's results went
        bool roundOpened = false;                   // UPDATE: the next round is open
    };
    Tick mTick;
    int32_t mTimerSeconds = DEFAULT_TIMER_SECONDS;
    QLZState* mQLZState = nullptr;
    GameObjMgr* mGameObjMgr = nullptr;
};

}  // namespace vrk::ge
