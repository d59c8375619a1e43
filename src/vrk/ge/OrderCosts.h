#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vrk/ge/OrderConstants.h"

namespace vrk::ge {

class Executive;

// What orders cost and which of a category's orders can be given at all: the base cost of
// every order kind (one table per category, indexed by the order id minus the category's
// first id), the frugal executive's discount, and the availability test of one category
// against the department counts and the money (or, for hacking, the computer points) at
// hand. The order record's own cost operations answer through this class.
//
// The tables of categories 0 to 7 are in cash, HACKING_COST in hacking points. A zero cost
// means the table charges nothing: the order may still spend points or an amount of its
// own, which its resolver handles.
class OrderCosts {
public:
    static constexpr const char* CNAME = "OrderCosts";
    static constexpr bool DB = false;

    static constexpr std::array<int32_t, OrderConstants::NUM_CORPORATE> CORP_COST = {
        0, 1000, 1000, 2000, 1000, 1500, 1500, 1500, 1500, 7500, 0, 2000};
    static constexpr std::array<int32_t, OrderConstants::NUM_MARKETING> MARKETING_COST = {0, 500, 2500};
    static constexpr std::array<int32_t, OrderConstants::NUM_RnD> RnD_COST = {1000, 0, 500};
    static constexpr std::array<int32_t, OrderConstants::NUM_ADMIN> ADMIN_COST = {0, 500, 0, 0, 0};
    static constexpr std::array<int32_t, OrderConstants::NUM_HR> HR_COST = {500, 100, 150, 0};
    static constexpr std::array<int32_t, OrderConstants::NUM_ACQ> ACQ_COST = {0, 500, 0, 100};
    static constexpr std::array<int32_t, OrderConstants::NUM_LEGAL> LEGAL_COST = {0, 1000, 0, 0, 0, 0, 0, 0, 1000};
    static constexpr std::array<int32_t, OrderConstants::NUM_CRIMINAL> CRIMINAL_COST = {
        500, 500, 0, 10000, 1000, 1000, 250, 500, 0, 1000, 500, 500, 5000, 6000, 2000, 500, 0};
    static constexpr std::array<int32_t, OrderConstants::NUM_HACKING> HACKING_COST = {
        100, 400, 100, 100, 200, 50, 0, 0, 0, 0, 0};

    // Departments of a type that some orders need before they can be given at all.
    static constexpr int32_t MIN_DEPTS_FOR_BIG_ORDERS = 4;

    OrderCosts() = delete;

    // The number of orders in a category, 0 for a category outside 0..8.
    static int32_t getNumOrders(int32_t category);
    // The first order id of a category, -1 for a category outside 0..8.
    static int32_t getFirstOrder(int32_t category);

    // The base cost of an order id: 0 for NO_ORDER (-1) and for the history-only ids from 68
    // up; -1 for any other negative id.
    static int32_t getBaseCost(int32_t orderNum);

    // The cost after the executive's FRUGAL discount (none without an executive).
    static int32_t modifyCost(int32_t cost, const Executive* exec);
    // The FRUGAL discount itself: (1 - 0.02 x level) x cost in single precision, truncated
    // toward zero. Single precision is part of the rule: a level 3 discount of 1000 is 940,
    // where double precision would give 939.
    static int32_t frugalCost(int32_t cost, int32_t level);

    // Which orders of the category can be given, one entry per order id of the category in
    // id order; no array for a category outside 0..8. deptCounts holds the department
    // counts by department type (a type beyond its end counts 0); budget is the amount the
    // costs are compared with. The three-argument form takes the number of active players
    // from the game state (none without a game state).
    static std::optional<std::vector<bool>> getOrders(int32_t category, std::span<const int32_t> deptCounts,
                                                      int32_t budget);
    static std::optional<std::vector<bool>> getOrders(int32_t category, std::span<const int32_t> deptCounts,
                                                      int32_t budget, int32_t activePlayers);

private:
    // The cost table of a category (empty outside 0..8).
    static std::span<const int32_t> costTable(int32_t category);
};

}  // namespace vrk::ge
