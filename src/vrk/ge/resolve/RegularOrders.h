#pragma once

#include <cstdint>
#include <memory>

namespace vrk::ge {

class Company;
class Node;
class Order;

}  // namespace vrk::ge

namespace vrk::ge::resolve {

// The resolvers of the corporate orders that build, remove and move departments:
// BUILD_PRODUCT, the eight department builders (the order id is the department type),
// BUILD_NEW_COMPANY, DOWNSIZE_DEPT and TRANSFER_DEPT. Static operations only; they run on
// the clock thread during order processing (and in the order builders, which only test)
// and take no lock.
// Every resolver keeps the contract of OrderResolvers.h; what they share:
//  - the order's company is mTargetCompId and pays through its corporation; the executive
//    is mExecId;
//  - a cost goes through OrderCosts::modifyCost with the executive before it is tested and
//    paid, and the executive gains cost / 100 experience with the order's parameter map;
//  - the record of an executed order is filed with the executive and the company named.
// A resolver throws on a broken world (no company, executive or corporation); the order
// processing catches it per order.
class RegularOrders {
public:
    static constexpr const char* CNAME = "RegularOrders";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 1;

    // Names of the preconditions that several resolvers test.
    static constexpr const char* CAN_AFFORD_COST = "Can afford cost";
    static constexpr const char* CAN_EXPAND = "Target comp can expand";
    static constexpr const char* UNUSED_DEPT = "Unused dept / correct type";

    static constexpr int32_t PR_COST_PER_PCT = 500;
    static constexpr int32_t AD_CAMPAIGN_DEPTS = 4;

    // Where BUILD_NEW_COMPANY leaves the company it made, for the replays on other machines.
    static constexpr const char* NEW_COMPANY_KEY = "newComp";
    // The value of the record of a company built.
    static constexpr int32_t NEW_COMPANY_VALUE = 42;

    RegularOrders() = delete;

    // BUILD_PRODUCT: a product department for the company, paid with one of its
    // corporation's ideas.
    static bool buildProduct(const std::shared_ptr<Order>& order, bool execute);
    // BUILD_MARKETING .. BUILD_COMP_CORE: a department of the type for the company at the
    // company's own price (Company::costOfNewDept). A missing company answers false at once,
    // without a record.
    static bool buildDept(int32_t type, const std::shared_ptr<Order>& order, bool execute);
    // BUILD_NEW_COMPANY: a new company of the corporation with a first department of
    // "deptType", placed on ("destX", "destY") and linked into the network. The machine that
    // first resolves the order makes the company and leaves it under "newComp"; a replay
    // elsewhere takes that one instead of making a second. A department type outside the
    // known ones or a tile off the board fails the order before anything is paid. The
    // record goes with the new company, not the ordering one.
    static bool buildNewCompany(const std::shared_ptr<Order>& order, bool execute);
    // DOWNSIZE_DEPT: removes the company's department "deptNo" (a department id; one of
    // another company is refused). The corporation's stock rises by 1 / (departments left);
    // a security department's hush money may become a scandal; the last computer core or
    // legal department takes the company's points with it.
    static bool downsizeDept(const std::shared_ptr<Order>& order, bool execute);
    // TRANSFER_DEPT: the department "srcDeptId" of the company moves to "destCompId",
    // another company of the same corporation. An administration takes the company's
    // executive along; the last computer core or legal department takes the points. Two
    // records: one on the executive and the source, one on the destination only.
    static bool transferDept(const std::shared_ptr<Order>& order, bool execute);

    // ---- Acquisitions --------------------------------------------------------------------------
    // Each needs "deptId", an unused acquisitions department of the ordering company.
    static constexpr const char* UNUSED_ACQ = "Unused dept / correct type";

    // DUE_DILIGENCE (an intelligence order): the company investigated (mTargetCompId)
    // becomes visible to the owner of the executive's company; the department is used.
    static bool dueDiligence(const std::shared_ptr<Order>& order, bool execute);
    // BUY_BACK_STOCK: costs 100 x stock price x "multiplier" (at least 1); the price rises
    // by 10 % per multiple. The department stays unused.
    static bool buyBackStock(const std::shared_ptr<Order>& order, bool execute);
    // POISON_PILL: the company's department "targetDeptId" (not a product department, and
    // of the company) has its upkeep quadrupled; the acquisitions department is used.
    static bool poisonPill(const std::shared_ptr<Order>& order, bool execute);

    // ---- Takeovers ---------------------------------------------------------------------------
    // Both resolvers read "enemyCompId" (the company to take over), "bid" and "deptId". The
    // target's minimum price is 100 per department of its network, for a corporation's
    // company times the stock price and raised by stalwart executives above it; the cost is
    // the bid, lowered by the acquirer's ZORVANE executives, then modifyCost. Neither takes
    // a company of the acquirer's own corporation, nor a bid of 0 or less, nor acts for an
    // executive co-opted by the target's owner.
    // What the takeover charges for a bid: lowered by the ZORVANE executives above the
    // acquiring company, then modifyCost with the executive. The order editor shows it.
    static int32_t acquisitionCost(const Executive& exec, const Company& acquirer, int32_t bid);
    static constexpr const char* VALID_PATH = "Valid network path";
    static constexpr const char* UNDER_TEN = "Number of companies < 10";

    // ACQUIRE_COMPANY: only places the bid into the target's auction (making the auction
    // when there is none); a bid of twice the minimum price makes it mandatory and drops
    // the lower bids as failed. Nothing is paid or marked. A refusal leaves "errCode": the
    // first failed precondition's (0, 1, 2, 4), 5 for the acquirer's own company, 6 for a
    // co-opted executive. Catches and logs its failures.
    static bool acquireCompany(const std::shared_ptr<Order>& order, bool execute);
    // The takeover of an accepted bid, tested again: the acquirer pays; the target and every
    // company below it change hands; the target hangs below the acquirer's best node
    // (shortest route, the first of equal ones) with ids that every machine gives alike;
    // taking a headquarters absorbs its corporation. A target gone is a failed precondition;
    // a broken world (no acquirer, executive or corporation) throws.
    static bool acquireExecute(const std::shared_ptr<Order>& order, bool execute);
    // Hands every company below the node to the seat, each before those below it.
    static void acquireChildren(Node* node, int32_t owner);
    // Hands one company to the seat; its network links stay as they are.
    static void acquireChild(Company* company, int32_t owner);

    // ---- Marketing and research -------------------------------------------------------
    // A department a resolver below names ("deptId", or each of "depts") must stand in a
    // company of the ordering corporation.
    // CORPORATE_PR: 500 per percent ("numPct", at least 1) and a marketing department; the
    // stock price rises by that percentage, in single precision, truncated.
    static bool corporatePR(const std::shared_ptr<Order>& order, bool execute);
    // AD_CAMPAIGN: four unused marketing departments among "depts" and a product; the
    // company advertises this round and every listed department is used.
    static bool majorAdCampaign(const std::shared_ptr<Order>& order, bool execute);
    // CREATE_IDEA: a research department; an idea for the corporation, or with "auction"
    // one for the company to auction.
    static bool createIdea(const std::shared_ptr<Order>& order, bool execute);
    // RELEASE_SOURCE: a company with products releases its source; its research department
    // stays free and the executive learns nothing.
    static bool releaseSource(const std::shared_ptr<Order>& order, bool execute);
    // BUILD_QA_LAB: a research department adds a quality-assurance lab to the company.
    static bool buildQALab(const std::shared_ptr<Order>& order, bool execute);

    // ---- Repositioning ---------------------------------------------------------------------
    static constexpr const char* OWN_COMPANY = "Own company";
    static constexpr const char* VALID_TARGET = "Valid target tile";
    static constexpr const char* ENOUGH_MARKETING = "Enough marketing depts";
    static constexpr const char* PATH_TO_PARENT = "Valid path to parent";
    static constexpr const char* PATH_TO_CHILDREN = "Valid path to children";

    // REPOSITION_COMP: the company (one of the executive's corporation's, in its network)
    // moves to ("destX", "destY"), a tile on the board at most one square from its own,
    // with "numDepts" (at least 1) unused marketing departments among "depts". The move is
    // tried on the live board: the new route from the parent and those to the children,
    // each search seeing the routes found before it. The trial leaves board, network and
    // registry exactly as it found them; a valid executed order then lays the routes it
    // found, which take the ids of the routes into their companies (see QLZState's
    // placement ids). A failed order leaves "errCode": 5 not the corporation's company,
    // 3 tile, 1 departments, 2 a route. The game screen calls it with execute false.
    static bool repositionComp(const std::shared_ptr<Order>& order, bool execute);

    // ---- Administration ---------------------------------------------------------------------
    // Each needs "deptId", an unused administration department of the ordering corporation.
    // A company or executive that an order names besides its own company must be one of
    // the ordering corporation's.
    static constexpr const char* UNUSED_ADMIN = "Unused Admin";
    static constexpr const char* SRC_HAS_EXEC = "Src comp has exec";
    static constexpr const char* NOT_KIDNAPPED = "Exec not kidnapped";
    static constexpr const char* LOOPING = "Looping network";
    static constexpr int32_t TRAINING_COST_PER_XP = 50;

    // MOVE_EXEC: the company's own executive (not one above it) moves to "destCompId", a
    // company without executive but with an administration department. Not from the
    // headquarters.
    static bool moveExec(const std::shared_ptr<Order>& order, bool execute);
    // EXEC_TRAINING: "targetExecId", an executive in one of the corporation's companies,
    // gains "numXPs" (at least 1) experience for 50 each.
    static bool execTraining(const std::shared_ptr<Order>& order, bool execute);
    // RESTRUCTURE_CORP: the company and everything below it hang under "parentCompId" along
    // a new route. The route is searched with the company's old line lifted; the board and
    // network are left as they were. The new route takes the id of the company's placement
    // route. False at once, without record, when the company, its node, its parent's route
    // to it or the new parent is missing. A failed order leaves "errCode": 2 a route or a
    // loop, 1 the department, 5 a company not the corporation's.
    static bool restructureCorp(const std::shared_ptr<Order>& order, bool execute);
    // SWAP_EXECS: the executives of the company and of "comp2Id" (another company of the
    // corporation) change places; the corporation's CEO is whoever then runs the
    // headquarters (unchanged when nobody does).
    static bool swapExecs(const std::shared_ptr<Order>& order, bool execute);
    // Whether q lies outside the branch below c: no company above q is c. A tree whose walk
    // up meets a node twice counts as a loop (false).
    static bool stupidUserCheck(const Company& c, const Company& q);

    // ---- Human resources --------------------------------------------------------------------
    // Each needs "deptId", an unused human-resources department of the ordering corporation.
    static constexpr const char* UNUSED_HR = "Unused HR";
    static constexpr const char* CAN_ADD_EXEC = "Comp can add exec";
    static constexpr int32_t PROSPECT_COST = 500;
    static constexpr int32_t MAX_PROSPECTS = 10;
    static constexpr int32_t HIRE_COST_PER_LEVEL = 100;
    static constexpr int32_t STEAL_OFFER_PER_LEVEL = 150;
    // Where FIND_PROSPECT leaves the i-th executive it made: this prefix and i.
    static constexpr const char* PROSPECT_KEY = "prospect";

    // FIND_PROSPECT: "numProspects" (1..10) executives for the company's owner to see: the
    // pool's hidden ones first, in pool order, then new ones. The machine that first
    // resolves the order makes them and leaves them under "prospect" + i; a replay takes
    // those. When no executive can be made, the rest are not made (logged).
    static bool findProspect(const std::shared_ptr<Order>& order, bool execute);
    // HIRE_PROSPECT: the pool's executive "newExecId" joins the company for 100 per level.
    static bool hireProspect(const std::shared_ptr<Order>& order, bool execute);
    // STEAL_EXEC: "offerAmount" (at least 150 per level, affordable, not paid) lures
    // "enemyExecId", who runs a company of another corporation, with the stored die "pct"
    // against the raise in percent (100 for a salary of 0 or less); LOYAL never goes,
    // GREEDY always, and nobody for an executive co-opted by the target's corporation.
    // The answer is the preconditions', whatever the die.
    static bool stealExec(const std::shared_ptr<Order>& order, bool execute);
    // FIRE_EXEC: the company's executive (not the ordering one, not at the headquarters)
    // goes to the pool.
    static bool fireExec(const std::shared_ptr<Order>& order, bool execute);
};

}  // namespace vrk::ge::resolve
