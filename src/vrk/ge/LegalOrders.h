#pragma once

#include <cstdint>
#include <memory>

namespace vrk::ge {

class Node;
class Order;

// The resolvers of the legal orders a corporation gives to defend itself and to patent
// its market, and the resolution of the legal side of the game that is not an order of
// its own. Static operations only; clock thread. Every resolver keeps the contract of
// OrderResolvers.h and the shared rules of RegularOrders.h (the order's company acts and
// its corporation pays). A department an order names must stand in a company of the
// ordering corporation; a rival named for a defence must be a seat (0..5) or the justice
// department (8).
class LegalOrders {
public:
    static constexpr const char* CNAME = "LegalOrders";
    static constexpr int DEBUG_LEVEL = 1;

    static constexpr const char* UNUSED_LEGAL = "Unused Legal";
    static constexpr const char* ENOUGH_LEGAL_PTS = "Enough legal pts";
    // Most legal points an outside firm sells in one order, and its price per point.
    static constexpr int32_t MAX_FIRM_PTS = 1000;
    static constexpr int32_t FIRM_PRICE_PER_PT = 10;
    // Legal points a patent or a dispute costs per tile named.
    static constexpr int32_t PTS_PER_TILE = 50;
    // Legal points a department that stands down costs its own company.
    static constexpr int32_t STAND_DOWN_PTS = 100;
    // The cost field of the records of the standing legal tasks.
    static constexpr int32_t TASK_RECORD_COST = 100;
    static constexpr int32_t RULING_LEGALS = 4;
    // Owners a dispute can tell of it: the seats and one more.
    static constexpr int32_t DISPUTED_OWNERS = 7;

    // LEGAL_DEFENSE: the company's whole stock L of legal points becomes L / 2 defence
    // against "enemyCorpIdx", for L / 4 cash.
    static bool legalDefense(const std::shared_ptr<Order>& order, bool execute);
    // RESEARCH_DEFENSE: the legal department "deptId" researches a defence against
    // "enemyCorpIdx" from the next round on.
    static bool researchDefense(const std::shared_ptr<Order>& order, bool execute);
    // HIRE_OUTSIDE_FIRM: "LPs" (kept in 0..1000) defence points against "enemyCorpId" at
    // 10 each. Filed with the executive only.
    static bool hireOutsideFirm(const std::shared_ptr<Order>& order, bool execute);
    // LEGAL_SCRUTINY: the legal department "deptId" keeps the company under scrutiny from
    // the next round on.
    static bool legalScrutiny(const std::shared_ptr<Order>& order, bool execute);
    // CLEAR_SCRUTINY: the legal department "deptId" stands down from its task; its own
    // company pays 100 legal points and the order's company Company::LEGAL_PTS_DEPT.
    static bool clearScrutiny(const std::shared_ptr<Order>& order, bool execute);

    // ESTABLISH_PATENT: the legal department "deptId" patents the "tiles" the company's
    // owner holds; 50 legal points of the department's company per tile named.
    static bool establishPatent(const std::shared_ptr<Order>& order, bool execute);
    // DISPUTE_PATENT: the legal department "deptId" lifts the patents of the "tiles";
    // tiles of the owner that co-opted the executive and ownerless ones are passed over.
    // Each owner that lost a patent hears of it once. 50 points per tile named.
    static bool disputePatent(const std::shared_ptr<Order>& order, bool execute);
    // PATENT_RULING: four unused legal departments among "depts"; every tile the company
    // serves is patented, for 1000 cash.
    static bool patentRuling(const std::shared_ptr<Order>& order, bool execute);
    // Deepest branch that severing walks (a deeper one is a damaged tree).
    static constexpr int32_t MAX_BRANCH_DEPTH = 64;

    LegalOrders() = delete;

    // When one of parent's child slots holds a node of child's company, child's whole
    // branch leaves its corporation (severNodeFromCorp) and then leaves parent. Otherwise,
    // and for a missing node, nothing happens.
    static void severBranch(Node* parent, Node* child);
    // The node's company and every company below it leave their corporation and become
    // startups, the deepest first; their executives go to the executive pool. The node's
    // children are taken off it on the way.
    static void severNodeFromCorp(Node* node);

private:
    static void severNodeFromCorp(Node* node, int32_t depth);
};

}  // namespace vrk::ge
