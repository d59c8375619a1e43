/*
 * Pins the saved form of the planning records and the rules of their in-memory operations. A table
 * pairs each record with its exact bytes, and the same table drives the write, read and truncation
 * tests. Records with values or shapes out of range are then fed to the reader, which must refuse
 * them, because the writer puts out whatever the fields hold. The last tests hang the records on
 * an order's parameters and send them through a whole saved game, where one bad record must stop
 * the load and leave the game unchanged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordCodec.h"
#include "platform/Exceptions.h"
#include "support/Bytes.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/ai/AIAction.h"
#include "vrk/ge/ai/AIGoal.h"
#include "vrk/ge/ai/AIPlan.h"
#include "vrk/ge/ai/Concern.h"
#include "vrk/ge/ai/Recon.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/world/CorporationFixture.h"
#include "vrk/ge/world/RegistryFixture.h"

using platform::Value;
using vrk::ge::Order;
using vrk::ge::OrderMaker;
using vrk::ge::ai::AIAction;
using vrk::ge::ai::AIGoal;
using vrk::ge::ai::AIPlan;
using vrk::ge::ai::Concern;
using vrk::ge::ai::Recon;
using worldtest::Bytes;

namespace {

// The typed bytes of sue(-1, 12, 40): the order that the actions below carry.
const std::string kSue =
    "03 E8 00 00 00 20 FF FF FF FF 00 00 00 0C"                        // SUE, no executive, company 12
    " 00 3D 00 01 00 29 00 0B 65 6E 65 6D 79 43 6F 6D 70 49 64 00 15 00 00 00 28";  // "enemyCompId" 40

std::string repeat(const std::string& hex, int n) {
    std::string s;
    // Each copy brings its own leading space, so the result can be appended directly to hex that
    // has no trailing space. The comparisons are on exact text, where one doubled space would
    // fail.
    for (int i = 0; i < n; ++i) s += " " + hex;
    return s;
}

// A concern's body as it stands inside an array: priority 5, value 0, change 0. It has no type tag
// of its own there, unlike the single concern in the goldens.
const std::string kDefaultConcern = "00 00 00 05 00 00 00 00 00 00 00 00";

std::shared_ptr<AIAction> action(int32_t turn, std::shared_ptr<Order> order = nullptr) {
    auto a = AIAction::create();
    a->setTurn(turn);
    a->setOrder(std::move(order));
    return a;
}

std::shared_ptr<Recon> initialisedRecon() {
    auto r = std::make_shared<Recon>();
    r->init();
    // The two changes fall on the last own concern and on the last cell of the last player row. A
    // miscounted array would therefore move them and show in the bytes. The value goes from 0 to
    // -4, so its change is -4 as well.
    r->mConcerns[Recon::GOOD_EXEC_LOCS].setNewValue(-4);
    r->mPlyrConcerns[5][Recon::KNOWLEDGE_OF].mPriority = 9;
    return r;
}

// Every field of a Recon, own concerns first.
std::vector<int32_t> fields(const Recon& r) {
    std::vector<int32_t> out;
    // Three numbers per concern: 21 own concerns and six rows of six make 57 concerns, or 171
    // numbers. Comparing this list covers the whole record in one expectation.
    auto add = [&](const Concern& c) { out.insert(out.end(), {c.mPriority, c.mValue, c.mDelta}); };
    for (const Concern& c : r.mConcerns) add(c);
    for (const auto& row : r.mPlyrConcerns)
        for (const Concern& c : row) add(c);
    return out;
}

using PlanningRecordsTest = aitest::RecordCodec<worldtest::RegistryFixture>;

struct Golden {
    const char* name;
    // A function rather than a finished object, so every use of the table builds a fresh record.
    std::function<std::shared_ptr<platform::Object>()> make;
    std::string hex;
};

std::vector<Golden> goldens() {
    return {
        {"new goal", [] { return AIGoal::create(); }, "05 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"initialised goal",
         [] {
             // Initialising is what turns the all-zero goal of the entry before into one with no
             // goal type, priority 500 and no target.
             auto g = AIGoal::create();
             g->init();
             return g;
         },
         "05 00 FF FF FF FF 00 00 01 F4 FF FF FF FF"},
        {"goal with target",
         [] {
             // The fields follow the tag as four-byte numbers, high byte first: type 3, priority
             // 750 as 02 EE, target 42 as 2A.
             auto g = AIGoal::create();
             g->setGoalType(AIGoal::DEFENSE_HACKING);
             g->setPriority(750);
             g->setTarget(42);
             return g;
         },
         "05 00 00 00 00 03 00 00 02 EE 00 00 00 2A"},
        {"concern",
         [] {
             // The change is stored as given and is not recomputed from the value, so -3 and -5
             // can stand side by side.
             auto c = std::make_shared<Concern>();
             c->mPriority = 7;
             c->mValue = -3;
             c->mDelta = -5;
             return c;
         },
         "05 14 00 00 00 07 FF FF FF FD FF FF FF FB"},
        {"action", [] { return action(2, OrderMaker::sue(-1, 12, 40)); }, "04 F6 " + kSue + " 00 00 00 02"},
        {"action without order", [] { return action(3); }, "04 F6 00 00 00 00 00 03"},
        {"plan",
         [] {
             // The steps come first, then one byte for the complete flag, then the goal type. The
             // step without an order has a null marker in the order's place, and its turn follows
             // as usual.
             auto p = std::make_shared<AIPlan>();
             p->mActions = {action(1), action(0, OrderMaker::sue(-1, 12, 40))};
             p->mComplete = true;
             p->mGoalType = AIGoal::OFFENSE_LEGAL;
             return p;
         },
         "05 0A 00 2E 00 02 04 F6 00 00 00 00 00 01 04 F6 " + kSue + " 00 00 00 00 01 00 00 00 15"},
        {"new plan", [] { return std::make_shared<AIPlan>(); }, "05 0A 00 2E 00 00 00 FF FF FF FF"},
        {"recon", initialisedRecon,
         "05 1E 05 15 00 15" + repeat(kDefaultConcern, 20) + " 00 00 00 05 FF FF FF FC FF FF FF FC" +
             repeat("05 15 00 06" + repeat(kDefaultConcern, 6), 5) + " 05 15 00 06" + repeat(kDefaultConcern, 5) +
             " 00 00 00 09 00 00 00 00 00 00 00 00"},
    };
}

TEST_F(PlanningRecordsTest, RecordsHaveTheirLayoutAndWriteReadWriteIsByteIdentical) {
    for (const Golden& g : goldens()) {
        SCOPED_TRACE(g.name);
        auto record = g.make();
        EXPECT_EQ(enc(*record), g.hex);
        // Reading as the common base type lets one loop handle every class. The class name check
        // below then shows that the tag led to the right one.
        auto back = dec<platform::Object>(g.hex);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->className(), record->className());
        EXPECT_EQ(enc(*back), g.hex);
    }
}

TEST_F(PlanningRecordsTest, ARecordReadBackHoldsWhatWasWritten) {
    auto noOrder = dec<AIAction>("04 F6 00 00 00 00 00 03");
    ASSERT_NE(noOrder, nullptr);
    EXPECT_EQ(noOrder->getOrder(), nullptr);
    EXPECT_EQ(noOrder->getTurn(), 3);

    auto recon = initialisedRecon();
    auto reconBack = dec<Recon>(enc(*recon));
    ASSERT_NE(reconBack, nullptr);
    EXPECT_EQ(fields(*reconBack), fields(*recon));

    AIPlan plan;
    // The step without an order sits between two that have one, so a reader that skipped it would
    // shift the last step. The turn of -1 shows that turns already past are kept too.
    plan.mActions = {action(2, OrderMaker::sue(-1, 12, 40)), action(0), action(-1, OrderMaker::scope(-1, 5, 77))};
    plan.mGoalType = AIGoal::GATHER_INTEL;
    auto planBack = dec<AIPlan>(enc(plan));
    ASSERT_NE(planBack, nullptr);
    EXPECT_FALSE(planBack->mComplete);
    EXPECT_EQ(planBack->mGoalType, AIGoal::GATHER_INTEL);
    ASSERT_EQ(planBack->mActions.size(), 3u);
    EXPECT_EQ(planBack->mActions[0]->getTurn(), 2);
    EXPECT_EQ(planBack->mActions[0]->getOrder()->mOrderNum, Order::SUE);
    EXPECT_EQ(planBack->mActions[1]->getOrder(), nullptr);
    EXPECT_EQ(planBack->mActions[2]->getTurn(), -1);
    // Looks inside the nested order: its parameters must come back, not just its number.
    EXPECT_EQ(planBack->mActions[2]->getOrder()->mParams->getIntWithKey(Value("deptId")), 77);
}

TEST_F(PlanningRecordsTest, ARecordTheFieldsCannotHoldFailsTheRead) {
    // Good building blocks of 6 and 21 concerns. Each bad Recon below differs from the good one in
    // a single part, so that part must be the cause of the refusal.
    const std::string row = " 05 15 00 06" + repeat(kDefaultConcern, 6);
    const std::string own = " 05 15 00 15" + repeat(kDefaultConcern, 21);
    // The limits probed here are goal types -1 to 23, goal priorities 0 to 1000, concern
    // priorities 0 to 10 and concern values -10 to 10. The other entries have the right numbers
    // but the wrong class or the wrong array length.
    const struct {
        const char* name;
        std::string hex;
    } bad[] = {
        {"goal type 24", "05 00 00 00 00 18 00 00 01 F4 FF FF FF FF"},
        {"goal type -2", "05 00 FF FF FF FE 00 00 01 F4 FF FF FF FF"},
        {"goal priority 1001", "05 00 00 00 00 01 00 00 03 E9 FF FF FF FF"},
        {"goal priority -1", "05 00 00 00 00 01 FF FF FF FF FF FF FF FF"},
        {"concern priority 11", "05 14 00 00 00 0B 00 00 00 00 00 00 00 00"},
        {"concern priority -1", "05 14 FF FF FF FF 00 00 00 00 00 00 00 00"},
        {"concern value 11", "05 14 00 00 00 05 00 00 00 0B 00 00 00 00"},
        {"concern value -11", "05 14 00 00 00 05 FF FF FF F5 00 00 00 00"},
        {"action with an int for its order", "04 F6 00 15 00 00 00 07 00 00 00 00"},
        {"action with a goal for its order", "04 F6 05 00 00 00 00 01 00 00 01 F4 FF FF FF FF 00 00 00 00"},
        {"plan with an int for its steps", "05 0A 00 15 00 00 00 01 00 00 00 00 01"},
        {"plan with an order among its steps", "05 0A 00 2E 00 01 " + kSue + " 00 00 00 00 01"},
        {"plan goal type 24", "05 0A 00 2E 00 00 00 00 00 00 18"},
        {"recon with 20 own concerns", "05 1E 05 15 00 14" + repeat(kDefaultConcern, 20) + repeat(row, 6)},
        {"recon with 22 own concerns", "05 1E 05 15 00 16" + repeat(kDefaultConcern, 22) + repeat(row, 6)},
        {"recon with a row of five", "05 1E" + own + repeat(row, 5) + " 05 15 00 05" + repeat(kDefaultConcern, 5)},
        {"recon with five rows", "05 1E" + own + repeat(row, 5)},
        {"recon with goals for its own concerns",
         "05 1E 05 01 00 15" + repeat("00 00 00 01 00 00 01 F4 FF FF FF FF", 21) + repeat(row, 6)},
        {"recon with an int array for a row", "05 1E" + own + repeat(row, 5) + " 00 16 00 01 00 00 00 05"},
        {"recon with a bad concern in a row", "05 1E" + own + repeat(row, 5) + " 05 15 00 06" +
                                                  repeat(kDefaultConcern, 5) + " 00 00 00 05 00 00 00 0C 00 00 00 00"},
    };
    // Reading as the base type rules out a null that comes merely from asking for the wrong class.
    for (const auto& c : bad) EXPECT_EQ(dec<platform::Object>(c.hex), nullptr) << c.name;
    // The good forms of the same records do read.
    EXPECT_NE(dec<Recon>("05 1E" + own + repeat(row, 6)), nullptr);
    // Sits on the limits: priority 10 and value -10. The change of 20 is accepted, since a value
    // can move from one end of its range to the other.
    EXPECT_NE(dec<Concern>("05 14 00 00 00 0A FF FF FF F6 00 00 00 14"), nullptr);
    // The highest goal type, 23, together with the highest priority, 1000.
    EXPECT_NE(dec<AIGoal>("05 00 00 00 00 17 00 00 03 E8 FF FF FF FF"), nullptr);
}

TEST_F(PlanningRecordsTest, ATruncatedRecordFailsTheRead) {
    for (const Golden& g : goldens()) {
        const Bytes whole = test::bytesOf(g.hex);
        // Cuts after the two-byte tag, in the middle, and one byte short of the end. A goal of 14
        // bytes is cut to 2, 7 and 13. Leaving off even the final byte must fail the read and not
        // yield a partly filled record.
        for (size_t cut : {size_t{2}, whole.size() / 2, whole.size() - 1}) {
            SCOPED_TRACE(std::string(g.name) + " cut at " + std::to_string(cut));
            EXPECT_EQ(dec<platform::Object>(test::hexOf(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)))),
                      nullptr);
        }
    }
}

// ---- Record operations ----------------------------------------------------------------------

TEST(AIGoalTest, SettersIgnoreValuesOutOfRange) {
    AIGoal goal;
    // Type 0 is a real goal, so a goal that was never initialised looks like a valid one. Code
    // that means "no goal" has to call init().
    EXPECT_EQ(goal.getGoalType(), 0);
    EXPECT_EQ(goal.getPriority(), 0);
    EXPECT_EQ(goal.getTarget(), 0);
    goal.init();
    EXPECT_EQ(goal.getGoalType(), AIGoal::NO_GOAL);
    EXPECT_EQ(goal.getPriority(), 500);
    EXPECT_EQ(goal.getTarget(), AIGoal::NO_TARGET);

    // Out-of-range values are dropped, not clamped: 1001 leaves 500 and does not become 1000.
    goal.setPriority(1001);
    goal.setPriority(-1);
    EXPECT_EQ(goal.getPriority(), 500);
    goal.setPriority(1000);
    EXPECT_EQ(goal.getPriority(), 1000);
    goal.setPriority(0);
    EXPECT_EQ(goal.getPriority(), 0);

    // 24 is one past the last type and leaves the goal as init() set it; 23 is the highest type
    // accepted.
    goal.setGoalType(24);
    goal.setGoalType(AIGoal::NO_GOAL);
    EXPECT_EQ(goal.getGoalType(), AIGoal::NO_GOAL);
    goal.setGoalType(23);
    EXPECT_EQ(goal.getGoalType(), 23);
    // Targets have no range check, so a negative number other than NO_TARGET is kept.
    goal.setTarget(-77);
    EXPECT_EQ(goal.getTarget(), -77);
}

TEST(AIGoalTest, TextsNameTheGoalAndShowAPlaceholderForNone) {
    AIGoal goal;
    goal.setPriority(500);
    EXPECT_EQ(goal.toString(), "Increase Radius [500]");
    goal.setGoalType(AIGoal::OFFENSE_SECURITY);
    EXPECT_EQ(goal.toString(), "Offense Security [500]");
    goal.init();
    EXPECT_EQ(goal.toString(), "No Goal [500]");

    AIPlan plan;
    EXPECT_EQ(plan.toString(), "Plan - No Goal\n");
    plan.mGoalType = AIGoal::MOVE_EXECS;
    // The text lists steps in list order, not by turn, and a step without an order gets a
    // placeholder name.
    plan.mActions = {action(3), action(0, OrderMaker::sue(-1, 12, 40))};
    EXPECT_EQ(plan.toString(), "Plan - Move Execs\n3: No Order\n0: " + Order::getOrderName(Order::SUE) + "\n");
}

TEST(AIPlanTest, OneDueStepLeavesThePlanPerCall) {
    AIPlan plan;
    EXPECT_EQ(plan.mGoalType, AIGoal::NO_GOAL);
    EXPECT_FALSE(plan.hasActionThisTurn());
    EXPECT_EQ(plan.getThisTurnsOrder(), nullptr);

    auto first = OrderMaker::sue(-1, 1, 1), second = OrderMaker::sue(-1, 2, 2), third = OrderMaker::sue(-1, 3, 3);
    // The step still waiting is put first on purpose: the search must pass over it and take the
    // first due step behind it. Due steps leave in list order, second before third.
    plan.mActions = {action(1, first), action(0, second), action(0, third)};
    EXPECT_TRUE(plan.hasActionThisTurn());
    EXPECT_EQ(plan.getThisTurnsOrder(), second);
    EXPECT_EQ(plan.mActions.size(), 2u);
    EXPECT_EQ(plan.getThisTurnsOrder(), third);
    EXPECT_FALSE(plan.hasActionThisTurn());
    EXPECT_EQ(plan.getThisTurnsOrder(), nullptr);
    ASSERT_EQ(plan.mActions.size(), 1u);
    EXPECT_EQ(plan.mActions[0]->getOrder(), first);

    // A due step without an order still leaves, handing out no order.
    plan.mActions[0]->decrTurn();
    plan.mActions.push_back(action(-1));
    plan.mActions.insert(plan.mActions.begin(), action(0));
    // A null result does not prove that nothing was due. Here it comes from the step without an
    // order at the front, and the next call still hands out an order. Use hasActionThisTurn() to
    // tell the two apart.
    EXPECT_EQ(plan.getThisTurnsOrder(), nullptr);
    EXPECT_EQ(plan.mActions.size(), 2u);
    EXPECT_EQ(plan.getThisTurnsOrder(), first);
}

TEST(ConcernTest, NewValuesAreClampedAndTheirChangeKept) {
    Concern c;
    EXPECT_EQ(c.mPriority, 0);
    c.init();
    EXPECT_EQ(c.mPriority, Concern::DEFAULT_PRIORITY);
    c.setNewValue(3);
    // The change is measured after clamping: 15 becomes 10, and 10 - 3 is 7, not 12. The next
    // value of -12 becomes -10, a change of -20.
    c.setNewValue(15);
    EXPECT_EQ(c.mValue, 10);
    EXPECT_EQ(c.mDelta, 7);
    c.setNewValue(-12);
    EXPECT_EQ(c.mValue, -10);
    EXPECT_EQ(c.mDelta, -20);
    // Priority minus value: 5 - (-10) is 15. A worse value therefore makes a concern weigh more.
    EXPECT_EQ(c.getAdjustedValue(), 15);
}

TEST(ReconTest, AdjustedValuesAreLookedUpWithinTheTables) {
    Recon r;
    EXPECT_EQ(r.getAdjustedValue(Recon::ENOUGH_INCOME), 0) << "concerns before init are zero";
    r.init();
    r.mConcerns[Recon::WIN_CONDITIONS].setNewValue(-3);
    r.mPlyrConcerns[4][Recon::COOP_CHANCE].setNewValue(2);
    EXPECT_EQ(r.getAdjustedValue(Recon::WIN_CONDITIONS), 8);
    EXPECT_EQ(r.getAdjustedValue(4, Recon::COOP_CHANCE), 3);
    EXPECT_EQ(r.getAdjustedValue(3, Recon::COOP_CHANCE), 5);
    // Both ends are checked: the valid indexes run from 0 to NUM_CONCERNS - 1, and anything else
    // throws instead of returning a default.
    for (int32_t bad : {-1, Recon::NUM_CONCERNS})
        EXPECT_THROW(r.getAdjustedValue(bad), platform::IndexOutOfBoundsException) << bad;
    // Six players by six concerns, so 6 is one too far in either position.
    EXPECT_THROW(r.getAdjustedValue(6, 0), platform::IndexOutOfBoundsException);
    EXPECT_THROW(r.getAdjustedValue(0, 6), platform::IndexOutOfBoundsException);
}

// ---- In a saved game ----------------------------------------------------------------------

class PlanningRecordsGameTest : public aitest::RecordCodec<worldtest::CorporationGameFixture> {
protected:
    // Seat 0's order set holding one order whose parameters carry the five records.
    std::shared_ptr<Recon> carry() {
        auto order = OrderMaker::sue(-1, 12, 40);
        auto goal = AIGoal::create();
        goal->init();
        auto plan = std::make_shared<AIPlan>();
        plan->mActions = {action(1, OrderMaker::scope(-1, 5, 77)), action(0), action(2, OrderMaker::sue(-1, 3, 4))};
        plan->mGoalType = AIGoal::GATHER_INTEL;
        auto recon = initialisedRecon();
        // An order's parameters take values of any record class, which makes one order enough to
        // carry all five kinds into a save.
        auto& params = *order->mParams;
        params.addWithKey(Value("goal"), Value(goal));
        params.addWithKey(Value("action"), Value(action(4, OrderMaker::caseComp(-1, 6, 7))));
        params.addWithKey(Value("plan"), Value(plan));
        // A separate copy of own concern 20, the one that initialisedRecon() changed, so it
        // differs from a default concern.
        params.addWithKey(Value("concern"), Value(std::make_shared<Concern>(recon->mConcerns[20])));
        params.addWithKey(Value("recon"), Value(recon));
        auto set = std::make_shared<vrk::ge::OrderSet>();
        set->addOrder(order);
        state->submitOrders(set, 0);
        // The caller gets the same object that the order holds. A change made to it after this
        // call ends up in the next save.
        return recon;
    }
};

TEST_F(PlanningRecordsGameTest, ASavedGameCarryingTheRecordsLoadsBackByteIdentically) {
    const auto recon = carry();
    const Bytes saved = saveGame();
    // Empties the order sets so that whatever is found after the load must have come from the
    // saved bytes.
    state->clearOrderSets();
    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(vrk::ge::Mgr::loadGameState(saved));
    }
    EXPECT_EQ(saveGame(), saved);
    const auto set = state->getOrderSet(0);
    ASSERT_NE(set, nullptr);
    // Equal bytes alone would not show that the parameter became a Recon again, so its class and
    // fields are checked as well.
    const auto loaded = set->getOrderAt(0)->mParams->getWithKey(Value("recon")).tryAs<Recon>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(fields(*loaded), fields(*recon));
}

TEST_F(PlanningRecordsGameTest, ASavedGameWithABadRecordIsRefusedAndTheGameStaysAsItWas) {
    const auto recon = carry();
    recon->mPlyrConcerns[2][1].mValue = 11;  // written as it is, refused when read
    const Bytes bad = saveGame();
    state->clearOrderSets();
    // Taken after the order sets were cleared, so this save differs from the bad one. Anything a
    // refused load left behind would show in the final comparison.
    const Bytes before = saveGame();
    {
        iotest::LogCapture log;
        EXPECT_FALSE(vrk::ge::Mgr::loadGameState(bad));
        // The message names the field and the value it held, which is how a bad save can be traced
        // to the record that stopped it.
        EXPECT_NE(log.text().find("Concern.mValue holds 11"), std::string::npos) << log.text();
    }
    EXPECT_EQ(saveGame(), before);
}

}  // namespace
