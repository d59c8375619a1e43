/*
 * Lays out small corporations on the shared fixture, runs one growth or diplomacy builder of
 * PlanMaker on them and compares the plan as a list of steps: turn, order, company. The parameters
 * of the orders are then read back by step index from the plan just built, so those checks belong
 * directly after their build. Expected steps are whole plans, so nothing of an earlier build in
 * the same test may remain in them. Tests with a table of cases either reset the state a former
 * case left behind or move to another seat.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BuilderFixture.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/ai/Recon.h"
#include "vrk/ge/ai/TacticalEval.h"
#include "vrk/ge/util/VRKPoint.h"

using aitest::StepView;
using vrk::ge::Company;
using vrk::ge::OrderConstants;
using vrk::ge::OrderMaker;
using vrk::ge::ai::AIPlan;
using vrk::ge::ai::PlanMaker;
using vrk::ge::ai::Recon;
using vrk::ge::ai::TacticalEval;

namespace {

constexpr int32_t GP = Company::PRODUCT, GM = Company::MARKETING, GR = Company::RES_AND_DEV, GA = Company::ADMIN,
                  GQ = Company::ACQUISITIONS, GL = Company::LEGAL;

// Starts with nobody able to spend, so that an order that costs money appears just where a test
// grants the sum itself.
class PlanBuildersGrowthTest : public aitest::BuilderFixture {
protected:
    void SetUp() override {
        BuilderFixture::SetUp();
        // Needs the state made by the base SetUp, so it comes second. All six seats are covered
        // because some tests move mine to seats 2 to 5.
        for (int32_t s = 0; s < 6; ++s) spendable(*state->getCorp(s), 0);
    }
    // A plan of another goal that already creates an idea.
    void ideaInAnotherPlan(int32_t at) {
        // The plan goes into data.mPlans and not into the plan under test: the builder has to find
        // the idea order there and count it against the free ideas.
        auto other = std::make_shared<AIPlan>();
        auto a = vrk::ge::ai::AIAction::create();
        a->setOrder(OrderMaker::createIdea(-1, at, -1, false));
        other->mActions.push_back(a);
        data.mPlans.push_back(other);
    }
    // Copies the step's "depts" array into a plain vector, which can be compared with an expected
    // list and printed on failure. The step has to exist and its order has to carry that
    // parameter.
    std::vector<int32_t> depts(size_t step) const {
        const auto d =
            aitest::orderAt(plan, step).mParams->getWithKey(platform::Value("depts")).as<platform::IntArray>();
        return {d->data().begin(), d->data().end()};
    }
};

TEST_F(PlanBuildersGrowthTest, ANewProductWaitsARoundForAnIdeaWhenNoneIsFreeToUse) {
    const int32_t hq = add(*mine, {GP})->getID();
    struct Case {
        int32_t ideas;
        bool ideaPlanned;
        std::vector<StepView> steps;
    };
    // Two ideas let the product start at turn 0. With none, or with two while another plan has an
    // idea order, the idea comes at turn 0 and the product moves to turn 1.
    const std::vector<Case> cases = {
        {2, false, {{0, OrderConstants::BUILD_PRODUCT, hq}}},
        {0, false, {{0, OrderConstants::CREATE_IDEA, hq}, {1, OrderConstants::BUILD_PRODUCT, hq}}},
        {2, true, {{0, OrderConstants::CREATE_IDEA, hq}, {1, OrderConstants::BUILD_PRODUCT, hq}}},
    };
    for (const Case& c : cases) {
        // The cases share one corporation, so its count is moved down or up to the wanted number:
        // from 2 to 0 for the second case and back to 2 for the third.
        SCOPED_TRACE(testing::Message() << c.ideas << " ideas, planned " << c.ideaPlanned);
        while (mine->getNumIdeas() > c.ideas) mine->removeIdea();
        while (mine->getNumIdeas() < c.ideas) mine->addIdea();
        // Drops the plan a former case may have added, which would otherwise still count as a
        // planned idea.
        data.mPlans.clear();
        if (c.ideaPlanned) ideaInAnotherPlan(hq);
        EXPECT_EQ(build(&PlanMaker::increaseRadius), c.steps);
        if (c.steps.size() == 2) {
            EXPECT_EQ(param(0, "deptId"), -1);
            EXPECT_FALSE(aitest::orderAt(plan, 0).mParams->getBooleanWithKey(platform::Value("auction")));
        }
    }
}

TEST_F(PlanBuildersGrowthTest, AdvertisingNeedsACompanyToAdvertiseFor) {
    // Full companies leave a new product no place; six marketing departments and a
    // company of four products or more make advertising the way to reach further.
    Company* hq = full(*mine, GM);
    full(*mine, GP, hq);
    EXPECT_EQ(build(&PlanMaker::increaseRadius), std::vector<StepView>{});

    // This company has no product, but it has room for one, and the campaign goes to it and not to
    // either of the full companies.
    const int32_t open = add(*mine, {GA}, hq)->getID();
    EXPECT_EQ(build(&PlanMaker::increaseRadius), (std::vector<StepView>{{0, OrderConstants::AD_CAMPAIGN, open}}));
    EXPECT_EQ(depts(0), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST_F(PlanBuildersGrowthTest, QualityGrowsByTheRatedOrder) {
    struct Case {
        std::string name;
        // Captures mine by reference, so it builds for the corporation seated at the moment of the
        // call.
        std::function<int32_t()> world;  // lays out mine, answers the expected target
        int32_t spend;
        int32_t order;
    };
    const std::vector<Case> cases = {
        {"research for a product without", [&] { return add(*mine, {GP})->getID(); }, 0, OrderConstants::BUILD_RnD},
        {"a lab beside research", [&] { return add(*mine, {GP, GR})->getID(); }, 0, OrderConstants::BUILD_QA_LAB},
        {"marketing above a product", [&] {
             // The product and its research sit in the lower company, yet the marketing department
             // is expected in the headquarters above it.
             Company* hq = add(*mine, {GA});
             add(*mine, {GP, GR}, hq);
             return hq->getID();
         }, 0, OrderConstants::BUILD_MARKETING},
        {"open source when rich and full", [&] {
             // Both companies hold six departments, which leaves no room to build; with 31000 to
             // spend the source is released instead.
             Company* hq = add(*mine, {GP, GR, GM, GM, GM, GM});
             add(*mine, {GP, GR, GM, GM, GM, GM}, hq);
             return hq->getID();
         }, 31000, OrderConstants::RELEASE_SOURCE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position in the table picks the seat, 2 for the first case to 5 for the last, so no
        // case sees the companies of another. It has to come before world(), which adds to mine.
        mine = seat(static_cast<int32_t>(&c - cases.data()) + 2, "QUAL");
        spendable(*mine, c.spend);
        const int32_t target = c.world();
        EXPECT_EQ(build(&PlanMaker::increaseQuality), (std::vector<StepView>{{0, c.order, target}}));
        if (c.order == OrderConstants::BUILD_QA_LAB || c.order == OrderConstants::RELEASE_SOURCE) {
            EXPECT_EQ(param(0, "deptId"), -1);
        }
    }
}

TEST_F(PlanBuildersGrowthTest, TheSpecialDepartmentAnswersTheLeastSatisfiedOffence) {
    const int32_t hq = add(*mine, {GP})->getID();
    struct Case {
        int32_t legal, hack, crime;  // adjusted values
        int32_t order;
    };
    // In the second row hacking is lowest with 1, but nothing is below zero, so the legal
    // department stays the answer. In the last row -7 is below -5 and -1, so crime decides and
    // security is built.
    const std::vector<Case> cases = {
        {0, 0, 0, OrderConstants::BUILD_LEGAL},
        {3, 1, 7, OrderConstants::BUILD_LEGAL},  // all satisfied
        {0, -5, 0, OrderConstants::BUILD_COMP_CORE},
        {-5, -5, 0, OrderConstants::BUILD_LEGAL},  // a tie goes to the first
        {-1, -5, -7, OrderConstants::BUILD_SECURITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.legal << " " << c.hack << " " << c.crime);
        for (auto [concern, adjusted] : {std::pair{Recon::LEGAL_OFFENSE, c.legal},
                                         std::pair{Recon::HACK_OFFENSE, c.hack},
                                         std::pair{Recon::CRIME_OFFENSE, c.crime}}) {
            // With a priority of 0 and the value negated, the adjusted figure comes out as the
            // number in the table: -7 is stored as a value of 7.
            data.mRecon->mConcerns[concern].mPriority = 0;
            data.mRecon->mConcerns[concern].mValue = -adjusted;
        }
        EXPECT_EQ(build(&PlanMaker::addSpecial), (std::vector<StepView>{{0, c.order, hq}}));
    }
}

TEST_F(PlanBuildersGrowthTest, AProductCompanyMovesToTheSquareChosenForIt) {
    place(*mine, 6, 10, {GM});
    EXPECT_EQ(build(&PlanMaker::repositionProds), std::vector<StepView>{});  // nothing with products

    Company* c = place(*mine, 10, 10, {GP}, mine->getHQ());
    // Ownership of the squares has to be brought up to date after placing the companies and before
    // a destination is chosen.
    market->calcOwners();
    vrk::ge::util::VRKPoint dest(-1, -1);
    // Asks the selector directly for company and square, so the test needs no fixed coordinates:
    // the builder has to arrive at the same dest.
    ASSERT_EQ(TacticalEval::selectCompToMove(*mine, dest), c->getID());
    EXPECT_EQ(build(&PlanMaker::repositionProds),
              (std::vector<StepView>{{0, OrderConstants::REPOSITION_COMP, c->getID()}}));
    EXPECT_EQ(param(0, "destX"), dest.x);
    EXPECT_EQ(param(0, "destY"), dest.y);
    EXPECT_EQ(param(0, "numDepts"), 1);
    EXPECT_EQ(depts(0), std::vector<int32_t>{0});
}

TEST_F(PlanBuildersGrowthTest, AnAcquisitionWaitsForItsDepartmentAndNeedsABid) {
    Company* hq = place(*mine, 10, 10, {GP});
    const int32_t h = hq->getID();
    spendable(*mine, 3000, 3000);
    // Nobody to acquire: at most the department is built.
    EXPECT_EQ(build(&PlanMaker::expandCorp), (std::vector<StepView>{{0, OrderConstants::BUILD_ACQ, h}}));

    const int32_t su = startup(13, 10, {GP, GM, GL})->getID();
    struct Case {
        bool acqDept;
        int32_t spend;  // of 3000 in cash: 59 is too little for any bid
        std::vector<StepView> steps;
    };
    // The rows without the department come first, because the loop adds it to the shared
    // headquarters and does not take it away again.
    const std::vector<Case> cases = {
        {false, 3000, {{0, OrderConstants::BUILD_ACQ, h}, {1, OrderConstants::ACQUIRE_COMPANY, h}}},
        {false, 59, {{0, OrderConstants::BUILD_ACQ, h}}},
        {true, 3000, {{0, OrderConstants::ACQUIRE_COMPANY, h}}},
        {true, 59, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.acqDept << " " << c.spend);
        // Keeps the fourth case from adding a second acquisitions department after the third.
        if (c.acqDept && hq->getNumDepts(GQ) == 0) {
            ASSERT_TRUE(hq->addDept(GQ));
        }
        spendable(*mine, c.spend, 3000);
        EXPECT_EQ(build(&PlanMaker::expandCorp), c.steps);
        if (!c.steps.empty() && c.steps.back().order == OrderConstants::ACQUIRE_COMPANY) {
            const size_t last = c.steps.size() - 1;
            EXPECT_EQ(param(last, "enemyCompId"), su);
            // The bid is computed again from the same data and the same funds, so spendable must
            // not change between the build and this check.
            EXPECT_EQ(param(last, "bid"), TacticalEval::generateBid(data, *mine, su));
            EXPECT_EQ(param(last, "deptId"), -1);
        }
    }
    // Rich enough to found a company instead: that way is left to other goals.
    spendable(*mine, 40000, 40000);
    EXPECT_EQ(build(&PlanMaker::expandCorp), std::vector<StepView>{});
}

TEST_F(PlanBuildersGrowthTest, PatentsNeedTilesWorthPatentingOrARulingCompany) {
    Company* hq = add(*mine, {GL});
    const auto p = market->getAltPoint(2, 4);
    vrk::ge::Tile* tile = market->getTile(p->x, p->y);
    ASSERT_NE(tile, nullptr);
    // Makes the tile one worth patenting: owned by the corporation and touched twice.
    tile->setOwner(mine->getIndex(), p->x, p->y);
    tile->addTouch(1);
    tile->addTouch(2);

    // Without legal points, or with too few for one tile, nothing is patented.
    for (int32_t lps : {0, 49}) {
        hq->setLegalPts(lps);
        EXPECT_EQ(build(&PlanMaker::secureTiles), std::vector<StepView>{}) << lps;
    }
    // 49 points were too few for a single tile; 100 are enough, and the one prepared tile is all
    // the order lists.
    hq->setLegalPts(100);
    EXPECT_EQ(build(&PlanMaker::secureTiles),
              (std::vector<StepView>{{0, OrderConstants::ESTABLISH_PATENT, hq->getID()}}));
    EXPECT_EQ(param(0, "deptId"), -1);
    const auto tiles = aitest::orderAt(plan, 0).mParams->getWithKey(platform::Value("tiles")).as<platform::Vector>();
    ASSERT_EQ(tiles->size(), 1);
    const auto point = tiles->get(0).as<vrk::ge::util::VRKPoint>();
    EXPECT_EQ(point->x, p->x);
    EXPECT_EQ(point->y, p->y);

    // Four legal departments and no points to spend: a ruling for the widest product reach.
    hq->setLegalPts(0);
    // With the headquarters' one legal department these three make four, and the new company has
    // the corporation's one product, so the ruling names it.
    const int32_t reach = add(*mine, {GL, GL, GL, GP}, hq, 3)->getID();
    EXPECT_EQ(build(&PlanMaker::secureTiles), (std::vector<StepView>{{0, OrderConstants::PATENT_RULING, reach}}));
    EXPECT_EQ(depts(0), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST_F(PlanBuildersGrowthTest, RestructuringHoldsAStepWithoutOrderAndDiplomacyNone) {
    // The step is there, but with -1 for both order and company, so whoever walks a plan has to
    // expect a step without an order.
    EXPECT_EQ(build(&PlanMaker::modifyCorp), (std::vector<StepView>{{0, -1, -1}}));
    EXPECT_EQ(build(&PlanMaker::diplomacy), std::vector<StepView>{});
}

}  // namespace
