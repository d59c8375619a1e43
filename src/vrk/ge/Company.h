#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/GameObjectImpl.h"
#include "vrk/ge/PlayerFlags.h"

namespace vrk::ge {

namespace util {
class HashVector;
}

class Corporation;
class Dept;
class Executive;
class Firewall;
class HistoryObject;
class HistorySet;
class Node;
class Virus;

// A company standing on the market board: its owner and position, six department slots,
// at most one executive, its node in its corporation's network tree, its corporation, its
// own history, an optional firewall and the per-round state that orders and the rules
// leave on it.
//
// Departments. The company owns its six Dept objects for its whole life: built
// departments stand in slots 0 .. getNumDepts() - 1 in the order they were built (removal
// moves the last one into the freed slot); the other slots hold departments of type
// NO_DEPT. No slot is ever empty of a Dept object.
//
// Round operations run on the clock thread inside the rules' phases; every random draw
// goes through QLZRules::getRandom under a key made from the company's name or id, so a
// client replaying a phase with the host's table of draws gets the host's outcome.
//
// Record (type code 1040): the link block ("DEPTS", "EXEC", "NODE", "CORP") or, without
// links, the six department records and the executive; then the company's fields, the
// history set as a value, and the history records again as a count and bare records.
// Fields narrower than their value (int8, int16) are written saturated, and the
// saturation is logged. A failure ends the read or write at that field, is logged and
// marks the stream failed.
class Company : public GameObjectImpl, public CompanyConstants {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Company")
    static constexpr const char* CNAME = "Company";
    static constexpr bool DB = false;
    static constexpr int DEBUG_LEVEL = 1;
    // The first version whose records hold the qualities as int32.
    static constexpr int32_t INT_QUALITY_VERSION = 19981014;
    // Entries of mEventFlags (only the first MAX_DEPTS are used).
    static constexpr int32_t NUM_EVENT_FLAGS = 8;
    static constexpr const char* LEGAL_PTS_PARAM = "legal_pts_dept";
    // Names of the department types by type number.
    static constexpr std::array<const char*, NUM_DEPT_TYPES> deptStrings = {
        "Product", "Marketing", "Research & Dev", "Admin", "HR", "Acquisitions", "Legal", "Security", "Computer Core"};

    // A bare company: not registered; six empty departments that are not registered either
    // (so a slot never holds nothing); every other field zero.
    Company();
    ~Company() override;

    // A new company on which init() has run.
    static std::shared_ptr<Company> generateCompany();

    // "Company".
    std::string toString() const override;
    // Registers the company, then makes and registers its six departments in slot order (so
    // their ids follow the company's), and sets every field to its starting value.
    void init() override;
    // Takes the company and its six departments out of the registry: for a
    // company made for the board that never reached it.
    void unregister();
    // Registers the company and its six departments under their own ids, in place of what
    // stood there: a company that another machine made and sent.
    void reregister();

    void saveObjectLinks() override;
    void restoreObjectLinks() override;
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

    // ---- Round operations ------------------------------------------------------------------
    // The round's loss of product quality; removes product departments that reach 0.
    virtual void decrementQuality();
    // Legal points to every legal department, hacking points to every computer core.
    virtual void accruePts();
    // Start of the round: viruses act, department states are fixed, this round's upkeep
    // and cash flow are set, a kidnapping is resolved.
    virtual void turnReset(util::HashVector& results);
    virtual void resetDefensePct();
    virtual void eventReset() {}
    virtual std::array<bool, NUM_EVENT_FLAGS>& getEventFlags() { return mEventFlags; }
    virtual void setEventFlag(int32_t i, bool b);
    // Clears scrutiny, lockdown and secure passwords.
    virtual void flagReset();

    // ---- Department queries ----------------------------------------------------------------
    virtual int32_t getNumDepts() const { return mNumDepts; }
    // Slots whose department has that type (-1: the empty slots).
    virtual int32_t getNumDepts(int32_t type) const;
    // Each slot's department type.
    virtual std::array<int32_t, MAX_DEPTS> getDepts() const;
    virtual int32_t getUnusedDepts(int32_t type) const;
    // Product departments that are free and in action.
    virtual int32_t getNumProducts() const;
    // getNumProducts(), doubled during an advertising campaign; -1 instead of 0.
    virtual int32_t getProductRadius() const;
    virtual int32_t getUnusedMarketing() const;
    virtual int32_t getUnusedRnD() const;
    virtual int32_t getUpkeep() const { return mUpkeep; }
    virtual int32_t getDeptUpkeep(int32_t i) const;
    virtual int32_t getProductQuality() const { return mProductQuality; }
    virtual int32_t getEffectiveQuality() const { return mEffectiveQuality; }
    virtual int32_t getProductTiles() const { return mProductTiles; }
    virtual const std::string& getName() const { return mName; }
    virtual int32_t getLegalPts() const { return mLegalPts; }
    virtual int32_t getHackingPts() const { return mHackingPts; }
    virtual int32_t getCash() const { return mCash; }
    virtual int32_t getNumIdeas() const { return mNumIdeas; }
    virtual int32_t getNumIdeasForSale() const { return mIdeasForSale; }
    virtual int32_t getType() const { return mType; }

    // ---- Network walks (the company must be in a network: NullPointerException otherwise) ---
    virtual std::array<int32_t, NUM_DEPT_TYPES> getNetworkDepts() const;
    virtual int32_t getNetworkCPs() const;
    // mNumDepts when the company is in no network.
    virtual int32_t getNumNetworkDepts() const;
    virtual void setNetworkOwner(int32_t owner);
    // Free departments by type over the node's subtree.
    static std::array<int32_t, NUM_DEPT_TYPES> getNetworkDepts(const Node* n);
    // The greatest hacking points of a company of the subtree, or start when greater.
    static int32_t getNetworkCPs(const Node* n, int32_t start);
    static int32_t getNumNetworkDepts(const Node* n);
    // Sets the owner of every company of the subtree; each node redraws its lines after its
    // children.
    static void setNetworkOwner(Node* n, int32_t owner);

    virtual void addCash(int32_t n) { mCash += n; }
    virtual bool canExpand() const { return mNumDepts < MAX_DEPTS; }
    virtual bool isHQ() const { return mHQ; }
    virtual int32_t getOwner() const { return mOwner; }
    // The owner is the local player.
    virtual bool isMyCompany() const;
    virtual Corporation* getCorp() const { return mMyCorp; }
    virtual int32_t getY() const { return mY; }
    virtual int32_t getX() const { return mX; }
    virtual Node* getNode() const { return mMyNode; }
    // -1 / null for a slot that is not a built department.
    virtual int32_t getDeptTypeAt(int32_t i) const;
    virtual Dept* getDeptAt(int32_t i) const;
    // The department object of slot i, built or not; IndexOutOfBoundsException outside
    // 0..MAX_DEPTS-1.
    Dept& getDeptSlot(int32_t i) const { return slot(i); }
    virtual bool isUnderScrutiny() const { return mLegalScrutiny; }
    virtual bool isLockdown() const { return mLockdown; }
    virtual bool isSecurePwds() const { return mSecurePwds; }
    virtual bool isSourceReleased() const { return mSourceReleased; }
    virtual bool isResearchingSuit(int32_t i) const;
    virtual bool isBeingSued() const { return mIsBeingSued; }
    virtual void setBeingSued(bool b) { mIsBeingSued = b; }
    virtual void setLegalScrutiny(bool b) { mLegalScrutiny = b; }
    virtual void setLockdown(bool b) { mLockdown = b; }
    virtual void setSecurePwds(bool b) { mSecurePwds = b; }

    // ---- Legal flags of a legal department (other slots are left alone) ----------------------
    virtual void setResearching(int32_t i, int32_t target, bool b);
    virtual void setScrutinizing(int32_t i, int32_t target, bool b);
    virtual void setDefending(int32_t i, int32_t target, bool b);
    virtual void clearLegalFlags(int32_t i);

    // ---- Viruses ---------------------------------------------------------------------------
    virtual void clearViruses();
    virtual void addVirus(std::shared_ptr<Virus> v, int32_t slot);
    // Stays false while the company has no free product department.
    virtual void setSourceReleased(bool b);

    virtual void setY(int32_t y) { mY = y; }
    virtual void setX(int32_t x) { mX = x; }
    virtual void setOwner(int32_t owner) { mOwner = owner; }
    virtual void setCorp(Corporation* corp) { mMyCorp = corp; }
    // Headquarters are named after the corporation's ticker and hold slot 0.
    virtual void setHQ(bool b);
    virtual void setName(const std::string& name, int32_t slot);
    virtual void addLegalPts(int32_t n) { mLegalPts += n; }
    virtual void addHackingPts(int32_t n) { mHackingPts += n; }
    virtual void setLegalPts(int32_t n) { mLegalPts = n; }
    virtual void setHackingPts(int32_t n) { mHackingPts = n; }
    virtual void setNode(Node* node) { mMyNode = node; }
    virtual void addIdea(bool forSale);
    virtual void removeIdea(bool forSale);
    virtual bool hasAdmin() const;
    // True for slots 6 and above.
    virtual bool isDeptUsed(int32_t i) const;
    virtual bool isDeptInactive(int32_t i) const;

    // ---- Visibility (players 0..5; other indices are ignored, and answer false) -----------
    virtual bool isVisibleTo(int32_t p) const;
    virtual void setVisibleTo(int32_t p);
    virtual bool isInfilComp(int32_t p) const;
    virtual void setInfilComp(int32_t p);
    virtual bool isInfilGuards(int32_t p) const;
    virtual void setInfilGuards(int32_t p);
    // The owner sees the company (everyone sees a start-up); with "see_all" the local player
    // too. Infiltration is kept.
    virtual void resetVisibility();
    virtual void setVisibleToAll();

    virtual void setDeptUsed(int32_t i, bool b);
    // Marks the lowest free department of the type used.
    virtual void setDeptTypeUsed(int32_t type);
    // Puts every product department out of action for 4 rounds.
    virtual void setInjunction();

    // ---- Executive ---------------------------------------------------------------------------
    // No executive yet and an administration department.
    virtual bool canPlaceExec() const;
    virtual Executive* getExecutive() const { return mExec; }
    // The executive of this company or of the nearest company up the network tree; null
    // outside a network.
    virtual Executive* getNearestExecutive() const;
    virtual void addExecutive(Executive* e);
    virtual void removeExecutive();

    // ---- Building, replacing and removing departments ------------------------------------
    // Builds a department of the type in the next free slot. False when nothing was built:
    // no free slot, a second administration, or a failure on the way (logged; the slot is
    // left empty).
    virtual bool addDept(int32_t type);
    // Takes over a copy of d (a department transferred from another company). False when
    // nothing was taken over: no free slot, a second administration, or a failure on the
    // way; the caller keeps d then.
    virtual bool addDept(const Dept& d);
    // Changes the type of a built department; false for a second administration.
    virtual bool replaceDept(int32_t type, int32_t slot);
    virtual bool canAddDept(int32_t type) const;
    virtual void removeDept(int32_t slot) { removeDept(slot, true); }
    // Removes the department in the slot (the last built one moves into it); a slot outside
    // the table is ignored (logged). A company left without departments leaves its
    // corporation or the board, except during the corporation set-up.
    virtual void removeDept(int32_t slot, bool resetVis);

    // ---- Quality -----------------------------------------------------------------------------
    virtual void boostProductQuality(int32_t amount);
    // Product and effective quality change by d; neither falls below 0.
    virtual void adjustQuality(int32_t d);
    virtual void adjustEffectiveQuality(int32_t d);

    // ---- History -------------------------------------------------------------------------------
    virtual void notifyAddHistory(const std::shared_ptr<HistoryObject>& h);
    virtual void notifyRemoveHistory(const std::shared_ptr<HistoryObject>& h);
    virtual void addHistory(const std::shared_ptr<HistoryObject>& h);
    virtual const std::shared_ptr<HistorySet>& getHistory() const { return mHistorySet; }

    // ---- Defence and purchases ---------------------------------------------------------------
    virtual int32_t getDefensePct() const;
    virtual int32_t getExecDefense() const { return mExecDefense; }
    virtual int32_t getNumBodyguards() const { return mBodyguards; }
    virtual int32_t getNumSecForces() const { return mSecForces; }
    virtual int32_t getNumQALabs() const { return mQALabs; }
    virtual void setAdCampaign(bool b) { mAdCampaign = b; }
    bool isAdCampaign() const { return mAdCampaign; }
    int32_t getProductivityMod() const { return mProductivityMod; }
    int32_t getTurnUpkeep() const { return mTurnUpkeep; }
    virtual void quadrupleUpkeep(int32_t slot);
    virtual void addSecForce();
    virtual void addBodyguards();
    virtual void addQALab() { mQALabs += 1; }

    // ---- Upkeep, cash and points -----------------------------------------------------------
    virtual void calcUpkeep();
    virtual int32_t getTotalHushMoney() const;
    virtual int32_t getLegalBudget() const;
    virtual void processBlackmail();
    virtual void processBloat();
    virtual int32_t costOfNewDept(int32_t type) const;
    virtual void setProductivityMod();
    // Carries out the standing legal, security and hacking actions; the round's cash flow.
    virtual int32_t corpOperations();
    // Legal points a legal department earns per round before executive bonuses, and what a
    // round of scrutiny and a legal department stood down cost: the session's
    // "legal_pts_dept" where the session has it, else LEGAL_PTS_DEPT. Read at each use.
    static int32_t legalPtsDept();
    virtual int32_t generateLegalPts() const;
    virtual int32_t generateHackingPts() const;
    virtual int32_t getCashFlow() const { return mCashFlow; }
    virtual void setCashFlow();
    virtual int32_t getIncome() const { return mCashFlow + mUpkeep; }
    virtual void incrProductTiles() { mProductTiles += 1; }
    virtual void decrProductTiles() { mProductTiles -= 1; }
    virtual void resetProductTiles() { mProductTiles = 0; }

    // ---- Firewall and viruses ----------------------------------------------------------------
    virtual bool hasFirewall() const { return mFirewall != nullptr; }
    virtual const std::shared_ptr<Firewall>& getFirewall() const { return mFirewall; }
    virtual void addFirewall(std::shared_ptr<Firewall> f) { mFirewall = std::move(f); }
    virtual int32_t getTotalChildren() const;
    virtual int32_t getNumChildren() const;
    // Marks the company changed and tells its observers o.
    virtual void updateObservers(const platform::Value& o);
    virtual bool isTraitInEffect(int32_t) const { return false; }
    virtual bool virusProtected() const;
    // Every virus of the company acts once: damage, growth, breeding and spread.
    virtual void handleViruses(util::HashVector& results);
    // The key of a recorded virus draw of this company (draw ":Vir" followed by the slot,
    // ":VirSpread", ":VirNet", ":VirNetComp"): the name and the id lead it, as names repeat.
    std::string virusDrawKey(const char* draw) const;
    virtual bool isFullOfVirus() const;
    virtual bool hasVirus() const;
    virtual bool isLockout() const;
    // Clears the used mark of every built department.
    virtual void resetDepts();
    virtual void resolveKidnapping(util::HashVector& results);
    virtual int32_t getSlotNum() const { return mSlotNum; }
    // This company, then the companies below it in the network.
    virtual std::vector<Company*> getBranch();
    virtual int32_t getProjectedBlackmail() const;
    // The slot of the department with that id, or -1.
    virtual int32_t indexOf(int32_t deptId) const;
    // The built department with the highest upkeep (the lowest slot on a tie), or -1.
    virtual int32_t getHighestUpkeepIdx() const;
    virtual int32_t getSkin() const;

private:
    using DeptArray = std::array<std::shared_ptr<Dept>, MAX_DEPTS>;

    void calcType(int32_t type);
    // Builds a department of the type in the next free slot: fill(slot's department, step)
    // sets it up, naming in step what it reaches for the failure log. False, with the slot
    // and the company as they were, when the type cannot be added or fill fails.
    template <class Fill>
    bool buildDept(int32_t type, Fill&& fill);
    // The department of slot i; IndexOutOfBoundsException outside 0..5.
    Dept& slot(int32_t i) const;
    // Six empty, unregistered departments of this company.
    DeptArray emptyDepts();
    // The department of the slot becomes an empty one of this company again.
    void resetSlot(int32_t i);
    // The income of the product tiles this round (0 while the source is released is the
    // caller's rule).
    int32_t productIncome() const;
    int32_t traitBonus(int32_t trait) const;
    // The offspring of a virus of this full company goes to a network neighbour or to a
    // company drawn from the whole market, unless that one has a virus or a shield.
    void spreadVirus(util::HashVector& results, const std::shared_ptr<Virus>& offspring);
    void readBody(io::VRKDataInputStream& in);
    void writeBody(io::VRKDataOutputStream& out);

    std::string mName;
    DeptArray mDepts;
    int32_t mNumDepts = 0;
    Executive* mExec = nullptr;
    // Keeps alive an executive that arrived inside a record without links until the world
    // takes it in.
    std::shared_ptr<Executive> mReceivedExec;
    int32_t mUpkeep = 0;
    int32_t mTurnUpkeep = 0;
    int32_t mProductQuality = 0;
    int32_t mEffectiveQuality = 0;
    int32_t mProductTiles = 0;
    int32_t mLegalPts = 0;
    int32_t mHackingPts = 0;
    bool mHQ = false;
    int32_t mOwner = 0;
    int32_t mY = 0;
    int32_t mX = 0;
    int32_t mCash = 0;
    int32_t mNumIdeas = 0;
    int32_t mIdeasForSale = 0;
    int32_t mType = 0;
    Node* mMyNode = nullptr;
    Corporation* mMyCorp = nullptr;
    std::shared_ptr<HistorySet> mHistorySet;
    bool mAdCampaign = false;
    bool mLegalScrutiny = false;
    bool mLockdown = false;
    bool mSecurePwds = false;
    int32_t mDefensePct = 0;
    PlayerFlags mVisibleTo;
    PlayerFlags mInfilComp;
    PlayerFlags mInfilGuards;
    int32_t mSecForces = 0;
    int32_t mBodyguards = 0;
    int32_t mExecDefense = 0;
    int32_t mCashFlow = 0;
    std::shared_ptr<Firewall> mFirewall;
    std::array<bool, NUM_EVENT_FLAGS> mEventFlags{};
    bool mSourceReleased = false;
    int32_t mQALabs = 0;
    int32_t mProductivityMod = 0;
    bool mIsBeingSued = false;
    int32_t mSlotNum = 0;
};

}  // namespace vrk::ge
