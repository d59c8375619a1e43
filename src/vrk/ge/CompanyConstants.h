#pragma once

#include <array>
#include <cstdint>

namespace vrk::ge {

// The department types, the company types and the per-type upkeep and price tables: class
// constants of Company (which derives from this group), used by the departments, the
// executives, the corporations, the board, the orders and the computer players.
struct CompanyConstants {
    // Department types; NO_DEPT marks an empty department slot.
    static constexpr int32_t NO_DEPT = -1;
    static constexpr int32_t PRODUCT = 0;
    static constexpr int32_t MARKETING = 1;
    static constexpr int32_t RES_AND_DEV = 2;
    static constexpr int32_t ADMIN = 3;
    static constexpr int32_t HR = 4;
    static constexpr int32_t ACQUISITIONS = 5;
    static constexpr int32_t LEGAL = 6;
    static constexpr int32_t SECURITY = 7;
    static constexpr int32_t COMPUTER_CORE = 8;
    static constexpr int32_t NUM_DEPT_TYPES = 9;

    // Company types: mostly legal, security and computer-core departments; mostly product,
    // marketing and R&D; mostly administration, HR and acquisitions.
    static constexpr int32_t SPECIAL_TYPE = 0;
    static constexpr int32_t PRODUCT_TYPE = 1;
    static constexpr int32_t ADMIN_TYPE = 2;

    static constexpr int32_t MAX_DEPTS = 6;
    // Quality of a new product department.
    static constexpr int32_t BASE_QUALITY = 100;
    // Legal points a legal department earns per round before executive bonuses; also what
    // a round of scrutiny costs. The session may set another value: Company::legalPtsDept().
    static constexpr int32_t LEGAL_PTS_DEPT = 100;
    // Hacking points a computer core earns per round before executive bonuses.
    static constexpr int32_t HACK_PTS_DEPT = 100;
    // Income per product tile per round before modifiers.
    static constexpr int32_t CASH_PER_SQUARE = 100;
    static constexpr float QUALITY_MULT = 2.0f;
    static constexpr int32_t RnD_QUAL_BOOST = 10;

    using DeptTable = std::array<int32_t, NUM_DEPT_TYPES>;
    // By department type: the base upkeep per round; what it falls by for each other
    // department of the same type in the company; the price of the first department of a
    // type in a company; the price of a further one.
    static constexpr DeptTable UPKEEP = {0, 150, 150, 125, 125, 250, 250, 250, 250};
    static constexpr DeptTable DISCOUNT = {0, 15, 15, 0, 0, 0, 25, 25, 25};
    static constexpr DeptTable PRICE = {0, 2500, 2500, 2000, 1000, 1500, 2500, 2500, 2500};
    static constexpr DeptTable ALT_PRICE = {0, 1000, 1000, 2000, 1000, 1500, 1500, 1500, 1500};
};

}  // namespace vrk::ge
