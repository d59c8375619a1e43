/*
 * Vets a corporation that arrives during the set-up in two stages, each answering with a bool and
 * one text in why. foundedCorporation tests identity, skin, deals, list sizes and object ids and
 * returns at the first failure, since its later steps walk the lists that its earlier ones have
 * limited. asSetUpFounds compares the game values with the local corporation and the scenario,
 * handing each company to checkCompany and the headquarters' executive to checkChief, while a
 * Faults object keeps the first fault. It does not repeat the owner and id tests, so its approval
 * alone says nothing about those.
 */
#include "vrk/ge/SetUpChecks.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "platform/Strings.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge {

// Appends without clearing, so that the objects of several companies can be gathered in one list.
// Empty department slots are added too, because their Dept objects carry ids like the built ones.
void SetUpChecks::objectsOf(const Company& company, std::vector<const GameObjectImpl*>& out) {
    out.push_back(&company);
    for (int32_t i = 0; i < Company::MAX_DEPTS; ++i) out.push_back(&company.getDeptSlot(i));
    if (const Executive* exec = company.getExecutive()) out.push_back(exec);
}

// Takes the objects in order and stops at the first that fails; why is written only on failure.
bool SetUpChecks::newObjectsOf(int32_t seat, const std::vector<const GameObjectImpl*>& objects, std::string& why) {
    const GameObjMgr* registry = Mgr::getGameObjMgr();
    if (!registry) {
        why = "no game-object registry";
        return false;
    }
    // Widened before the multiplication so that a large seat number cannot overflow. The block is
    // half open: for seat 2 and a range size R, ids 2R to 3R - 1 pass and 3R fails.
    const int64_t first = static_cast<int64_t>(GameObjMgr::PLYR_RANGE_SIZE) * seat;
    std::set<int32_t> seen;
    for (const GameObjectImpl* object : objects) {
        const int32_t id = object->getID();
        const std::string what = object->className() + " " + std::to_string(id);
        if (id < first || id >= first + GameObjMgr::PLYR_RANGE_SIZE) {
            why = what + " was not made by seat " + std::to_string(seat) + "'s machine";
            return false;
        }
        // The registry lookup below cannot find this case: two new objects sharing an id would
        // both pass it while neither is registered.
        if (!seen.insert(id).second) {
            why = what + " comes twice";
            return false;
        }
        const GameObjectImpl* held = registry->getObject(id);
        // Compared by address, so an object that is already registered under its own id still
        // passes.
        if (held && held != object) {
            why = what + " is held by another object";
            return false;
        }
    }
    return true;
}

namespace {

// The first fault found, named with what was found and what the set-up leaves.
class Faults {
public:
    // Keeps a reference to the caller's string, which must outlive this object and stays untouched
    // while no fault is found.
    explicit Faults(std::string& why) : mWhy(why) {}
    bool ok() const { return mOk; }
    // Whether it holds; the first that does not names the fault.
    bool require(bool holds, const std::string& what) {
        // A later fault leaves the text alone but still returns false, so a caller can branch on
        // this very test whatever failed before it.
        if (!holds && mOk) {
            mOk = false;
            mWhy = what;
        }
        return holds;
    }
    // Both sides are 64 bits wide, so 32-bit fields compare with 64-bit products without
    // narrowing. For "company 12 cash", 5 and 0 the text reads "company 12 cash 5 where the set-up
    // leaves 0".
    bool expect(const std::string& what, int64_t value, int64_t expected) {
        return require(value == expected,
                       what + " " + std::to_string(value) + " where the set-up leaves " + std::to_string(expected));
    }

private:
    std::string& mWhy;
    bool mOk = true;
};

// A department slot as the set-up leaves it: built ones unused, product departments at
// the base quality and marked new (1) or not (-1), empty ones as new.
void checkDept(const Dept& d, int32_t slot, bool built, const std::string& company, Faults& f) {
    const std::string what = company + " slot " + std::to_string(slot);
    // The caller sets built for slots below the company's department count. With a count of 2,
    // slots 0 and 1 must be built and the rest empty, so a gap between departments is a fault.
    if (built) {
        f.require(d.mType >= CompanyConstants::PRODUCT && d.mType < CompanyConstants::NUM_DEPT_TYPES,
                  what + " of department type " + std::to_string(d.mType));
        f.require(!d.mUsed, what + " used");
        f.expect(what + " quality", d.mQuality, d.mType == CompanyConstants::PRODUCT ? CompanyConstants::BASE_QUALITY : 0);
        // Either mark passes for a built department of any type, while an empty slot must hold -1.
        f.require(d.mTargetId == -1 || d.mTargetId == 1, what + " aimed at " + std::to_string(d.mTargetId));
    } else {
        f.expect(what + " of department type", d.mType, CompanyConstants::NO_DEPT);
        // The flag runs the other way here: true in an empty slot, false in a built one.
        f.require(d.mUsed, what + " empty but not as new");
        f.expect(what + " quality", d.mQuality, 0);
        // A built department's upkeep is not tested in this function; checkCompany compares it
        // with a fresh calculation.
        f.expect(what + " upkeep", d.mUpkeep, 0);
        f.expect(what + " target", d.mTargetId, -1);
    }
    // From here on the same values are required of built and empty slots.
    f.expect(what + " upkeep multiplier", d.mUpkeepMult, 100);
    f.expect(what + " rounds inactive", d.mInactiveFor, 0);
    f.require(!d.mResearchingSuit && !d.mScrutinizing && !d.mResearchingDefense && !d.mLockdown && !d.mSecurePwds,
              what + " on a standing task");
    f.expect(what + " hush money", d.mHushMoney, 0);
    f.require(d.mEvidence.empty(), what + " holding evidence");
    f.expect(what + " lockout password", d.mLockoutPwd, 0);
    f.require(!d.mVirus, what + " holding a virus");
}

// A company founded in the set-up, off the board.
void checkCompany(Company& c, int32_t seat, const std::string& what, Faults& f) {
    f.require(!c.getNode() && c.getX() == 0 && c.getY() == 0, what + " stands on the board");
    // Each of these must be 0; the names serve only to word the fault.
    const std::pair<const char*, int32_t> none[] = {
        {"cash", c.getCash()},
        {"legal points", c.getLegalPts()},
        {"hacking points", c.getHackingPts()},
        {"ideas", c.getNumIdeas()},
        {"ideas for sale", c.getNumIdeasForSale()},
        {"product tiles", c.getProductTiles()},
        {"cash flow", c.getCashFlow()},
        {"upkeep of the round", c.getTurnUpkeep()},
        {"security forces", c.getNumSecForces()},
        {"bodyguards", c.getNumBodyguards()},
        {"executive defence", c.getExecDefense()},
        {"QA labs", c.getNumQALabs()},
        {"productivity", c.getProductivityMod()},
    };
    for (const auto& [name, value] : none) f.expect(what + " " + name, value, 0);
    // Derived rather than zero: two unused security departments give 60, none gives 0.
    f.expect(what + " defence", c.getDefensePct(), 30 * int64_t{c.getUnusedDepts(CompanyConstants::SECURITY)});
    f.require(!c.isAdCampaign() && !c.isUnderScrutiny() && !c.isLockdown() && !c.isSecurePwds() &&
                  !c.isSourceReleased() && !c.isBeingSued(),
              what + " with a flag of the rounds");
    f.require(!c.hasFirewall(), what + " with a firewall");
    const auto& events = c.getEventFlags();
    f.require(std::none_of(events.begin(), events.end(), [](bool b) { return b; }), what + " with an event flag");
    for (int32_t p = 0; p < Corporation::NUM_PLAYERS; ++p) {
        f.require(!c.isInfilComp(p) && !c.isInfilGuards(p), what + " infiltrated by seat " + std::to_string(p));
        // Visibility to the company's own seat passes either way.
        f.require(p == seat || !c.isVisibleTo(p), what + " visible to seat " + std::to_string(p));
    }
    // The pointer is tested first, so a missing history is a fault and is not dereferenced.
    f.require(c.getHistory() && c.getHistory()->getSize() == 0, what + " with a history");

    const int32_t n = c.getNumDepts();
    f.require(n >= 1 && n <= Company::MAX_DEPTS, what + " of " + std::to_string(n) + " departments");
    // Runs over all the slots, not just n, so that the empty ones are tested as well and a wrong n
    // cannot lead past the last slot.
    for (int32_t i = 0; i < Company::MAX_DEPTS; ++i) checkDept(c.getDeptSlot(i), i, i < n, what, f);
    f.require(c.getNumDepts(CompanyConstants::ADMIN) <= 1, what + " of two administrations");
    const int32_t products = c.getNumDepts(CompanyConstants::PRODUCT);
    // The quality is a total over the product departments: three of them must give three times the
    // base quality.
    f.expect(what + " quality", c.getProductQuality(), int64_t{CompanyConstants::BASE_QUALITY} * products);
    f.expect(what + " effective quality", c.getEffectiveQuality(), int64_t{CompanyConstants::BASE_QUALITY} * products);
    f.require(c.getType() == CompanyConstants::SPECIAL_TYPE || c.getType() == CompanyConstants::PRODUCT_TYPE ||
                  c.getType() == CompanyConstants::ADMIN_TYPE,
              what + " of building type " + std::to_string(c.getType()));
    // Guards the loops below: a department count above MAX_DEPTS has been recorded as a fault by
    // now, so n cannot overrun deptUpkeep. A corporation already refused is not recalculated
    // either.
    if (!f.ok()) return;
    // As its departments and executive give it.
    const int32_t upkeep = c.getUpkeep();
    // The upkeep that arrived is copied before calcUpkeep() overwrites it; without the copies the
    // comparisons would set the new values against themselves.
    std::array<int32_t, Company::MAX_DEPTS> deptUpkeep{};
    for (int32_t i = 0; i < n; ++i) deptUpkeep[static_cast<size_t>(i)] = c.getDeptSlot(i).mUpkeep;
    c.calcUpkeep();
    f.expect(what + " upkeep", upkeep, c.getUpkeep());
    for (int32_t i = 0; i < n; ++i)
        f.expect(what + " slot " + std::to_string(i) + " upkeep", deptUpkeep[static_cast<size_t>(i)],
                 c.getDeptSlot(i).mUpkeep);
}

// The chief as a starter set of the level makes him.
void checkChief(const Executive& e, int32_t level, const std::string& what, Faults& f) {
    f.expect(what + " level", e.getLevel(), level);
    // Grows in proportion to the level: a chief of level 3 earns three times the base salary.
    f.expect(what + " salary", e.getSalary(), int64_t{Executive::BASE_SALARY_PER_LEVEL} * level);
    f.expect(what + " experience", e.getExperience(), 0);
    const auto traits = e.getTraits();
    f.expect(what + " traits", static_cast<int64_t>(traits.size()), level >= Executive::SECOND_TRAIT_LEVEL ? 2 : 1);
    std::set<int32_t> numbers;
    for (const auto& t : traits) {
        // A missing trait becomes -1, which fails the range test below and is reported instead of
        // being dereferenced.
        const int32_t num = t ? t->getTraitNum() : -1;
        // The insertion comes last, so only numbers in range enter the set. A repeated number
        // fails there: with traits 3 and 3 the second is the fault.
        f.require(num >= 0 && num < Executive::NUM_TYPES && numbers.insert(num).second,
                  what + " trait " + std::to_string(num));
    }
    // The type must also be among the traits he holds, and its upper limit is GREEDY rather than
    // the NUM_TYPES that limits trait numbers.
    f.require(e.getType() >= 0 && e.getType() < Executive::GREEDY && e.hasTrait(e.getType()),
              what + " of type " + std::to_string(e.getType()));
    f.require(e.getPhotoIdx() >= 0 && e.getPhotoIdx() < Executive::NUM_PHOTOS,
              what + " portrait " + std::to_string(e.getPhotoIdx()));
    f.require(!e.isKidnapped() && !e.isBribed() && !e.isBlackmailed() && e.getCoOptedTo() == Executive::NO_ONE,
              what + " marked by a crime");
    // Every placing of the chief counts a round of inactivity down, below 0 as well.
    f.require(e.getInactiveFor() <= 0, what + " inactive for " + std::to_string(e.getInactiveFor()) + " rounds");
    f.expect(what + " hire date", e.getHireDate(), 0);
    f.require(e.getHistory() && e.getHistory()->getSize() == 0, what + " with a résumé");
}

}  // namespace

// The starting values are read from local instead of constants, so local must still hold them when
// this is called. The corporation's own fields come first, then its companies, then the totals
// over them.
bool SetUpChecks::asSetUpFounds(Corporation& corp, const Corporation& local, const QLZState& state, std::string& why) {
    Faults f(why);
    const int32_t seat = local.getIndex();
    const PlayerSetupInfo& setup = state.getPlayerSetup();

    const std::string& ticker = corp.getTicker();
    f.require(!corp.getName().empty(), "no name");
    // The length is counted in UTF-16 units, not bytes, so ticker.size() would not serve here.
    f.require(state.isTickerFree(ticker, seat) && platform::str::utf16Length(ticker) <= Corporation::MAX_TICKER_LENGTH &&
                  std::none_of(ticker.begin(), ticker.end(), [](char c) { return c == ' ' || c == '\t'; }),
              "ticker \"" + ticker + "\", which it may not take");
    f.require(corp.getCultureId() >= Corporation::NONE && corp.getCultureId() <= Corporation::RANDOM,
              "culture " + std::to_string(corp.getCultureId()));
    f.require(!corp.isEvilSoft(), "the rival's flag");
    f.expect("cash", corp.getCash(), local.getCash());
    f.expect("stock price", corp.getStockPrice(), local.getStockPrice());
    f.expect("market share", corp.getMarketShare(), local.getMarketShare());
    f.expect("ideas", corp.getNumIdeas(), local.getNumIdeas());
    f.expect("difficulty", corp.getDifficulty(), local.getDifficulty());
    f.expect("position", corp.getPositionNum(), local.getPositionNum());
    f.expect("password", corp.getPassword(), local.getPassword());
    f.expect("round of the password", corp.getPwdChangeRound(), local.getPwdChangeRound());
    for (int32_t p = 0; p < Corporation::NUM_PLAYERS; ++p) {
        const std::string of = " of seat " + std::to_string(p);
        f.expect("defence points against seat " + std::to_string(p), corp.getDefensePts(p), 0);
        f.expect("stolen password" + of, corp.getStolenPassword(p), 0);
        f.expect("crime modifier against seat " + std::to_string(p), corp.getNextCrimeMod(p), 0);
    }
    f.expect("defence points against the justice department", corp.getDefensePts(QLZState::JUSTICE_DEPT), 0);
    for (int32_t party = 0; party < Corporation::NUM_PARTIES; ++party)
        f.require(!corp.isBeingSuedBy(party), "a suit of party " + std::to_string(party));
    f.require(!corp.isBlackmail() && !corp.isLawyerBloat() && !corp.hasBoredHackers(), "a flag of a calamity");
    // A missing list counts as no suits, whereas a missing summary or history in the next test is
    // a fault.
    f.require(!corp.getPendingSuits() || corp.getPendingSuits()->size() == 0, "suits of its own");
    f.require(!corp.getNetwork(), "a network");
    f.require(corp.getExecutiveSummary() && corp.getExecutiveSummary()->getSize() == 0 && corp.getHistory() &&
                  corp.getHistory()->getSize() == 0,
              "a history");

    const Corporation::CompanyList& companies = corp.getCompVector();
    f.expect("companies", corp.getNumCompanies(), setup.mNumCompanies);
    int64_t depts = 0;
    std::set<int32_t> slots;
    // Any fault so far, even one in the fields above, ends the walk. The department total is then
    // incomplete, but the text of the first fault stands.
    for (size_t i = 0; i < companies.size() && f.ok(); ++i) {
        Company& c = *companies[i];
        const bool hq = i == 0;
        const std::string what = "company " + std::to_string(c.getID());
        // Only the first company may be the headquarters, and it must be; the comparison covers
        // both mistakes.
        f.require(c.isHQ() == hq, what + (hq ? " is not the headquarters" : " is a second headquarters"));
        const int32_t slot = c.getSlotNum();
        // Name slots 0, 2, 1 pass, as the order of the others is free; 0, 2, 2 fails at the third
        // company. The set holds only the slots of companies after the headquarters.
        f.require((hq ? slot == 0 : slot > 0 && slots.insert(slot).second) && corp.isSlotTaken(slot),
                  what + " in name slot " + std::to_string(slot));
        const Executive* e = c.getExecutive();
        if (hq) {
            f.require(c.getNumDepts(CompanyConstants::ADMIN) == 1, what + " without its administration");
            // Leaves the loop at once because the lines below dereference the chief.
            if (!f.require(e != nullptr, what + " without a chief")) break;
            f.expect("chief id", corp.getCeoId(), e->getID());
            // The scenario's level is brought into 1..MAX_LEVEL before the comparison, so a
            // scenario level of 0 expects a chief of level 1.
            checkChief(*e, std::clamp(setup.mCEOLevel, 1, Executive::MAX_LEVEL), "chief " + std::to_string(e->getID()), f);
        } else {
            f.require(!e, what + " with an executive");
        }
        checkCompany(c, seat, what, f);
        depts += c.getNumDepts();
    }
    // The reverse of the test in the loop: there each company's slot had to be marked taken, here
    // each mark needs a company. With slots 1 and 2 in use, a mark on slot 3 is a fault.
    for (int32_t s = 1; s < Corporation::MAX_COMPANIES; ++s)
        f.require(!corp.isSlotTaken(s) || slots.count(s), "name slot " + std::to_string(s) + " taken by no company");
    // Only the sum is fixed by the scenario: for 7 departments, two companies may hold 4 and 3 or
    // 5 and 2.
    f.expect("departments", depts, setup.mNumDepts);
    return f.ok();
}

bool SetUpChecks::foundedCorporation(Corporation& corp, const Corporation& local, int32_t sender, std::string& why) {
    // Returns false so that a failed test can set the text and leave in one statement.
    const auto fail = [&](const std::string& text) {
        why = text;
        return false;
    };
    if (corp.getID() != local.getID())
        return fail("corporation " + std::to_string(corp.getID()) + " is not seat " + std::to_string(local.getIndex()) + "'s");
    if (corp.getSkin() < 0 || corp.getSkin() >= static_cast<int32_t>(QLZState::COLORS.size()))
        return fail("skin " + std::to_string(corp.getSkin()));
    // Null entries in the list are passed over; only an actual deal refuses the corporation.
    for (const DiplomacyObject* deal : corp.getProposals())
        if (deal) return fail("a deal made before the game");
    // Only the upper limit matters here, before the companies are walked; asSetUpFounds compares
    // the exact number.
    if (corp.getNumCompanies() > Corporation::MAX_COMPANIES)
        return fail(std::to_string(corp.getNumCompanies()) + " companies");
    std::vector<const GameObjectImpl*> objects;
    for (const Company* c : corp.getCompVector()) {
        if (c->getOwner() != local.getIndex()) return fail("company " + std::to_string(c->getID()) + " of another seat");
        if (c->getNumDepts() > Company::MAX_DEPTS) return fail("company " + std::to_string(c->getID()) + " of too many departments");
        objectsOf(*c, objects);
    }
    // One list for all the companies, so an id shared between two of them is found as well. The
    // ids are measured against the sender's block, while the owners above are measured against
    // local's seat.
    return newObjectsOf(sender, objects, why);
}

}  // namespace vrk::ge
