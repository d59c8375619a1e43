/*
 * Runs order submissions and other rule events through execute() and checks the order sets, the
 * phase and the sent and local events that follow. The event tests first pick a side with
 * networked(): a host stores and announces the sets, while a client forwards its own player's set
 * and waits. Where an event has to arrive as a peer's, fromPeer() serializes it and reads it back
 * with the seat that the connection proves. Three tests leave the events aside and call
 * OrderValidator or an order's resolver directly, to show which orders stand and which parameters
 * survive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RoundFixture.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/OrderValidator.h"
#include "vrk/ge/util/VRKPoint.h"

using platform::Value;
using statetest::Bytes;
using statetest::EventLog;
using vrk::ge::Mgr;
using vrk::ge::Order;
using vrk::ge::OrderSet;
using vrk::ge::OrderValidator;
using vrk::ge::PhaseMgr;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::event::GameEvent;

namespace {

class SubmissionTest : public statetest::RoundFixture {
protected:
    // The sender and the set are given separately, so the orders inside need not belong to the
    // seat that submits them. The set travels as the object payload and the int payload stays
    // unset.
    std::shared_ptr<GameEvent> submission(int32_t sender, const std::shared_ptr<OrderSet>& set) {
        return eventOf(QLZRules::SUBMIT_ORDERS, sender, std::nullopt, Value(set));
    }
};

TEST_F(SubmissionTest, AThreeSeatHostStoresEachSetAndLeavesTheOrdersPhaseWithTheLast) {
    networked(true);
    auto forged = orderOf(2, Order::CORPORATE_PR, 1);
    forged->mParams->addWithKey(Value("numPct"), 5);
    forged->mExecId = execs[0];  // another seat's executive
    // Seat 2 sends one order of its own beside the forged one. This tells a dropped order from a
    // refused submission: the submission succeeds, and one of the two orders remains.
    const std::shared_ptr<OrderSet> sets[] = {
        setOf({orderOf(0, Order::BUILD_QA_LAB), orderOf(0, Order::FIRE_EXEC)}),
        setOf({orderOf(1, Order::RELEASE_SOURCE)}),
        setOf({orderOf(2, Order::FIRE_EXEC), forged}),
    };
    events();
    // The seats submit out of order, with this machine's own seat neither first nor last. The
    // check at the top of each pass shows that the phase holds after one set and after two.
    for (int32_t seat : {2, 0, 1}) {
        EXPECT_EQ(phases().getCurrentPhase(), QLZPhases::ORDER_SUBMISSION);
        auto e = submission(seat, sets[seat]);
        {
            iotest::LogCapture log;
            // Seat 0 is this machine's own, so its event runs as built and the state keeps the
            // very same set object. The other two go through bytes, so the state holds copies,
            // which are compared by their orders and not by pointer.
            ASSERT_TRUE(execute(seat == 0 ? e : fromPeer(e, seat))) << seat;
            EXPECT_EQ(log.count("Dropped order"), seat == 2 ? 1 : 0);
        }
        EXPECT_FALSE(phases().isPlayerActive(seat));
        const auto wire = events().wire();
        // One event is expected in each of the three passes, so this relies on wire() handing over
        // only what was sent since it was last called.
        ASSERT_EQ(wire.size(), 1u);
        EXPECT_EQ(wire[0]->getID(), QLZRules::PLAYER_SUBMIT);
        EXPECT_EQ(wire[0]->getPayloadInt(), seat);
    }
    EXPECT_NE(phases().getCurrentPhase(), QLZPhases::ORDER_SUBMISSION);
    EXPECT_EQ(state().getOrderSet(0), sets[0]);
    EXPECT_EQ(state().getOrderSet(0)->getNumOrders(), 2);
    EXPECT_EQ(state().getOrderSet(1)->getNumOrders(), 1);
    ASSERT_EQ(state().getOrderSet(2)->getNumOrders(), 1);
    EXPECT_EQ(state().getOrderSet(2)->getOrderAt(0)->mOrderNum, Order::FIRE_EXEC);
    // The host's screens saw each announcement too.
    EXPECT_EQ(EventLog::count(events().local(), QLZRules::PLAYER_SUBMIT), 3);
}

TEST_F(SubmissionTest, RefusedSubmissionsNameTheirConditionsAndChangeNothing) {
    networked(true);
    // Seat 1 needs a stored set before the cases run, or its second submission would be a valid
    // first one. The pointer kept below shows afterwards that the set was not replaced.
    ASSERT_TRUE(execute(fromPeer(submission(1, setOf({orderOf(1, Order::FIRE_EXEC)})), 1)));
    const auto first = state().getOrderSet(1);
    struct Case {
        const char* name;
        std::shared_ptr<GameEvent> event;
        // The text that the log must hold exactly once, so a case fails if the submission is
        // refused for some other condition.
        const char* failed;
    } cases[] = {
        {"second submission", submission(1, setOf({orderOf(1, Order::BUILD_QA_LAB)})), "--->Not submitted yet"},
        {"no seat of the game", submission(4, setOf({})), "--->Sender's seat"},
        {"no order set", eventOf(QLZRules::SUBMIT_ORDERS, 2, 5), "--->Order set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iotest::LogCapture log;
        EXPECT_FALSE(execute(c.event));
        EXPECT_EQ(log.count("Failed condition(s) in QLZRules.submitOrders():"), 1);
        EXPECT_EQ(log.count(c.failed), 1);
    }
    EXPECT_EQ(state().getOrderSet(1), first);
    // The case without an order set was sent by seat 2. Its refusal must not use up the seat's
    // turn, so the seat is still active.
    EXPECT_TRUE(phases().isPlayerActive(2));

    // 22 orders from a peer: the most a set takes is 21, so the bytes do not even read.
    auto order = orderOf(2, Order::FIRE_EXEC);
    // The same order object is added 21 times, so a set accepts duplicates. A set of 22 is then
    // made by patching the bytes.
    auto full = std::make_shared<OrderSet>();
    for (int i = 0; i < 21; ++i) ASSERT_TRUE(full->addOrder(order));
    Bytes bytes = *submission(2, full)->serialize();
    // The count is the last of these six bytes, at offset 5: 0x15 is 21, and it becomes 0x16,
    // which is 22. The first record follows at offset 6.
    const Bytes header = {0x03, 0xF2, 0x00, 0x2E, 0x00, 0x15};  // a set: a vector of 21
    const auto at = std::search(bytes.begin(), bytes.end(), header.begin(), header.end());
    ASSERT_NE(at, bytes.end());
    *(at + 5) = 0x16;
    const Bytes one = *serial().writeToByteArray(Value(order));
    // One more order record goes in right behind the count, so that 22 records match the patched
    // 22. The insertion comes after the patch because it may move the buffer and invalidate the
    // iterator.
    bytes.insert(at + 6, one.begin(), one.end());
    {
        iotest::LogCapture quiet;
        EXPECT_EQ(GameEvent::create(bytes, GameEvent::Origin{2, false}), nullptr);
    }

    // Another phase.
    phases().nextPhase();
    iotest::LogCapture log;
    EXPECT_FALSE(execute(submission(2, setOf({}))));
    EXPECT_EQ(log.count("--->Correct phase"), 1);
    // A seat that has stored nothing still has a set here, an empty one and not null.
    EXPECT_EQ(state().getOrderSet(2)->getNumOrders(), 0);
}

TEST_F(SubmissionTest, TestingASubmissionStoresNothing) {
    networked(true);
    auto set = setOf({orderOf(0, Order::FIRE_EXEC)});
    // With false as second argument the conditions are tested and nothing is carried out: the
    // result is true, yet the set is not stored and the seat stays active.
    EXPECT_TRUE(execute(submission(0, set), false));
    EXPECT_NE(state().getOrderSet(0), set);
    EXPECT_TRUE(phases().isPlayerActive(0));
}

TEST_F(SubmissionTest, AClientForwardsOnlyItsOwnPlayersOrdersOnce) {
    networked(false, 1);
    events();
    auto mine = setOf({orderOf(0, Order::FIRE_EXEC)});
    ASSERT_TRUE(execute(submission(0, mine)));
    const auto wire = events().wire();
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(wire[0]->getID(), QLZRules::SUBMIT_ORDERS);
    EXPECT_EQ(wire[0]->getPayload(0).as<OrderSet>()->getNumOrders(), 1);
    EXPECT_NE(state().getOrderSet(0), mine);  // the client keeps no copy of its own
    // The client leaves the orders phase as soon as its own player's set is sent, without waiting
    // for the other seats.
    EXPECT_EQ(phases().getCurrentPhase(), QLZPhases::TURN_PROCESSING);

    // Another player's submission reaching a client does nothing.
    phases().setPhase(QLZPhases::ORDER_SUBMISSION);
    // The phase had to be put back by hand, since the client's own submission had moved it on. The
    // result is true although nothing is forwarded and seat 2 stays active, so a true result alone
    // does not prove that anything happened.
    EXPECT_TRUE(execute(fromPeer(submission(2, setOf({orderOf(2, Order::FIRE_EXEC)})), 2)));
    EXPECT_TRUE(events().wire().empty());
    EXPECT_EQ(phases().getCurrentPhase(), QLZPhases::ORDER_SUBMISSION);
    EXPECT_TRUE(phases().isPlayerActive(2));
}

TEST_F(SubmissionTest, ASubmissionStopsACountingTimerWithoutHidingIt) {
    networked(true);
    rules().getTimer().startCountdown(60000);
    rules().getTimer().addObserver(&rules());
    events();
    // An empty set is a valid submission. Besides stopping the countdown, it takes the rules off
    // the timer's observers, which is why the count falls from one to zero.
    ASSERT_TRUE(execute(submission(0, setOf({}))));
    EXPECT_FALSE(rules().getTimer().isCounting());
    EXPECT_EQ(rules().getTimer().countObservers(), 0);
    EXPECT_EQ(EventLog::count(events().local(), QLZRules::HIDE_TIMER), 0);
}

// ---- The host's checks of each order -------------------------------------------------------------------

TEST_F(SubmissionTest, AnOrderStandsOnlyWithTheSeatsOwnPeopleAndTheKindsParameters) {
    const int32_t otherCore = deptOf(1, 3);
    auto points = [](int n) {
        auto v = std::make_shared<platform::Vector>();
        // The x coordinate wraps at 20 because tile 20 is out of range. The 400 points are
        // therefore 20 different ones, each used 20 times: repeats are accepted, and the limit is
        // on the number of entries.
        for (int i = 0; i < n; ++i) v->add(Value(std::make_shared<vrk::ge::util::VRKPoint>(i % 20, 3)));
        return v;
    };
    // A standing order keeps each number, or the one given for the key named (a number
    // that the resolver takes, brought into its range).
    struct Case {
        const char* name;
        int32_t id;
        std::vector<std::pair<const char*, Value>> params;
        bool stands;
        // Null when the case looks at no number afterwards. Where broughtTo equals the number
        // sent, as with the multiplier of -3, the check must leave it alone.
        const char* broughtKey = nullptr;
        int32_t broughtTo = 0;
    };
    auto depts = [&](std::initializer_list<int32_t> ids) {
        auto a = std::make_shared<platform::IntArray>(static_cast<int32_t>(ids.size()));
        int i = 0;
        for (int32_t id : ids) (*a)[i++] = id;
        return Value(a);
    };
    // Several cases stand close to a limit: 400 tiles pass and 401 do not. Some numbers are
    // clamped instead of refused, so LPs of 2500 become 1000 and -5 becomes 0. Keys belong to
    // their kind of order: the outside firm names its rival with enemyCorpId, the legal defence
    // with enemyCorpIdx.
    const Case cases[] = {
        {"a department-building order", Order::BUILD_HR, {}, true},
        {"percent 1", Order::CORPORATE_PR, {{"numPct", Value::integer(1)}, {"deptId", Value::integer(deptOf(0, 1))}}, true},
        {"percent 11", Order::CORPORATE_PR, {{"numPct", Value::integer(11)}, {"deptId", Value::integer(deptOf(0, 1))}}, false},
        // No multiple passes as sent: the resolver refuses it.
        {"multiplier 0", Order::BUY_BACK_STOCK, {{"deptId", Value::integer(-1)}, {"multiplier", Value::integer(0)}}, true,
         "multiplier", 0},
        {"multiplier -3", Order::BUY_BACK_STOCK, {{"deptId", Value::integer(-1)}, {"multiplier", Value::integer(-3)}},
         true, "multiplier", -3},
        {"a computer's multiplier 25", Order::BUY_BACK_STOCK,
         {{"deptId", Value::integer(-1)}, {"multiplier", Value::integer(25)}}, true, "multiplier", 25},
        {"prospects 10", Order::FIND_PROSPECT, {{"numProspects", Value::integer(10)}, {"deptId", Value::integer(-1)}}, true},
        {"experience 9", Order::EXEC_TRAINING,
         {{"numXPs", Value::integer(9)}, {"deptId", Value::integer(-1)}, {"targetExecId", Value::integer(1)}}, false},
        {"experience 25", Order::EXEC_TRAINING,
         {{"numXPs", Value::integer(25)}, {"deptId", Value::integer(-1)}, {"targetExecId", Value::integer(1)}}, true},
        {"a computer's outside firm of 2500", Order::HIRE_OUTSIDE_FIRM,
         {{"LPs", Value::integer(2500)}, {"enemyCorpId", Value::integer(1)}}, true, "LPs", 1000},
        {"outside firm of 0", Order::HIRE_OUTSIDE_FIRM, {{"LPs", Value::integer(0)}, {"enemyCorpId", Value::integer(1)}}, true,
         "LPs", 0},
        {"outside firm of -5", Order::HIRE_OUTSIDE_FIRM, {{"LPs", Value::integer(-5)}, {"enemyCorpId", Value::integer(1)}}, true,
         "LPs", 0},
        {"defence of 0", Order::LEGAL_DEFENSE, {{"LPs", Value::integer(0)}, {"enemyCorpIdx", Value::integer(1)}}, true},
        {"tile 20", Order::BUILD_NEW_COMPANY,
         {{"deptType", Value::integer(1)}, {"destX", Value::integer(20)}, {"destY", Value::integer(0)}}, false},
        {"department type 9", Order::BUILD_NEW_COMPANY,
         {{"deptType", Value::integer(9)}, {"destX", Value::integer(1)}, {"destY", Value::integer(0)}}, false},
        {"virus type 3", Order::SIMPLE_VIRUS,
         {{"targetDeptId", Value::integer(1)}, {"srcCompId", Value::integer(hq[0]->getID())},
          {"ccId", Value::integer(deptOf(0, 3))}, {"virusType", Value::integer(3)}}, false},
        {"a negative bribe", Order::BRIBE_EXEC,
         {{"deptId", Value::integer(-1)}, {"cashAmount", Value::integer(-1)}, {"targetExecId", Value::integer(1)}}, false},
        {"a missing key", Order::SUE, {}, false},
        {"a bool for an int", Order::FIRE_EXEC, {{"deptId", Value::boolean(true)}}, false},
        {"an int for departments", Order::AD_CAMPAIGN, {{"depts", Value::integer(deptOf(0, 1))}}, false},
        {"own departments and an empty entry", Order::AD_CAMPAIGN, {{"depts", depts({deptOf(0, 1), -1, deptOf(0, 0)})}}, true},
        {"a rival's department among them", Order::AD_CAMPAIGN, {{"depts", depts({deptOf(0, 1), deptOf(1, 1)})}}, false},
        {"a rival's core", Order::DESTROY_FIREWALL,
         {{"srcCompId", Value::integer(hq[0]->getID())}, {"ccId", Value::integer(otherCore)}}, false},
        {"a rival's company to attack from", Order::DESTROY_FIREWALL,
         {{"srcCompId", Value::integer(hq[1]->getID())}, {"ccId", Value::integer(deptOf(0, 3))}}, false},
        {"a company for a department", Order::FIRE_EXEC, {{"deptId", Value::integer(hq[0]->getID())}}, false},
        {"400 tiles", Order::ESTABLISH_PATENT, {{"deptId", Value::integer(deptOf(0, 2))}, {"tiles", Value(points(400))}}, true},
        {"401 tiles", Order::ESTABLISH_PATENT, {{"deptId", Value::integer(deptOf(0, 2))}, {"tiles", Value(points(401))}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Order order(c.id);
        // The executive and the target company are seat 0's own in each case, which leaves the
        // kind and its parameters to decide the outcome.
        order.mExecId = execs[0];
        order.mTargetCompId = hq[0]->getID();
        for (const auto& [key, value] : c.params) order.mParams->addWithKey(Value(key), value);
        const int32_t before = order.mParams->size();
        // The check returns the reason for a refusal, or an empty optional when the order stands.
        const auto why = OrderValidator::check(order, 0);
        EXPECT_EQ(!why.has_value(), c.stands) << why.value_or("");
        // The check may change a number in place, but for these keys it neither adds nor removes
        // an entry, even when it refuses the order.
        EXPECT_EQ(order.mParams->size(), before);
        if (c.broughtKey) EXPECT_EQ(order.mParams->getIntWithKey(Value(c.broughtKey)), c.broughtTo);
    }
}

// A buy-back of no multiple or a negative one reaches the resolver as sent and is refused
// there, costing nothing; one multiple is paid.
TEST_F(SubmissionTest, ABuyBackWithoutAMultipleIsRefusedByItsResolver) {
    ASSERT_TRUE(hq[0]->addDept(vrk::ge::CompanyConstants::ACQUISITIONS));
    // The department just added is taken to be the last one, so its index is one less than the
    // count.
    const int32_t acq = hq[0]->getNumDepts() - 1;
    auto* corp = state().getCorp(0);
    corp->setStockPrice(40);
    // The paid multiple has to come last. It raises the price from 40 to 44, and the two refused
    // passes expect to find it still at 40.
    for (const int32_t multiplier : {0, -3, 1}) {
        SCOPED_TRACE(multiplier);
        const int32_t cash = corp->getCash();
        auto order = orderOf(0, Order::BUY_BACK_STOCK, acq);
        order->mParams->addWithKey(Value("multiplier"), multiplier);
        ASSERT_FALSE(OrderValidator::check(*order, 0));
        EXPECT_EQ(order->mParams->getIntWithKey(Value("multiplier")), multiplier);
        iotest::LogCapture quiet;
        EXPECT_EQ(Order::testAndExecuteOrder(order, true), multiplier == 1);
        if (multiplier == 1) EXPECT_LT(corp->getCash(), cash);
        else EXPECT_EQ(corp->getCash(), cash);
        EXPECT_EQ(corp->getStockPrice(), multiplier == 1 ? 44 : 40);
    }
}

TEST_F(SubmissionTest, AForgedOrderLosesWhatOnlyAResolverMayStoreOrIsDropped) {
    auto forged = orderOf(0, Order::ACQUIRE_COMPANY, 1);
    forged->mParams->addWithKey(Value("enemyCompId"), hq[1]->getID());
    forged->mParams->addWithKey(Value("bid"), 500);
    for (const char* key : {"pct", "newComp", "prospect0", "rep1", "errCode", "trait", "tr3"})
        forged->mParams->addWithKey(Value(key), 1);
    ASSERT_FALSE(OrderValidator::check(*forged, 0));
    // Three keys were set for the order and seven more were forged. Exactly the seven go, and the
    // remaining three keep their sequence.
    ASSERT_EQ(forged->mParams->size(), 3);
    EXPECT_EQ(forged->mParams->getKeyAt(0).asString(), "deptId");
    EXPECT_EQ(forged->mParams->getKeyAt(1).asString(), "enemyCompId");
    EXPECT_EQ(forged->mParams->getKeyAt(2).asString(), "bid");

    auto unknown = orderOf(0, 68);
    auto foreignExec = orderOf(0, Order::FIRE_EXEC);
    foreignExec->mExecId = execs[1];
    auto noExec = orderOf(0, Order::FIRE_EXEC);
    // A company's id stands where an executive's is expected, so the id exists but names the wrong
    // kind of object.
    noExec->mExecId = hq[0]->getID();
    auto good = orderOf(0, Order::FIRE_EXEC);
    // The good order sits between dropped ones, and two dropped ones are neighbours, so a filter
    // that skipped an entry after removing one would be noticed.
    auto set = setOf({unknown, foreignExec, good, noExec});
    iotest::LogCapture log;
    EXPECT_EQ(OrderValidator::filter(*set, 0), 3);
    ASSERT_EQ(set->getNumOrders(), 1);
    EXPECT_EQ(set->getOrderAt(0), good);
    EXPECT_EQ(log.count("Dropped order"), 3);
    // The two orders with a wrong executive account for this reason; the unknown kind is dropped
    // for another.
    EXPECT_EQ(log.count("is not the seat's"), 2);
}

// ---- The small rule events ---------------------------------------------------------------------------------

TEST_F(SubmissionTest, EchoesGoToThisMachinesScreensOnlyWhenExecuted) {
    networked(true);
    events();
    for (int32_t id : {QLZRules::PLAYER_SUBMIT, QLZRules::AIS_DONE}) {
        EXPECT_TRUE(execute(eventOf(id, 0, 2), false));
        // Each read of local() has to empty it, or the second id would find the first one's echo
        // here.
        EXPECT_TRUE(events().local().empty());
        EXPECT_TRUE(execute(eventOf(id, 0, 2)));
        const auto seen = events().local();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].id, id);
        EXPECT_FALSE(seen[0].input);
        EXPECT_EQ(seen[0].payloadInt, 2);
        EXPECT_TRUE(events().wire().empty());
    }
}

TEST_F(SubmissionTest, TheHostsSettingsAreTakenOnlyWhenAllAreSound) {
    networked(false, 1);
    auto settings = [](int32_t scenario, int32_t difficulty, int32_t ai, std::optional<int32_t> length) {
        auto hv = std::make_shared<vrk::ge::util::HashVector>();
        hv->addWithKey(Value("scenario"), scenario);
        hv->addWithKey(Value("difficulty"), difficulty);
        hv->addWithKey(Value("ai_setting"), ai);
        // Without a length the key is left out altogether, which gives the case of an incomplete
        // table.
        if (length) hv->addWithKey(Value("game_length"), *length);
        return Value(hv);
    };
    // Seat 1 is the host that networked(false, 1) named, so the settings arrive from the right
    // seat and only their content can be at fault.
    auto fromHost = [&](const Value& payload) {
        return fromPeer(eventOf(QLZRules::SESS_MGR_CONNECT, 1, std::nullopt, payload), 1);
    };
    EXPECT_TRUE(execute(fromHost(settings(4, 2, 3, 2))));
    EXPECT_EQ(session().getParameterInt("scenario"), 4);
    EXPECT_EQ(session().getParameterInt("difficulty"), 2);
    EXPECT_EQ(session().getParameterInt("ai_setting"), 3);
    EXPECT_EQ(session().getParameterInt("game_length"), 2);
    // Each bad table has one fault, and the last payload is no table at all. The other values are
    // sound but differ from those in force: a scenario of 0 beside a difficulty of 3 would
    // overwrite the 4 if settings were taken one by one.
    for (const Value& bad : {settings(7, 0, 0, 0), settings(0, 3, 0, 0), settings(0, 0, -1, 0), settings(0, 0, 0, std::nullopt),
                             Value("settings")}) {
        iotest::LogCapture log;
        EXPECT_FALSE(execute(fromHost(bad)));
        EXPECT_EQ(log.count("--->Valid settings"), 1);
        EXPECT_EQ(session().getParameterInt("scenario"), 4);
        EXPECT_EQ(session().getParameterInt("ai_setting"), 3);
    }
}

TEST_F(SubmissionTest, OnlyThisMachinesPlayerCancelsTheGame) {
    networked(true);
    // Both flags are set by hand so that the cancellation has something to clear.
    session().setGameStarted(true);
    Mgr::getGameMgr()->setGameCreatedFlag(true);
    {
        iotest::LogCapture log;
        EXPECT_FALSE(execute(fromPeer(eventOf(QLZRules::CANCEL_GAME, 2), 2)));
        EXPECT_EQ(log.count("--->From this machine's player"), 1);
    }
    // The test-only run succeeds but must leave the phase as it is; the next call with the same
    // event does the work.
    EXPECT_TRUE(execute(eventOf(QLZRules::CANCEL_GAME, 0), false));
    EXPECT_EQ(phases().getCurrentPhase(), QLZPhases::ORDER_SUBMISSION);
    EXPECT_TRUE(execute(eventOf(QLZRules::CANCEL_GAME, 0)));
    EXPECT_EQ(phases().getCurrentPhase(), PhaseMgr::GAME_SETUP);
    EXPECT_FALSE(session().isGameStarted());
    EXPECT_FALSE(Mgr::getGameMgr()->isGameCreatedFlag());
}

TEST_F(SubmissionTest, TurnResultsCloseTheRoundOnAClient) {
    networked(false, 1);
    phases().setPhase(QLZPhases::TURN_PROCESSING);  // waiting for the host
    const size_t history = state().getHistoryInfo().size();
    // A test-only run first: the round must still be 1 after it.
    EXPECT_TRUE(execute(fromPeer(eventOf(QLZRules::TURN_RESULTS, 1), 1), false));
    EXPECT_EQ(phases().getCurrentRound(), 1);
    {
        iotest::LogCapture log;
        EXPECT_TRUE(execute(fromPeer(eventOf(QLZRules::TURN_RESULTS, 1), 1)));
        EXPECT_EQ(log.count("Win conditions"), 1);
    }
    EXPECT_EQ(phases().getCurrentRound(), 2);
    EXPECT_EQ(phases().getCurrentPhase(), QLZPhases::ORDER_SUBMISSION);
    EXPECT_EQ(state().getHistoryInfo().size(), history + 1);
    EXPECT_TRUE(execute(eventOf(QLZRules::SEND_INFO, 2)));

    // The last round: the win check ends the game, and the round stays.
    phases().setRound(5);
    // The results arrive during order submission this time, not turn processing, and still close
    // the round.
    phases().setPhase(QLZPhases::ORDER_SUBMISSION);
    iotest::LogCapture log;
    EXPECT_TRUE(execute(fromPeer(eventOf(QLZRules::TURN_RESULTS, 1), 1)));
    EXPECT_EQ(log.count("Win conditions"), 1);
    EXPECT_EQ(phases().getCurrentRound(), 5);
    EXPECT_EQ(phases().getCurrentPhase(), PhaseMgr::GAME_OVER);
    // The round that ends the game adds its history entry too, making two since the start of the
    // test.
    EXPECT_EQ(state().getHistoryInfo().size(), history + 2);
}

}  // namespace
