/*
 * Answers what an order costs and which orders of a category are open to a player. An id or
 * category is first mapped to its cost table, and the position in that table is the id minus the
 * category's first id. getOrders filters by departments and budget, then applies the special rules
 * of single orders on top, so the order of those two steps matters.
 */
#include "vrk/ge/OrderCosts.h"

#include "platform/Numeric.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"

namespace vrk::ge {

using OC = OrderConstants;

// Taken from the table itself, so an unknown category, whose table is empty, gives 0.
int32_t OrderCosts::getNumOrders(int32_t category) { return static_cast<int32_t>(costTable(category).size()); }

int32_t OrderCosts::getFirstOrder(int32_t category) {
    switch (category) {
        case OC::CORPORATE: return OC::CORPORATE_IDX;
        case OC::MARKETING: return OC::MARKETING_IDX;
        case OC::RnD: return OC::RnD_IDX;
        case OC::ADMIN: return OC::ADMIN_IDX;
        case OC::HR: return OC::HR_IDX;
        case OC::ACQUISITIONS: return OC::ACQ_IDX;
        case OC::LEGAL: return OC::LEGAL_IDX;
        case OC::CRIMINAL: return OC::CRIMINAL_IDX;
        case OC::HACKING: return OC::HACKING_IDX;
        default: return OC::NO_ORDER;
    }
}

// The spans point at static constexpr arrays, so they stay valid for the whole run of the program.
std::span<const int32_t> OrderCosts::costTable(int32_t category) {
    switch (category) {
        case OC::CORPORATE: return CORP_COST;
        case OC::MARKETING: return MARKETING_COST;
        case OC::RnD: return RnD_COST;
        case OC::ADMIN: return ADMIN_COST;
        case OC::HR: return HR_COST;
        case OC::ACQUISITIONS: return ACQ_COST;
        case OC::LEGAL: return LEGAL_COST;
        case OC::CRIMINAL: return CRIMINAL_COST;
        case OC::HACKING: return HACKING_COST;
        default: return {};
    }
}

int32_t OrderCosts::getBaseCost(int32_t orderNum) {
    if (orderNum == OC::NO_ORDER) return 0;
    // A negative id other than NO_ORDER lies before the first table: no cost can be named.
    if (orderNum < 0) return -1;
    // The history-only ids (68 up) are no orders and cost nothing.
    if (orderNum >= OC::NUM_ORDERS) return 0;
    // Goes from the highest category down, so the first match is the right one. Id 53 stops at
    // CRIMINAL (first id 40) and reads entry 13, which is 6000.
    for (int32_t category = OC::NUM_CATEGORIES - 1; category >= 0; --category) {
        const int32_t first = getFirstOrder(category);
        if (orderNum >= first) return costTable(category)[static_cast<size_t>(orderNum - first)];
    }
    return -1;
}

int32_t OrderCosts::frugalCost(int32_t cost, int32_t level) {
    const float factor = 1.0f - 0.02f * static_cast<float>(level);
    return platform::num::f2i(factor * static_cast<float>(cost));
}

int32_t OrderCosts::modifyCost(int32_t cost, const Executive* exec) { return exec ? exec->adjustCost(cost) : cost; }

std::optional<std::vector<bool>> OrderCosts::getOrders(int32_t category, std::span<const int32_t> deptCounts,
                                                       int32_t budget) {
    // Stays 0 without a game state, which makes HIRE_OUTSIDE_FIRM unavailable.
    int32_t activePlayers = 0;
    if (auto* state = QLZState::current()) activePlayers = state->getActivePlayerCount();
    return getOrders(category, deptCounts, budget, activePlayers);
}

std::optional<std::vector<bool>> OrderCosts::getOrders(int32_t category, std::span<const int32_t> deptCounts,
                                                       int32_t budget, int32_t activePlayers) {
    const std::span<const int32_t> costs = costTable(category);
    if (costs.empty()) return std::nullopt;

    auto deptCount = [&](int32_t type) {
        return type >= 0 && static_cast<size_t>(type) < deptCounts.size() ? deptCounts[static_cast<size_t>(type)] : 0;
    };

    std::vector<bool> available(costs.size(), false);
    // The corporate orders need no department; every other category needs one of the
    // department type with the category's number.
    if (category == OC::CORPORATE || deptCount(category) > 0) {
        // A free order stays available even when the budget is negative; a priced one may use up
        // the budget exactly.
        for (size_t i = 0; i < costs.size(); ++i) available[i] = costs[i] == 0 || costs[i] <= budget;
    }

    // Expects an order id of the category being tested, since the index is not checked against the
    // vector's size.
    auto set = [&](int32_t orderNum, bool value) {
        available[static_cast<size_t>(orderNum - getFirstOrder(category))] = value;
    };
    const bool fewDepts = deptCount(category) < MIN_DEPTS_FOR_BIG_ORDERS;
    switch (category) {
        case OC::MARKETING:
            // Can only withdraw the order, never grant it. With three departments and a budget of
            // 2500 the first pass allows all of MARKETING, then this drops AD_CAMPAIGN.
            if (fewDepts) set(OC::AD_CAMPAIGN, false);
            break;
        case OC::ADMIN:
            // Hiring an outside firm needs an opponent, not a department or money.
            set(OC::HIRE_OUTSIDE_FIRM, activePlayers >= 2);
            break;
        case OC::LEGAL:
            if (fewDepts) set(OC::PATENT_RULING, false);
            break;
        case OC::HACKING:
            if (fewDepts) set(OC::NETWORK_FIREWALL, false);
            break;
        default:
            break;
    }
    return available;
}

}  // namespace vrk::ge
