#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Collections.h"
#include "platform/Value.h"
#include "vrk/ge/GameObjectImpl.h"

namespace vrk::ge {

namespace util {
class HashVector;
}
class Company;
class Dept;
class DiplomacyObject;
class Evidence;
class Executive;
class HistoryObject;
class HistorySet;
class Lawsuit;
class Market;
class Node;
class Path;
class QLZState;

// One player's corporation: name and ticker, player index, cash, stock price and market
// share, the root of its network tree, the companies it owns, its lawsuits and legal
// defence, its passwords, its table of deals with the other players, its executive summary
// and history, and its culture. The game state holds six of them for the whole program and
// resets them for each new game; they keep their place in the registry through a reset.
//
// Companies. mCompanies holds the owned companies in the order they were gained; each has
// a name slot 0..9 (slot 0 is the headquarters'). The companies hang in a tree of nodes
// whose root is mNetwork, the headquarters' node. Walks over the tree refuse a tree deeper
// than MAX_TREE_DEPTH (a damaged save), so they always end.
//
// Round operations run on the clock thread inside the rules' phases. Every random draw of
// corpOperations goes through QLZRules::getRandom under "corp" + index + ":" + the number
// of the draw within the call, so a client replaying a phase with the host's table gets
// the host's outcome.
//
// The table of deals (mProposals, one slot per player) is the only state that other
// threads touch: its four operations hold mProposalMutex, which is re-entrant, so a hook
// that calls back into the table from inside setProposalWith does not deadlock.
//
// Record (type code 1050): the link block ("NETWORK", "COMPANIES", "PROPOSALS") or,
// without links, the company list and the six-slot deal array inline; then the fields;
// the two history sets as values (read and dropped) and again as counted bare records
// (which are the ones kept); the id comes after the fields. A failure ends the read or
// write at that field (the fields read so far stay), is logged under the debug switch and
// marks the stream failed. Restoring the links keeps the companies in their saved order;
// an id that names no registered object of the expected class is skipped and logged.
class Corporation : public GameObjectImpl {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Corporation")
    static constexpr const char* CNAME = "Corporation";
    static constexpr bool DB = false;
    static constexpr int DEBUG_LEVEL = 1;

    static constexpr int32_t MAX_COMPANIES = 10;
    static constexpr int32_t STARTUP = 6;
    static constexpr int32_t EVILSOFT = 7;
    static constexpr bool INCLUDE_COMPANY_HISTORY_IN_CORP_HISTORY = false;
    static constexpr bool INCLUDE_EXEC_HISTORY_IN_CORP_HISTORY = true;

    // Cultures (personalities), held in mCultureID.
    static constexpr int32_t NONE = 0;
    static constexpr int32_t AGGRESSIVE = 1;
    static constexpr int32_t PASSIVE = 2;
    static constexpr int32_t VINDICTIVE = 3;
    static constexpr int32_t DIPLOMAT = 4;
    static constexpr int32_t CONQUEROR = 5;
    static constexpr int32_t DEFENDER = 6;
    static constexpr int32_t BULLY = 7;
    static constexpr int32_t HUMAN = 8;
    static constexpr int32_t RANDOM = 9;

    // Entries of the tables indexed by player, and of the table of parties suing this
    // corporation.
    static constexpr int32_t NUM_PLAYERS = 6;
    static constexpr int32_t NUM_PARTIES = 8;
    // Longest ticker, in 16-bit units.
    static constexpr int32_t MAX_TICKER_LENGTH = 5;
    // Shortest ticker a player sets, in 16-bit units; also the length of one made from a name.
    static constexpr int32_t TICKER_LENGTH = 3;
    static constexpr int32_t MIN_STOCK_PRICE = 5;
    static constexpr int32_t MAX_STOCK_PRICE = 100;
    // Research points that make a suit ready.
    static constexpr int32_t SUIT_READY_PTS = 1000;
    // Deepest network tree that the walks accept.
    static constexpr int32_t MAX_TREE_DEPTH = 64;
    // Bankruptcy: a leaf is sold only when its score is below this; each step up to the
    // root adds STEP_SCORE.
    static constexpr int32_t SALE_SCORE_LIMIT = 10000;
    static constexpr int32_t STEP_SCORE = 150;
    // Most addLevel calls that raise a replacement executive to its level.
    static constexpr int32_t MAX_LEVEL_TRIES = 100;

    // Tells the computer player that runs a corporation of a new deal offered by another
    // player (corporation index, other player). The computer players install it; until
    // then nobody is told. It is called with the corporation's deal lock held.
    using NewProposalHook = std::function<void(int32_t corpIndex, int32_t otherPlayer)>;
    static void setNewProposalHook(NewProposalHook hook);

    using CompanyList = std::vector<Company*>;
    using DealTable = std::array<DiplomacyObject*, NUM_PLAYERS>;

    // Id -1 and the lock of the deal table; no table is made yet (init or read makes them).
    Corporation();
    ~Corporation() override;

    // ---- Life cycle and persistence ---------------------------------------------------------
    // Registers the corporation, makes its tables and resets it.
    void init() override;
    // The reset values of a new game; skin, colour, cash-flow flag, outlay, income,
    // expenses, chief executive and the suits of parties 6 and 7 are kept.
    virtual void reset();
    bool survivesReset() const override { return true; }
    void saveObjectLinks() override;
    void restoreObjectLinks() override;
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;
    // "Corporation".
    std::string toString() const override { return CNAME; }

    // ---- Plain accessors ----------------------------------------------------------------------
    virtual const std::string& getName() const { return mName; }
    virtual void setName(const std::string& name) { mName = name; }
    virtual const std::string& getTicker() const { return mTicker; }
    // Stores t only when it has at most MAX_TICKER_LENGTH 16-bit units.
    virtual void setTicker(const std::string& t);
    // What keeps a player from setting t as a ticker (it is shown to every player), the
    // first fault found: a unit that is a blank, a control character or the '#' that the
    // rules' keys reserve (BLANK), else a length outside TICKER_LENGTH..MAX_TICKER_LENGTH
    // 16-bit units (LENGTH).
    enum class TickerFault { NONE, BLANK, LENGTH };
    static TickerFault checkTicker(std::string_view t);
    static bool isValidTicker(std::string_view t) { return checkTicker(t) == TickerFault::NONE; }
    // The ticker a name suggests: its first TICKER_LENGTH characters that are neither blanks
    // nor control characters, ASCII letters in upper case. Shorter when the name has fewer.
    static std::string tickerFromName(std::string_view name);
    virtual int32_t getIndex() const { return mIndex; }
    virtual void setIndex(int32_t index) { mIndex = index; }
    virtual bool isStillInGame() const;
    // 0..2; anything else becomes 1.
    virtual void setDifficulty(int32_t d);
    int32_t getDifficulty() const { return mDifficulty; }
    virtual int32_t getCash() const { return mCash; }
    virtual void setCash(int32_t cash) { mCash = cash; }
    virtual void addCash(int32_t n) { mCash += n; }
    // Cash goes down and the round's expenses up by n.
    virtual void spendCash(int32_t n);
    virtual int32_t getStockPrice() const { return mStockPrice; }
    // Kept within MIN_STOCK_PRICE..MAX_STOCK_PRICE.
    virtual void setStockPrice(int32_t p);
    // No bounds.
    virtual void forceStockPrice(int32_t p) { mStockPrice = p; }
    virtual int32_t getMarketShare() const { return mMarketShare; }
    // The share in percent of the market's active tiles, at least 1 for any share.
    // ArithmeticException when the market has no active tile but the share is not 0.
    virtual int32_t getMarketSharePct() const;
    virtual Node* getNetwork() const { return mNetwork; }
    // Always null.
    virtual Node* getNetwork(const Company* c) const;
    virtual void setNetwork(Node* n) { mNetwork = n; }
    virtual bool getCashFlow() const { return mCashFlow; }
    void setCashFlow(bool positive) { mCashFlow = positive; }
    virtual int32_t getNumDepts() const;
    virtual int32_t getNumDepts(int32_t type) const;
    virtual int32_t getNumIdeas() const { return mIdeas; }
    virtual int32_t getSkin() const { return mSkin; }
    virtual void setSkin(int32_t skin) { mSkin = skin; }
    int32_t getColor() const { return mColor; }
    void setColor(int32_t color) { mColor = color; }
    virtual bool isEvilSoft() const { return mIsEvilSoft; }
    virtual void setEvilSoft(bool b) { mIsEvilSoft = b; }
    virtual int32_t getPositionNum() const { return mPosition; }
    virtual void setPositionNum(int32_t position) { mPosition = position; }
    virtual int32_t getCeoId() const { return mCeoId; }
    virtual void setCeoId(int32_t id) { mCeoId = id; }
    virtual int32_t getCultureId() const { return mCultureID; }
    virtual const std::string& getCultureName() const { return mCultureName; }
    virtual bool isBlackmail() const { return mBlackmail; }
    virtual bool isLawyerBloat() const { return mLawyerBloat; }
    // Nothing sets it.
    virtual bool hasBoredHackers() const { return mBoredHackers; }
    virtual int32_t getNextCrimeMod(int32_t player) const;
    virtual void setNextCrimeMod(int32_t player, int32_t value);
    virtual const std::shared_ptr<util::HashVector>& getPendingSuits() const { return mPendingSuits; }

    // ---- Companies ------------------------------------------------------------------------------
    // A new registered company, named in a free slot; its id, or -1 with MAX_COMPANIES.
    virtual int32_t addCompany();
    // A copy of the company list.
    virtual CompanyList getCompanies() const { return mCompanies; }
    // The live list itself.
    virtual const CompanyList& getCompVector() const { return mCompanies; }
    virtual int32_t getNumCompanies() const { return static_cast<int32_t>(mCompanies.size()); }
    // IndexOutOfBoundsException outside the list.
    virtual Company* getCompany(int32_t i) const;
    // The first company marked headquarters; else the last; null without companies.
    virtual Company* getHQ() const;
    // The executives of the companies, in list order.
    virtual std::vector<Executive*> getExecs() const;
    virtual int32_t getNumExecs() const;
    // The departments of that type of every company, in list and slot order.
    virtual std::vector<Dept*> getDepts(int32_t type) const;
    virtual bool hasViruses() const;
    // Whether the company name slot 0..9 is taken; false for a number outside.
    bool isSlotTaken(int32_t slot) const {
        return slot >= 0 && slot < MAX_COMPANIES && mSlots[static_cast<size_t>(slot)];
    }
    // Takes the first free name slot (-1 when all ten are taken) and names c after it.
    virtual void setCompName(Company* c);
    virtual void gainOwnershipOf(Company* c);
    virtual void loseOwnershipOf(Company* c);
    // Takes the registered company of that id out of play and mends the network tree: its
    // children are linked to the new parent, or severed when they cannot be.
    // NoSuchElementException when no company has that id.
    virtual void removeCompany(int32_t compId);
    // Every company becomes a startup; returns them in their former order. The corporation
    // keeps no network root.
    virtual CompanyList shatter();
    virtual void clearCompanies();
    // With two or more companies, the sale of the leaf of the network tree that scores
    // lowest below SALE_SCORE_LIMIT; none when every leaf scores more (its cash flow pays
    // the debt off), a department cut at the headquarters when no leaf can be severed. With
    // one company, a department cut at the headquarters.
    virtual void handleBankruptcy();
    // Gives the headquarters an executive when it has none: the highest-level executive of
    // the companies (the first on a tie) moves up; without one, the executive recorded in
    // results under "rep" + ticker is installed (a client replaying the host), or else a new
    // one of level max(level - 1, 1) is made and recorded there. A later replacement
    // recorded in the same table takes the key with "#" + its number appended, so host and
    // clients agree on each one. Announced with an EXEC_REPLACED headline.
    virtual void replaceCEO(util::HashVector& results, int32_t level);
    // Sets the culture and its display name.
    virtual void setCultureId(int32_t id);

    // ---- History -------------------------------------------------------------------------------
    virtual void addToExecSummary(const std::shared_ptr<HistoryObject>& h);
    virtual void removeFromExecSummary(const std::shared_ptr<HistoryObject>& h);
    // Moves the executive summary into the corporate history.
    virtual void clearExecSummary();
    // Company records do not reach the corporate history: does nothing.
    virtual void addHistory(const std::shared_ptr<HistoryObject>& h);
    virtual const std::shared_ptr<HistorySet>& getExecutiveSummary() const { return mExecutiveSummary; }
    virtual const std::shared_ptr<HistorySet>& getHistory() const { return mCorporateHistory; }

    // ---- Table of deals (under mProposalMutex) ---------------------------------------------
    // The legal deal with player, or null; an illegal one is dropped. A player out of the
    // game gives null (logged).
    virtual DiplomacyObject* getProposalWith(int32_t player);
    // Stores deal (null clears) in the player's slot when the player is in the game and the
    // deal is legal; unless ownSide, the computer player is told of a new deal.
    virtual void setProposalWith(int32_t player, DiplomacyObject* deal, bool ownSide);
    // Empties the player's slot and every slot whose deal is no longer legal.
    virtual void removeProposalWith(int32_t player);
    // Empties the slots of players who left the game; returns a copy of the table taken
    // under the lock.
    virtual DealTable getProposals();

    // ---- Round operations ----------------------------------------------------------------------
    virtual void corpOperations(util::HashVector& results);
    // The cash flow of the subtree under n, children first; adds the companies' product
    // tiles to the market share.
    int32_t cashFlow(Node* n);
    virtual void updateProducts();
    virtual void enhanceQuality(Node* n, float mult, int32_t boost);
    virtual void setMarketShare();
    virtual void setCashFlows();
    virtual void resetOutlay();
    virtual void resetExpenses() { mExpenses = mOutlay; }
    virtual void resetDepts();
    virtual void eventReset();
    virtual void preOrderPhase();
    virtual void orderModPhase();
    virtual void accruePts(Node* n);
    virtual void companyReset(Node* n, util::HashVector& results);
    virtual void flagReset(Node* n);

    // ---- Money ------------------------------------------------------------------------------------
    virtual int32_t getTotalUpkeep() const { return totalUpkeep(mNetwork); }
    virtual int32_t totalUpkeep(Node* n) const;
    virtual int32_t getOutlay() const { return mOutlay; }
    virtual int32_t getExpenses() const { return mExpenses; }
    virtual int32_t getIncome() const { return mIncome; }
    virtual void setIncome(int32_t income) { mIncome = income; }
    virtual void setExpenses(int32_t expenses) { mExpenses = expenses; }
    virtual void addToOutlay(int32_t x) { mOutlay += x; }
    virtual void addIncome(int32_t x) { mIncome += x; }
    virtual int32_t howMuchCanISpend() const;
    virtual bool canAfford(int32_t cost) const;
    // The debt limit of the difficulty (clamped into the table), doubled per banker.
    virtual int32_t getMaxDebt() const;
    virtual int32_t getScandalPct() const;
    virtual int32_t getTotalHushMoney() const;
    virtual int32_t getTotalHackingPts() const;
    virtual int32_t getTotalLegalPts() const;
    virtual void subtractLegalPts(int32_t n);
    virtual int32_t getLegalBudget() const;
    virtual int32_t getNumScrutiny() const;
    virtual void addIdea() { mIdeas += 1; }
    virtual bool removeIdea();

    // ---- Lawsuits and defence ------------------------------------------------------------------
    // Stores s under its target company; a second suit against the same company is dropped.
    virtual void addLawsuit(const std::shared_ptr<Lawsuit>& s);
    // Drops the suit against s's target and frees the departments researching it.
    virtual void removeLawsuit(const Lawsuit& s);
    virtual bool hasSuitAgainst(int32_t companyId) const;
    virtual std::shared_ptr<Lawsuit> getSuitAgainst(int32_t companyId) const;
    virtual bool hasReadySuit() const;
    virtual bool addPtsToSuit(int32_t companyId, int32_t pts);
    virtual int32_t getPtsInSuit(int32_t companyId) const;
    // The suits in progress for at least one round, in table order.
    virtual std::vector<std::shared_ptr<Lawsuit>> getSuitsInTrial() const;
    // The suits in progress, whatever their rounds.
    virtual int32_t getNumSuitsInTrial() const;
    // Each suit in progress counts one more round and marks its target as being sued (a
    // target that is no longer registered is logged and passed over).
    virtual void incrSuitsInProgress();
    // Party 8 is the justice department, which the calamity state answers for.
    virtual bool isBeingSuedBy(int32_t party) const;
    virtual bool isBeingSued() const;
    virtual void setBeingSuedBy(int32_t party, bool b);
    virtual void addPtsToDefense(int32_t party, int32_t pts);
    virtual int32_t getDefensePts(int32_t party) const;
    virtual void setDefensePts(int32_t party, int32_t pts);

    // ---- Passwords ----------------------------------------------------------------------------------
    virtual int32_t getPassword() const { return mPassword; }
    virtual void changePassword();
    virtual int32_t getPwdChangeRound() const { return mPwdChangeRound; }
    virtual int32_t getStolenPassword(int32_t player) const;
    virtual void setStolenPassword(int32_t player, int32_t pwd);

    // ---- Evidence and other questions ------------------------------------------------------------
    // The evidence of this corporation's misdeeds that player can see, summed into one
    // record (none when it weighs nothing); with remove, what was counted is used up.
    virtual std::vector<std::shared_ptr<Evidence>> getVisibleEvidence(int32_t player, bool remove);
    virtual int32_t getMyEvidencePct(int32_t player);
    virtual int32_t getEvidencePct(int32_t player);
    virtual bool hasVisibleEvidence(int32_t player);
    virtual bool hasProductInRange(int32_t x, int32_t y) const;
    virtual bool hasEmptyAdmin() const;
    virtual int32_t getNumOrders() const;

private:
    static Market& market();
    // The justice department is suing this corporation (the calamity state's answer).
    bool justiceIsSuing() const;
    // The sum of f(company) over the companies, in list order.
    template <class F>
    int32_t sumOverCompanies(F&& f) const;
    // Frees a name slot; numbers outside the table (a company past the tenth) are ignored.
    void freeSlot(int32_t slot);
    // The node's company; NullPointerException for a node without one.
    static Company& companyOf(const Node* n);
    // The node's children, in slot order (a copy: the walks may change the slots).
    static std::vector<Node*> children(const Node* n);
    // Calls visit(node) for the subtree under n, each node before its children.
    template <class Visit>
    void visitTree(Node* n, Visit&& visit, int32_t depth = 0) const;
    static void checkDepth(int32_t depth);
    int32_t cashFlow(Node* n, int32_t depth);
    // Steps from n up to the root.
    static int32_t depthOf(const Node* n);
    // Hangs child k (of from) under newParent along route, or severs k's branch from the
    // corporation when there is no route or newParent has no free slot.
    void relink(Node* from, Node* newParent, Node* k, Path* route);
    // The leaf that scores lowest (the first on a tie) and its score; null when no leaf can
    // be severed.
    Company* lowestLeaf(int32_t& score) const;
    void cutDepartment();
    // The key of the next replacement executive in results ("rep" + ticker, then "#1",
    // "#2", ...: the first key that is absent or names an executive this corporation has
    // not installed yet), and the executive recorded under it (null when the key is absent).
    std::shared_ptr<Executive> nextReplacement(const util::HashVector& results, std::string& key);
    void sendHeadline(int32_t kind, int32_t execId, int32_t intParam1);
    // The deal may stand in a table: null, or involving no player who left the game.
    static bool isLegal(DiplomacyObject* deal);
    void readBody(io::VRKDataInputStream& in);
    void writeBody(io::VRKDataOutputStream& out);
    // Rejects a link table that lacks a key or holds ids of the wrong shape.
    void checkLinkTable(io::VRKDataInputStream& in) const;

    std::string mName;
    std::string mTicker;
    int32_t mIndex = 0;
    int32_t mSkin = 0;
    int32_t mColor = 0;
    int32_t mCash = 0;
    int32_t mStockPrice = 0;
    int32_t mMarketShare = 0;
    Node* mNetwork = nullptr;
    CompanyList mCompanies;
    bool mCashFlow = false;
    int32_t mDifficulty = 0;
    int32_t mIdeas = 0;
    int32_t mPosition = 0;
    bool mIsEvilSoft = false;
    // Boxed id of the target company -> Lawsuit, in the order the suits were added.
    std::shared_ptr<util::HashVector> mPendingSuits;
    std::array<int32_t, NUM_PLAYERS> mLegalDefense{};
    int32_t mJDDefense = 0;
    std::array<bool, NUM_PARTIES> mSuitsAgainst{};
    int32_t mPassword = 0;
    std::array<int32_t, NUM_PLAYERS> mStolenPasswords{};
    int32_t mOutlay = 0;
    bool mBlackmail = false;
    bool mLawyerBloat = false;
    bool mBoredHackers = false;
    bool mHackedThisTurn = false;
    std::array<int32_t, NUM_PLAYERS> mNextCrimeAgainst{};
    int32_t mIncome = 0;
    int32_t mExpenses = 0;
    int32_t mPwdChangeRound = 0;
    DealTable mProposals{};
    std::array<bool, MAX_COMPANIES> mSlots{};
    int32_t mCeoId = 0;
    int32_t mCultureID = 0;
    std::string mCultureName;
    std::shared_ptr<HistorySet> mExecutiveSummary;
    std::shared_ptr<HistorySet> mCorporateHistory;
    mutable std::recursive_mutex mProposalMutex;

    // Companies and deals that arrived inline in a record without links: held here so that
    // the plain pointers of the list and the table stay valid.
    std::vector<platform::ObjectPtr> mReceived;

    // The recorded replacement executives this corporation has installed, made here or
    // taken from the host's table. A table is told apart by what it holds, never by where it
    // lies in memory: the next replacement takes the first key whose executive is not among
    // these. Weak, so an executive that no longer exists is never met again.
    std::vector<std::weak_ptr<const Executive>> mInstalledReplacements;
};

}  // namespace vrk::ge
