/*
 * Checks the priorities that AIBrain::setGoalPriorities writes into a computer seat's goals. The
 * fixture starts from a neutral seat, a test changes a few concerns or corporation figures, and
 * run() marks the goals with a known old value, makes the call and hands back the results indexed
 * by goal number. Expected figures are worked out by hand and passed through unlessBooked(),
 * because a planned or overbooked goal ends at 0 whatever its formula gives. That check reads the
 * live seat, so it belongs after run() and before any further change to the seat.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "AIFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AIGoal.h"
#include "vrk/ge/ai/AIPlan.h"
#include "vrk/ge/ai/Recon.h"
#include "vrk/ge/ai/TacticalEval.h"

using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::QLZState;
using vrk::ge::QLZStateProbe;
using vrk::ge::ai::AIBrain;
using vrk::ge::ai::AIGoal;
using vrk::ge::ai::AIPlan;
using vrk::ge::ai::QLZAIPData;
using vrk::ge::ai::Recon;
using vrk::ge::ai::TacticalEval;

namespace {

constexpr int32_t SEAT = 1;
// Lies inside the accepted range of 0 to 1000, so finding it afterwards means the call left that
// goal alone, while a 0 means the goal was written.
constexpr int32_t EARLIER = 777;  // every goal's priority before the call
using Priorities = std::array<int32_t, AIGoal::NUM_GOALS>;

// Seat 1 is a computer seat in ORDER_SUBMISSION whose corporation has one company (product,
// marketing, legal, computer core; no security) and 20,000 in cash; every concern's adjusted
// value is 0 until a test sets it, the personality is neutral and no win condition gives a
// bonus.
class GoalPrioritiesTest : public statetest::RoundFixture, public aitest::AISeats {
protected:
    // Overriding SetUp replaces the base one, so the base has to be called by hand before the seat
    // and corporation are touched. The zeroed traits and concerns leave only constants, cash,
    // share price and company count to feed the formulas.
    void SetUp() override {
        RoundFixture::SetUp();
        computerSeats({SEAT});
        QLZAIPData& d = freshData(SEAT);
        d.setTraits({0, 0, 0, 0, 0, 0, 0, 0});
        for (auto& c : d.mRecon->mConcerns) c.mPriority = c.mValue = 0;
        QLZStateProbe::gameOverWin(state()) = QLZState::NONE;
        corp(SEAT).setCash(20000);
        corp(SEAT).forceStockPrice(40);
    }
    QLZAIPData& seat() { return data(SEAT); }
    // Setting mValue to 0 along with mPriority makes the adjusted value exactly the number passed
    // in, whatever the concern held before.
    void adj(int32_t concern, int32_t value) {
        seat().mRecon->mConcerns[static_cast<size_t>(concern)].mPriority = value;
        seat().mRecon->mConcerns[static_cast<size_t>(concern)].mValue = 0;
    }
    // Refills the old value on each call, so a test may call it repeatedly without one result
    // leaking into the next.
    Priorities run() {
        for (auto& g : seat().mGoals) g->setPriority(EARLIER);
        {
            // Captures log output for the duration of the call only; the inner block ends the
            // capture before the priorities are read.
            iotest::LogCapture quiet;
            AIBrain::setGoalPriorities(SEAT);
        }
        Priorities out{};
        for (size_t i = 0; i < out.size(); ++i) out[i] = seat().mGoals[i]->getPriority();
        return out;
    }
    // The result the formula gives, or 0 for a goal that is planned or overbooked.
    int32_t unlessBooked(int32_t goal, int32_t value) {
        // The conditional binds more loosely than ||, so either condition alone gives 0.
        return seat().hasPlanFor(goal) || seat().overBooked(goal, SEAT) ? 0 : value;
    }
};

TEST_F(GoalPrioritiesTest, EveryFormulaReadsItsOwnConcernsAndFigures) {
    // No entry is 0, so a formula that drops one of these concerns gives a different total.
    // Concerns not listed stay at 0 from SetUp.
    const std::map<int32_t, int32_t> adjusted = {
        {Recon::ENOUGH_INCOME, 3},   {Recon::CAN_SUSTAIN_PRODS, 1}, {Recon::GOOD_EXEC_RATIO, 2},
        {Recon::HIGH_QUALITY, 4},    {Recon::NO_LAWYER_BLOAT, 5},   {Recon::NO_BLACKMAIL, 6},
        {Recon::NO_BORED_HACKERS, 7}, {Recon::HACK_DEFENSE, 1},     {Recon::CRIME_DEFENSE, 2},
        {Recon::LEGAL_DEFENSE, 3},   {Recon::HACK_OFFENSE, 4},      {Recon::CRIME_OFFENSE, 5},
        {Recon::LEGAL_OFFENSE, 1},   {Recon::PRODS_ON_ACTIVE, 2},   {Recon::NO_PROD_OVERLAP, 3},
        {Recon::NEARBY_STARTUP, 4},  {Recon::KNOWLEDGE_LEVEL, 5},   {Recon::WIN_CONDITIONS, 1},
        {Recon::GOOD_EXEC_LOCS, 2}};
    for (const auto& [concern, value] : adjusted) adj(concern, value);
    const Corporation& c = corp(SEAT);
    const Priorities got = run();

    // Entries are matched to goals by position, so their order must follow the goal numbers; a
    // missing entry at the end would silently become 0. As an example, expansion is 16 + 2 - 3 + 8
    // + 15 = 38, where 8 is 2 * (20,000 / 5,000) and 15 is 20 less 5 for the one company.
    const Priorities formulas = {
        4 * 3 + 4,                                                         // radius
        2 * 3 + 1 + 2 * 4 + (c.getMarketSharePct() < 4 ? 20 : 0),          // quality
        4 * 3,                                                             // legal defence
        5 * 1,                                                             // hacking defence
        5 * 2,                                                             // security (cash above 0)
        4 * 2 - 1,                                                         // executive defence
        0,                                                                 // overhead: cash above 0
        2 * 5 + 4 + 5 + 1 + 10,                                            // intelligence
        3 + 2 * 6 - 10 + (state().isMafia() ? c.getTotalHushMoney() / 100 : 0),
        3 + 2 * 5 - 10,                                                    // legal fees
        3 + 2 * 7 - 10 + (state().isPiracy() ? 10 : 0),                    // one computer core
        4 * 5 + 1 - 3,                                                     // neutralise
        4 * 2,                                                             // recruit
        5 * 2,                                                             // move executives
        EARLIER,                                                           // -13: ignored
        TacticalEval::worthRepositioning(c) ? 3 * 2 + 2 * 3 + 3 : 0,
        4 * 4 + 2 * 1 - 3 + 2 * 4 + 15,                                    // expand, one company
        EARLIER,                                                           // diplomacy untouched
        3 * 3 - 2 * 1 + 3,                                                 // secure tiles
        EARLIER,                                                           // restructuring untouched
        (100 - 40) / 3,                                                    // takeover
        4 * 1 + 1 + 10 + (c.hasReadySuit() ? 10 : 0),                      // legal offence
        4 * 4 + 1 + 10,                                                    // hacking offence
        4 * 5 + 1 + 10};                                                   // security offence
    for (int32_t g = 0; g < AIGoal::NUM_GOALS; ++g)
        EXPECT_EQ(got[static_cast<size_t>(g)], unlessBooked(g, formulas[static_cast<size_t>(g)])) << "goal " << g;
}

TEST_F(GoalPrioritiesTest, NegativeCashTurnsGoalsOffOrLeavesOutOfRangeResultsAlone) {
    adj(Recon::ENOUGH_INCOME, 3);
    adj(Recon::CRIME_DEFENSE, 2);
    adj(Recon::CRIME_OFFENSE, 5);
    adj(Recon::LEGAL_DEFENSE, 3);
    // Only cash differs in kind from the fixture's setup: the share price is still 40, which would
    // give takeover defence (100 - 40) / 3 = 20, so its expected 0 comes from the negative cash.
    corp(SEAT).setCash(-7000);
    const Priorities got = run();
    const struct {
        int32_t goal;
        int32_t expected;
    } cases[] = {
        {AIGoal::DEFENSE_SECURITY, 0},            // no security department
        {AIGoal::DEFENSE_EXEC, 0},
        {AIGoal::NEUTRALIZE_EXEC, 0},
        {AIGoal::DEFENSE_LEGAL, 4 * 3},          // a legal department: the formula holds
        {AIGoal::REDUCE_OVERHEAD, EARLIER},      // 2 * 3 - 10 = -4 is ignored, not 0
        {AIGoal::ADD_SPECIAL, 0},
        {AIGoal::DEFENSE_TAKEOVER, 0},
        {AIGoal::EXPAND_CORP, -3 + 2 * (-7000 / 5000) + 15},  // -7,000 / 5,000 truncates to -1
    };
    for (const auto& c : cases)
        EXPECT_EQ(got[static_cast<size_t>(c.goal)], unlessBooked(c.goal, c.expected)) << "goal " << c.goal;
}

TEST_F(GoalPrioritiesTest, ExpansionByCashHonourAndSize) {
    const struct {
        int32_t cash, honour, extraCompanies, expected;
    } cases[] = {
        {0, 0, 0, 15},       // one company: 20 - 5
        {12499, 0, 0, 19},   // 2 * (12,499 / 5,000)
        {-7000, 0, 0, 13},   // -7,000 / 5,000 truncates to -1
        {0, 8, 0, 24},       // 3 * 8 - 15
        {0, 5, 0, 15},       // honour 5 adds nothing
        {0, 0, 2, 5},        // three companies: 20 - 15
        {0, 0, 3, 0},        // four: nothing
    };
    // Companies joined for one row stay for the next, so extraCompanies must not fall from row to
    // row. The last row joins just one more, going from three companies to four.
    int32_t added = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cash " << c.cash << " honour " << c.honour << " companies "
                                        << 1 + c.extraCompanies);
        for (; added < c.extraCompanies; ++added) join(corp(SEAT), {Company::PRODUCT});
        // Cash and honour are set afresh for each row, unlike the company count.
        corp(SEAT).setCash(c.cash);
        seat().mHonor = c.honour;
        EXPECT_EQ(run()[AIGoal::EXPAND_CORP], unlessBooked(AIGoal::EXPAND_CORP, c.expected));
    }
}

TEST_F(GoalPrioritiesTest, WinConditionsGiveTheirBonusToTheirOwnGoals) {
    // Baseline without a win condition. Comparing differences against it leaves the formulas out
    // of this test, and a goal that is ignored or booked in both runs gives 0.
    const Priorities none = run();
    const bool worth = TacticalEval::worthRepositioning(corp(SEAT));
    const struct {
        int32_t win;
        std::vector<int32_t> raised;
    } cases[] = {{QLZState::MOST_CASH, {0, 1, 15, 18}}, {QLZState::LARGEST, {14, 16}}, {QLZState::TARGET_LVLS, {}}};
    // The numbers in raised are goal indices; the empty list for TARGET_LVLS checks that this
    // condition raises nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.win);
        QLZStateProbe::gameOverWin(state()) = c.win;
        const Priorities got = run();
        for (int32_t g = 0; g < AIGoal::NUM_GOALS; ++g) {
            bool raised = std::find(c.raised.begin(), c.raised.end(), g) != c.raised.end();
            if (g == AIGoal::REPOSITION_PRODS && !worth) raised = false;  // 0 whatever it adds
            const size_t i = static_cast<size_t>(g);
            EXPECT_EQ(got[i] - none[i], raised ? unlessBooked(g, AIBrain::WIN_COND_BONUS) : 0) << "goal " << g;
        }
    }
}

TEST_F(GoalPrioritiesTest, ResultsAbove1000AreIgnored) {
    // Expecting the old value, not 1000, shows that a result past the limit is dropped and not
    // clamped.
    corp(SEAT).forceStockPrice(-3000);  // (100 + 3000) / 3 = 1033
    EXPECT_EQ(run()[AIGoal::DEFENSE_TAKEOVER], unlessBooked(AIGoal::DEFENSE_TAKEOVER, EARLIER));
    // (100 - 130) / 3 is -10, below the accepted range.
    corp(SEAT).forceStockPrice(130);  // negative: ignored as well
    EXPECT_EQ(run()[AIGoal::DEFENSE_TAKEOVER], unlessBooked(AIGoal::DEFENSE_TAKEOVER, EARLIER));
}

TEST_F(GoalPrioritiesTest, APlannedGoalEndsAtZero) {
    // The goal must be above 0 without a plan, or the 0 expected below would prove nothing; ASSERT
    // ends the test here if it is not.
    ASSERT_GT(run()[AIGoal::SECURE_TILES], 0);
    auto plan = std::make_shared<AIPlan>();
    plan->mGoalType = AIGoal::SECURE_TILES;
    seat().mPlans.push_back(plan);
    EXPECT_EQ(run()[AIGoal::SECURE_TILES], 0);
}

TEST_F(GoalPrioritiesTest, ASeatThatIsNoLongerAComputerSeatChangesNothing) {
    ai(SEAT).mIsAI = false;
    Priorities unchanged;
    // Compared directly, without unlessBooked(), because for such a seat not even the zeroing of
    // booked goals may happen.
    unchanged.fill(EARLIER);
    EXPECT_EQ(run(), unchanged);
}

}  // namespace
