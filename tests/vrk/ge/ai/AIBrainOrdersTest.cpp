/*
 * Follows a computer seat through the orders phase: planning in stages, collecting the orders that
 * are due, submitting the seat's set and being rearmed for the next round. Around that it checks
 * the data which steers a seat, namely its concern priorities and its view of other players, and
 * what happens when a seat changes hands. Results are read from the seat's planning data, the
 * captured log and the recorded events. The last test goes through event execution, to settle from
 * which machine a computer seat's events are accepted.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AIFixture.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/ai/AIAction.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AIPlan.h"
#include "vrk/ge/ai/Recon.h"

using vrk::ge::DiplomacyObject;
using vrk::ge::Order;
using vrk::ge::QLZPhases;
using vrk::ge::OrderSet;
using vrk::ge::QLZRules;
using vrk::ge::ai::AIAction;
using vrk::ge::ai::AIBrain;
using vrk::ge::ai::AIMgr;
using vrk::ge::ai::AIPlan;
using vrk::ge::ai::QLZAIPData;
using vrk::ge::ai::Recon;

namespace {

// The computer seat most tests look at; seat 2 serves as a second one, or as a human peer.
constexpr int32_t SEAT = 1;

// Seat 0 is this machine's player; seats 1 and 2 are computer seats with fresh planning
// data, in the round's ORDER_SUBMISSION.
class AIBrainOrdersTest : public statetest::RoundFixture, public aitest::AISeats {
protected:
    void SetUp() override {
        RoundFixture::SetUp();
        computerSeats({1, 2});
        freshData(1);
        freshData(2);
    }

    // The SUBMIT_ORDERS events sent since the last call, as (sender, order set).
    std::vector<std::pair<int32_t, std::shared_ptr<OrderSet>>> submissions() {
        std::vector<statetest::EventLog::Seen> seen;
        {
            // Reading the events may write to the log; the capture keeps that out of the test's
            // output.
            iotest::LogCapture quiet;
            seen = events().local();
        }
        std::vector<std::pair<int32_t, std::shared_ptr<OrderSet>>> out;
        for (const auto& e : seen)
            if (e.id == QLZRules::SUBMIT_ORDERS && e.input) out.emplace_back(e.sender, e.payload.as<OrderSet>());
        return out;
    }
    // A plan with a single step. In these tests a step with turn 0 is due now and one with a
    // higher turn is not. The order may be null, which stands for a step that has nothing to give.
    static std::shared_ptr<AIPlan> planWith(std::shared_ptr<Order> order, int32_t turn) {
        auto action = AIAction::create();
        action->setOrder(std::move(order));
        action->setTurn(turn);
        auto plan = std::make_shared<AIPlan>();
        plan->mActions.push_back(action);
        return plan;
    }
    // What the call returns, its log kept out of the output (and handed back in text).
    static bool quietly(const std::function<bool()>& call, std::string* text = nullptr) {
        iotest::LogCapture log;
        // The call runs while the capture is alive, so its messages can be copied out before the
        // capture ends.
        const bool result = call();
        if (text) *text = log.text();
        return result;
    }
    static std::string stepLog(void (*step)(int32_t), int32_t seat) {
        iotest::LogCapture log;
        step(seat);
        return log.text();
    }
};

TEST_F(AIBrainOrdersTest, FourServedCallsPlanAndSubmitTheSeatsOwnSetOnceThenItWaits) {
    events();
    std::vector<int32_t> statuses;
    // Two calls more than the four stages need: the status must stay at 4 and no second set may go
    // out.
    for (int i = 0; i < 6; ++i) {
        stepLog(&AIBrain::ordersPhase, SEAT);
        statuses.push_back(data(SEAT).mPlanningStatus);
    }
    EXPECT_EQ(statuses, (std::vector<int32_t>{1, 2, 3, 4, 4, 4}));
    const auto sent = submissions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, SEAT);
    // Comparing the pointers proves identity; an equal copy would fail here.
    EXPECT_EQ(sent[0].second, data(SEAT).mOrders);  // the seat's own set, not a copy
}

TEST_F(AIBrainOrdersTest, AFailedStageIsLoggedAndTheSeatMovesOn) {
    // Takes away the data the first stage works on, so that stage throws.
    data(SEAT).mRecon.reset();
    const std::string log = stepLog(&AIBrain::ordersPhase, SEAT);
    EXPECT_NE(log.find("Exception caught in ordersPhase(): "), std::string::npos);
    EXPECT_NE(log.find(" - in Set Concerns for player 1"), std::string::npos);
    // The failure is caught and the status still advances. A seat that stayed on a failing stage
    // would never submit, and its orders would never arrive.
    EXPECT_EQ(data(SEAT).mPlanningStatus, AIBrain::SET_GOALS);
}

TEST_F(AIBrainOrdersTest, WithoutOrdersToGiveOrDueTheSetStaysAndIsStillSubmitted) {
    events();
    const struct {
        const char* name;
        bool noExecutive;
        int32_t turn;
    } cases[] = {{"no order to give", true, 0}, {"no step due", false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QLZAIPData& d = data(SEAT);
        // The set starts with one known order, so a set left alone (1 order) can be told from a
        // rebuilt one.
        d.mOrders->clear();
        d.mOrders->addOrder(orderOf(SEAT, Order::CORPORATE_PR));
        d.mPlans = {planWith(orderOf(SEAT, Order::AD_CAMPAIGN), c.turn)};
        if (c.noExecutive) hq[SEAT]->removeExecutive();
        stepLog(&AIBrain::setOrders, SEAT);
        EXPECT_EQ(d.mOrders->getNumOrders(), 1);
        // The unchanged set is submitted all the same, once per call.
        EXPECT_EQ(submissions().size(), 1u);
        // A step that was not taken as a candidate stays in its plan.
        EXPECT_EQ(d.mPlans[0]->mActions.size(), 1u);
    }
}

TEST_F(AIBrainOrdersTest, DueStepsWithoutAValidOrderAreSkippedAndTheOthersTaken) {
    auto bad = orderOf(SEAT, Order::CORPORATE_PR);
    // NUM_ORDERS is one past the last valid order number. This step and the one with a null order
    // are the two skipped with a log line.
    bad->mOrderNum = Order::NUM_ORDERS;
    auto good = orderOf(SEAT, Order::AD_CAMPAIGN);
    std::vector<std::shared_ptr<AIPlan>> plans = {planWith(nullptr, 0), planWith(bad, 0), planWith(good, 0),
                                                  planWith(orderOf(SEAT, Order::CORPORATE_PR), 1)};
    std::vector<std::shared_ptr<Order>> due;
    {
        iotest::LogCapture log;
        // The plans are changed in place: due steps are removed while they are collected,
        // including those that yield no order.
        due = AIBrain::takeDueOrders(plans);
        EXPECT_EQ(log.count("it is skipped"), 2);
    }
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0], good);
    // Every due step left its plan; the one not due stays.
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(plans[i]->mActions.empty()) << i;
    EXPECT_EQ(plans[3]->mActions.size(), 1u);

    // With a due order the seat's set is rebuilt, and submitted however it came out.
    events();
    QLZAIPData& d = data(SEAT);
    // An order from before, to show that rebuilding clears the set first: the count afterwards is
    // 0, not 1.
    d.mOrders->addOrder(orderOf(SEAT, Order::CORPORATE_PR));
    d.mPlans = {planWith(orderOf(SEAT, Order::AD_CAMPAIGN), 0)};
    stepLog(&AIBrain::setOrders, SEAT);
    EXPECT_EQ(d.mOrders->getNumOrders(), 0);
    EXPECT_EQ(submissions().size(), 1u);
}

TEST_F(AIBrainOrdersTest, ResetRearmsOnlyASeatThatSubmittedAndOnlyOnTheCreator) {
    const struct {
        int32_t status, after;
        int32_t ordersAfter;
    } cases[] = {{AIBrain::MAKE_PLANS, AIBrain::MAKE_PLANS, 1}, {AIBrain::COMPLETE, AIBrain::SET_CONCERNS, 0}};
    // A seat still at MAKE_PLANS keeps its status and its order, so a reset does not interrupt
    // planning. A seat at COMPLETE goes back to the first stage with an empty set.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        QLZAIPData& d = data(SEAT);
        d.mPlanningStatus = c.status;
        d.mOrders->clear();
        d.mOrders->addOrder(orderOf(SEAT, Order::CORPORATE_PR));
        AIMgr::resetPlanning();
        EXPECT_EQ(d.mPlanningStatus, c.after);
        EXPECT_EQ(d.mOrders->getNumOrders(), c.ordersAfter);
    }
    // From here this machine is a client, where the same COMPLETE seat must be left as it is.
    networked(false);
    data(SEAT).mPlanningStatus = AIBrain::COMPLETE;
    AIMgr::resetPlanning();
    EXPECT_EQ(data(SEAT).mPlanningStatus, AIBrain::COMPLETE);
}

TEST_F(AIBrainOrdersTest, ConcernPrioritiesFollowThePersonality) {
    const struct {
        QLZAIPData::Personality traits;
        std::array<int32_t, 6> defenceAndOffence;  // concerns 7..12
    } cases[] = {{QLZAIPData::NONE_ARR, {3, 3, 3, 7, 7, 7}},
                 {QLZAIPData::AGGRESSIVE_ARR, {2, 2, 2, 8, 8, 8}},
                 {QLZAIPData::PASSIVE_ARR, {5, 5, 5, 5, 5, 5}},
                 {QLZAIPData::VINDICTIVE_ARR, {3, 3, 3, 7, 8, 7}}};
    // In the first three rows the two groups add up to 10: 3 and 7, 2 and 8, 5 and 5. The
    // vindictive row differs from the neutral one in a single place, concern 11, with 8 instead of
    // 7.
    for (const auto& c : cases) {
        QLZAIPData& d = data(SEAT);
        d.setTraits(c.traits);
        AIBrain::setConcernPriorities(SEAT);
        std::array<int32_t, Recon::NUM_CONCERNS> got{};
        for (size_t i = 0; i < got.size(); ++i) got[i] = d.mRecon->mConcerns[i].mPriority;
        // The seven values before the six and the eight after them are the same for each
        // personality, so the whole array is compared to catch a trait that leaks into another
        // concern.
        const std::array<int32_t, Recon::NUM_CONCERNS> expected = {
            10, 10, 8, 8, 4, 4, 4, c.defenceAndOffence[0], c.defenceAndOffence[1], c.defenceAndOffence[2],
            c.defenceAndOffence[3], c.defenceAndOffence[4], c.defenceAndOffence[5], 10, 7, 5, 10, 5, 5, 10, 7};
        EXPECT_EQ(got, expected);
    }
}

TEST_F(AIBrainOrdersTest, ADealOfferedToAComputerSeatSetsWhetherItMakesOffersToThatPlayer) {
    const struct {
        int16_t state;
        bool before, after;
    } cases[] = {{DiplomacyObject::NEVER, true, false},
                 {DiplomacyObject::NOT_NOW, false, false},
                 {DiplomacyObject::CONTRACT, false, false},
                 {DiplomacyObject::INITIAL_OFFER, false, true},
                 {DiplomacyObject::COUNTER, false, true}};
    // Where a deal must change the view, the row starts from the opposite value. NOT_NOW and
    // CONTRACT start at false and must not switch offers on, while an initial offer or a
    // counter-offer does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        auto deal = std::make_shared<DiplomacyObject>();
        deal->init();
        deal->mAgreeValue = c.state;
        QLZAIPData::opponentData& view = data(SEAT).mOppData[0];
        view.mCanSendPropsTo = c.before;
        events();
        {
            iotest::LogCapture quiet;
            // Player 0 is the other party, hence the view at index 0.
            corp(SEAT).setProposalWith(0, deal.get(), false);
        }
        EXPECT_EQ(view.mCanSendPropsTo, c.after);
        std::vector<statetest::EventLog::Seen> seen;
        {
            iotest::LogCapture quiet;
            seen = events().local();
        }
        // Storing the deal must not itself send a diplomacy event.
        EXPECT_EQ(statetest::EventLog::count(seen, QLZRules::DIPLOMACY), 0);
    }
    // A client leaves the seat's view as it is.
    networked(false);
    auto deal = std::make_shared<DiplomacyObject>();
    deal->init();
    deal->mAgreeValue = DiplomacyObject::NEVER;
    // Starts at true, because NEVER would turn it to false on the creator; still true afterwards
    // means the client did not touch it.
    data(SEAT).mOppData[0].mCanSendPropsTo = true;
    corp(SEAT).setProposalWith(0, deal.get(), false);
    EXPECT_TRUE(data(SEAT).mOppData[0].mCanSendPropsTo);
}

TEST_F(AIBrainOrdersTest, ASeatTakenOverMidGameGetsPlanningDataForItsCorporationAndSubmits) {
    // Seat 2 was handed to the computer after the set-up: it has no planning data.
    ai(2).mData.reset();
    // The traits come from the corporation's culture, and culture 1 gives the aggressive set. It
    // is set before the first tick, as the missing planning data is made while the seat is served.
    corp(2).setCultureId(1);
    driver().reset();
    events();
    // Seats 0..2 and the idle tick: each seat is served every fourth tick.
    ticks(4 * 4);
    ASSERT_NE(dynamic_cast<QLZAIPData*>(ai(2).mData.get()), nullptr);
    EXPECT_EQ(data(2).getTraits(), QLZAIPData::AGGRESSIVE_ARR);
    std::vector<int32_t> senders;
    for (const auto& [sender, set] : submissions()) senders.push_back(sender);
    // Sixteen ticks at one service in every four give each seat four calls, just what planning and
    // submitting need. Seat 1 is served before seat 2 and so submits first.
    EXPECT_EQ(senders, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(data(2).mPlanningStatus, AIBrain::COMPLETE);
}

TEST_F(AIBrainOrdersTest, AComputerSeatsEventsPassOnlyWhereItIsDrivenAndNeverFromAPeer) {
    networked(true);
    // Seat 2 is a human peer here.
    players().getPlayer(2)->mIsAI = false;
    auto offer = std::make_shared<DiplomacyObject>();
    offer->init();
    offer->mProposal = {std::make_shared<vrk::ge::Proposal>(), std::make_shared<vrk::ge::Proposal>()};
    // A deal holds one proposal for each direction: slot 0 goes from the seat to player 0, slot 1
    // back from player 0 to the seat.
    for (int32_t slot : {0, 1}) {
        offer->getProposal(slot)->mSrcPlayerIdx = static_cast<int8_t>(slot == 0 ? SEAT : 0);
        offer->getProposal(slot)->mDestPlayerIdx = static_cast<int8_t>(slot == 0 ? 0 : SEAT);
        offer->getProposal(slot)->mAction = vrk::ge::Proposal::LEGAL_ATTACK;
        offer->getProposal(slot)->mValue = 0;
    }
    offer->mAgreeValue = DiplomacyObject::INITIAL_OFFER;
    const std::shared_ptr<OrderSet> set = data(SEAT).mOrders;
    using Make = std::function<std::shared_ptr<vrk::ge::event::GameEvent>(int32_t sender)>;
    // Each row builds its event for a given sender, so the same event can be raised locally and
    // then again as if it came from a peer.
    struct Case {
        const char* name;
        int32_t phase;
        Make make;
        const char* refused;  // the condition a peer's event fails
        // True for the deal, whose number is the seat itself. A human peer could name the seat
        // that way without being its sender, so this row is also tried from seat 2.
        bool namesSeat = false;
    } cases[] = {
        {"orders", QLZPhases::ORDER_SUBMISSION,
         [&](int32_t s) { return eventOf(QLZRules::SUBMIT_ORDERS, s, std::nullopt, platform::Value(set)); },
         "--->Sender's seat"},
        {"idea bid", QLZPhases::BID_IDEA, [&](int32_t s) { return eventOf(QLZRules::SUBMIT_IDEA_BID, s, 100); }, "--->Sender's seat"},
        {"company bid", QLZPhases::BID_COMPANY, [&](int32_t s) { return eventOf(QLZRules::SUBMIT_COMP_BID, s, -1); },
         "--->Sender's seat"},
        {"deal", QLZPhases::ORDER_SUBMISSION,
         [&](int32_t s) { return eventOf(QLZRules::DIPLOMACY, s, SEAT, platform::Value(offer)); }, "--->Mover's machine", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An auction of the seat's headquarters, without bids.
        auto bid = std::make_shared<vrk::ge::CompBid>();
        bid->mCompId = hq[SEAT]->getID();
        bid->mOwner = SEAT;
        bid->init();
        // Set up anew for each row, so a bid accepted in an earlier row cannot affect the next
        // one.
        vrk::ge::QLZStateProbe::compsBidOn(state()) = {bid};
        {
            iotest::LogCapture quiet;
            // Puts the round in the phase the event belongs to, so a refusal cannot come from the
            // phase.
            phaseMgr().setPhase(c.phase);
        }
        // Raised here for the seat this machine drives.
        std::string why;
        EXPECT_TRUE(quietly([&] { return execute(c.make(SEAT), false); }, &why)) << why;
        // From the peer whose connection maps to the seat, since handed to the computer, and
        // (where the event names the seat in its payload) from a human peer.
        for (int32_t peer : {SEAT, 2}) {
            if (peer != SEAT && !c.namesSeat) continue;
            // The event is built afresh for each peer instead of reusing the one executed above.
            auto e = fromPeer(c.make(peer), peer);
            ASSERT_NE(e, nullptr);
            std::string text;
            EXPECT_FALSE(quietly([&] { return execute(e, false); }, &text)) << peer;
            // Being refused is not enough: the log must name the expected condition, or the event
            // could have failed for an unrelated reason.
            EXPECT_NE(text.find(c.refused), std::string::npos) << peer;
        }
    }

    // A client does not drive the computer seats (it holds them as plain players): the
    // seat's own submission is refused there.
    networked(false);
    seatPlayers(3);
    // The seats were filled again as plain players, so the mark is put back: being a computer seat
    // must not be enough for a client to act for it.
    players().getPlayer(SEAT)->mIsAI = true;
    iotest::LogCapture log;
    // The orders row is used again; the loop ended on the deal row, which left the phase at the
    // ORDER_SUBMISSION that this event needs.
    EXPECT_FALSE(execute(cases[0].make(SEAT), false));
    EXPECT_EQ(log.count("Sender's seat"), 1);
}

}  // namespace
