/*
 * Checks how a computer seat turns its goal priorities and free orders into plans, and how those
 * plans age. The tests share one seat's planning data: they set priorities and the number of
 * orders first, then run the planner with the log captured and look at the plan list. The planner
 * catches its own failures and writes them to the log, so a test that expects success has to
 * search the text for "Exception". Later tests call plan generation and the tune-up directly, with
 * dice that run out or with hand-built plans.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AIFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/ai/AIAction.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AIGoal.h"
#include "vrk/ge/ai/AIPlan.h"
#include "vrk/ge/ai/PlanMaker.h"
#include "vrk/ge/util/Dice.h"
#include "platform/Exceptions.h"

using vrk::ge::Company;
using vrk::ge::Executive;
using vrk::ge::Order;
using vrk::ge::ai::AIAction;
using vrk::ge::ai::AIBrain;
using vrk::ge::ai::AIGoal;
using vrk::ge::ai::AIPlan;
using vrk::ge::ai::PlanMaker;
using vrk::ge::ai::QLZAIPData;

namespace {

constexpr int32_t SEAT = 1;

// Makes one step per entry of turns, in that order, and a turn of 0 means due now. The steps all
// share the one order pointer, and without an order they are steps that carry none.
std::shared_ptr<AIPlan> planOf(int32_t goalType, std::vector<int32_t> turns,
                               const std::shared_ptr<Order>& order = nullptr) {
    auto plan = std::make_shared<AIPlan>();
    plan->mGoalType = goalType;
    for (int32_t t : turns) {
        auto a = AIAction::create();
        a->setOrder(order);
        a->setTurn(t);
        plan->mActions.push_back(a);
    }
    return plan;
}

std::vector<int32_t> turnsOf(const AIPlan& plan) {
    std::vector<int32_t> out;
    for (const auto& a : plan.mActions) out.push_back(a->getTurn());
    return out;
}

// Seat 1 is a computer seat in ORDER_SUBMISSION with fresh planning data; its corporation
// has one company whose executive gives as many orders as a test asks.
class PlanMakerTest : public statetest::RoundFixture, public aitest::AISeats {
protected:
    void SetUp() override {
        RoundFixture::SetUp();
        computerSeats({SEAT});
        freshData(SEAT);
    }
    QLZAIPData& seat() { return data(SEAT); }
    void prioritise(const std::map<int32_t, int32_t>& priorities, int32_t others = 0) {
        // Every goal is written, not just those in the map, so no priority from an earlier case
        // survives into the next one.
        for (int32_t g = 0; g < AIGoal::NUM_GOALS; ++g) {
            const auto it = priorities.find(g);
            seat().mGoals[static_cast<size_t>(g)]->setPriority(it == priorities.end() ? others : it->second);
        }
    }
    void slots(int32_t n) {
        // The corporation's count is moved one order at a time through the headquarters executive
        // until it equals n. The executive is dereferenced here, so a test that removes it must
        // not call this afterwards.
        Executive& e = *hq[SEAT]->getExecutive();
        while (corp(SEAT).getNumOrders() < n) e.cancelOrder();
        while (corp(SEAT).getNumOrders() > n) e.useOrder();
    }
    std::string plan() {
        iotest::LogCapture log;
        PlanMaker::setPlans(SEAT);
        return log.text();
    }
    // The goal types of the plans after the first n.
    std::vector<int32_t> newGoals(size_t n) {
        // Relies on new plans being appended behind the running ones, with nothing removed from
        // the front during planning.
        std::vector<int32_t> out;
        for (size_t i = n; i < seat().mPlans.size(); ++i) out.push_back(seat().mPlans[i]->mGoalType);
        return out;
    }
};

TEST_F(PlanMakerTest, TheCutoffIsFortyPercentOfTheTopPriorityRoundedDown) {
    const struct {
        int32_t top, cutoff;
    } cases[] = {{0, 0}, {2, 0}, {3, 1}, {99, 39}, {100, 40}, {1000, 400}};
    for (const auto& c : cases) {
        // The other goals get 1, or 0 when the top itself is 0, so goal 7 stays the highest. A top
        // of 99 gives 39.6, cut to 39; a top of 3 gives 1.2, cut to 1.
        prioritise({{7, c.top}}, std::min(c.top, 1));
        EXPECT_EQ(PlanMaker::priorityCutoff(seat()), c.cutoff) << "top " << c.top;
    }
}

TEST_F(PlanMakerTest, NewPlansFillTheSlotsThatRunningPlansLeave) {
    const struct {
        const char* name;
        std::map<int32_t, int32_t> priorities;
        int32_t others;
        int32_t slots;
        std::vector<std::shared_ptr<AIPlan>> running;
        size_t drawn;
        std::set<int32_t> among;  // empty: any goal
    } cases[] = {
        {"priorities of at most 2: every goal can be drawn", {{4, 2}, {9, 1}}, 0, 24, {}, 24, {}},
        {"no orders this round", {{4, 100}}, 50, 0, {}, 0, {}},
        {"two steps due and one next round reserve two of five", {{0, 100}, {1, 100}, {2, 100}, {3, 100}}, 0, 5,
         {planOf(0, {0, 0, 1})}, 3, {0, 1, 2, 3}},
        {"more slots than goals with weight", {{3, 100}, {5, 40}}, 0, 4, {}, 2, {3, 5}},
        {"a plan whose goal is at the cutoff reserves nothing", {{3, 100}, {5, 40}}, 0, 2, {planOf(5, {0})}, 2,
         {3, 5}},
    };
    // With 100 as the top the cutoff is 40. In the third case five slots less two due steps leave
    // three new plans; the step for next round takes no slot. A goal exactly at the cutoff can
    // still be drawn, which is why goal 5 at 40 counts in the last two cases. Its running plan
    // there does not hold a slot, so both slots are filled.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prioritise(c.priorities, c.others);
        slots(c.slots);
        seat().mPlans = c.running;
        EXPECT_EQ(plan().find("Exception"), std::string::npos);
        const std::vector<int32_t> goals = newGoals(c.running.size());
        EXPECT_EQ(goals.size(), c.drawn);
        // A draw must not repeat a goal among the new plans. A running plan for the same goal does
        // not matter to this check.
        EXPECT_EQ(std::set<int32_t>(goals.begin(), goals.end()).size(), goals.size()) << "a goal drawn twice";
        for (int32_t g : goals) {
            EXPECT_TRUE(c.among.empty() || c.among.count(g)) << "goal " << g;
            EXPECT_FALSE(seat().mPlans.back()->mComplete);
        }
    }
}

TEST_F(PlanMakerTest, RunningPlansAreMarkedCompleteOnceTheirGoalNoLongerRanksAboveTheCutoff) {
    const struct {
        const char* name;
        int32_t priority;  // of the running plan's goal; the top goal is at 100
        bool complete;
    } cases[] = {{"above", 41, false}, {"at the cutoff", 40, true}, {"below", 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prioritise({{2, 100}, {6, c.priority}});
        // With no slots nothing new is drawn, so the running plan is the one plan to look at. It
        // stays in the list after being marked, which lets index 0 be read below.
        slots(0);
        seat().mPlans = {planOf(6, {1})};
        plan();
        // The rule for keeping a plan is strict: 41 is above the cutoff of 40 and goes on, 40
        // itself is not and ends.
        EXPECT_EQ(seat().mPlans[0]->mComplete, c.complete);
    }
    // With every priority 0 nothing ranks above the cutoff of 0.
    prioritise({});
    seat().mPlans = {planOf(6, {1})};
    plan();
    EXPECT_TRUE(seat().mPlans[0]->mComplete);
}

TEST_F(PlanMakerTest, ThePlanningGoesOnWithoutAnExecutiveAtTheHeadquarters) {
    // A second company with its own executive keeps the corporation supplied with orders once the
    // headquarters has lost its executive. The local pointer exec must outlive the planning, since
    // the company is handed only the raw pointer.
    Company& other = *join(corp(SEAT), {Company::PRODUCT});
    auto exec = makeExec(3);
    other.addExecutive(exec.get());
    hq[SEAT]->removeExecutive();
    ASSERT_GT(corp(SEAT).getNumOrders(), 0);
    prioritise({{4, 100}});
    EXPECT_EQ(plan().find("Exception"), std::string::npos);
    // The order choices stay unset without a headquarters executive, yet the later sections still
    // run and draw the one goal that reaches the cutoff.
    EXPECT_FALSE(seat().mOrderChoices.has_value());
    EXPECT_EQ(newGoals(0), std::vector<int32_t>{4});
}

TEST_F(PlanMakerTest, AFailureIsLoggedWithItsSectionAndKeepsWhatWasDone) {
    prioritise({{4, 100}});
    slots(1);
    seat().mPlans = {planOf(AIGoal::NO_GOAL, {})};  // from a saved game of an older round
    const std::string log = plan();
    // The plan without a goal makes this section throw. The sections after it are then skipped, so
    // no plan for goal 4 is added although a slot is free, while results of earlier sections
    // remain.
    EXPECT_NE(log.find("setPlans() Exception in section <already planned> "), std::string::npos) << log;
    EXPECT_EQ(seat().mPlans.size(), 1u);
    EXPECT_TRUE(seat().mOrderChoices.has_value());  // set in the earlier section
}

TEST_F(PlanMakerTest, GeneratedPlansServeTheirGoalAndNoneIsMadeForAnUnknownType) {
    // A plan comes back for valid and invalid types alike and carries the type it was asked for.
    // The missing builder is what tells the two apart, so callers cannot use a null plan as the
    // sign of a bad type.
    for (int32_t g : {0, AIGoal::DIPLOMACY, AIGoal::OFFENSE_SECURITY, -1, AIGoal::NUM_GOALS}) {
        iotest::LogCapture quiet;
        const auto p = PlanMaker::generatePlan(SEAT, g);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mGoalType, g);
        EXPECT_FALSE(p->mComplete);
        EXPECT_EQ(PlanMaker::builderFor(g) == nullptr, g < 0 || g >= AIGoal::NUM_GOALS);
    }
}

// Dice that show their top face until a number of rolls is used up, and then fail.
class PlanFailingDice : public vrk::ge::util::Dice {
public:
    explicit PlanFailingDice(int32_t rolls) : Dice(1), mLeft(rolls) {}
    int32_t roll(int32_t count, int32_t sides) override {
        // The count is tested before it is lowered: with 6 left, six rolls succeed and the seventh
        // throws. With 0 the first roll already throws.
        if (mLeft-- <= 0) throw platform::IllegalStateException("the dice are spent");
        return count * sides;
    }

private:
    int32_t mLeft;
};

TEST_F(PlanMakerTest, ABuilderThatFailsKeepsTheStepsItAdded) {
    // Non-violent, rich and without guards: framing wins after six dice, the guards' department
    // comes first and the flaw to frame takes a seventh die.
    seat().setTraits({0, 0, 10, 0, 0, 0, 0, 10});
    corp(SEAT).setCash(1000000);
    const struct {
        int32_t rolls;
        std::vector<int32_t> orders;
    } cases[] = {
        {7, {Order::BUILD_SECURITY, Order::FRAME_EXEC}},
        {6, {Order::BUILD_SECURITY}},  // the builder fails after its first step
        {0, {}},                       // the rating fails before any step
    };
    for (const auto& c : cases) {
        PlanFailingDice dice(c.rolls);
        // The loan is declared after the dice and so ends before them, while the dice it refers to
        // still exist.
        vrk::ge::GameMgr::DiceLoan loan(*vrk::ge::Mgr::getGameMgr(), dice);
        const auto p = PlanMaker::generatePlan(SEAT, AIGoal::NEUTRALIZE_EXEC);
        ASSERT_NE(p, nullptr);
        std::vector<int32_t> orders;
        // A step without an order shows up as -1 in the comparison instead of being dereferenced.
        for (const auto& a : p->mActions) orders.push_back(a->getOrder() ? a->getOrder()->mOrderNum : -1);
        EXPECT_EQ(orders, c.orders) << c.rolls << " rolls";
        EXPECT_EQ(p->mGoalType, AIGoal::NEUTRALIZE_EXEC);
    }
}

TEST_F(PlanMakerTest, TheTuneupCountsDownAndDropsStepsAndPlansThatCanNoLongerBeGiven) {
    const auto order = orderOf(SEAT, Order::AD_CAMPAIGN);
    auto twoDue = planOf(1, {0, 0}, order);
    // Handing out an order also removes its step, so twoDue goes into the tune-up with a single
    // step still at turn 0.
    ASSERT_EQ(twoDue->getThisTurnsOrder(), order);  // the orders stage gives the first
    std::vector<std::shared_ptr<AIPlan>> plans = {
        planOf(0, {}),          // a builder added nothing
        twoDue,                 // the second step's round goes by
        planOf(2, {1, 2}),      // both wait
        planOf(3, {0, 3}),      // the due step was not given
        nullptr,
    };
    // Steps still at turn 0 are dropped and the others move one round nearer: {1, 2} becomes {0,
    // 1} and {0, 3} becomes {2}. Plans left without steps go, as does the null entry, and the
    // survivors keep their order.
    PlanMaker::planTuneup(plans);
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0]->mGoalType, 2);
    EXPECT_EQ(turnsOf(*plans[0]), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(plans[1]->mGoalType, 3);
    EXPECT_EQ(turnsOf(*plans[1]), (std::vector<int32_t>{2}));
}

TEST_F(PlanMakerTest, TheOrdersPhasePlansAndCountsDownWithoutFailure) {
    events();
    prioritise({});
    std::string log;
    // Four calls are enough to bring the fresh seat to COMPLETE. Each has its own capture, so the
    // texts are joined to search all of them at once.
    for (int i = 0; i < 4; ++i) {
        iotest::LogCapture capture;
        AIBrain::ordersPhase(SEAT);
        log += capture.text();
    }
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    EXPECT_EQ(seat().mPlanningStatus, AIBrain::COMPLETE);
    // The round's plans got no steps yet, so the tune-up at the end of the round removed them.
    EXPECT_TRUE(seat().mPlans.empty());
}

}  // namespace
