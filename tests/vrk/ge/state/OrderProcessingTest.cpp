#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "InitiativeChoosers.h"
#include "StateFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Order.h"

using platform::Value;
using statetest::Bytes;
using vrk::ge::Order;
using vrk::ge::OrderSet;
using vrk::ge::QLZState;

namespace {

// A game state that resolves nothing: it notes which seat's order of which kind came when.
// An order whose executive is -2 fails as a broken resolver would; resolving an order whose
// executive is -3 adds a STEAL_EXEC order to the end of its seat's set.
class RecordingState : public QLZState {
public:
    std::vector<std::string> seen;

protected:
    void resolveOrder(const std::shared_ptr<Order>& order) override {
        const int32_t seat = order->mTargetCompId;
        seen.push_back(std::to_string(seat) + ":" + std::to_string(order->mOrderNum));
        if (order->mExecId == -2) throw platform::IllegalStateException("a broken resolver");
        if (order->mExecId == -3) getOrderSet(seat)->addOrder(orderFor(seat, Order::STEAL_EXEC));
    }

public:
    static std::shared_ptr<Order> orderFor(int32_t seat, int32_t id, int32_t exec = 0) {
        auto o = std::make_shared<Order>(id);
        o->mTargetCompId = seat;
        o->mExecId = exec;
        return o;
    }
};

class OrderProcessingTest : public statetest::StateFixture {};

TEST_F(OrderProcessingTest, HackingToCorporateDefenceBeforeAttackIntelligenceLast) {
    RecordingState s;
    auto set = [](int32_t seat, std::initializer_list<std::pair<int32_t, int32_t>> orders) {
        auto result = std::make_shared<OrderSet>();
        for (const auto& [id, exec] : orders) result->addOrder(RecordingState::orderFor(seat, id, exec));
        return result;
    };
    s.setAllOrders({
        set(0, {{Order::SUE, 0}, {Order::FIRE_EXEC, -3}, {Order::LEGAL_DEFENSE, 0}, {Order::DUE_DILIGENCE, 0},
                {Order::DATA_RUN, 0}}),
        set(1, {{Order::SCOPE, 0}, {Order::FIREWALL, 0}, {Order::CASE, 0}, {Order::SABOTAGE, -2}, {Order::BUILD_HR, 0}}),
        set(2, {{Order::HIRE_OUTSIDE_FIRM, 0}, {Order::SECURITY_FORCE, 0}, {Order::DISPUTE_PATENT, 0},
                {Order::CORPORATE_PR, 0}}),
        nullptr,
        std::make_shared<OrderSet>(),
        set(5, {}),
    });
    iotest::LogCapture log;
    for (int32_t category = Order::HACKING; category >= Order::CORPORATE; --category) s.processOrderCategory(category);
    s.processIntelOrders();

    const std::vector<std::string> expected = {
        "1:57", "0:63",           // hacking: the firewall before the data run of the seat before it
        "2:40", "1:44",           // criminal: the guards, then the sabotage that fails
        "0:33", "0:32", "2:38",   // legal: defence first, then both attacks in seat order
        "0:26", "0:25",           // human resources: the order added during the walk follows
        "2:22",                   // administration: the outside firm goes with its category
        "2:13", "1:4",            // marketing, corporate
        "0:27", "1:62", "1:46",   // intelligence of every category
    };
    EXPECT_EQ(s.seen, expected);
    EXPECT_EQ(log.count("Exception in processOrder(): IllegalStateException: a broken resolver"), 1);
    EXPECT_EQ(log.count("Processing order category #"), 9);
    EXPECT_EQ(log.count("processSplitOrderCategory() IN:"), 3);
    EXPECT_EQ(log.count("processIntelOrders() IN:"), 1);
    EXPECT_EQ(log.count("Processing order #26"), 1);  // unsplit categories name each order
    EXPECT_EQ(log.count("Processing order #32"), 0);
}

TEST_F(OrderProcessingTest, TheRoundsOrdersReachTheDispatch) {
    auto set = std::make_shared<OrderSet>();
    set->addOrder(std::make_shared<Order>(Order::FIRE_EXEC));
    set->addOrder(std::make_shared<Order>(77));
    set->addOrder(std::make_shared<Order>(Order::SCOPE));
    state().submitOrders(set, 4);
    iotest::LogCapture log;
    state().processOrderCategory(Order::HR);
    state().processOrderCategory(Order::CRIMINAL);
    state().processIntelOrders();
    EXPECT_EQ(log.count("Storing orders"), 0);
    // Each resolver is reached and refuses an order without company or executive.
    EXPECT_EQ(log.count("no target company -1"), 1);
    EXPECT_EQ(log.count("no executive -1"), 1);
}

TEST_F(OrderProcessingTest, CancellingChangesNothing) {
    state().getOrderSet(0)->addOrder(std::make_shared<Order>(Order::SUE));
    const Bytes before = stateBytes();
    state().cancelOrders(0);
    state().handleCancels();
    EXPECT_EQ(stateBytes(), before);
}

// ---- The other passes over the corporations ---------------------------------------------------------------

TEST_F(OrderProcessingTest, OutlaysStartFromTheUpkeep) {
    seatPlayers(2);
    join(corp(0), {vrk::ge::CompanyConstants::PRODUCT, vrk::ge::CompanyConstants::LEGAL});
    corp(0).addToOutlay(999);
    corp(1).setExpenses(50);
    state().resetOutlays();
    EXPECT_EQ(corp(0).getOutlay(), corp(0).getTotalUpkeep());
    EXPECT_EQ(corp(0).getExpenses(), corp(0).getOutlay());
    EXPECT_EQ(corp(1).getExpenses(), 0);
}

TEST_F(OrderProcessingTest, OrderModificationRunsTheInitiativeOnTheHostOnly) {
    auto* hq = join(corp(2), {vrk::ge::CompanyConstants::MARKETING});
    hq->addExecutive(makeExec(1).get());
    for (bool creator : {true, false}) {
        SCOPED_TRACE(creator);
        networked(creator, 1);
        hq->setAdCampaign(false);
        const Bytes withoutCampaign = stateBytes();
        hq->setAdCampaign(true);
        ASSERT_NE(stateBytes(), withoutCampaign);
        statetest::ScriptedInitiativeDice dice;  // every executive's initiative check draws one die of 100
        iotest::LogCapture log;
        vrk::ge::util::HashVector results;
        state().orderModPhase(results);
        EXPECT_EQ(dice.draws, creator ? std::vector<int32_t>{100} : std::vector<int32_t>{});
        EXPECT_EQ(log.count("Order mod phase for #"), 6);
        EXPECT_EQ(stateBytes(), withoutCampaign);  // every campaign ends
    }
}

TEST_F(OrderProcessingTest, AJusticeDepartmentSuitIsFirstJudgedInTheRoundAfterItsFiling) {
    auto suit = std::make_shared<vrk::ge::Lawsuit>();
    suit->mTargetCompany = 42;
    calamities().mJDActiveSuits.push_back(suit);
    state().processLawsuits();
    EXPECT_EQ(suit->mTurnsInProgress, 1);
    // Judged in the second pass: its target is no registered company, so the suit is
    // dropped and the pass goes on.
    iotest::LogCapture log;
    state().processLawsuits();
    EXPECT_EQ(suit->mTurnsInProgress, 2);
    EXPECT_TRUE(calamities().mJDActiveSuits.empty());
    EXPECT_EQ(log.count("against id 42 names no registered company"), 1);
}

TEST_F(OrderProcessingTest, SuitsAgainstACompanyEndEverywhereAndTheCalamityCountersAddUp) {
    auto suitOf = [](int32_t target) {
        auto s = std::make_shared<vrk::ge::Lawsuit>();
        s->mTargetCompany = target;
        return s;
    };
    corp(1).addLawsuit(suitOf(500));
    corp(3).addLawsuit(suitOf(500));
    corp(3).addLawsuit(suitOf(600));
    state().removeSuitsAgainst(500);
    EXPECT_EQ(corp(1).getSuitAgainst(500), nullptr);
    EXPECT_EQ(corp(3).getSuitAgainst(500), nullptr);
    EXPECT_NE(corp(3).getSuitAgainst(600), nullptr);

    state().spendCPs(150);
    state().spendCPs(100);
    state().deadCC();
    EXPECT_EQ(calamities().mCPsSpent, 250);
    EXPECT_EQ(calamities().mCCsDestroyed, 1);
    calamities().mMafia = true;
    EXPECT_TRUE(state().isMafia());
    EXPECT_FALSE(state().isJusticeDept());
    EXPECT_FALSE(state().isPiracy());
}

TEST_F(OrderProcessingTest, ClearingTheRoundsOrdersKeepsTheSetsAndTheMarks) {
    auto* hq = join(corp(0), {vrk::ge::CompanyConstants::LEGAL});
    auto sue = std::make_shared<Order>(Order::LEGAL_SCRUTINY);
    sue->mParams->addWithKey(Value("deptId"), hq->getDeptAt(0)->getID());
    const auto set = state().getOrderSet(0);
    set->addOrder(sue);
    state().clearOrderSets();
    EXPECT_EQ(state().getOrderSet(0), set);
    EXPECT_EQ(set->getNumOrders(), 0);
    EXPECT_TRUE(hq->getDeptAt(0)->mUsed);
}

}  // namespace
