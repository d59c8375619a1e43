/*
 * Checks how a number of departments is shared out over kinds and over companies, and how those
 * shares are then drawn down. The calculation of the settings comes first: it fills three settings
 * and an equal set of counts, and each department handed out afterwards lowers a count while the
 * setting stays as it was. Randomness comes in through seeded dice, so the tests expect exact
 * values where rounding alone decides and otherwise check sums and bounds. The last two tests need
 * real companies, because what a company can still take also decides the answer.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>

#include "../world/CompanyFixture.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/screens/QuickSettings.h"
#include "vrk/ge/util/Dice.h"

namespace {

using C = vrk::ge::CompanyConstants;
using vrk::ge::screens::QuickSettings;
using vrk::ge::util::Dice;

int32_t sum(const std::array<int32_t, QuickSettings::NUM_KINDS>& s) { return std::accumulate(s.begin(), s.end(), 0); }

TEST(QuickSettings, SettingZeroTakesItsSharesAndFillsUpWithResearch) {
    struct Case {
        int32_t n, product, marketing, research;
    };
    // 7: 70 %, 20 % and 10 % round down to 4, 1 and 0, and research takes the two left.
    for (const Case& c : {Case{10, 7, 2, 1}, Case{7, 4, 1, 2}, Case{1, 0, 0, 1}}) {
        SCOPED_TRACE(c.n);
        Dice dice(3);
        QuickSettings q;
        q.calcQuickSettings(c.n, dice);
        const auto& s0 = q.getSettings()[0];
        EXPECT_EQ(s0[C::PRODUCT], c.product);
        EXPECT_EQ(s0[C::MARKETING], c.marketing);
        EXPECT_EQ(s0[C::RES_AND_DEV], c.research);
        // Nothing has been handed out yet, so what is left still equals what was planned.
        EXPECT_EQ(q.getCounts(), q.getSettings());
    }
}

TEST(QuickSettings, EverySettingAddsUpToNAndNeverBuildsAdministrationPersonnelOrAcquisitions) {
    Dice dice(11);
    // One object serves all 31 rounds, so a calculation that added to the previous round's shares
    // instead of replacing them would break the sum.
    QuickSettings q;
    for (int32_t n = 0; n <= 30; ++n) {
        q.calcQuickSettings(n, dice);
        for (const auto& s : q.getSettings()) {
            EXPECT_EQ(sum(s), n);
            EXPECT_EQ(s[C::ADMIN] + s[C::HR] + s[C::ACQUISITIONS], 0);
            for (int32_t k : s) EXPECT_GE(k, 0);
        }
    }
}

TEST(QuickSettings, FourDepartmentsLeaveSettingOneToProductAndSecurity) {
    // 60 % of 4 is 2; 20 % of 4 is 0, so the random splits have nothing to split.
    Dice dice(5);
    QuickSettings q;
    q.calcQuickSettings(4, dice);
    // The braces zero every kind, so the comparison of whole arrays also fails on a department of
    // any kind not named here.
    std::array<int32_t, QuickSettings::NUM_KINDS> expected{};
    expected[C::PRODUCT] = 2;
    expected[C::SECURITY] = 2;
    EXPECT_EQ(q.getSettings()[1], expected);
}

// Twenty departments leave the random splits something to divide: 20 % is already 4.
TEST(QuickSettings, TheSameDiceGiveTheSameSplits) {
    Dice a(42), b(42);
    QuickSettings qa, qb;
    qa.calcQuickSettings(20, a);
    qb.calcQuickSettings(20, b);
    EXPECT_EQ(qa.getSettings(), qb.getSettings());
}

TEST(QuickSettings, DepartmentCountsGiveEveryCompanyOneToSix) {
    struct Case {
        int32_t companies, depts, wantCompanies, wantTotal;
    };
    // The values out of range are brought in: forty for three companies is eighteen, no
    // company is one, and a count below the companies gives each one.
    for (const Case& c : {Case{3, 10, 3, 10}, Case{3, 40, 3, 18}, Case{0, 6, 1, 6}, Case{9, 2, 5, 5}, Case{5, 30, 5, 30}}) {
        SCOPED_TRACE(std::to_string(c.companies) + " companies, " + std::to_string(c.depts) + " departments");
        Dice dice(9);
        QuickSettings q;
        q.calcDeptCount(c.companies, c.depts, dice);
        // The loop and the last check rely on this number, so a mismatch ends the test here.
        ASSERT_EQ(q.getNumCompanies(), c.wantCompanies);
        int32_t total = 0;
        for (int32_t i = 0; i < q.getNumCompanies(); ++i) {
            EXPECT_GE(q.getDeptCount(i), 1);
            EXPECT_LE(q.getDeptCount(i), C::MAX_DEPTS);
            total += q.getDeptCount(i);
        }
        EXPECT_EQ(total, c.wantTotal);
        // The index just past the last company may be asked for and reads as zero.
        EXPECT_EQ(q.getDeptCount(c.wantCompanies), 0);
    }
}

TEST(QuickSettings, ClampsKeepTheDrawsFinite) {
    EXPECT_EQ(QuickSettings::clampCompanies(0), 1);
    EXPECT_EQ(QuickSettings::clampCompanies(-3), 1);
    EXPECT_EQ(QuickSettings::clampCompanies(6), 5);
    EXPECT_EQ(QuickSettings::clampDepts(40, 3), 18);
    EXPECT_EQ(QuickSettings::clampDepts(0, 3), 3);
    // No companies counts as one, and one company holds at most six departments.
    EXPECT_EQ(QuickSettings::clampDepts(12, 0), 6);
}

class QuickSettingsCompanyTest : public worldtest::CompanyFixture {};

TEST_F(QuickSettingsCompanyTest, NewDepartmentsComeFromTheSettingAndWhatTheCompanyTakes) {
    Dice dice(13);
    QuickSettings q;
    q.calcQuickSettings(10, dice);
    auto company = makeCompany({});
    std::array<int32_t, QuickSettings::NUM_KINDS> built{};
    for (int32_t i = 0; i < C::MAX_DEPTS; ++i) {
        // The call picks a kind and takes it off the counts, but leaves the building to the
        // caller; without addDept the company would never fill up.
        const int32_t kind = q.getNewDept(*company, 0, dice);
        // Must stop the test on -1, which would otherwise become a huge index into the tally
        // below.
        ASSERT_GE(kind, 0);
        ASSERT_TRUE(company->addDept(kind));
        ++built[static_cast<size_t>(kind)];
    }
    // Six of setting 0's ten are built and taken off its counts.
    for (int32_t k = 0; k < QuickSettings::NUM_KINDS; ++k)
        EXPECT_EQ(q.getCounts()[0][static_cast<size_t>(k)] + built[static_cast<size_t>(k)],
                  q.getSettings()[0][static_cast<size_t>(k)]);
    // A full company takes nothing more, and a setting outside 0..2 has nothing.
    EXPECT_EQ(q.getNewDept(*company, 0, dice), -1);
    // The company is new and empty, so only the setting's number can be the reason for the
    // refusal.
    EXPECT_EQ(q.getNewDept(*makeCompany({}, "Acme 2"), 3, dice), -1);
}

// Of two departments, 70 % rounds down to one product and research takes the other. Nothing is
// added to the company, so the third call fails because the counts are empty and not for want of
// room.
TEST_F(QuickSettingsCompanyTest, ASettingUsedUpGivesNothing) {
    Dice dice(17);
    QuickSettings q;
    q.calcQuickSettings(2, dice);
    auto company = makeCompany({});
    EXPECT_GE(q.getNewDept(*company, 0, dice), 0);
    EXPECT_GE(q.getNewDept(*company, 0, dice), 0);
    EXPECT_EQ(q.getNewDept(*company, 0, dice), -1);
}

}  // namespace
