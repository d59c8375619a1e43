/*
 * Holds the prices of orders and the rules for which orders are open to literal tables of expected
 * values. Each test feeds its rows straight into the static functions of OrderCosts, so no game or
 * registry is set up, and only the discount test makes an Executive. A base cost comes from the
 * order id, the discount from the executive's level and trait, and availability from department
 * counts, budget and number of active players together.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "vrk/ge/Executive.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderCosts.h"

using vrk::ge::Executive;
using vrk::ge::OrderConstants;
using vrk::ge::OrderCosts;

namespace {

using Counts = std::array<int32_t, 9>;

TEST(OrderCostsTest, BaseCosts) {
    struct Case {
        int32_t order;
        int32_t cost;
    };
    // The id -5 must give -1 while NO_ORDER gives 0, so a caller can tell an id without a price
    // from an order that is free.
    const Case cases[] = {
        {OrderConstants::NO_ORDER, 0},        {-5, -1},  {OrderConstants::BUILD_PRODUCT, 0},
        {OrderConstants::BUILD_ADMIN, 2000},  {OrderConstants::BUILD_NEW_COMPANY, 7500},
        {OrderConstants::TRANSFER_DEPT, 2000}, {OrderConstants::AD_CAMPAIGN, 2500},
        {OrderConstants::CREATE_IDEA, 1000},  {OrderConstants::HIRE_PROSPECT, 100},
        {OrderConstants::ACQUIRE_COMPANY, 100}, {OrderConstants::PATENT_RULING, 1000},
        {OrderConstants::SECURITY_FORCE, 500}, {OrderConstants::PURGE, 10000},
        {OrderConstants::KIDNAP_EXEC, 6000},  {OrderConstants::LEAK_EVIDENCE, 0},
        {OrderConstants::FIREWALL, 100},      {OrderConstants::NETWORK_FIREWALL, 400},
        {OrderConstants::SCOPE, 50},          {OrderConstants::DESTROY_FIREWALL, 0},
        {OrderConstants::SELL_COMPANY, 0},    {OrderConstants::CORP_FOUNDED, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(OrderCosts::getBaseCost(c.order), c.cost) << "order " << c.order;

    // The tables line up with the catalogue: every order id of a category is found in its
    // category's table.
    int32_t ids = 0;
    for (int32_t category = 0; category < OrderConstants::NUM_CATEGORIES; ++category)
        ids += OrderCosts::getNumOrders(category);
    // The sum catches a row missing from or added to one table, but not a row moved from one
    // category to another, which leaves the total the same. The next check narrows that gap by
    // fixing where the hacking orders begin.
    EXPECT_EQ(ids, OrderConstants::NUM_ORDERS);
    EXPECT_EQ(OrderCosts::getFirstOrder(OrderConstants::HACKING), OrderConstants::HACKING_IDX);
}

// The discount is taken in single precision. Where the single-precision factor is
// multiplied in double precision instead, most products land just below the whole number
// and truncation loses one (the last column): these cases catch that.
TEST(OrderCostsTest, FrugalCostsAreTakenInSinglePrecision) {
    struct Case {
        int32_t cost;
        int32_t level;
        int32_t expected;
        int32_t inDouble;
    };
    // At level 3 the factor is 1 - 0.06 = 0.94, so 1000 becomes 940, against 939 in double
    // precision. The rows 150 at level 1, 1000 at level 10 and 0 give the same result either way,
    // so they fix the plain result and cannot tell the two methods apart.
    const Case cases[] = {
        {1000, 3, 940, 939},   {1000, 5, 900, 899},    {150, 1, 147, 147}, {1000, 10, 800, 800},
        {7500, 2, 7200, 7199}, {10000, 9, 8200, 8199}, {500, 6, 440, 439}, {2500, 3, 2350, 2349},
        {6000, 5, 5400, 5399}, {0, 4, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OrderCosts::frugalCost(c.cost, c.level), c.expected) << c.cost << " at level " << c.level;
        const float factor = 1.0f - 0.02f * static_cast<float>(c.level);
        // This tests the table and not OrderCosts: it proves that the row really separates the two
        // precisions where its last two columns differ.
        EXPECT_EQ(static_cast<int32_t>(static_cast<double>(factor) * c.cost), c.inDouble)
            << c.cost << " at level " << c.level << " in double precision";
    }
}

TEST(OrderCostsTest, ModifyCostAppliesOnlyTheFrugalDiscount) {
    auto exec = std::make_shared<Executive>();
    exec->setLevel(3);
    // Without an executive the cost passes through unchanged. Level 3 alone and the BANKER trait
    // change nothing either; with FRUGAL the same level takes off 6 percent.
    EXPECT_EQ(OrderCosts::modifyCost(1000, nullptr), 1000);
    EXPECT_EQ(OrderCosts::modifyCost(1000, exec.get()), 1000);
    exec->addTrait(Executive::BANKER);
    EXPECT_EQ(OrderCosts::modifyCost(1000, exec.get()), 1000);
    exec->addTrait(Executive::FRUGAL);
    EXPECT_EQ(OrderCosts::modifyCost(1000, exec.get()), 940);
    EXPECT_EQ(exec->adjustCost(1000), 940);
}

std::string bits(const std::optional<std::vector<bool>>& orders) {
    // A category that does not exist must stay distinct from one whose orders are all closed,
    // which gives a string of zeros.
    if (!orders) return "none";
    std::string s;
    for (bool b : *orders) s += b ? '1' : '0';
    return s;
}

TEST(OrderCostsTest, AvailabilityPerCategory) {
    struct Case {
        const char* what;
        int32_t category;
        Counts depts;
        int32_t budget;
        int32_t activePlayers;
        const char* expected;
    };
    // Counts are indexed by department type, so {0, 4} means four of type 1. Rows come in pairs
    // around a limit: 2500 opens the campaign and 2499 does not, and it needs four departments,
    // not three. With three cores and 1000 points only the second hacking order, the network
    // firewall, is closed; with four cores and 100 points it stays closed because it costs 400.
    const Case cases[] = {
        {"corporate, no money: the free orders", OrderConstants::CORPORATE, {}, 0, 2, "100000000010"},
        {"corporate, 1500", OrderConstants::CORPORATE, {}, 1500, 2, "111011111010"},
        {"corporate, plenty", OrderConstants::CORPORATE, {}, 100000, 2, "111111111111"},
        {"marketing without a department", OrderConstants::MARKETING, {}, 100000, 2, "000"},
        {"marketing with 3: no campaign", OrderConstants::MARKETING, {0, 3}, 500, 2, "110"},
        {"marketing with 4 and 2500", OrderConstants::MARKETING, {0, 4}, 2500, 2, "111"},
        {"marketing with 4 and 2499", OrderConstants::MARKETING, {0, 4}, 2499, 2, "110"},
        {"research in debt", OrderConstants::RnD, {0, 0, 1}, -1, 2, "010"},
        {"admin, none, two players", OrderConstants::ADMIN, {}, 0, 2, "00001"},
        {"admin, none, one player", OrderConstants::ADMIN, {}, 0, 1, "00000"},
        {"admin, one, one player", OrderConstants::ADMIN, {0, 0, 0, 1}, 500, 1, "11110"},
        {"hr, 120", OrderConstants::HR, {0, 0, 0, 0, 1}, 120, 2, "0101"},
        {"acquisitions, 0", OrderConstants::ACQUISITIONS, {0, 0, 0, 0, 0, 1}, 0, 2, "1010"},
        {"legal with 3", OrderConstants::LEGAL, {0, 0, 0, 0, 0, 0, 3}, 5000, 2, "111111110"},
        {"legal with 4", OrderConstants::LEGAL, {0, 0, 0, 0, 0, 0, 4}, 5000, 2, "111111111"},
        {"criminal, 500", OrderConstants::CRIMINAL, {0, 0, 0, 0, 0, 0, 0, 1}, 500, 2, "11100011101100011"},
        {"hacking, 3 cores, 1000 points", OrderConstants::HACKING, {0, 0, 0, 0, 0, 0, 0, 0, 3}, 1000, 2,
         "10111111111"},
        {"hacking, 4 cores, 100 points", OrderConstants::HACKING, {0, 0, 0, 0, 0, 0, 0, 0, 4}, 100, 2,
         "10110111111"},
        {"category 9", 9, {}, 100000, 2, "none"},
        {"category -1", -1, {}, 100000, 2, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bits(OrderCosts::getOrders(c.category, c.depts, c.budget, c.activePlayers)), c.expected) << c.what;

    // Counts shorter than the department types count the missing types as none.
    const std::vector<int32_t> shortCounts = {0, 1};
    // The 1000 points would pay for ten of these orders, as the row with three cores shows, so the
    // zeros come from the missing count at index 8.
    EXPECT_EQ(bits(OrderCosts::getOrders(OrderConstants::HACKING, shortCounts, 1000, 2)), "00000000000");
}

}  // namespace
