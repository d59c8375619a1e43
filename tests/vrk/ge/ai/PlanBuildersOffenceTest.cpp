#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BuilderFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/ai/PlanMaker.h"
#include "vrk/ge/state/StateFixture.h"
#include "vrk/ge/util/HashVector.h"

using aitest::StepView;
using aitest::stepsOf;
using vrk::ge::Company;
using vrk::ge::Lawsuit;
using vrk::ge::OrderConstants;
using vrk::ge::ai::PlanMaker;

namespace {

constexpr int32_t OP = Company::PRODUCT, OS = Company::SECURITY, OL = Company::LEGAL;

class PlanBuildersOffenceTest : public aitest::BuilderFixture {
protected:
    // The seat's pending suits become these, in order: target, research points, in court.
    void suits(const std::vector<std::tuple<Company*, int32_t, bool>>& list) {
        mine->getPendingSuits()->init(vrk::ge::util::HashVector::DEFAULT_CAPACITY,
                                      vrk::ge::util::HashVector::DEFAULT_INCREMENT);
        for (const auto& [target, points, inCourt] : list) {
            auto s = std::make_shared<Lawsuit>();
            s->mTargetCompany = target->getID();
            s->mResearchPts = points;
            s->mInProgress = inCourt;
            mine->addLawsuit(s);
        }
    }
};

TEST_F(PlanBuildersOffenceTest, PendingSuitsAreLaunchedOrTheStrongestResearchedFurther) {
    Company* hq = add(*mine, {OL});
    Company* first = add(*rival, {OP});
    Company* second = add(*rival, {OP}, first);
    vrk::ge::QLZStateProbe::turnLimit(*state) = -1;
    const int32_t R = OrderConstants::RESEARCH_LAWSUIT;
    const struct {
        const char* name;
        std::vector<std::tuple<Company*, int32_t, bool>> suits;
        std::vector<StepView> steps;
        int32_t enemy;
    } cases[] = {
        // The suit in court does not go again; the idle one is ready.
        {"launch", {{first, 40, true}, {second, 3000, false}}, {{0, OrderConstants::SUE, hq->getID()}}, second->getID()},
        {"in court already", {{first, 3000, true}, {second, 3000, false}}, {{0, OrderConstants::SUE, hq->getID()}},
         second->getID()},
        {"30 and 50", {{first, 30, false}, {second, 50, false}}, {{0, R, hq->getID()}}, second->getID()},
        {"50 and 50", {{first, 50, false}, {second, 50, false}}, {{0, R, hq->getID()}}, first->getID()},
        {"nothing researched yet", {{first, 0, false}, {second, 0, false}}, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        suits(c.suits);
        plan.mActions.clear();
        iotest::LogCapture log;
        EXPECT_NO_THROW(PlanMaker::offenseLegal(plan, data, *mine));
        ASSERT_EQ(stepsOf(plan), c.steps);
        if (!c.steps.empty()) {
            EXPECT_EQ(aitest::intParam(aitest::orderAt(plan, 0), "enemyCompId"), c.enemy);
        }
        const bool launched = c.steps.size() == 1 && c.steps[0].order == OrderConstants::SUE;
        EXPECT_EQ(log.count("PlanMaker:Launching lawsuit for player #0"), launched ? 1 : 0) << log.text();
        EXPECT_EQ(log.count("PlanMaker:Suit against #" + std::to_string(second->getID()) + " w/strength of 3000"),
                  launched ? 1 : 0);
    }
    // Without a legal department free to research, the strongest suit waits.
    hq->removeDept(0);
    suits({{first, 30, false}, {second, 50, false}});
    plan.mActions.clear();
    PlanMaker::offenseLegal(plan, data, *mine);
    EXPECT_TRUE(plan.mActions.empty());
}

TEST_F(PlanBuildersOffenceTest, ARivalExecutiveIsBribedAfterBuildingSecurityButAnOrderIsCancelledWithout) {
    Company* hq = add(*mine, {OP});
    Company* theirs = add(*rival, {OP});
    const int32_t target = execAt(*theirs, 4)->getID();

    // Penniless: only cancelling an order (devious 5, no cost) rates above 0, which needs
    // the executive's company in sight and no security department.
    data.mDevious = 5;
    theirs->setVisibleTo(mine->getIndex());
    spendable(*mine, 0);
    PlanMaker::neutralizeExec(plan, data, *mine);
    EXPECT_EQ(stepsOf(plan), (std::vector<StepView>{{0, vrk::ge::Order::NO_ORDER, -1}}));

    // With 1000 to spend, the cheap ways rate 5 plus a die: the bribe's die shows the most.
    plan.mActions.clear();
    data.mDevious = 0;
    spendable(*mine, 1000);
    aitest::FaceDice faces;
    faces.faces = {1, 1, 4};
    const auto loan = faces.lend();
    PlanMaker::neutralizeExec(plan, data, *mine);
    ASSERT_EQ(stepsOf(plan), (std::vector<StepView>{{0, OrderConstants::BUILD_SECURITY, hq->getID()},
                                                    {1, OrderConstants::BRIBE_EXEC, theirs->getID()}}));
    const auto& bribe = aitest::orderAt(plan, 1);
    EXPECT_EQ(aitest::intParam(bribe, "targetExecId"), target);
    EXPECT_EQ(aitest::intParam(bribe, "cashAmount"), 500);  // the base cost: too poor for more
    EXPECT_EQ(aitest::intParam(bribe, "deptId"), -1);
    EXPECT_EQ(bribe.mExecId, -1);
}

TEST_F(PlanBuildersOffenceTest, WithNothingToAttackTheHackersGatherIntelligence) {
    // The rival's one company is in sight but worth nothing to attack; without computer
    // cores, investigating (2) is the only way to learn more.
    add(*mine, {OP, OS});
    Company* theirs = add(*rival, {OP});
    theirs->setVisibleTo(mine->getIndex());
    const int32_t target = execAt(*theirs, 3)->getID();
    data.mAggressive = 5;

    PlanMaker::offenseHacking(plan, data, *mine);
    ASSERT_EQ(stepsOf(plan), (std::vector<StepView>{{0, OrderConstants::INVESTIGATE, theirs->getID()}}));
    EXPECT_EQ(aitest::intParam(aitest::orderAt(plan, 0), "targetExecId"), target);
}

TEST_F(PlanBuildersOffenceTest, WithNothingToLearnOrNoTargetThePlanStaysEmpty) {
    // Neither security nor computer cores: no way to gather intelligence rates above 0.
    Company* hq = add(*mine, {OP});
    add(*rival, {OP});
    EXPECT_NO_THROW(PlanMaker::gatherIntel(plan, data, *mine));
    EXPECT_TRUE(plan.mActions.empty());

    // Investigating, with no executive anywhere to investigate.
    ASSERT_TRUE(hq->addDept(OS));
    EXPECT_NO_THROW(PlanMaker::gatherIntel(plan, data, *mine));
    EXPECT_TRUE(plan.mActions.empty());

    // No rival executive to put out of action.
    EXPECT_NO_THROW(PlanMaker::neutralizeExec(plan, data, *mine));
    EXPECT_TRUE(plan.mActions.empty());
}

}  // namespace
