#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vrk/ge/GameObjectImpl.h"
#include "vrk/ge/PlayerFlags.h"
#include "vrk/ge/TraitConstants.h"

namespace vrk::ge {

namespace util {
class HashVector;
}

class Company;
class Corporation;
class HistoryObject;
class HistorySet;
class Node;
class Trait;

// One executive: a CEO or manager running a company, a prospect in the hiring pool, or a
// prisoner. It has a name and portrait, a level from 1 to 10 with experience toward the
// next one, a salary, traits and hidden flaws, per-player visibility, the orders it may
// still give this round, the marks criminal orders leave on it, its hire date and its
// résumé of history records.
//
// Portraits. There are 16 executive types (the main trait, 0 .. 15) with NUM_PHOTOS
// portraits each; a portrait belongs to one executive at a time, which limits how many
// generated executives exist at once to 96. A portrait is held by the executives that
// claimed it (generation, setPhotoIdx, taking an id: registering, or being read from a
// saved game) for as long as they stay registered, and by setPhotoTaken for an executive
// that arrives from another machine until it is registered. So an executive that leaves
// the registry (removeExec, a new game, a load that replaces the world) frees its portrait
// without anyone having to tell the table, and a loaded game's executives hold theirs.
//
// Generation draws on the game manager's dice directly and is not recorded: only the
// machine that creates an executive generates it, the others receive it.
//
// Record (type code 1030): the link block ("COMPANY", "CORP"), name, level, experience,
// salary, kidnapped, blackmailed, bribed (from version 19981027 on), co-opted player, the
// trait list, the visibility, inactive rounds, the résumé as a value, hire date, type,
// portrait, orders left, the id, and the résumé's records again as a count and bare
// records (the second copy is the one kept).
class Executive : public GameObjectImpl, public TraitConstants {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Executive")
    static constexpr const char* CNAME = "Executive";
    static constexpr bool DB = false;
    static constexpr int DEBUG_LEVEL = 1;
    static constexpr int32_t NO_ONE = -1;
    static constexpr int32_t BANKER = 4;

    // Session keys of the tuning values.
    static constexpr const char* XP_PARAM = "xp_factor";
    static constexpr const char* TRAIT_PCT_PARAM = "new_trait_pct";
    static constexpr const char* SALARY_PARAM = "salary_per_level";

    static constexpr int32_t NUM_PHOTOS = 6;
    // Executive types: the main traits that choose a portrait set (GREEDY, 15, the last).
    static constexpr int32_t NUM_TYPES = 16;
    static constexpr int32_t MAX_LEVEL = 10;
    // The most experience one award can bring.
    static constexpr int32_t MAX_XP_GAIN = 25;
    static constexpr int32_t TALENTED_TRAIT_PCT = 40;
    // The salary of a level set outright (setLevel), whatever the tuning says.
    static constexpr int32_t BASE_SALARY_PER_LEVEL = 100;
    // The first record version that holds the bribed flag.
    static constexpr int32_t BRIBED_VERSION = 19981027;
    // Bound of the new-trait draw, far beyond what finding a free number takes.
    static constexpr int32_t MAX_TRAIT_DRAWS = 1000;
    // Bound of the draws that look for a type or portrait with a free entry.
    static constexpr int32_t MAX_PORTRAIT_DRAWS = 1000;
    // Bound of the starter set's attempts at one candidate that shares no trait.
    static constexpr int32_t MAX_CANDIDATE_ATTEMPTS = 100;
    // Candidates of a starter set.
    static constexpr int32_t NUM_CANDIDATES = 3;
    // From this starting level a starter candidate gets a second trait.
    static constexpr int32_t SECOND_TRAIT_LEVEL = 4;
    // The string tables of executive names and of trait names.
    static constexpr const char* CEO_TABLE = "CEO";
    static constexpr const char* TRAITS_TABLE = "Traits";

    Executive();
    ~Executive() override;

    // The values of a new executive (level 0, nothing collected, no traits, no company, not
    // kidnapped, bribed or blackmailed, no one co-opting, visible to no one, active, hired
    // in round 0, empty résumé); type, portrait and orders left are kept.
    void init() override;
    std::string toString() const override { return "Executive"; }

    // An id claims the executive's portrait (see the class comment).
    void setID(int32_t id) override;

    void saveObjectLinks() override;
    void restoreObjectLinks() override;
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

    // ---- Names, portrait and traits -------------------------------------------------------
    // The names of the traits the player can see, in list order, separated by ", " and
    // ended by "." ("." when there is none).
    virtual std::string traitListToString(int32_t player) const;
    virtual const std::string& getName() const { return mLastName; }
    // The name of the portrait: entry type x 6 + portrait of the "CEO" table.
    virtual void createName();
    // Makes this the evil corporation's chief: its name and its own portrait, outside the
    // portrait table.
    virtual void setEvil();
    // The portrait's offset from the first executive image: type x 6 + portrait, or 96 for
    // the evil executive. The same number picks the name.
    virtual int32_t getImageIdx() const;
    virtual int32_t getLevel() const { return mLevel; }
    virtual int32_t getExperience() const { return mExperiencePts; }
    virtual int32_t getSalary() const { return mSalary; }
    // The traits in list order, flaws included.
    virtual std::vector<std::shared_ptr<Trait>> getTraits() const { return mTraitList; }
    // The traits that are not hidden flaws.
    virtual int32_t getNumTraits() const;
    virtual int32_t getType() const { return mType; }
    virtual int32_t getPhotoIdx() const { return mPhotoIdx; }
    // Moves the executive to another portrait of its type: the old one is freed, the new
    // one taken.
    virtual void setPhotoIdx(int32_t photoIdx);
    virtual Company* getCompany() const { return mMyCompany; }
    virtual Corporation* getCorp() const { return mMyCorp; }
    virtual bool hasTrait(int32_t trait) const;
    // False for an index outside 0..5.
    virtual bool isVisibleTo(int32_t player) const;
    // An index outside 0..5 is ignored.
    virtual void setVisibleTo(int32_t player);
    virtual void setVisibleToAll();
    // Sets the level and a salary of 100 per level.
    virtual void setLevel(int32_t level);
    virtual void setExperience(int32_t xp) { mExperiencePts = xp; }
    virtual void setSalary(int32_t salary) { mSalary = salary; }
    // Appends the trait unless the executive has it already; a trait is visible to every
    // player, a flaw to none.
    virtual void addTrait(int32_t trait);
    // The strength of one of the executive's trait effects by trait number (whether or not
    // the executive has it).
    virtual int32_t getTraitValue(int32_t trait) const;
    virtual void setCompany(Company* company) { mMyCompany = company; }
    virtual void setCorp(Corporation* corp) { mMyCorp = corp; }

    // ---- Experience and levels ------------------------------------------------------------
    // The experience at which the next level is reached.
    virtual int32_t getXPNeeded() const;
    // Adds experience (SMART adds a tenth, rounded up; at most MAX_XP_GAIN per award) and
    // raises the level while enough is collected, below MAX_LEVEL. Each level gained may
    // bring a new trait and is announced when the executive has a corporation. The draws
    // go through the table of recorded draws (keys "trait" and "tr" + counter) when one is
    // given, else straight to the game's dice.
    virtual void addExperience(int32_t xp, util::HashVector* results);
    // Exactly the experience missing to the next level, without a table of draws.
    virtual void addLevel();

    // ---- Orders of the round ----------------------------------------------------------------
    // Two orders at the headquarters, one elsewhere, none without a company, while
    // kidnapped or while inactive; then an executive that is not kidnapped counts one
    // inactive round down.
    virtual void resetNumOrders();
    virtual int32_t getNumOrders() const { return mNumOrders; }
    virtual void useOrder() { --mNumOrders; }
    virtual void cancelOrder() { ++mNumOrders; }
    // The categories the executive may open this round (OrderConstants' nine); none for a
    // kidnapped executive or one without a company.
    virtual std::vector<bool> getOrderCategories() const;
    // The orders of one category the executive may give this round, one entry per order id
    // of the category; no array for a category outside 0..8. All false for a kidnapped
    // executive and for one without a company or corporation.
    virtual std::optional<std::vector<bool>> getOrders(int32_t category) const;
    // All 68 orders, indexed by order id.
    virtual std::vector<bool> getAllOrders() const;

    // ---- Criminal marks and state -----------------------------------------------------------
    virtual bool isKidnapped() const { return mKidnapped; }
    virtual bool isBribed() const { return mBribed; }
    virtual bool isBlackmailed() const { return mBlackmailed; }
    virtual void setBribed(bool bribed) { mBribed = bribed; }
    virtual void setKidnapped(bool kidnapped) { mKidnapped = kidnapped; }
    virtual void setBlackmailed(bool blackmailed) { mBlackmailed = blackmailed; }
    virtual int32_t getCoOptedTo() const { return mCoOptedTo; }
    virtual void setCoOptedTo(int32_t player) { mCoOptedTo = player; }
    // The cost after the FRUGAL discount (the cost itself without FRUGAL).
    virtual int32_t adjustCost(int32_t cost) const;
    virtual int32_t getInactiveFor() const { return mInactiveFor; }
    virtual void setInactiveFor(int32_t rounds) { mInactiveFor = rounds; }
    virtual void setHireDate(int32_t round) { mHireDate = round; }
    virtual int32_t getHireDate() const { return mHireDate; }
    virtual void addHistory(const std::shared_ptr<HistoryObject>& h);
    // The résumé itself.
    virtual const std::shared_ptr<HistorySet>& getHistory() const { return mResume; }
    // A copy of the executive as it stands now, as another machine reads it (its record
    // without links; not registered): what the host keeps in a phase's results or an
    // order's parameters for a new executive, so that a client replaying the phase starts
    // from the executive as it was made, not as the rest of the phase left it. The executive
    // itself (logged) when its record does not come back whole.
    std::shared_ptr<Executive> asRecorded();

    // ---- Generation and portraits (static) ----------------------------------------------------
    static std::shared_ptr<Executive> generateExec() { return generateExec(false); }
    // A new registered level-1 executive with one main trait, a free portrait of its type
    // and the portrait's name; prospects may also be GREEDY. None (logged) when no type it
    // may have has a free portrait or the registry refuses it.
    static std::shared_ptr<Executive> generateExec(bool prospect);
    // Three registered CEO candidates that share no trait, at the session's "ceo_level",
    // experience 0, visible to all; candidates drawn and rejected on the way are removed.
    // None when the portraits do not allow three (the candidates made are removed again).
    static std::vector<std::shared_ptr<Executive>> generateStarterSet();
    // Whether b has some trait number that a has.
    static bool shareTraits(const Executive& a, const Executive& b);
    // Takes the executive out of the registry and frees its portrait.
    static void removeExec(Executive* exec);
    // Free portraits, 0 .. 96.
    static int32_t numExecsAvailable();
    // Whether the type has a free portrait.
    static bool isTraitAvailable(int32_t type);
    // Frees every portrait.
    static void initPhotos();
    // Marks the portrait taken for an executive that is about to be registered (one that
    // arrived from another machine); indices outside the table change nothing.
    static void setPhotoTaken(int32_t type, int32_t photoIdx);
    // Takes the tuning values from the session where it has them.
    static void readFromSessionMgr();
    // The percentage bonus of a trait over a network branch: the trait's term for every
    // executive that has it, from the node up to the root.
    static int32_t traitInNetwork(int32_t trait, const Node* node);

    // The tuning values, replaced by the session's on the first generation: experience
    // factor, chance of a new trait per level gained in percent, salary rise per level
    // gained.
    static inline std::atomic<int32_t> XP_FACTOR{10};
    static inline std::atomic<int32_t> NEW_TRAIT_PCT{25};
    static inline std::atomic<int32_t> SALARY_PER_LEVEL{100};

    // The name shown for the executive (createName and setEvil set it from the "CEO" table);
    // it carries no other state, so it is open to those who name an executive directly.
    std::string mLastName;

private:
    // A new trait for a level gained: draws until a number the executive may take comes
    // up, -1 when every number has been rejected.
    int32_t drawNewTrait(util::HashVector* results) const;
    // One die of the given sides: recorded under key when there is a table, else straight.
    static int32_t draw(util::HashVector* results, const std::string& key, int32_t sides);
    // One unrecorded die of the game's dice.
    static int32_t roll(int32_t sides);
    // Takes or frees this executive's portrait entry.
    void claimPhoto();
    void releasePhoto();

    // Whether a generation has read the tuning values from the session.
    static inline std::atomic<bool> kInitialized{false};

    int32_t mLevel = 0;
    int32_t mExperiencePts = 0;
    int32_t mSalary = 0;
    int32_t mType = 0;
    int32_t mPhotoIdx = 0;
    std::vector<std::shared_ptr<Trait>> mTraitList;
    Company* mMyCompany = nullptr;
    Corporation* mMyCorp = nullptr;
    bool mKidnapped = false;
    int32_t mCoOptedTo = NO_ONE;
    PlayerFlags mVisibleTo;
    bool mBlackmailed = false;
    bool mBribed = false;
    int32_t mInactiveFor = 0;
    int32_t mHireDate = 0;
    int32_t mNumOrders = 0;
    std::shared_ptr<HistorySet> mResume;
};

}  // namespace vrk::ge
