/*
 * Checks how a computer seat turns planned orders into orders given by its executives. AIBrain
 * describes orders and executives as rows with the same columns, and calcFitness compares one of
 * each column by column; a result of 0 means that the executive cannot give the order. After that
 * come the parameters of an order: its departments, and a prospect to hire. setOrders is tested
 * last as the whole path, from the seat's plans to its order set. The tests change the fixture's
 * headquarters in place, so the order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AIFixture.h"
#include "platform/Exceptions.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/ai/AIAction.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AIPlan.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::Executive;
using vrk::ge::Order;
using vrk::ge::OrderCosts;
using vrk::ge::ai::AIBrain;
using C = vrk::ge::CompanyConstants;
using Row = AIBrain::FeatureRow;

namespace {

constexpr int32_t FIT_SEAT = 1;

// Seat 1 is a computer seat in ORDER_SUBMISSION; its headquarters holds a product, a
// marketing, a legal department and a computer core, and is run by an executive of level 3.
class OrderFittingTest : public statetest::RoundFixture, public aitest::AISeats {
protected:
    void SetUp() override {
        RoundFixture::SetUp();
        computerSeats({FIT_SEAT});
        freshData(FIT_SEAT);
    }
    vrk::ge::Company& home() const { return *hq[FIT_SEAT]; }
    Executive& boss() const { return *vrk::ge::Mgr::gameObjects().getObjectAs<Executive>(execs[FIT_SEAT]); }
    // An order of the seat's headquarters executive with only the parameters given.
    std::shared_ptr<Order> bare(int32_t id, std::vector<std::pair<const char*, Value>> params = {}) const {
        // The parameters are added in the order of the list, which tests rely on when they ask for
        // a key by position. A key not given is absent, and pickDepts goes by the keys it finds.
        auto o = std::make_shared<Order>(id);
        o->mExecId = execs[FIT_SEAT];
        o->mTargetCompId = home().getID();
        for (const auto& [k, v] : params) o->mParams->addWithKey(Value(k), v);
        return o;
    }
    int32_t deptOfType(int32_t type) const {
        for (int32_t slot = 0; slot < 6; ++slot) {
            const vrk::ge::Dept* d = home().getDeptAt(slot);
            if (d && d->mType == type) return d->getID();
        }
        return -1;
    }
    // A company under the headquarters with the departments, run by a new executive.
    Executive* branch(std::initializer_list<int32_t> types, int32_t level, std::initializer_list<int32_t> traits) {
        vrk::ge::Company* c = join(corp(FIT_SEAT), types, &home());
        auto e = makeExec(level, traits);
        c->addExecutive(e.get());
        // The company was handed a raw pointer; this reference keeps the executive alive as long
        // as the fixture object.
        held.push_back(e);
        return e.get();
    }
    // Wraps the order in a plan with one action for turn 0, so that setOrders finds it due at
    // once. The order is shared, not copied: the tests expect the very same object in the seat's
    // order set.
    static std::shared_ptr<vrk::ge::ai::AIPlan> planWith(std::shared_ptr<Order> order) {
        auto action = vrk::ge::ai::AIAction::create();
        action->setOrder(std::move(order));
        action->setTurn(0);
        auto plan = std::make_shared<vrk::ge::ai::AIPlan>();
        plan->mActions.push_back(action);
        return plan;
    }
    // The cost columns hold the base cost in hundreds. Expected values use the same integer
    // division, so both sides drop the same remainder.
    static int32_t cost(int32_t id) { return OrderCosts::getBaseCost(id) / 100; }

    std::vector<std::shared_ptr<Executive>> held;
};

TEST_F(OrderFittingTest, OrderRowsNameTheDepartmentsEachCategoryNeeds) {
    // A department cell says how many departments of that kind the order needs, such as 4 for
    // AD_CAMPAIGN and 1 for CORPORATE_PR. The crime orders carry their cost twice, under COST and
    // CRIME_COST, so an executive's weights for cost and for crime can each apply to it.
    const struct {
        int32_t id;
        std::vector<std::pair<int32_t, int32_t>> cells;  // besides COST
    } cases[] = {
        {Order::BUILD_PRODUCT, {{AIBrain::CORP_DPT, 1}}},
        {Order::AD_CAMPAIGN, {{AIBrain::MARKET_DPT, 4}}},
        {Order::CORPORATE_PR, {{AIBrain::MARKET_DPT, 1}}},
        {Order::CREATE_IDEA, {{AIBrain::RnD_DPT, 1}}},
        {Order::MOVE_EXEC, {{AIBrain::ADMIN_DPT, 1}}},
        {Order::HIRE_PROSPECT, {{AIBrain::HR_DPT, 1}}},
        {Order::ACQUIRE_COMPANY, {{AIBrain::ACQ_DPT, 1}, {AIBrain::TAKEOVER, 1}}},
        {Order::DUE_DILIGENCE, {{AIBrain::ACQ_DPT, 1}}},
        {Order::PATENT_RULING, {{AIBrain::LEGAL_DPT, 4}}},
        {Order::SUE, {{AIBrain::CORP_DPT, 1}}},
        {Order::LEGAL_SCRUTINY, {{AIBrain::LEGAL_DPT, 1}}},
        {Order::BODYGUARDS, {{AIBrain::SECURITY_DPT, 1}, {AIBrain::CRIME_CAT, 1}, {AIBrain::CRIME_COST, cost(Order::BODYGUARDS)}}},
        {Order::SABOTAGE,
         {{AIBrain::SECURITY_DPT, 1}, {AIBrain::CRIME_CAT, 1}, {AIBrain::CRIME_COST, cost(Order::SABOTAGE)}, {AIBrain::CRIME_OFF, 5}}},
        {Order::NETWORK_FIREWALL, {{AIBrain::COMPUTER_DPT, 4}}},
        {Order::DATA_RUN, {{AIBrain::COMPUTER_DPT, 1}, {AIBrain::CPS, 5}}},
    };
    std::vector<std::shared_ptr<Order>> orders;
    for (const auto& c : cases) orders.push_back(bare(c.id));
    const std::vector<Row> rows = AIBrain::getOrderData(orders);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(Order::getOrderName(cases[i].id) + " " + std::to_string(cases[i].id));
        // Starts at zero in all columns and is compared as a whole row, so a value in a column
        // that the case does not list fails too.
        Row expected{};
        expected[AIBrain::COST] = cost(cases[i].id);
        for (const auto& [col, value] : cases[i].cells) expected[static_cast<size_t>(col)] = value;
        EXPECT_EQ(rows[i], expected);
    }
    EXPECT_THROW(AIBrain::getOrderData({nullptr}), platform::NullPointerException);
}

TEST_F(OrderFittingTest, ExecutiveRowsCountTheirBranchAndTheHeadquartersComesTwice) {
    // The headquarters (marketing 3 of its own) heads the network: it counts every branch.
    home().addDept(C::MARKETING);
    home().addDept(C::MARKETING);
    boss().addTrait(Executive::FRUGAL);
    Executive* lawyers = branch({C::LEGAL, C::LEGAL, C::LEGAL, C::COMPUTER_CORE, C::COMPUTER_CORE, C::COMPUTER_CORE}, 1, {});
    Executive* crook = branch({C::MARKETING, C::SECURITY}, 2, {Executive::SHADY, Executive::CONNECTED, Executive::ZORVANE});

    const std::vector<Row> rows = AIBrain::getExecData(corp(FIT_SEAT).getExecs());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3], rows[0]);
    EXPECT_EQ(rows[0][AIBrain::ID], boss().getID());
    EXPECT_EQ(rows[1][AIBrain::ID], lawyers->getID());
    EXPECT_EQ(rows[2][AIBrain::ID], crook->getID());
    //          COST CC CCAT TO COFF ADM MKT RnD HR ACQ LEG SEC CPU CORP CPS
    const Row boss{5, 0, 0, 0, 0, 0, 4, 0, 0, 0, 4, 1, 4, 1, 4, rows[0][AIBrain::ID]};
    // The headquarters adds the branches to its own departments: marketing 3 + 0 + 1, legal 1 + 3
    // + 0 and cores 1 + 3 + 0 each make 4, while a branch counts just its own. The local row boss
    // hides the fixture's boss() from here on.
    const Row lawyer{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3, 1, 3, rows[1][AIBrain::ID]};
    const Row shady{0, 4, 10, 5, 4, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, rows[2][AIBrain::ID]};
    EXPECT_EQ(rows[0], boss);
    EXPECT_EQ(rows[1], lawyer);
    EXPECT_EQ(rows[2], shady);

    // Four departments of the kind, or the order is not for this executive; a suit needs
    // only the corporation; the traits weigh cost, crime and attacks.
    const struct {
        // Enough departments add 1 to the fitness, however many there are, and the executive's
        // weights are multiplied by the order's value in the same column. SABOTAGE for the shady
        // row is thus 1 + 4 times the crime cost + 4 x 5 for the attack; its 10 under CCAT adds
        // nothing. DATA_RUN for the lawyer is 1 + 3 x 5 = 16, from three cores under CPS.
        int32_t id;
        int32_t boss, lawyer, shady;
    } cases[] = {
        {Order::AD_CAMPAIGN, 5 * cost(Order::AD_CAMPAIGN) + 1, 0, 0},
        {Order::PATENT_RULING, 5 * cost(Order::PATENT_RULING) + 1, 0, 0},
        {Order::NETWORK_FIREWALL, 5 * cost(Order::NETWORK_FIREWALL) + 1, 0, 0},
        {Order::SUE, 5 * cost(Order::SUE) + 1, 1, 1},
        {Order::SABOTAGE, 5 * cost(Order::SABOTAGE) + 1, 0, 1 + 4 * cost(Order::SABOTAGE) + 4 * 5},
        {Order::DATA_RUN, 5 * cost(Order::DATA_RUN) + 1 + 4 * 5, 1 + 3 * 5, 0},
        {Order::ACQUIRE_COMPANY, 0, 0, 0},
    };
    // A missing department voids the whole sum, not just its own share: the shady row has a
    // takeover weight of 5, yet ACQUIRE_COMPANY gives 0 because there is no acquisition
    // department.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const Row order = AIBrain::getOrderData({bare(c.id)})[0];
        EXPECT_EQ(AIBrain::calcFitness(rows[0], order), c.boss);
        EXPECT_EQ(AIBrain::calcFitness(rows[1], order), c.lawyer);
        EXPECT_EQ(AIBrain::calcFitness(rows[2], order), c.shady);
    }

    // Without a headquarters executive the last executive comes twice; without any, no rows.
    home().removeExecutive();
    const std::vector<Row> rest = AIBrain::getExecData(corp(FIT_SEAT).getExecs());
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[2][AIBrain::ID], crook->getID());
    // An empty list has no last executive to repeat, and the call throws instead of returning an
    // empty result.
    EXPECT_THROW(AIBrain::getExecData({}), platform::NoSuchElementException);
}

TEST_F(OrderFittingTest, DepartmentsArePickedByTheOrdersKeyAndCategory) {
    const int32_t marketing = deptOfType(C::MARKETING);
    const int32_t legal = deptOfType(C::LEGAL);
    const int32_t core = deptOfType(C::COMPUTER_CORE);
    const Value someDepts(std::make_shared<platform::IntArray>(std::vector<int32_t>{9, 9, 9, 9}));
    // The cases share one headquarters and run in this order, because a pick leaves its mark
    // there: the first CORPORATE_PR uses up the only marketing department, so the second one
    // fails. Moving a case can change the result of others.
    const struct {
        const char* name;
        std::shared_ptr<Order> order;
        bool ok;
        const char* key;                 // the key the pick leaves, or null for none
        std::vector<int32_t> ids;        // its value (one id, or the array)
    } cases[] = {
        {"deptId: marketing, marked used", bare(Order::CORPORATE_PR, {{"numPct", Value::integer(2)}, {"deptId", Value::integer(-7)}}),
         true, "deptId", {marketing}},
        {"deptId: the marketing department is used now", bare(Order::CORPORATE_PR, {{"deptId", Value::integer(0)}}), false,
         "deptId", {-1}},
        {"deptId: no research department", bare(Order::CREATE_IDEA, {{"deptId", Value::integer(0)}}), false, "deptId", {-1}},
        {"deptId: the freest legal department", bare(Order::LEGAL_SCRUTINY, {{"deptId", Value::integer(0)}}), true, "deptId",
         {legal}},
        {"deptId: no security department", bare(Order::BODYGUARDS, {{"deptId", Value::integer(0)}}), false, "deptId", {-1}},
        {"depts: four marketing", bare(Order::AD_CAMPAIGN, {{"depts", someDepts}}), true, "depts", {marketing, -1, -1, -1}},
        {"depts: four legal", bare(Order::PATENT_RULING, {{"depts", someDepts}}), true, "depts", {legal, -1, -1, -1}},
        {"depts: four computer cores", bare(Order::NETWORK_FIREWALL, {{"depts", someDepts}}), true, "depts",
         {core, -1, -1, -1}},
        {"ccId: the freest core", bare(Order::DATA_RUN, {{"ccId", Value::integer(0)}}), true, "ccId", {core}},
        {"deptIdx: nothing", bare(Order::CORPORATE_PR, {{"deptIdx", Value::integer(0)}}), false, nullptr, {}},
        {"a corporate order without key", bare(Order::BUILD_PRODUCT), true, "deptId", {0}},
        {"a suit without key", bare(Order::SUE), true, "deptId", {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Order& o = *c.order;
        {
            iotest::LogCapture quiet;
            // A deptId that cannot be filled fails and is left at -1. The depts array is more
            // lenient: one department of the kind is enough to succeed, the other three places
            // become -1, and AD_CAMPAIGN gets the marketing department although the first case has
            // used it.
            EXPECT_EQ(AIBrain::pickDepts(o), c.ok);
        }
        for (const char* key : {"deptId", "deptIdx", "depts", "ccId"}) {
            // No key but the one named by the case may be left. The order that came with deptIdx
            // ends with none of the four, while BUILD_PRODUCT and SUE, which came without a key,
            // gain a deptId of 0.
            const bool left = c.key && std::string(key) == c.key;
            ASSERT_EQ(o.mParams->containsKey(Value(key)), left) << key;
        }
        if (!c.key) continue;
        const Value v = o.mParams->getWithKey(Value(c.key));
        if (std::string(c.key) == "depts") {
            EXPECT_EQ(v.as<platform::IntArray>()->data(), c.ids);
        } else {
            EXPECT_EQ(std::vector<int32_t>{v.asInt()}, c.ids);
        }
        // The picked key comes last, after the order's other parameters.
        EXPECT_EQ(o.mParams->getKeyAt(o.mParams->size() - 1), Value(c.key));
    }
}

TEST_F(OrderFittingTest, AProspectToHireIsChosenForTheOrderOrTheOrderFails) {
    auto order = bare(Order::HIRE_PROSPECT, {{"deptId", Value::integer(0)}, {"newExecId", Value::integer(-1)}});
    EXPECT_FALSE(AIBrain::pickAdditionalParams(*order));
    EXPECT_EQ(order->mParams->getIntWithKey(Value("newExecId")), -1);

    auto prospect = makeExec(4);
    prospect->setVisibleTo(FIT_SEAT);
    state().addExecToPool(prospect.get());
    held.push_back(prospect);
    EXPECT_TRUE(AIBrain::pickAdditionalParams(*order));
    EXPECT_EQ(order->mParams->getIntWithKey(Value("newExecId")), prospect->getID());
    EXPECT_EQ(order->mParams->getKeyAt(1), Value("newExecId"));

    // Other orders need nothing more; an order of nobody cannot be completed.
    EXPECT_TRUE(AIBrain::pickAdditionalParams(*bare(Order::CORPORATE_PR)));
    auto orphan = bare(Order::CORPORATE_PR);
    // An executive id that names nobody makes the call throw, even for an order that needs no
    // further parameter.
    orphan->mExecId = -1;
    EXPECT_THROW(AIBrain::pickAdditionalParams(*orphan), platform::NullPointerException);
}

TEST_F(OrderFittingTest, TheHeadquartersExecutiveGivesTwoOrdersAndAThirdDueOrderIsLost) {
    vrk::ge::ai::QLZAIPData& d = data(FIT_SEAT);
    auto build = bare(Order::BUILD_MARKETING);
    auto firewall = bare(Order::FIREWALL, {{"deptId", Value::integer(0)}});
    auto scrutiny = bare(Order::LEGAL_SCRUTINY, {{"deptId", Value::integer(0)}});
    // With -1 the orders start without a giver, so an executive found in them after setOrders can
    // only come from the fitting.
    for (const auto& o : {build, firewall, scrutiny}) o->mExecId = -1;
    d.mPlans = {planWith(build), planWith(firewall), planWith(scrutiny)};
    {
        iotest::LogCapture quiet;
        AIBrain::setOrders(FIT_SEAT);
    }
    // The seat has a single executive, whose row getExecData lists twice; this matches the two
    // orders that find a place here.
    ASSERT_EQ(d.mOrders->getNumOrders(), 2);
    EXPECT_EQ(d.mOrders->getOrderAt(0), build);
    EXPECT_EQ(d.mOrders->getOrderAt(1), firewall);
    for (const auto& o : {build, firewall}) EXPECT_EQ(o->mExecId, execs[FIT_SEAT]);
    // BUILD_MARKETING came without a key and gets a deptId of 0, as corporate orders do, while the
    // 0 given to FIREWALL is replaced by the id of the computer core.
    EXPECT_EQ(build->mParams->getIntWithKey(Value("deptId")), 0);
    EXPECT_EQ(firewall->mParams->getIntWithKey(Value("deptId")), deptOfType(C::COMPUTER_CORE));
    // The third left its plan all the same.
    for (const auto& plan : d.mPlans) EXPECT_TRUE(plan->mActions.empty());
    EXPECT_EQ(scrutiny->mExecId, -1);
}

}  // namespace
