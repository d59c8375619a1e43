#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vrk/ge/GameState.h"
#include "vrk/ge/PlayerSetupInfo.h"

namespace vrk::ge {

namespace util {
class HashVector;
}
class Calamities;
class Company;
class CompBid;
class Corporation;
class DiplomacyObject;
class Executive;
class GlobalHistoryItem;
class Headline;
class Market;
class Node;
class Order;
class OrderSet;
class Path;
class PlayerMgr;
class Proposal;
namespace ai {
class AIMgr;
}
namespace event {
class GameEvent;
}

// The game's own game state, the configuration's default class: the one game in progress
// of the session, reused for every game (a new game, a joined game and a loaded game all
// start from reset). It holds the world (the board, the six corporations, the startups,
// the executives for hire and the jail, the calamities), the order sets of the round, the
// scenario's settings, the bidding and contract registers and the win tracking.
//
// Seats 0..5 index the corporations, the order sets, the idea bids and the skins; 6 stands
// for the startups and 8, 9, 10 for the calamities' pseudo-corporations.
//
// Record (type code 1160), one layout: a link flag and either the link table ("MARKET",
// "CORP", "STARTUP", "EXEC", "JAIL") or the board, the six corporations, the startups, the
// pool and the jail inline; then the settings, the order sets (a presence flag per seat),
// the history, the skins, the calamities, the bidding register, the contracts and the win
// tracking. A record 1160 is read into a fresh state, which the running state takes over
// (adopt) only when it was read whole. Restoring the links keeps the startups, the pool
// and the jail in their saved order.
//
// The round's passes run on the clock thread; every random draw of an engine phase goes
// through QLZRules::getRandom under the keys the passes name ("opS", "pay", "newSU").
class QLZState : public GameState {
public:
    PLATFORM_CLASS_NAME("vrk.ge.QLZState")
    static constexpr const char* CNAME = "QLZState";
    static constexpr bool DB = true;
    static constexpr int DEBUG_LEVEL = 1;

    static constexpr int32_t MAX_PLAYERS = 6;
    static constexpr int32_t TILES_IN_MARKET = 207;
    // Colour names by skin, for debug texts.
    static constexpr std::array<const char*, 8> COLORS = {"Red", "Blue", "Green", "Yellow", "Orange", "Purple", "Brown", "Gray"};
    // Scenarios.
    static constexpr int32_t CAMPAIGN = 0, TAKEDOWN = 1, SWEEP_UP = 2, EMPIRE = 3, STRIKE_RICH = 4, DUEL = 5,
                             ARMAGEDDON = 6;
    // Market behaviours.
    static constexpr int32_t STABLE = 0, SHRINKING = 1, SLOW_GROWTH = 2;
    // Win types.
    static constexpr int32_t NONE = -1, LARGEST = 0, MOST_CASH = 1, TARGET_LVLS = 2, LAST_MAN = 3, DOMINATION = 4,
                             EVIL_CEO = 5, MKT_SHARE = 6;
    // Difficulty levels, and a corporation's base debt limit by level.
    static constexpr int32_t EASY = 0, MEDIUM = 1, HARD = 2;
    static constexpr std::array<int32_t, 3> DEBT_LEVELS = {10000, 5000, 2500};
    // The player indices of the calamity pseudo-corporations in legal, news and history
    // tables.
    static constexpr int32_t JUSTICE_DEPT = 8, MAFIA = 9, HACKER_NATION = 10;
    // The turn limit of a game without a round limit.
    static constexpr int32_t INFINITE = 90000;
    // Entries of the skin table: the six seats and, last, the startups.
    static constexpr int32_t NUM_SKINS = 7;
    // The placement grid's size (the board's).
    static constexpr int32_t GRID_SIZE = 20;
    // The placement grid as it travels (a signed byte per cell, [x][y]), and a seat's home
    // region on it.
    using PlacementBytes = std::array<std::array<int8_t, GRID_SIZE>, GRID_SIZE>;
    using PlacementMask = std::array<std::array<bool, GRID_SIZE>, GRID_SIZE>;
    // The network node and the route that a placement makes get ids derived from the
    // company's id, above every machine's block of ids, so that every machine repeating
    // the placement gives them the same ids: the node PLACEMENT_ID_BASE + 2 x id, the route
    // the next id. Companies with an id outside 0..MAX_PLACED_ID are not placed.
    static constexpr int32_t PLACEMENT_ID_BASE = 1 << 24;
    static constexpr int32_t MAX_PLACED_ID = (1 << 29) - 1;
    // Position numbers: the players' home regions 1..5, the rival's centre region.
    static constexpr int32_t RIVAL_POSITION = 7;
    // Tries of a new startup to find a free tile.
    static constexpr int32_t STARTUP_PLACEMENT_TRIES = 300;
    // A startup's cash below which it closes a department, and the cash (the negative of
    // the medium debt level) that its ideas and research must stay above.
    static constexpr int32_t STARTUP_DEBT_LIMIT = -1500;
    static constexpr int32_t STARTUP_IDEA_COST = 500;

    // Logs "Creating an instance of QLZState"; sets no field (init makes the parts).
    QLZState();
    ~QLZState() override;

    // The game state of the registry (Mgr::getGameState) when it is this game's: the one
    // way in for the world's objects, the rules and the resolvers alike. current() answers
    // null when there is none; get() throws IllegalStateException("no game state").
    static QLZState* current();
    static QLZState& get();

    // ---- Life cycle and record --------------------------------------------------------------
    // Registers the state, then makes and registers the board and the six corporations, in
    // that order (so their ids are the same on every machine), and the other parts; ends
    // with reset(). A failure is logged ("init() " + text) and ends the making.
    void init() override;
    // Does nothing.
    virtual void initialize() {}
    // Clears the game: corporations, order sets, idea bids, startups, pool, jail, contracts,
    // calamities, history, auctions, the board, win tracking. Keeps the scenario's settings
    // and the skins.
    void reset() override;
    void saveObjectLinks() override;
    // Looks the saved ids up in the registry; a failure ends the restore there (logged,
    // the link table kept).
    void restoreObjectLinks() override;
    // Stream failures pass to the caller. read fills this object only; see adopt.
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;
    // The running state takes over a state read whole: reset, then every field of the
    // record from fresh (in the link form its link table, and the running board,
    // corporations and lists stay until the links are restored). What the record does not
    // carry (the placement grid, the set-ups) stays.
    void adopt(QLZState& fresh);
    // A debug dump of many lines.
    std::string toString() const override;

    // ---- Settings and parts --------------------------------------------------------------------
    int32_t getMarketBehavior() const { return mMarketBehavior; }
    const std::optional<std::string>& getScenarioName() const { return mScenarioName; }
    int32_t getTurnLimit() const { return mTurnLimit; }
    bool isSinglePlayer() const { return mSinglePlayer; }
    int32_t getInstantWin() const { return mInstantWin; }
    int32_t getGameOverWin() const { return mGameOverWin; }
    int32_t getScenario() const { return mScenario; }
    Market* getMarket() const { return mMarket.get(); }
    bool evilSoftExists() const { return mEvilSoftExists; }
    // Startups still to be placed at the start of the game.
    int32_t getNumStartups() const { return mNumStartups; }
    // True once the game proper has started.
    bool isGameInProgress() const { return mGameInProgress; }
    void setGameInProgress(bool inProgress) { mGameInProgress = inProgress; }
    // The number of players still in the game.
    int32_t getActivePlayerCount() const { return mActivePlyrCount; }
    // The corporation of the seat; null for any index outside 0..5.
    Corporation* getCorp(int32_t seat) const;
    const std::array<std::shared_ptr<Corporation>, MAX_PLAYERS>& getCorporations() const { return mCorps; }
    const std::vector<std::shared_ptr<GlobalHistoryItem>>& getHistoryInfo() const { return mHistoryInfo; }
    Calamities* getCalamities() const { return mCalamities.get(); }
    const std::array<std::optional<std::string>, MAX_PLAYERS>& getSkinsTaken() const { return mSkinsTaken; }
    // For 0..6 the skin (colour id) of that seat (6: the startups); for 7 and more the index
    // itself; IndexOutOfBoundsException for a negative index.
    int32_t getSkin(int32_t index) const;
    // Ticker and name of a corporation index: a seat's corporation's; for 6 the startups'
    // text; above 6 the default string table's entry index + 150 (tickers) or index + 153
    // (names). IndexOutOfBoundsException for a negative index.
    std::string getCorpTicker(int32_t index) const;
    std::string getCorpName(int32_t index) const;
    // Whether the seat's corporation may take the ticker: it is not empty, holds no '#'
    // (which the keys of replacement executives, "rep" + ticker + "#" + n, put after it) and
    // no other seat's corporation that has been named (a corporation the set-up has not
    // reached yet has none) holds it. Tickers are unique within a game.
    bool isTickerFree(const std::string& ticker, int32_t seat) const;

    // ---- Scenario and set-up -----------------------------------------------------------------
    // A new game: reset (which drops the previous game's world); on the creator the built-in scenario (loadScenario with the session's
    // "scenario"); the board reset with the scenario's market behaviour; the single-player
    // flag and "rest_are_ai" from the session; every corporation at the set-up's stock price;
    // in a networked game this machine's skin slot taken by its universal name.
    void gameInit() override;
    // Applies the built-in scenario whatever the id; a failure inside is dropped.
    void loadScenario(int32_t scenario);
    // The built-in scenario: its settings, both set-ups, the placement grid and seven session
    // parameters ("number_of_players", "start_depts", "scenario", "start_companies",
    // "start_stock", "rounds", "ceo_level").
    void hardCodeScenario();
    // A client takes the host's GAME_SETUP (see GameSetupTable): every entry and cell is
    // checked first; false, with nothing changed, when any is missing or out of range.
    bool gameSetup(const std::shared_ptr<event::GameEvent>& e) override;
    // Appends the session's six skin preferences (most preferred first) as ints.
    void getConnectionPrefs(platform::Vector& prefs) override;
    const PlayerSetupInfo& getPlayerSetup() const { return mPlayerSetup; }
    const PlayerSetupInfo& getEvilSetup() const { return mEvilSetup; }
    // The computer players' driver; null before init.
    ai::AIMgr* getAIMgr() const { return mAIMgr.get(); }

    // ---- Skins ---------------------------------------------------------------------------------
    // Skins 0..7 name the colour schemes; seats hold 0..5, the rival 7. The table of taken
    // skins holds per skin 0..5 the universal name of its holder, "" (or no text, from an old
    // record) when it is free.
    //
    // The seat's skin (0..6, 6 the startups; a seat's corporation takes it too); false and no
    // change for another index or a skin outside 0..7.
    bool setSkin(int32_t index, int32_t skin);
    // This machine's player's skin; a skin outside 0..7 is refused (logged).
    void setMySkin(int32_t skin);
    int32_t getMySkin() const { return mMySkin; }
    // In a networked game, this machine's seat takes this machine's skin.
    void skinSetup();
    // The skin's slot is held by this machine's universal name, or by name. A skin outside
    // 0..5 is refused (logged).
    void setSkinTaken(int32_t skin);
    void setSkinTaken(int32_t skin, const std::string& name);
    // False only for a free skin 0..5: any other skin is not to be had.
    bool isSkinTaken(int32_t skin) const;
    // The highest slot that name holds becomes free; no name frees nothing.
    void freeSkin(const std::optional<std::string>& name);
    void freeAllSkins();
    // With the debug switch, one line per slot of the taken table.
    void dumpSkins() const;

    // ---- Companies and placement ---------------------------------------------------------------
    // A new company of the seat's corporation (its owner and corporation set, not on the
    // board): its id, or -1 when the corporation already has its ten companies or on a
    // failure (logged "Exception in createCompany():...").
    int32_t createCompany(int32_t seat);
    // placeCompanyInMarket, then in a networked game with broadcast PLACE_COMPANY to the
    // other machines (also when the placement failed); the placement's result.
    //
    // On a client (placesThroughHost) with broadcast, nothing changes here: the placement
    // goes to the host alone, which puts every machine's placements in one order and passes
    // back to every machine, this one too, those that succeed (the rules' PLACE_COMPANY) and
    // tells this machine of one it refuses (PLACEMENT_REFUSED). The answer is false, as
    // nothing was placed; the company is awaited (placementAwaited) until the host's word.
    // While one is awaited another is refused (false, logged, nothing sent).
    bool placeCompany(int32_t seat, int32_t x, int32_t y, Company* company, bool broadcast = true);
    // Whether this machine's placements go through the host: a client of a networked game.
    bool placesThroughHost() const;
    // The company whose placement this client sent to the host and has not yet seen
    // answered; null when none.
    Company* placementAwaited() const;
    // The host's word on the company's placement has come (placed or refused): it is no
    // longer awaited. Another company's id changes nothing.
    void placementAnswered(int32_t companyId);
    // Puts the company of the seat's corporation on (x, y) and hooks it into the network:
    // the first becomes the root, a later one hangs below the nearest node that can take a
    // child (with a route to it, else the node of the corporation's shortest route). Every
    // test comes first (a seat with a corporation, a company off the board without a node,
    // a tile that can take it, a route); a failure after the company stood on the tile takes
    // it off again (logged "Exception in placeCompanyInMarket:... in " + step). False when
    // nothing was placed.
    bool placeCompanyInMarket(int32_t seat, int32_t x, int32_t y, Company* company);
    // Some node of the seat's network can take a child and has a route to (x, y); the
    // question registers nothing.
    bool canPlaceCompany(int32_t seat, int32_t x, int32_t y);
    // The node of the seat's network that (x, y) links to best: over the corporation's
    // companies in list order (but skip), those with a node that can take a child and a
    // route to (x, y); the first shortest route wins. No route is registered: the caller
    // registers the one it keeps. False (parent and route null) when none can.
    bool bestLink(int32_t seat, int32_t x, int32_t y, const Company* skip, Node*& parent, std::shared_ptr<Path>& route);
    // A route of a search that is not laid leaves the registry.
    static void dropRoute(const Path& route);
    // Registers the company's node and route (either may be null) under the company's
    // placement ids, in place of objects of their classes held there, so that every
    // machine linking the company gives them the same ids. IllegalStateException for a
    // company id outside 0..MAX_PLACED_ID, with nothing registered.
    static void takePlacementIds(const Company& company, Node* node, Path* route);
    // Position numbers of the seats (the rival RIVAL_POSITION; in single player shifted by
    // one unrecorded die), and the count of active players.
    void setPositions();
    // The cells of the seat's home region; IndexOutOfBoundsException outside 0..5.
    PlacementMask getPlacementInfo(int32_t seat) const;
    PlacementBytes getFullPlacementInfo() const;
    void setFullPlacementInfo(const PlacementBytes& grid);
    // The companies of the six corporations in seat and list order, then the startups.
    std::vector<Company*> getAllCompanies() const;
    // The seat's corporation becomes corp (another machine's corporation during set-up);
    // IndexOutOfBoundsException outside 0..5.
    void setCorp(int32_t seat, const std::shared_ptr<Corporation>& corp);

    // ---- Startups -------------------------------------------------------------------------------
    int32_t getNumActiveStartups() const;
    // The startups in table order.
    std::vector<Company*> getStartups() const;
    // The i-th startup; IndexOutOfBoundsException outside the table.
    Company* getStartup(int32_t i) const;
    // Makes an existing company a startup: no corporation, owner 6, no node, the next
    // startup number and name, filed in the startup table.
    void changeToStartup(Company* company);
    // Makes (on the host) or takes from the results (a client's replay, "SUID") a new
    // startup and places it on a random free tile.
    // A new startup that finds no free tile leaves the registry (on every machine alike).
    // The results are sent after the phase, but hold the startup as it stood when placed:
    // what the rest of the phase does to it, the clients do again in their replay.
    void placeStartup(util::HashVector& results);
    // A client takes a startup that the host placed: on its tile, in the startup table,
    // registered under its own id with its departments; the startup numbers catch up with
    // the host's.
    void newStartup(Company* company);
    // The host places the scenario's startups at the start of the game, then (networked)
    // tells the clients that the placement is over (END_STARTUP_PHASE).
    void initialStartups();
    void removeStartup(Company* company);
    // updateProducts of the six corporations.
    void updateProducts();
    // The startups' round: one improvement, every startup's operations, a new startup.
    void operateStartups(util::HashVector& results);
    // The startups' upkeep; a startup deep in debt closes a department.
    void payStartups(util::HashVector& results);

    // ---- Executive pool and jail ----------------------------------------------------------------
    std::vector<Executive*> getExecsInPool() const;
    std::vector<Executive*> getVisibleExecs(int32_t player) const;
    int32_t getNumVisibleExecs(int32_t player) const;
    // The first pooled executive with that id, or null.
    Executive* getExecFromPool(int32_t id) const;
    void addExecToPool(Executive* exec);
    void removeExecFromPool(Executive* exec);
    void jailExec(Executive* exec);
    // Counts every sentence down once and releases the executives whose sentence is over.
    void checkJail();

    // ---- Orders --------------------------------------------------------------------------------
    // Stores the set in the seat's slot; IndexOutOfBoundsException outside 0..5.
    void submitOrders(const std::shared_ptr<OrderSet>& set, int32_t player);
    // The seat's set (may be null); null outside 0..5.
    std::shared_ptr<OrderSet> getOrderSet(int32_t player) const;
    const std::array<std::shared_ptr<OrderSet>, MAX_PLAYERS>& getAllOrders() const { return mOrdersList; }
    // Replaces every slot; IllegalArgumentException unless there are exactly six.
    void setAllOrders(const std::vector<std::shared_ptr<OrderSet>>& sets);
    void clearOrderSets();

    // ---- Order processing ------------------------------------------------------------------
    // The round's orders are resolved category by category from HACKING down to CORPORATE,
    // then the intelligence orders of every category. Each walk takes seats 0..5 and each
    // seat's orders in set order (orders added to a set during the walk are reached); empty
    // slots and positions are skipped.
    //
    // The orders of the category that are not intelligence orders; a split category goes
    // to processSplitOrderCategory. A failure of the walk itself ends the category
    // (logged "Exception in processOrderCategory():...").
    void processOrderCategory(int32_t category);
    // Every seat's defensive orders of the category, then every seat's offensive ones.
    void processSplitOrderCategory(int32_t category);
    // The intelligence orders of every category; a failure of the walk ends it (logged).
    void processIntelOrders();
    // Resolves one order with execute true; any failure is logged ("Exception in
    // processOrder(): ...") and stays here, so the walk goes on with the next order.
    void processOrder(const std::shared_ptr<Order>& order);
    // The two modifiers of the game's latest crime roll (prior crime plus executive), which
    // every crime records as it stands, also one that did not roll. It belongs to the game,
    // not to the program: 0 when a game is made or loaded (reset), so that every machine of
    // a game records the same; never saved.
    int32_t getCriminalMod() const { return mCriminalMod; }
    void setCriminalMod(int32_t mod) { mCriminalMod = mod; }
    // Cancelled orders are not supported: both do nothing.
    void cancelOrders(int32_t /*player*/) {}
    void handleCancels() {}

    // ---- Round passes ---------------------------------------------------------------------------
    void resetOutlays();
    // The executives' initiative (on the host, which files the records it makes in the
    // phase's results; another machine takes them from there), then each corporation's
    // orderModPhase.
    void orderModPhase(util::HashVector& results);
    void preOrderPhase();
    // The corporate-operations pass, one guarded sequence of named steps.
    void corpOperations(util::HashVector& results);
    void processLawsuits();
    void removeSuitsAgainst(int32_t companyId);
    void setCashFlows();
    void eventReset();
    void resetDepts();

    // ---- Market changes ----------------------------------------------------------------------------
    // The draws of these passes are "m" + a try counter that restarts at 0 with each call;
    // host and clients call them with the same results table in the same order.
    //
    // Deactivates up to count tiles, each drawn as a cell of the board diamond: in ring mode
    // only tiles of the outer ring (at most 67 tries), otherwise tiles at the edge of the
    // active market (at most 84 tries). What stood on a lost tile goes with it.
    void shrinkMarket(util::HashVector& results, int32_t count, bool ringMode);
    // Activates up to count inactive tiles that have an active neighbour in their row or
    // column (at most 100 tries), then recalculates the territories.
    void growMarket(util::HashVector& results, int32_t count);
    // The seat's corporation breaks up: its lines leave the board, its companies become
    // startups, their executives join the pool (not the rival's), the seat's player becomes
    // a zombie and its contracts end. A seat outside 0..5 is refused (logged).
    void shatterCorp(int32_t seat);
    // Lifts the network lines of the node's subtree, each line before the subtree below it.
    void eraseConnections(Node* node);
    // Appends this round's statistics of all players to the history.
    void generateHistory();

    // ---- Calamities --------------------------------------------------------------------------------
    bool isMafia() const;
    bool isJusticeDept() const;
    bool isPiracy() const;
    // Hacking points spent this round.
    void spendCPs(int32_t n);
    // A computer core was destroyed.
    void deadCC();
    void processCalamities(util::HashVector& results);

    // ---- News and deals --------------------------------------------------------------------------
    // Publishes a news headline of the round: a HEADLINE game event with the headline as
    // payload, output and internal, handed to the event manager (the screens). A failure is
    // logged ("Exception in sendHeadline():...").
    void sendHeadline(const std::shared_ptr<Headline>& headline);
    // A deal is legal unless it involves a seat that is no longer in the game; no deal is
    // legal. A failure is logged and answers false.
    static bool isContractLegal(const DiplomacyObject* deal);
    // Either term of the deal names the player as its source or destination.
    static bool dealInvolvesPlayer(const DiplomacyObject* deal, int32_t player);
    static bool proposalInvolvesPlayer(const Proposal* proposal, int32_t player);

    // ---- Contracts ---------------------------------------------------------------------------------
    // The register of the deals that players agreed on, in the order they were made. A
    // contract stays until a party leaves the game; the next getContractsFor or
    // removeContractsFor then drops it.
    //
    // Registers a legal deal and announces it (a MAKE_DEAL headline from term 0's source to
    // term 1's source); an illegal one is neither. A failure is logged. The register is kept
    // in the order of the deals' ids: the steps that conclude deals reach the machines of a
    // game in different orders, and every machine must walk the register alike.
    void addContract(const std::shared_ptr<DiplomacyObject>& deal);
    // The legal contracts in which the player is the source of a term, in register order;
    // the illegal ones met on the way leave the register. Empty for a player out of the game.
    std::vector<std::shared_ptr<DiplomacyObject>> getContractsFor(int32_t player);
    // Drops every illegal contract, and every corporation's stored proposal with the player
    // that is no longer legal. The caller makes the player leave the game first.
    void removeContractsFor(int32_t player);
    const std::vector<std::shared_ptr<DiplomacyObject>>& getAllContracts() const { return mContracts; }
    // The register itself, for the round's contract pass, which drops the contracts it settles.
    std::vector<std::shared_ptr<DiplomacyObject>>& getAllContracts() { return mContracts; }
    // Whether a contract holds a term in which src promises dest to do (agreesTo) or not to
    // do the action; false when either player is out of the game.
    bool isContractTo(int32_t src, int32_t dest, int32_t action, bool agreesTo) const;
    // The first contract holding such a term, or null.
    std::shared_ptr<DiplomacyObject> getDealTo(int32_t src, int32_t dest, int32_t action, bool agreesTo) const;

    // ---- Bidding ---------------------------------------------------------------------------------
    // Ideas: opened once a round (bids cleared), filled by the seats' bids, awarded in the
    // idea results phase. An awarded bid is negated (the price paid) and stays readable until
    // the next opening. Companies: acquisition orders add auctions; preAcquisitions settles
    // those that need no bidding phase, the others are offered one per phase (setNextBid).
    //
    // Settles the auctions that need no bidding phase, then opens the idea sale: every bid
    // 0, as many ideas as the startups offer.
    void setIdeasForSale();
    int32_t getNumIdeasForSale() const { return mIdeasForSale; }
    // A seat outside 0..5 is refused (logged).
    void setIdeaBid(int32_t player, int32_t bid);
    const std::array<int32_t, MAX_PLAYERS>& getIdeaBidResults() const;
    // The host first sends the bids to every machine (IDEA_BIDS). Then, while ideas and
    // bidders are left, the highest bid wins an idea (ties: more departments, then more
    // cash, then the earlier seat), pays the first startup that still sells one, and is
    // negated.
    void awardIdeas();
    void addCompBid(const std::shared_ptr<CompBid>& bid);
    const std::vector<std::shared_ptr<CompBid>>& getBids() const { return mCompsBidOn; }
    int32_t getNumCompsBidOn() const { return static_cast<int32_t>(mCompsBidOn.size()); }
    // The latest waiting auction of the company, or null.
    std::shared_ptr<CompBid> getBidOn(int32_t companyId) const;
    // The running acquisition auction, or null.
    const std::shared_ptr<CompBid>& getCurrentBid() const { return mCurrentBid; }
    // The first waiting auction becomes the running one (null when none waits).
    void setNextBid();
    // Drops auctions of companies gone or dissolved; settles at once a startup's auction and
    // a mandatory one with a single bidder (the highest bid, the earlier seat on a tie, wins;
    // the other acquisition orders are recorded as failed); keeps the others for a bidding
    // phase, the host storing each bidding order's draws. Each auction is guarded on its own.
    void preAcquisitions();
    // A lost acquisition bid on the executive's resume; without executive or target company
    // nothing is recorded (logged).
    void failedBidHistory(const std::shared_ptr<Order>& order);
    // Host only: "trait" (1..100) and a permutation of 0..19 under "tr0".."tr19", rolled on
    // the game's dice; the order carries them to the other machines.
    static void addAcqRandoms(Order& order);
    // Every company of every corporation becomes visible to all.
    void gameOver();

    // ---- Stock prices, the win check and rankings ------------------------------------------------
    // Seats 0..n-1 of the session's n players take part; a zombie seat is still ranked but
    // its figures and price stay. Everything here is deterministic and draws nothing, so
    // host and clients compute it alike.
    //
    // The round's stock move: each seat's multiplier gains a step for leading and loses one
    // for trailing in market share, cash and departments (exchange sort, largest first),
    // gains a bonus for a positive cash flow or loses a step otherwise; moves of a fifth or
    // more are capped at a fifth with a STOCK_UP / STOCK_DOWN headline (all headlines before
    // any price changes); then price += trunc(multiplier x price), at least one point either
    // way, clamped by the corporation. Single precision throughout. No seat: nothing.
    void stockPhase();
    // The end-of-round check: seats without a company drop out (their player a zombie, one
    // CORP_DISSOLVED headline, their money, companies, contracts, skin and the defence
    // points against them cleared, again at every check); then last man standing (not in a
    // campaign), the scenario's instant win, or, when the game ends now (last round, the
    // single player out, no human left), the winner by the end-of-game win type.
    // Domination is held by a corporation with 75 % of the market for four checks in a row
    // after round 20. Single-player, only this machine's player's corporation is tested. In a
    // networked game every machine tests every human seat, in seat order, so that all of
    // them end the game alike; a computer seat never wins by domination.
    void checkWinConditions(bool lastRound);
    // Ends the game through the phase manager, shows every company to all, and sends this
    // machine's screens GAME_OVER with the winner (-1: no single winner) and the seats in
    // final order. A failure after the game ended is logged.
    void generateGameOver(int32_t winner, const std::vector<int32_t>& order);
    // The leading live seat by departments (LARGEST) or market share percent (MKT_SHARE);
    // ties go to more companies, then the higher stock price; -1 when still tied (or when
    // the lead is 0, or for another win type).
    int32_t getLargestCorp(int32_t winType) const;
    // The live seat with the most cash; -1 on a tie (or no positive cash).
    int32_t getRichestCorp() const;
    // Some seat has 40 departments, 10 companies and a level-10 executive at its HQ.
    bool targetLevelsHit() const;
    void evilCEOIsGone() { mEvilCEOGone = true; }
    // The score of each counted seat (the last seat is not counted in SWEEP_UP) for the win
    // type; 0 for a seat that is not active.
    std::vector<int32_t> getScores(int32_t winType, const std::array<bool, MAX_PLAYERS>& active) const;
    // order becomes the seat indices of scores sorted by score, highest first (scores is
    // sorted along); the winner's entry is brought to the front when the sort's first pass
    // reaches its position, unless a later score is higher.
    static void sortByScore(std::vector<int32_t>& scores, std::vector<int32_t>& order, int32_t winner);
    // 1 + the entries strictly above values[index], capped at the active player count.
    // IndexOutOfBoundsException outside values.
    int32_t rankings(const std::vector<int32_t>& values, int32_t index) const;
    // The player's figures (cash flow, cash, expenses, market share, departments, stock
    // price): last round's, this round's and this round's ranks. A round or player that the
    // history does not hold gives zeros.
    static constexpr int32_t REPORT_COLUMNS = 6;
    using CorporateReport = std::array<std::array<int32_t, REPORT_COLUMNS>, 3>;
    CorporateReport corporateReport(int32_t player) const;
    // Integer average of the recorded wins; 0 without any.
    int32_t getAvgWin() const { return mNumWins > 0 ? mWinsSum / mNumWins : 0; }
    // Computer seats get difficulty 2 - "ai_setting", human seats "difficulty".
    void setDifficulty();
    // Companies of the other corporations that the player can see.
    int32_t getNumCompsVisibleTo(int32_t player) const;
    // The startups plus the companies of the other corporations.
    int32_t getNumEnemyComps(int32_t player) const;

protected:
    // The step of processOrder that resolves the order (Order::testAndExecuteOrder with
    // execute true).
    virtual void resolveOrder(const std::shared_ptr<Order>& order);

private:
    // Files under "SUID" of the results a copy of the startup as it stands now.
    static void recordAsPlaced(util::HashVector& results, Company& company);
    friend struct QLZStateProbe;  // the tests' view of the scenario settings

    // The six corporations must exist (after init); NullPointerException otherwise.
    Corporation& corp(int32_t seat) const;
    // The text of a corporation index: the seat's corporation's own (seatText), the
    // startups' text for 6, the default table's entry index + tableOffset above 6.
    std::string corpText(int32_t index, const std::string& (Corporation::*seatText)() const, int32_t tableOffset) const;
    // The game's registry; IllegalStateException when there is none.
    static PlayerMgr& players();
    // Single player, or the creator of a networked game.
    static bool isHost();
    static bool isNetworked();
    // Numbers and names a new startup (the next startup number).
    void numberStartup(Company& company);
    // A startup history record of that kind on the company.
    static void startupHistory(Company& company, int32_t orderId, bool costZero, int32_t srcDeptType = -1);
    // Sends a game event of that id, broadcast, output and external, with the company as
    // payload when one is given.
    static void broadcast(int32_t id, Company* company);
    // One startup's operations in operateStartups.
    void startupOps(int32_t j, Company& su, util::HashVector& results, int32_t& key, std::string& step);
    // The improvement of one startup; true when a department was added.
    void improveStartup(Company& su, util::HashVector& results, int32_t& key);

    // Every order of every seat that select picks, in the order of resolution; each one
    // logged when logEach.
    void walkOrders(const std::function<bool(const Order&)>& select, bool logEach);
    // The placement of a company whose tests have passed; see placeCompanyInMarket.
    bool putOnBoard(Corporation& owner, int32_t seat, int32_t x, int32_t y, Company& company, Node* parent,
                    const std::shared_ptr<Path>& route);
    // The node that can take the company at (x, y) and the route to it (see
    // placeCompanyInMarket); false when there is none. A corporation without a network gives
    // true with no parent. No route is registered: the one laid takes the company's
    // placement id.
    bool findParent(Corporation& owner, int32_t seat, int32_t x, int32_t y, const Company& company, Node*& parent,
                    std::shared_ptr<Path>& route);

    // Settles an auction that needs no bidding phase.
    void settleNow(CompBid& bid);

    // The seats that the win check and the score table count: every player's, but the last
    // in SWEEP_UP.
    static int32_t countedSeats(int32_t scenario);
    // The seat is not (or no longer) in the game.
    static bool isZombie(int32_t seat);
    // Drops the seat without a company out of the game (see checkWinConditions).
    void dropOut(int32_t seat);
    // The instant win of the scenario, when one holds now: the winner and the scores.
    bool instantWin(const std::array<bool, MAX_PLAYERS>& active, int32_t n, int32_t& winner,
                    std::vector<int32_t>& scores);

    // Record pieces.
    void writeInline(io::VRKDataOutputStream& out);
    void readInline(io::VRKDataInputStream& in);

    // World.
    std::shared_ptr<Market> mMarket;
    std::array<std::shared_ptr<Corporation>, MAX_PLAYERS> mCorps;
    // Decimal text of the company id -> Company, in insertion order.
    std::shared_ptr<util::HashVector> mStartups;
    int32_t mSUCounter = 1;
    int32_t mNumStartups = 0;
    std::vector<std::shared_ptr<Executive>> mExecutivePool;
    std::vector<std::shared_ptr<Executive>> mJail;
    std::shared_ptr<Calamities> mCalamities;
    // The computer players' driver, made and started by init.
    std::unique_ptr<ai::AIMgr> mAIMgr;
    std::vector<std::shared_ptr<GlobalHistoryItem>> mHistoryInfo;

    // Managers.
    PlayerMgr* mPlayerMgr = nullptr;

    // Orders.
    std::array<std::shared_ptr<OrderSet>, MAX_PLAYERS> mOrdersList;
    int32_t mCriminalMod = 0;

    // Scenario settings.
    PlayerSetupInfo mPlayerSetup;
    PlayerSetupInfo mEvilSetup;
    bool mSinglePlayer = false;
    // The company whose placement a client awaits from the host (placeCompany); never saved.
    int32_t mPlacementAwaited = -1;  // no id: none
    bool mGameInProgress = false;
    std::optional<std::string> mScenarioName;
    int32_t mScenario = 0;
    bool mCampaign = false;
    int32_t mMaxPlayers = 0;
    int32_t mTurnLimit = 0;
    int32_t mMarketBehavior = STABLE;
    bool mEvilSoftExists = false;
    std::array<std::array<int32_t, GRID_SIZE>, GRID_SIZE> mPlacement{};
    int32_t mActivePlyrCount = 0;
    int32_t mInstantWin = NONE;
    int32_t mGameOverWin = 0;

    // Skins.
    std::array<int32_t, NUM_SKINS> mSkins{};
    int32_t mMySkin = 0;
    std::array<std::optional<std::string>, MAX_PLAYERS> mSkinsTaken;

    // Bidding.
    int32_t mIdeasForSale = 0;
    std::array<int32_t, MAX_PLAYERS> mIdeaBids{};
    std::vector<std::shared_ptr<CompBid>> mCompsBidOn;
    std::shared_ptr<CompBid> mCurrentBid;

    // Contracts.
    std::vector<std::shared_ptr<DiplomacyObject>> mContracts;

    // Win tracking.
    bool mEvilCEOGone = false;
    int32_t mTurnsDominant = 0;
    int32_t mWinsSum = 0;
    int32_t mNumWins = 0;
};

}  // namespace vrk::ge
