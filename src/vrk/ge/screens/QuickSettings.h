#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vrk::ge {
class Company;
}
namespace vrk::ge::util {
class Dice;
}

namespace vrk::ge::screens {

// The corporation set-up's quick department settings: how many departments of each kind
// each of three settings builds out of the corporation's n starting departments (setting 0
// leans on products, marketing and research; 1 and 2 give up product share for legal,
// security and computer-core departments, in random splits), and how many departments
// each starting company gets. Every draw is a roll of the game's dice in the order the
// rules give, so the same dice give the same settings on every machine.
//
// Limits: at most MAX_COMPANIES companies of at most Company::MAX_DEPTS departments each.
// The draws that repeat until something fits (a company with room, a kind still to build
// that the company may take) are bounded; past MAX_DRAWS they take the first that fits in
// order, and when nothing fits they give up (logged).
class QuickSettings {
public:
    static constexpr const char* CNAME = "QuickSettings";
    static constexpr int32_t NUM_SETTINGS = 3;
    static constexpr int32_t NUM_KINDS = 9;
    static constexpr int32_t MAX_COMPANIES = 5;
    static constexpr int32_t MAX_DRAWS = 1000;

    using Table = std::array<std::array<int32_t, NUM_KINDS>, NUM_SETTINGS>;

    // The starting companies brought into 1..MAX_COMPANIES.
    static int32_t clampCompanies(int32_t companies);
    // The starting departments brought into companies..MAX_DEPTS x companies, so that every
    // company gets one and none more than it can hold.
    static int32_t clampDepts(int32_t depts, int32_t companies);

    // Both tables for n departments: each setting's entries add up to n.
    void calcQuickSettings(int32_t n, util::Dice& dice);
    // The counts become the settings again.
    void copyQuickCounts();
    // How many departments (the headquarters' administration included) each of the
    // companies gets out of n: one each first, the rest to companies drawn among those with
    // room. Takes the clamped values.
    void calcDeptCount(int32_t companies, int32_t n, util::Dice& dice);
    // A kind still left in setting q that the company can take, its count lowered by one;
    // -1 when there is none (or for a setting outside 0..2).
    int32_t getNewDept(const Company& company, int32_t q, util::Dice& dice);

    const Table& getSettings() const { return mQuickSettings; }
    const Table& getCounts() const { return mQuickSettingsCount; }
    // Company i's share; 0 for a company beyond the count.
    int32_t getDeptCount(int32_t i) const;
    int32_t getNumCompanies() const { return static_cast<int32_t>(mDeptCount.size()); }

private:
    Table mQuickSettings{};
    Table mQuickSettingsCount{};
    std::vector<int32_t> mDeptCount;
};

}  // namespace vrk::ge::screens
