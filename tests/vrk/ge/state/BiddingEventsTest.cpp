/*
 * Executes idea-sale and company-auction events on a host or a client and checks which are
 * accepted, what they change in the state and what is sent on. networked() sets the role first,
 * then enter() or running() brings up the phase that the event needs, and then the event is
 * executed. A refusal shows as a false result together with a log line naming the check that
 * failed, so refusals are executed under a LogCapture. A refused event must also leave bids,
 * orders and the seats still to act as they were.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RoundFixture.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/PlayerMgr.h"

using platform::Value;
using statetest::EventLog;
using vrk::ge::CompBid;
using vrk::ge::Mgr;
using vrk::ge::Order;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::QLZStateProbe;
using vrk::ge::event::GameEvent;

namespace {

class BiddingEventsTest : public statetest::RoundFixture {
protected:
    // The capture ends with the phase change, so what a later event logs goes to the capture of
    // the test itself.
    void enter(int32_t phase) {
        iotest::LogCapture quiet;
        phases().setPhase(phase);
    }
    // Returns a copy of the bids, so later events do not alter it. A positive entry is an offer, a
    // negative one a price already charged.
    std::vector<int32_t> ideaBids() const {
        const auto& b = QLZStateProbe::ideaBids(state());
        return {b.begin(), b.end()};
    }
    // The id must belong to a registered executive, because the result of the lookup is used
    // without a check.
    static int32_t resumeSize(int32_t execId) {
        return Mgr::getGameObjMgr()->getObjectAs<vrk::ge::Executive>(execId)->getHistory()->getSize();
    }
    // The running auction for seat owner's headquarters, with bids of the bidders: the one
    // company on offer as BID_COMPANY begins.
    std::shared_ptr<CompBid> running(int32_t owner, std::initializer_list<std::pair<int32_t, int32_t>> bids,
                                     bool mandatory = false) {
        auto b = std::make_shared<CompBid>();
        b->mCompId = hq[static_cast<size_t>(owner)]->getID();
        b->mOwner = owner;
        b->init();
        b->mMandatory = mandatory;
        for (auto [seat, amount] : bids) {
            // Order and amount share the seat as index: {{0, 300}, {2, 700}} fills slots 0 and 2
            // and adds two to mNumBidders.
            auto o = orderOf(seat, Order::ACQUIRE_COMPANY);
            o->mParams->addWithKey(Value("enemyCompId"), b->mCompId);
            b->mOrders[static_cast<size_t>(seat)] = o;
            b->mBids[static_cast<size_t>(seat)] = amount;
            b->mNumBidders += 1;
        }
        // The list is replaced before the phase is entered, because entering BID_COMPANY makes
        // this auction the current one, against which the owner's choice is checked. The
        // assignment also drops an auction left by an earlier call.
        QLZStateProbe::compsBidOn(state()) = {b};
        enter(QLZPhases::BID_COMPANY);
        return b;
    }
};

TEST_F(BiddingEventsTest, TheHostTakesOneIdeaBidPerSeatInTheBiddingPhaseOnly) {
    networked(true);
    // Seat 1 is in debt but within its limit and bids all it can spend; seat 2 bids one more
    // than it can spend; this machine's seat 0 is at its limit.
    corp(1).setCash(-300);
    corp(2).setCash(900);
    corp(0).setCash(-corp(0).getMaxDebt());
    const int32_t all = corp(1).howMuchCanISpend();
    const int32_t overSpend = corp(2).howMuchCanISpend() + 1;
    // With nothing to spend, the full bid of seat 1 would be 0 and look the same as no bid.
    ASSERT_GT(all, 0);
    // Seat 2 can spend more than its 900 in cash, so its bid is one above cash and credit
    // together, not just above cash.
    ASSERT_GT(overSpend, 901);
    {
        iotest::LogCapture log;
        EXPECT_FALSE(execute(fromPeer(eventOf(QLZRules::SUBMIT_IDEA_BID, 1, 300), 1)));
        EXPECT_EQ(log.count("--->Correct phase"), 1);
    }
    enter(QLZPhases::BID_IDEA);
    QLZStateProbe::ideasForSale(state()) = 1;
    events();
    ASSERT_TRUE(execute(fromPeer(eventOf(QLZRules::SUBMIT_IDEA_BID, 1, all), 1)));
    ASSERT_TRUE(execute(fromPeer(eventOf(QLZRules::SUBMIT_IDEA_BID, 2, overSpend), 2)));
    // The excessive bid is accepted as an event but stored as 0: seat 2 counts as having
    // submitted, which is why two submissions are expected below.
    EXPECT_EQ(ideaBids(), (std::vector<int32_t>{0, all, 0, 0, 0, 0}));
    EXPECT_EQ(EventLog::count(events().local(), QLZRules::PLAYER_SUBMIT), 2);
    {
        iotest::LogCapture log;
        // Seat 1 has already bid, so the 500 is refused and does not replace the first amount.
        EXPECT_FALSE(execute(fromPeer(eventOf(QLZRules::SUBMIT_IDEA_BID, 1, 500), 1)));
        EXPECT_EQ(log.count("--->Not submitted yet"), 1);
        EXPECT_EQ(ideaBids()[1], all);
    }
    // The last bid closes the auction: seat 1 wins and pays, which leaves it at its limit,
    // not past it.
    ASSERT_TRUE(execute(eventOf(QLZRules::SUBMIT_IDEA_BID, 0, 100)));
    // Seat 0 has nothing left to spend, so its 100 counts as 0 and the single idea goes to seat 1.
    // The minus sign marks the bid as paid.
    EXPECT_EQ(ideaBids(), (std::vector<int32_t>{0, -all, 0, 0, 0, 0}));
    EXPECT_EQ(corp(1).getCash(), -300 - all);
    EXPECT_GE(corp(1).getCash() + corp(1).getMaxDebt(), 0);
}

TEST_F(BiddingEventsTest, AClientTakesBidsInTurnProcessingButNoProceed) {
    networked(false, 1);
    corp(2).setCash(1000);
    // Waiting for the host with the seats of the bidding still to bid.
    enter(QLZPhases::BID_IDEA);
    // The phase number is set directly, not through setPhase(), to keep the seats that enter()
    // left still to bid.
    phases().getGamePhases()->setCurrentPhase(QLZPhases::TURN_PROCESSING);
    EXPECT_TRUE(execute(eventOf(QLZRules::SUBMIT_IDEA_BID, 2, 200)));
    EXPECT_EQ(ideaBids()[2], 200);
    iotest::LogCapture log;
    // The same seat's bid was accepted a moment ago, so the phase check differs from event to
    // event.
    EXPECT_FALSE(execute(eventOf(QLZRules::IDEA_PROCEED, 2)));
    EXPECT_EQ(log.count("--->Correct phase"), 1);
}

TEST_F(BiddingEventsTest, OnlyAClientTakesTheHostsSixBids) {
    auto six = std::make_shared<platform::IntArray>(6);
    // The values mix a paid price, empty bids and losing bids, so a client that changed a sign or
    // dropped an entry would fail the comparison below.
    six->data() = {-500, 0, 40, 0, 0, 7};
    auto seven = std::make_shared<platform::IntArray>(7);
    {
        networked(true);
        iotest::LogCapture quiet;
        // A host accepts the event without applying it: the result is true, yet the bids stay at
        // 0.
        EXPECT_TRUE(execute(eventOf(QLZRules::IDEA_BIDS, 0, std::nullopt, Value(six))));
        EXPECT_EQ(ideaBids(), std::vector<int32_t>(6, 0));
    }
    networked(false, 1);
    iotest::LogCapture log;
    EXPECT_FALSE(execute(eventOf(QLZRules::IDEA_BIDS, 1, std::nullopt, Value(seven))));
    EXPECT_EQ(log.count("--->Six bids"), 1);
    EXPECT_TRUE(execute(eventOf(QLZRules::IDEA_BIDS, 1, std::nullopt, Value(six))));
    EXPECT_EQ(ideaBids(), (std::vector<int32_t>{-500, 0, 40, 0, 0, 7}));
}

TEST_F(BiddingEventsTest, OnlyTheOwnerChoosesAndAValidBidder) {
    networked(true);
    // Seat 1 owns the company and must sell, since the auction is mandatory; seats 0 and 2 are the
    // valid choices.
    auto bid = running(1, {{0, 300}, {2, 700}}, true);
    // A choice sent by sender for the bid at index, with the log line of the check it must fail.
    struct Case {
        const char* name;
        int32_t sender;
        int32_t index;
        const char* failed;
    };
    for (const Case& c : {Case{"not the owner", 2, 2, "--->Owner of the company"},
                          Case{"a seat without a bid", 1, 1, "--->Valid bidder"},
                          Case{"none in a mandatory auction", 1, -1, "--->Valid bidder"},
                          Case{"no seat", 1, 9, "--->Valid bidder"}}) {
        SCOPED_TRACE(c.name);
        iotest::LogCapture log;
        EXPECT_FALSE(execute(fromPeer(eventOf(QLZRules::SUBMIT_COMP_BID, c.sender, c.index), c.sender)));
        EXPECT_EQ(log.count(c.failed), 1);
        // A refused choice records no lost bid, and the owner still has to choose.
        EXPECT_EQ(resumeSize(execs[0]), 0);
        EXPECT_TRUE(phases().isPlayerActive(1));
    }
    EXPECT_EQ(bid->mOrders[2]->mOrderNum, Order::ACQUIRE_COMPANY);
    // Without a current auction the choice already fails at that check, whatever its index.
    QLZStateProbe::currentBid(state()).reset();
    iotest::LogCapture log;
    EXPECT_FALSE(execute(fromPeer(eventOf(QLZRules::SUBMIT_COMP_BID, 1, -1), 1)));
    EXPECT_EQ(log.count("--->Running auction"), 1);
}

TEST_F(BiddingEventsTest, RefusingEveryBidRecordsEachAsFailedAndOnlyTheOwnerPassesItOn) {
    networked(true);
    running(1, {{0, 300}, {2, 200}});
    events();
    // Index -1 turns down both bids, which is allowed here because the auction is not mandatory.
    ASSERT_TRUE(execute(fromPeer(eventOf(QLZRules::SUBMIT_COMP_BID, 1, -1), 1)));
    EXPECT_EQ(resumeSize(execs[0]), 1);
    EXPECT_EQ(resumeSize(execs[2]), 1);
    for (const auto& e : events().wire()) EXPECT_NE(e->getID(), QLZRules::SUBMIT_COMP_BID);
    EXPECT_FALSE(phases().isPlayerActive(1));

    // The host's own seat owns the next one: it accepts a bid and broadcasts once. The bid
    // that could not be carried out is not recorded as failed; the other one is.
    auto bid = running(0, {{1, 300}, {2, 200}});
    iotest::LogCapture quiet;
    ASSERT_TRUE(execute(eventOf(QLZRules::SUBMIT_COMP_BID, 0, 1)));
    EXPECT_EQ(bid->mOrders[1]->mOrderNum, Order::NO_ORDER);
    EXPECT_EQ(resumeSize(execs[1]), 0);
    // One entry comes from the first auction and one from this one.
    EXPECT_EQ(resumeSize(execs[2]), 2);
    int sent = 0;
    // The log also covers the first auction, which sent no choice, so the one event found belongs
    // to the second.
    for (const auto& e : events().wire()) sent += e->getID() == QLZRules::SUBMIT_COMP_BID;
    EXPECT_EQ(sent, 1);
}

}  // namespace
