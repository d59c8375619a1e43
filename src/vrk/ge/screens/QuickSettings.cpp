#include "vrk/ge/screens/QuickSettings.h"

#include <algorithm>
#include <numeric>

#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/Dice.h"

namespace vrk::ge::screens {

using C = CompanyConstants;

namespace {

// p percent of n, rounded down.
int32_t percent(int32_t p, int32_t n) { return p * n / 100; }

// A uniform draw of 0..m (one die of m + 1 sides).
int32_t upTo(util::Dice& dice, int32_t m) { return dice.roll(1, m + 1) - 1; }

// The first draw of 0..sides - 1 that fits, over at most MAX_DRAWS; then the first that
// fits in order; -1 when none does. The caller has made sure that one fits, so the draws
// are those of the unbounded loop whenever it would end.
template <class Fits>
int32_t drawFitting(util::Dice& dice, int32_t sides, Fits fits) {
    bool any = false;
    for (int32_t k = 0; k < sides && !any; ++k) any = fits(k);
    if (!any) return -1;
    for (int32_t i = 0; i < QuickSettings::MAX_DRAWS; ++i) {
        const int32_t k = dice.roll(1, sides) - 1;
        if (fits(k)) return k;
    }
    for (int32_t k = 0; k < sides; ++k)
        if (fits(k)) return k;
    return -1;
}

// The defences' share of a setting: a random part of it security, a random part of the rest
// computer core, the rest legal.
void splitDefences(std::array<int32_t, QuickSettings::NUM_KINDS>& s, int32_t share, util::Dice& dice) {
    const int32_t security = upTo(dice, share);
    const int32_t core = security == share ? 0 : upTo(dice, share - security);
    s[C::SECURITY] = security;
    s[C::COMPUTER_CORE] = core;
    s[C::LEGAL] = share - security - core;
}

}  // namespace

int32_t QuickSettings::clampCompanies(int32_t companies) { return std::clamp(companies, 1, MAX_COMPANIES); }

int32_t QuickSettings::clampDepts(int32_t depts, int32_t companies) {
    const int32_t c = clampCompanies(companies);
    return std::clamp(depts, c, C::MAX_DEPTS * c);
}

void QuickSettings::calcQuickSettings(int32_t n, util::Dice& dice) {
    n = std::max(n, 0);
    mQuickSettings = Table{};
    mQuickSettingsCount = Table{};
    auto& s0 = mQuickSettings[0];
    s0[C::PRODUCT] = percent(70, n);
    s0[C::MARKETING] = percent(20, n);
    s0[C::RES_AND_DEV] = percent(10, n);

    auto& s1 = mQuickSettings[1];
    s1[C::PRODUCT] = percent(60, n);
    const int32_t x = percent(20, n);
    const int32_t r = upTo(dice, x);
    s1[C::MARKETING] = r;
    s1[C::RES_AND_DEV] = x - r;
    splitDefences(s1, percent(20, n), dice);

    auto& s2 = mQuickSettings[2];
    s2[C::PRODUCT] = percent(40, n);
    s2[C::MARKETING] = percent(10, n);
    s2[C::RES_AND_DEV] = percent(10, n);
    splitDefences(s2, percent(40, n), dice);

    // Rounding down leaves a setting short of n; its fill-up kind takes the rest.
    constexpr std::array<int32_t, NUM_SETTINGS> fillUp = {C::RES_AND_DEV, C::SECURITY, C::LEGAL};
    for (int32_t q = 0; q < NUM_SETTINGS; ++q) {
        auto& s = mQuickSettings[static_cast<size_t>(q)];
        s[static_cast<size_t>(fillUp[static_cast<size_t>(q)])] += n - std::accumulate(s.begin(), s.end(), 0);
    }
    copyQuickCounts();
}

void QuickSettings::copyQuickCounts() { mQuickSettingsCount = mQuickSettings; }

void QuickSettings::calcDeptCount(int32_t companies, int32_t n, util::Dice& dice) {
    companies = clampCompanies(companies);
    n = clampDepts(n, companies);
    mDeptCount.assign(static_cast<size_t>(companies), 0);
    for (int32_t d = 0; d < n; ++d) {
        const int32_t k = d < companies ? d : drawFitting(dice, companies, [&](int32_t c) {
            return mDeptCount[static_cast<size_t>(c)] < C::MAX_DEPTS;
        });
        if (k < 0) {
            VRK_DEBUG(CNAME, 0, "calcDeptCount(): no company has room for department " + std::to_string(d));
            return;
        }
        ++mDeptCount[static_cast<size_t>(k)];
    }
}

int32_t QuickSettings::getNewDept(const Company& company, int32_t q, util::Dice& dice) {
    if (q < 0 || q >= NUM_SETTINGS) return -1;
    auto& counts = mQuickSettingsCount[static_cast<size_t>(q)];
    const int32_t k = drawFitting(dice, NUM_KINDS, [&](int32_t kind) {
        return counts[static_cast<size_t>(kind)] > 0 && company.canAddDept(kind);
    });
    if (k < 0) {
        VRK_DEBUG(CNAME, 0, "getNewDept(): setting " + std::to_string(q) + " has nothing left that the company takes");
        return -1;
    }
    --counts[static_cast<size_t>(k)];
    return k;
}

int32_t QuickSettings::getDeptCount(int32_t i) const {
    return i >= 0 && i < getNumCompanies() ? mDeptCount[static_cast<size_t>(i)] : 0;
}

}  // namespace vrk::ge::screens
