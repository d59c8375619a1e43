#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BuilderFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/ai/PlanMaker.h"

using aitest::StepView;
using aitest::stepsOf;
using vrk::ge::Company;
using vrk::ge::OrderConstants;
using vrk::ge::ai::PlanMaker;

namespace {

constexpr int32_t DP = Company::PRODUCT, DS = Company::SECURITY, DCC = Company::COMPUTER_CORE;

class PlanBuildersDefenceTest : public aitest::BuilderFixture {};

TEST_F(PlanBuildersDefenceTest, BodyguardsForTheMostExposedExecutiveAfterASecurityDepartmentWhenThereIsNone) {
    // Unseen by their owner, the headquarters scores 1 / 2 and the other company 4 / 2 for
    // security; the other company's executive (3 x 1 trait) is the most exposed.
    Company* hq = add(*mine, {DP});
    Company* exposed = add(*mine, {DP, DP, DP, DP}, hq);
    execAt(*hq, 1);
    execAt(*exposed, 3, {vrk::ge::Executive::LOYAL});

    PlanMaker::defenseExec(plan, data, *mine);
    EXPECT_EQ(stepsOf(plan), (std::vector<StepView>{{0, OrderConstants::BUILD_SECURITY, exposed->getID()},
                                                    {1, OrderConstants::BODYGUARDS, exposed->getID()}}));

    plan.mActions.clear();
    ASSERT_TRUE(hq->addDept(DS));
    PlanMaker::defenseExec(plan, data, *mine);
    ASSERT_EQ(stepsOf(plan), (std::vector<StepView>{{0, OrderConstants::BODYGUARDS, exposed->getID()}}));
    const auto& order = aitest::orderAt(plan, 0);
    EXPECT_EQ(order.mExecId, -1);
    EXPECT_EQ(aitest::intParam(order, "deptId"), -1);
}

TEST_F(PlanBuildersDefenceTest, AFirewallHidesAVirusOnlyOnceTheHackingPointsReachTheDie) {
    // The computer cores' firewall rates 10 + 1 + 1 against the password change's 1 + 10: the
    // rating's die and the virus die both show 10, so only a bound of 11 sets the flag.
    Company* hq = add(*mine, {DCC});
    data.mAggressive = 0;
    spendable(*mine, 0);
    const struct {
        int32_t points;
        bool virus;
    } cases[] = {{650, false}, {1500, false}, {1600, true}, {-400, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        hq->setHackingPts(c.points);
        plan.mActions.clear();
        dice.draws.clear();
        PlanMaker::defenseHacking(plan, data, *mine);
        ASSERT_EQ(stepsOf(plan), (std::vector<StepView>{{0, OrderConstants::FIREWALL, hq->getID()}}));
        const auto& order = aitest::orderAt(plan, 0);
        EXPECT_EQ(aitest::boolParam(order, "virus"), c.virus);
        EXPECT_FALSE(aitest::boolParam(order, "falseWall"));
        EXPECT_FALSE(aitest::boolParam(order, "damage"));
        EXPECT_EQ(dice.draws, (std::vector<int32_t>{10, 10}));
    }
}

TEST_F(PlanBuildersDefenceTest, WithoutATargetNoMainStepAndNoFailure) {
    // No executive to guard: the security department is still built.
    Company* hq = add(*mine, {DP});
    EXPECT_NO_THROW(PlanMaker::defenseExec(plan, data, *mine));
    EXPECT_EQ(stepsOf(plan), (std::vector<StepView>{{0, OrderConstants::BUILD_SECURITY, hq->getID()}}));

    // Security forces (the rating's die shows 5 + 6) for a corporation with no company to
    // protect.
    plan.mActions.clear();
    spendable(*rival, 0);
    EXPECT_NO_THROW(PlanMaker::defenseSecurity(plan, data, *rival));
    EXPECT_TRUE(plan.mActions.empty());
}

}  // namespace
