/*
 * Tests the bidding directly on the game state, without events or phases. For ideas the order is
 * offer(), bid(), award(): opening a sale clears the bids, so they have to come after it. For
 * companies, auction() builds a record with an order for each bidding seat, and addCompBid() has
 * to queue it before setNextBid() or preAcquisitions() works through the queue. The results are
 * read from cash, idea counts, the remaining bids and the draws stored in the orders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "StateFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::CompBid;
using vrk::ge::Company;
using vrk::ge::Order;
using vrk::ge::QLZStateProbe;
using CC = vrk::ge::CompanyConstants;

namespace {

// Six seats with a headquarters each (equal departments and cash) and two startups that
// each sell ideas.
class BiddingTest : public statetest::StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        for (int32_t seat = 0; seat < 6; ++seat) {
            hqs[static_cast<size_t>(seat)] = join(corp(seat), {CC::ADMIN, CC::PRODUCT});
            // Equal cash everywhere means that a test can decide a tie by changing a single seat.
            corp(seat).setCash(10000);
        }
        for (int32_t i = 0; i < 2; ++i) {
            auto su = makeCompany({CC::PRODUCT, CC::RES_AND_DEV});
            state().changeToStartup(su.get());
            startups.push_back(su);
        }
    }
    void TearDown() override {
        // The shared companies and executives are let go while the base fixture is still up, so
        // its teardown has to come last.
        startups.clear();
        kept.clear();
        StateFixture::TearDown();
    }

    // Ideas for sale: the first startup sells first, the second second.
    void offer(int32_t first, int32_t second) {
        for (int32_t i = 0; i < first; ++i) startups[0]->addIdea(true);
        for (int32_t i = 0; i < second; ++i) startups[1]->addIdea(true);
        iotest::LogCapture quiet;
        // The sale is opened after the ideas are added, because its total comes from the startups:
        // offer(2, 1) puts three up for sale.
        state().setIdeasForSale();
    }
    // Writes all six seats, with 0 for a seat that does not bid.
    void bid(const std::array<int32_t, 6>& bids) {
        for (int32_t seat = 0; seat < 6; ++seat) state().setIdeaBid(seat, bids[static_cast<size_t>(seat)]);
    }
    void award() {
        iotest::LogCapture quiet;
        state().awardIdeas();
    }

    // Builds an auction without queueing it; the test passes it to addCompBid() itself. Bids and
    // orders are indexed by seat, and an empty list gives an auction without bidders.
    std::shared_ptr<CompBid> auction(Company* target, int32_t owner, std::initializer_list<std::pair<int32_t, int32_t>> bids,
                                     bool mandatory = false) {
        auto b = std::make_shared<CompBid>();
        b->mCompId = target->getID();
        b->mOwner = owner;
        b->init();
        b->mMandatory = mandatory;
        for (auto [seat, amount] : bids) {
            b->mBids[static_cast<size_t>(seat)] = amount;
            b->mNumBidders += 1;
            b->mOrders[static_cast<size_t>(seat)] = acquisition(seat, target);
        }
        return b;
    }
    std::shared_ptr<Order> acquisition(int32_t seat, Company* target) {
        auto e = makeExec(2);
        // The order refers to its executive by id, so kept holds the object for the length of the
        // test. kept.back() is the executive of the latest order.
        kept.push_back(e);
        auto o = std::make_shared<Order>(Order::ACQUIRE_COMPANY);
        o->mExecId = e->getID();
        // The target of the order is the bidder's own headquarters; the company to be bought goes
        // under "enemyCompId".
        o->mTargetCompId = hqs[static_cast<size_t>(seat)]->getID();
        o->mParams->addWithKey(Value("enemyCompId"), target->getID());
        return o;
    }
    std::vector<int32_t> ideaBids() {
        iotest::LogCapture quiet;
        const auto& r = state().getIdeaBidResults();
        return {r.begin(), r.end()};
    }

    std::array<Company*, 6> hqs{};
    std::vector<std::shared_ptr<Company>> startups;
    std::vector<std::shared_ptr<vrk::ge::Executive>> kept;
};

TEST_F(BiddingTest, IdeasGoToTheHighestBidsAndThePricesAreNegated) {
    offer(2, 1);
    EXPECT_EQ(state().getNumIdeasForSale(), 3);
    bid({500, 0, 500, 200, 0, 0});
    award();
    // Three ideas meet three positive bids, so all three win and each seat pays what it bid.
    EXPECT_EQ(ideaBids(), (std::vector<int32_t>{-500, 0, -500, -200, 0, 0}));
    EXPECT_EQ(state().getNumIdeasForSale(), 0);
    for (int32_t seat : {0, 2}) EXPECT_EQ(corp(seat).getCash(), 9500) << seat;
    EXPECT_EQ(corp(3).getCash(), 9800);
    // Seat 1 bid nothing, so comparing with it works whatever number of ideas a corporation starts
    // with.
    EXPECT_EQ(corp(3).getNumIdeas(), corp(1).getNumIdeas() + 1);
    // The first startup sold until it had none left, then the second.
    EXPECT_EQ(startups[0]->getNumIdeasForSale(), 0);
    EXPECT_EQ(startups[1]->getNumIdeasForSale(), 0);
    // The first startup earned 2 x 500 = 1000 and the second 200. The difference cancels out the
    // cash they started with.
    EXPECT_EQ(startups[1]->getCash() - startups[0]->getCash(), 200 - 1000);
    EXPECT_EQ(QLZStateProbe::winsSum(state()), 1200);

    // A new sale clears the bids.
    offer(1, 0);
    EXPECT_EQ(ideaBids(), std::vector<int32_t>(6, 0));
}

TEST_F(BiddingTest, EqualBidsGoToMoreDepartmentsThenMoreCashThenTheEarlierSeat) {
    // Seats 0 and 2 both bid 500 for one idea. Seat 0 keeps two departments and 10000 in cash, and
    // a case changes seat 2 alone.
    struct Case {
        const char* name;
        int32_t extraDepts2;
        int32_t cash2;
        int32_t winner;
    };
    // With equal departments a single unit of cash decides: 10001 wins for seat 2, while 9999
    // leaves the idea to seat 0.
    for (const Case& c : {Case{"all equal", 0, 10000, 0}, Case{"more departments", 1, 10000, 2},
                          Case{"more cash", 0, 10001, 2}, Case{"less cash", 0, 9999, 0}}) {
        SCOPED_TRACE(c.name);
        if (c.extraDepts2) hqs[2]->addDept(CC::MARKETING);
        corp(2).setCash(c.cash2);
        offer(1, 0);
        bid({500, 0, 500, 0, 0, 0});
        award();
        const std::vector<int32_t> bids = ideaBids();
        EXPECT_EQ(bids[static_cast<size_t>(c.winner)], -500);
        // The winner is seat 0 or seat 2, so 2 - winner is the other one.
        EXPECT_EQ(bids[static_cast<size_t>(2 - c.winner)], 500);  // the loser pays nothing
        // The added department is the last one. Removing it and resetting the cash makes the seats
        // equal again for the next case.
        if (c.extraDepts2) hqs[2]->removeDept(hqs[2]->getNumDepts() - 1);
        for (int32_t seat : {0, 2}) corp(seat).setCash(10000);
    }
}

TEST_F(BiddingTest, NoPositiveBidAwardsNothing) {
    offer(2, 0);
    // Ideas are left over, yet neither 0 nor -300 may win one; a negative price would otherwise
    // pay the bidder.
    bid({0, -300, 0, 0, 0, 0});
    award();
    EXPECT_EQ(state().getNumIdeasForSale(), 2);
    EXPECT_EQ(corp(1).getCash(), 10000);
    EXPECT_EQ(startups[0]->getNumIdeasForSale(), 2);
}

TEST_F(BiddingTest, TheQueueOffersAuctionsInOrderAndFindsTheLatestOfACompany) {
    auto a = auction(hqs[1], 1, {{0, 300}});
    auto b = auction(hqs[2], 2, {{0, 300}});
    // A second auction for the company of the first; the lookup by company has to return this
    // later one.
    auto c = auction(hqs[1], 1, {{3, 400}});
    for (const auto& x : {a, b, c}) state().addCompBid(x);
    EXPECT_EQ(state().getBidOn(hqs[1]->getID()), c);
    EXPECT_EQ(state().getBidOn(hqs[4]->getID()), nullptr);
    EXPECT_EQ(state().getNumCompsBidOn(), 3);
    iotest::LogCapture quiet;
    for (const auto& x : {a, b, c}) {
        state().setNextBid();
        EXPECT_EQ(state().getCurrentBid(), x);
    }
    // One step past the last auction leaves no current bid instead of staying on the last.
    state().setNextBid();
    EXPECT_EQ(state().getCurrentBid(), nullptr);
}

TEST_F(BiddingTest, PreAcquisitionsKeepsOnlyAuctionsThatNeedABiddingPhase) {
    auto gone = makeCompany({CC::ADMIN});
    auto dissolved = makeCompany({CC::ADMIN});
    // This company stays registered but has no departments left, unlike the next case, where the
    // registry no longer knows the company.
    dissolved->removeDept(0);
    auto contested = auction(hqs[1], 1, {{0, 300}, {2, 400}}, true);
    auto open = auction(hqs[3], 3, {{0, 300}});
    // Owner 6 lies outside the seats 0 to 5, and nobody has bid for this startup.
    auto unbid = auction(startups[0].get(), 6, {});
    auto dissolvedBid = auction(dissolved.get(), 1, {{0, 300}});
    auto goneBid = auction(gone.get(), 1, {{0, 300}});
    // The id is read before unregister() and written into the auction afterwards, so that the
    // auction names a company that can no longer be found.
    const int32_t goneId = gone->getID();
    gone->unregister();
    goneBid->mCompId = goneId;
    for (const auto& x : {contested, goneBid, dissolvedBid, unbid, open}) state().addCompBid(x);
    {
        iotest::LogCapture quiet;
        state().preAcquisitions();
    }
    // The dropped auctions lie between the two kept ones, so this also checks that the order
    // survives the removal.
    EXPECT_EQ(state().getBids(), (std::vector<std::shared_ptr<CompBid>>{contested, open}));
    EXPECT_EQ(dissolvedBid->mCompId, 0);
    // The host gave each waiting bidding order its draws.
    for (const auto& o : {contested->mOrders[0], contested->mOrders[2], open->mOrders[0]}) {
        ASSERT_TRUE(o->mParams->containsKey(Value("trait")));
        const int32_t trait = o->mParams->getIntWithKey(Value("trait"));
        EXPECT_GE(trait, 1);
        EXPECT_LE(trait, 100);
        std::set<int32_t> seen;
        for (int32_t i = 0; i < 20; ++i) seen.insert(o->mParams->getIntWithKey(Value("tr" + std::to_string(i))));
        // Twenty keys giving twenty different values from 0 to 19 means that each value occurs
        // once: the draws are a shuffled order.
        EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    }
    // Seat 1 has an order slot but made no bid, so nothing is drawn for it.
    EXPECT_FALSE(contested->mOrders[1]->mParams->containsKey(Value("trait")));
}

TEST_F(BiddingTest, AClientLeavesTheDrawsToTheHost) {
    networked(false);
    auto open = auction(hqs[3], 3, {{0, 300}});
    state().addCompBid(open);
    iotest::LogCapture quiet;
    state().preAcquisitions();
    EXPECT_EQ(state().getNumCompsBidOn(), 1);
    // The auction itself stays queued; a client drawing its own numbers could end up with other
    // values than the host.
    EXPECT_FALSE(open->mOrders[0]->mParams->containsKey(Value("trait")));
}

TEST_F(BiddingTest, ALostBidIsRecordedOnlyWithExecutiveAndTarget) {
    auto o = acquisition(0, hqs[4]);
    // Taken before the next two orders, which add executives of their own behind this one.
    auto* exec = kept.back().get();
    const int32_t before = exec->getHistory()->getSize();
    auto noTarget = acquisition(0, hqs[4]);
    noTarget->mParams->addWithKey(Value("enemyCompId"), 999999);
    auto noExec = acquisition(0, hqs[4]);
    noExec->mExecId = 999999;
    iotest::LogCapture quiet;
    state().failedBidHistory(noTarget);
    state().failedBidHistory(noExec);
    state().failedBidHistory(o);
    ASSERT_EQ(exec->getHistory()->getSize(), before + 1);
    const auto h = o->getHistoryObject();
    // The entry can be reached from the order as well as from the executive's history.
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->mSuccess, -1);
    // The target is the headquarters of seat 4, so that seat is recorded as the other side.
    EXPECT_EQ(h->mDestPlayer, 4);
}

}  // namespace
