/*
 * Checks the PlanMaker builders that hire, steal, move and fire executives and that cut security
 * payouts, overhead, legal fees and computer staff. A test sets departments, money and the
 * concerns in data, runs a builder and compares the steps as turn, order and company, then reads
 * parameters from the plan just built. Preparations take the early turns and the order they serve
 * comes last, so its parameters are looked up at the last index. Several tests change the same
 * corporation between builds, so their blocks depend on the order they stand in.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BuilderFixture.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/ai/Recon.h"
#include "vrk/ge/ai/TacticalEval.h"

using aitest::StepView;
using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::Executive;
using vrk::ge::OrderConstants;
using vrk::ge::ai::PlanMaker;
using vrk::ge::ai::Recon;
using vrk::ge::ai::TacticalEval;

namespace {

constexpr int32_t WP = Company::PRODUCT, WM = Company::MARKETING, WA = Company::ADMIN, WH = Company::HR,
                  WL = Company::LEGAL, WS = Company::SECURITY, WC = Company::COMPUTER_CORE;

class PlanBuildersPersonnelTest : public aitest::BuilderFixture {
protected:
    void SetUp() override {
        BuilderFixture::SetUp();
        for (int32_t s = 0; s < 6; ++s) spendable(*state->getCorp(s), 0);
    }
    // A prospect in the pool that the corporation's player sees.
    void prospectFor(const Corporation& corp) {
        // The pool is handed a bare pointer, so held keeps a reference that lets the executive
        // outlive this function.
        auto e = makeExec(2);
        e->setVisibleTo(corp.getIndex());
        state->addExecToPool(e.get());
        held.push_back(e);
    }
    // Stores the negated number at priority 0, so that the concern's adjusted figure equals the
    // argument: -8 becomes a value of 8.
    void execRatio(int32_t adjusted) {
        data.mRecon->mConcerns[Recon::GOOD_EXEC_RATIO].mPriority = 0;
        data.mRecon->mConcerns[Recon::GOOD_EXEC_RATIO].mValue = -adjusted;
    }
    // The department of the company in the slot, with an upkeep that makes it worth closing.
    static int32_t costly(Company& company, int32_t slot) {
        vrk::ge::Dept* d = company.getDeptAt(slot);
        d->mUpkeep = 300;
        return d->getID();
    }
};

TEST_F(PlanBuildersPersonnelTest, HiringChainsWhatItLacksOneRoundApart) {
    // Little money and no personality: hiring, not stealing.
    struct Case {
        std::string name;
        std::vector<int32_t> types;  // of the headquarters
        bool prospects;
        std::vector<int32_t> orders;  // at turns 0, 1, ...
    };
    // What is lacking is made in a fixed order: human resources, administration, prospects, then
    // the hire. With nothing there the hire falls on turn 3; with just the prospects missing, on
    // turn 1.
    const std::vector<Case> cases = {
        {"all there", {WP, WH, WA}, true, {OrderConstants::HIRE_PROSPECT}},
        {"no human resources", {WP, WA}, true, {OrderConstants::BUILD_HR, OrderConstants::HIRE_PROSPECT}},
        {"no prospects", {WP, WH, WA}, false, {OrderConstants::FIND_PROSPECT, OrderConstants::HIRE_PROSPECT}},
        {"nothing", {WP}, false,
         {OrderConstants::BUILD_HR, OrderConstants::BUILD_ADMIN, OrderConstants::FIND_PROSPECT,
          OrderConstants::HIRE_PROSPECT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A seat of its own for each case, 2 to 5, keeps the departments of former cases out of
        // the count.
        mine = seat(static_cast<int32_t>(&c - cases.data()) + 2, "HIRE");
        spendable(*mine, 0, 12000);
        Company* hq = add(*mine, {});
        for (int32_t t : c.types) ASSERT_TRUE(hq->addDept(t));
        if (c.prospects) prospectFor(*mine);
        std::vector<StepView> expected;
        // One order per turn, all at the headquarters, so the index in orders is also the expected
        // turn.
        for (int32_t turn = 0; turn < static_cast<int32_t>(c.orders.size()); ++turn)
            expected.push_back({turn, c.orders[static_cast<size_t>(turn)], hq->getID()});
        EXPECT_EQ(build(&PlanMaker::recruitExec), expected);
        const size_t last = c.orders.size() - 1;
        EXPECT_EQ(param(last, "newExecId"), -1);
        EXPECT_EQ(param(last, "deptId"), -1);
        if (!c.prospects) {
            // The search stands directly before the hire. The division is in whole numbers: 12000
            // / 5000 gives 2, plus 1 makes 3.
            EXPECT_EQ(param(last - 1, "numProspects"), 3);  // 12000 / 5000 + 1
        }
    }
}

TEST_F(PlanBuildersPersonnelTest, StealingMakesRoomButNeverLooksForProspects) {
    spendable(*mine, 20000);
    data.mVindictive = 30;  // stealing 50 + 60 over hiring 100
    Company* hq = add(*mine, {WP, WH});
    const std::vector<StepView> room = {{0, OrderConstants::BUILD_ADMIN, hq->getID()}};
    // Nobody to steal: the room is made all the same.
    EXPECT_EQ(build(&PlanMaker::recruitExec), room);

    Executive* star = execAt(*add(*rival, {WA}), 4);
    star->setSalary(100);
    // A second, lesser executive in another company of the rival, so that the choice of the star
    // is a real one.
    execAt(*add(*rival, {WA}, rival->getHQ()), 2);
    std::vector<StepView> steal = room;
    // Stealing waits for the administration department built at turn 0. Human resources are there
    // already and cost no turn.
    steal.push_back({1, OrderConstants::STEAL_EXEC, hq->getID()});
    EXPECT_EQ(build(&PlanMaker::recruitExec), steal);
    EXPECT_EQ(param(1, "enemyExecId"), star->getID());
    EXPECT_EQ(param(1, "offerAmount"), 175);
    EXPECT_EQ(param(1, "deptId"), -1);
}

TEST_F(PlanBuildersPersonnelTest, AMissingPreparationLeavesThePlanEmpty) {
    // No company can take a human-resources department: nothing the hire could use.
    full(*mine, WP);
    // With a prospect at hand, the empty plan can be put down to the missing room for departments
    // and not to a lack of people.
    prospectFor(*mine);
    EXPECT_EQ(build(&PlanMaker::recruitExec), std::vector<StepView>{});
}

TEST_F(PlanBuildersPersonnelTest, SecurityPayoutsAreCutByOneDepartmentOrPurged) {
    Company* hq = add(*mine, {WP});
    EXPECT_EQ(build(&PlanMaker::reducePayouts), std::vector<StepView>{});  // no security: nothing to do

    Company* guards = add(*mine, {WS}, hq);
    EXPECT_EQ(build(&PlanMaker::reducePayouts),
              (std::vector<StepView>{{0, OrderConstants::DOWNSIZE_DEPT, guards->getID()}}));
    // Despite its name, "deptNo" carries the department's ID and not its slot.
    EXPECT_EQ(param(0, "deptNo"), guards->getDeptAt(0)->getID());

    ASSERT_TRUE(guards->addDept(WS));
    // Hush money on the second department turns the answer from closing one into a purge, aimed at
    // the very department that has it.
    guards->getDeptAt(1)->mHushMoney = 50;
    EXPECT_EQ(build(&PlanMaker::reducePayouts), (std::vector<StepView>{{0, OrderConstants::PURGE, guards->getID()}}));
    EXPECT_EQ(param(0, "targetDeptId"), guards->getDeptAt(1)->getID());
    EXPECT_EQ(param(0, "deptId"), -1);
}

TEST_F(PlanBuildersPersonnelTest, DownsizingClosesTheCostliestDepartmentOfALosingCompany) {
    aitest::FigureCompany* hq = add(*mine, {WP, WA});
    aitest::FigureCompany* shop = add(*mine, {WM, WL, WC}, hq);
    using Builder = PlanMaker::Builder;
    // The order matches the slots of shop, marketing, legal and computer core, because closed[i]
    // is compared with the result of builder i.
    const std::vector<std::pair<std::string, Builder>> builders = {
        {"overhead", &PlanMaker::reduceOverhead},
        {"legal fees", &PlanMaker::reduceLegalFees},
        {"geeks", &PlanMaker::reduceGeeks}};
    // Nobody loses money: nothing to close.
    for (const auto& [name, builder] : builders) EXPECT_EQ(build(builder), std::vector<StepView>{}) << name;
    // A losing company whose departments cost nothing: still nothing.
    shop->cashFlow = -500;
    // Sets the upkeep to 0 in all slots, so that the loss of 500 alone is shown not to be enough
    // for a closure.
    for (int32_t slot = 0; slot < shop->getNumDepts(); ++slot) shop->getDeptAt(slot)->mUpkeep = 0;
    for (const auto& [name, builder] : builders) EXPECT_EQ(build(builder), std::vector<StepView>{}) << name;

    const std::vector<int32_t> closed = {costly(*shop, 0), costly(*shop, 1), costly(*shop, 2)};
    // Raised after costly() set all three to 300. Overhead now takes marketing at 400, while the
    // other two builders still take their own type at 300.
    shop->getDeptAt(0)->mUpkeep = 400;  // the costliest of any type
    for (size_t i = 0; i < builders.size(); ++i) {
        SCOPED_TRACE(builders[i].first);
        EXPECT_EQ(build(builders[i].second),
                  (std::vector<StepView>{{0, OrderConstants::DOWNSIZE_DEPT, shop->getID()}}));
        EXPECT_EQ(param(0, "deptNo"), closed[i]);
    }
}

TEST_F(PlanBuildersPersonnelTest, OverheadFiresTheLeastWorthExecutiveOutsideTheHeadquarters) {
    Company* hq = add(*mine, {WP, WA});
    execAt(*hq, 1);
    execRatio(-8);  // firing ties with downsizing at 8 and comes first
    EXPECT_EQ(build(&PlanMaker::reduceOverhead), std::vector<StepView>{});  // only the headquarters' executive

    Company* branch = add(*mine, {WA}, hq);
    execAt(*branch, 3);
    EXPECT_EQ(build(&PlanMaker::reduceOverhead),
              (std::vector<StepView>{{0, OrderConstants::FIRE_EXEC, branch->getID()}}));
    EXPECT_EQ(param(0, "deptId"), -1);

    // At 7 firing falls behind the 8 of downsizing. The branch still has its executive, so the
    // empty plan shows that the builder does not fall back on the losing way.
    execRatio(-7);  // downsizing wins; no company loses money
    EXPECT_EQ(build(&PlanMaker::reduceOverhead), std::vector<StepView>{});
}

TEST_F(PlanBuildersPersonnelTest, MovingExecutivesKeepsAStepEvenWithoutAMove) {
    execAt(*add(*mine, {WP, WA}), 3);
    // As the test expects no move, the one step holds -1 for order and company; the plan is not
    // empty.
    EXPECT_EQ(build(&PlanMaker::moveExecs), (std::vector<StepView>{{0, -1, -1}}));
}

}  // namespace
