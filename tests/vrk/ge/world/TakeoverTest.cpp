/*
 * Drives acquisition orders through their two stages and checks what each leaves on the board, in
 * the accounts and in the records. Order::testAndExecuteOrder enters a bid in the target's
 * auction, and RegularOrders::acquireExecute later carries out the accepted order; takeOver runs
 * both on one order object. Bids and refusals are tested apart from the transfer itself, which
 * moves companies, executives, nodes, routes and cash. The tests share a board built afresh in
 * SetUp, whose seat numbers 0, 1 and 2 are also the owner numbers that the assertions expect.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CorporationFixture.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/resolve/RegularOrders.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::CompBid;
using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::Executive;
using vrk::ge::Headline;
using vrk::ge::HistoryObject;
using vrk::ge::Mgr;
using vrk::ge::Node;
using vrk::ge::Order;
using vrk::ge::QLZState;
using vrk::ge::resolve::RegularOrders;
using CC = vrk::ge::CompanyConstants;

namespace {

// On a board: ALF (seat 0) with a headquarters that runs an acquisitions department; BET
// (seat 1) with a headquarters, a branch below it and a leaf below the branch; CAT (seat 2)
// with an acquisitions department of its own; and a startup. Every corporation has 50000.
// The BET branch's network holds two departments: its minimum price is 200 x 20 = 4000.
class TakeoverTest : public worldtest::CorporationGameFixture {
protected:
    // The base fixture comes first because the seats, the market and the state used here belong to
    // it. Each parent company is placed before its children, since place takes the parent as an
    // argument, and the executives come last because they need a company to join.
    void SetUp() override {
        CorporationGameFixture::SetUp();
        alf = seat(0, "ALF");
        bet = seat(1, "BET");
        cat = seat(2, "CAT");
        for (Corporation* c : {alf, bet, cat}) c->setCash(50000);
        alfHq = place(*alf, 8, 10, {CC::ADMIN, CC::PRODUCT, CC::ACQUISITIONS});
        betHq = place(*bet, 12, 14, {CC::ADMIN, CC::PRODUCT});
        betBranch = place(*bet, 14, 14, {CC::PRODUCT}, betHq);
        betLeaf = place(*bet, 14, 16, {CC::HR}, betBranch);
        catHq = place(*cat, 9, 15, {CC::ADMIN, CC::ACQUISITIONS});
        auto su = makeCompany({CC::PRODUCT, CC::RES_AND_DEV});
        // The position is set on the company as well as passed to the market, because the helpers
        // here find a company's tile through getX and getY.
        su->setX(10);
        su->setY(7);
        EXPECT_TRUE(market->addCompany(10, 7, su.get(), false));
        state->changeToStartup(su.get());
        startup = su.get();
        boss = placeExec(alfHq, 1);
        betBoss = placeExec(betHq, 2);
        branchBoss = placeExec(betBranch, 1);
        catBoss = placeExec(catHq, 1);
    }
    // The executives held by this class are released while the base fixture's state still stands.
    // Left to the destructor, they would outlive the base TearDown.
    void TearDown() override {
        execs.clear();
        CorporationGameFixture::TearDown();
    }

    // The company is given only a raw pointer, so execs keeps the shared reference that lets the
    // returned pointer outlive this call.
    Executive* placeExec(Company* c, int32_t level, std::initializer_list<int32_t> traits = {}) {
        auto e = makeExec(level, traits);
        c->addExecutive(e.get());
        execs.push_back(e);
        return e.get();
    }
    // Returns the id of the first acquisitions department, or -1 if the company has none; bidOn
    // passes that -1 on unchecked as the order's deptId.
    static int32_t acqDept(const Company* c) {
        for (int32_t i = 0; i < c->getNumDepts(); ++i)
            if (c->getDeptAt(i)->mType == CC::ACQUISITIONS) return c->getDeptAt(i)->getID();
        return -1;
    }
    // An acquisition order of the executive's company on the target.
    static std::shared_ptr<Order> bidOn(const Executive& e, const Company* target, int32_t bid) {
        auto o = std::make_shared<Order>(Order::ACQUIRE_COMPANY);
        o->mExecId = e.getID();
        // Despite its name this field takes the bidder's own company. The company to be bought
        // travels in the enemyCompId parameter.
        o->mTargetCompId = e.getCompany()->getID();
        o->mParams->addWithKey(Value("enemyCompId"), target->getID());
        o->mParams->addWithKey(Value("bid"), bid);
        o->mParams->addWithKey(Value("deptId"), acqDept(e.getCompany()));
        return o;
    }
    // The old entry is removed before the new one is added, so the value that bidOn stored under
    // the key cannot remain in place of the new one.
    static void setParam(Order& o, const char* key, int32_t value) {
        o.mParams->removeWithKey(Value(key));
        o.mParams->addWithKey(Value(key), value);
    }
    // The bid placed, then accepted as an auction accepts it.
    static bool takeOver(const Executive& e, const Company* target, int32_t bid) {
        auto o = bidOn(e, target, bid);
        iotest::LogCapture quiet;
        // The && matters: a bid that is refused is not carried out, so a false result may come
        // from either stage.
        return Order::testAndExecuteOrder(o, true) && RegularOrders::acquireExecute(o, true);
    }
    // The newest record is the last in the vector. An empty history gives null, so a test that is
    // not sure of a record must check before reading it.
    static std::shared_ptr<HistoryObject> newest(const std::shared_ptr<vrk::ge::HistorySet>& h) {
        return h->getSize() ? h->getVector()->back() : nullptr;
    }
    // The loop goes on after a match, so with several headlines of one kind the last is returned;
    // null means that there was none.
    std::shared_ptr<Headline> headline(int32_t kind) {
        std::shared_ptr<Headline> found;
        for (const auto& h : headlines->take())
            if (h->mEventId == kind) found = h;
        return found;
    }
    int32_t tileOwner(const Company* c) const { return market->getTile(c->getX(), c->getY())->getNetworkOwner(); }
    // Each company has two consecutive ids above the base, offset 0 for its node and offset 1 for
    // its route. Company 5 gets base + 10 and base + 11, company 6 starts at base + 12, so the
    // pairs do not overlap.
    static vrk::ge::GameObjectImpl* atPlacementId(const Company* c, int32_t offset) {
        return Mgr::getGameObjMgr()->getObject(QLZState::PLACEMENT_ID_BASE + 2 * c->getID() + offset);
    }

    Corporation* alf = nullptr;
    Corporation* bet = nullptr;
    Corporation* cat = nullptr;
    Company* alfHq = nullptr;
    Company* betHq = nullptr;
    Company* betBranch = nullptr;
    Company* betLeaf = nullptr;
    Company* catHq = nullptr;
    Company* startup = nullptr;
    Executive* boss = nullptr;
    Executive* betBoss = nullptr;
    Executive* branchBoss = nullptr;
    Executive* catBoss = nullptr;
    // Owns the executives to which boss, betBoss, branchBoss and catBoss point; clearing it drops
    // this fixture's hold on all of them.
    std::vector<std::shared_ptr<Executive>> execs;
};

TEST_F(TakeoverTest, BidsGatherInOneAuctionAndATwiceMinimumBidDropsTheLowerOnes) {
    const auto bidOnBranch = [&](const Executive& e, int32_t amount) {
        auto o = bidOn(e, betBranch, amount);
        EXPECT_TRUE(Order::testAndExecuteOrder(o, true)) << amount;
        return o;
    };
    // 5000 lies between the minimum of 4000 and its double, 8000, so the bid opens an ordinary
    // auction.
    bidOnBranch(*boss, 5000);
    const std::shared_ptr<CompBid> auction = state->getBidOn(betBranch->getID());
    ASSERT_NE(auction, nullptr);
    EXPECT_EQ(auction->mOwner, 1);
    EXPECT_EQ(auction->mNumBidders, 1);
    EXPECT_EQ(auction->mBids[0], 5000);
    // Bidding pays nothing, uses no department and leaves no record; the tile is BET's again.
    EXPECT_EQ(alf->getCash(), 50000);
    EXPECT_EQ(tileOwner(betBranch), 1);
    EXPECT_EQ(boss->getHistory()->getSize(), 0);
    // The department is still free after one bid, so a second order through it passes the test.
    // Only an accepted takeover marks it as used.
    EXPECT_TRUE(Order::testOrder(bidOn(*boss, startup, 300)));

    bidOnBranch(*catBoss, 6000);
    const auto second = bidOnBranch(*boss, 7000);  // the same bidder again replaces its bid
    EXPECT_EQ(auction->mNumBidders, 2);
    EXPECT_EQ(auction->mBids[0], 7000);
    // The slot must hold the new order as well as the new amount, since the order is what is
    // carried out when the auction accepts it.
    EXPECT_EQ(auction->mOrders[0], second);
    EXPECT_FALSE(auction->mMandatory);

    // 8000 is exactly 2 x 4000, so the doubling limit is inclusive. ALF's 7000 is dropped by
    // emptying its slot, not by removing it: the bid becomes 0 and the order NO_ORDER, while the
    // bidder count falls to 1.
    bidOnBranch(*catBoss, 8000);
    EXPECT_TRUE(auction->mMandatory);
    EXPECT_EQ(auction->mNumBidders, 1);
    EXPECT_EQ(auction->mBids[0], 0);
    EXPECT_EQ(auction->mOrders[0]->mOrderNum, Order::NO_ORDER);
    ASSERT_NE(newest(boss->getHistory()), nullptr);
    // The outbid executive is told at once, through a failure record, without waiting for the
    // auction to end.
    EXPECT_EQ(newest(boss->getHistory())->mSuccess, -1);
    EXPECT_EQ(state->getNumCompsBidOn(), 1);
}

TEST_F(TakeoverTest, ARefusedBidLeavesTheCodeOfItsCause) {
    // DEL (seat 3): a headquarters with four direct children and so no free spoke.
    Corporation* del = seat(3, "DEL");
    del->setCash(50000);
    Company* delHq = place(*del, 16, 8, {CC::ADMIN, CC::ACQUISITIONS});
    // Four children fill the headquarters' spokes, which serves two cases: DEL can attach nothing
    // more as a bidder, and its headquarters cannot be attached as a target.
    for (int i = 0; i < 4; ++i) join(*del, {CC::PRODUCT}, delHq);
    Executive* delBoss = placeExec(delHq, 1);
    // The order is a function rather than a finished object so that it is built inside the loop,
    // after the reset of the co-opting and with any change that the case itself makes.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Order>()> order;
        int32_t code;  // -1: none left
    };
    // Each order is meant to fail for one cause. The bid on DEL's headquarters, for example, is
    // 50000, exactly what ALF has, so that the cash check with code 0 does not refuse it first.
    const Case cases[] = {
        {"more than the corporation has", [&] { return bidOn(*boss, betBranch, 60000); }, 0},
        {"no acquisitions department",
         [&] {
             auto o = bidOn(*boss, betBranch, 5000);
             // Index 1 is the product department, so the id names a real department of the right
             // company but of the wrong type.
             setParam(*o, "deptId", alfHq->getDeptAt(1)->getID());
             return o;
         },
         1},
        {"no free spoke in the acquirer's network", [&] { return bidOn(*delBoss, betBranch, 5000); }, 2},
        {"a target with four children", [&] { return bidOn(*boss, delHq, 50000); }, 4},
        {"the acquirer's own company", [&] { return bidOn(*boss, alfHq, 5000); }, 5},
        {"co-opted by the target's owner",
         [&] {
             boss->setCoOptedTo(1);
             return bidOn(*boss, betBranch, 5000);
         },
         6},
        {"no bid", [&] { return bidOn(*boss, betBranch, 0); }, -1},
        {"a negative bid", [&] { return bidOn(*boss, betBranch, -5); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the co-opting case does to the shared executive; otherwise the cases after
        // it would be refused with its code.
        boss->setCoOptedTo(Executive::NO_ONE);
        auto o = c.order();
        {
            iotest::LogCapture quiet;
            EXPECT_FALSE(Order::testAndExecuteOrder(o, true));
        }
        const Value code = o->mParams->getWithKey(Value("errCode"));
        // A bid of zero or less is refused without an errCode entry. The lookup then gives a null
        // value, which is mapped to -1 so that one comparison serves every case.
        EXPECT_EQ(code.isNull() ? -1 : code.asInt(), c.code);
        EXPECT_EQ(state->getNumCompsBidOn(), 0);
        // The owners of the target tiles are checked after each refusal, because a test of an
        // order must leave the board as it found it.
        EXPECT_EQ(tileOwner(betBranch), 1);
        EXPECT_EQ(tileOwner(delHq), 3);
    }

    // A target id that names a department is reported with what was wanted and found.
    auto o = bidOn(*boss, betBranch, 5000);
    // Companies and departments are looked up in the same registry, so this id does find an
    // object, only one of another type. That takes a different path from an id that finds nothing.
    setParam(*o, "enemyCompId", acqDept(alfHq));
    iotest::LogCapture log;
    EXPECT_FALSE(Order::testAndExecuteOrder(o, true));
    EXPECT_EQ(log.count("Class cast exception in acquireCompany():"), 1);
    EXPECT_EQ(log.count("----> trying to get a Company (target)"), 1);
    EXPECT_EQ(log.count("----> actually got a vrk.ge.Dept"), 1);
}

TEST_F(TakeoverTest, ABranchChangesHandsWithTheCompaniesBelowIt) {
    ASSERT_TRUE(takeOver(*boss, betBranch, 5000));
    EXPECT_EQ(alf->getCash(), 45000);
    EXPECT_EQ(bet->getCash(), 55000);
    // The order is part of what is tested: the leaf is handed over before the branch above it, and
    // both follow the companies that ALF already had.
    EXPECT_EQ(alf->getCompanies(), (Corporation::CompanyList{alfHq, betLeaf, betBranch}));
    EXPECT_EQ(bet->getCompanies(), Corporation::CompanyList{betHq});
    for (Company* c : {betBranch, betLeaf}) {
        EXPECT_EQ(c->getOwner(), 0);
        EXPECT_EQ(c->getCorp(), alf);
        EXPECT_EQ(tileOwner(c), 0);
        EXPECT_FALSE(c->isHQ());
    }
    EXPECT_EQ(branchBoss->getCorp(), alf);
    EXPECT_EQ(betHq->getNode()->getNumChildren(), 0);
    // The branch is hung below ALF's headquarters, while the leaf keeps its old parent, so the
    // subtree moves whole.
    EXPECT_EQ(betBranch->getNode()->parent, alfHq->getNode());
    EXPECT_EQ(betLeaf->getNode()->parent, betBranch->getNode());
    // The route takes the id that every machine gives it.
    EXPECT_EQ(atPlacementId(betBranch, 1), alfHq->getNode()->getPathTo(betBranch->getNode()));
    EXPECT_TRUE(Mgr::getGameObjMgr()->getObjectAs<vrk::ge::Dept>(acqDept(alfHq))->mUsed);
    // BET still has its headquarters, so losing a branch does not put the player out of the game.
    EXPECT_FALSE(Mgr::getPlayerMgr()->getPlayer(1)->mIsZombie);

    const auto h = headline(Headline::TAKEOVER);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->mExecId, boss->getID());
    EXPECT_EQ(h->mSrcCorpIdx, 0);
    EXPECT_EQ(h->mDestCorpIdx, 1);
    EXPECT_EQ(h->mIntParam1, 5000);
    EXPECT_EQ(h->mIntParam2, 1);  // below twice the minimum price
    // Here the field carries the target's minimum price, 200 x 20, and not a percentage.
    EXPECT_EQ(h->mStockPct, 4000);
    EXPECT_FALSE(h->mCondition);
    const auto record = newest(boss->getHistory());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mSuccess, 0);
    EXPECT_EQ(record->mCost, 5000);
    EXPECT_EQ(record->mDestPlayer, 1);
    // The buyer's executive and the bought company share one record object, not two equal ones.
    EXPECT_EQ(newest(betBranch->getHistory()), record);
}

TEST_F(TakeoverTest, AStartupTakenOverGetsANodeAndPaysNobody) {
    // Two levels of ZORVANE lower the cost by 6 %: 0.94 x 300 is 282 in single precision.
    execs.clear();
    auto zorvane = makeExec(2, {vrk::ge::TraitConstants::ZORVANE});
    alfHq->removeExecutive();
    alfHq->addExecutive(zorvane.get());
    execs.push_back(zorvane);
    // Remembered to show that the price goes to nobody: ALF pays, but the startup's own cash stays
    // as it was.
    const int32_t cash = startup->getCash();
    ASSERT_TRUE(takeOver(*zorvane, startup, 300));
    EXPECT_EQ(alf->getCash(), 50000 - 282);
    EXPECT_EQ(startup->getCash(), cash);
    EXPECT_EQ(startup->getOwner(), 0);
    EXPECT_EQ(startup->getCorp(), alf);
    EXPECT_TRUE(state->getStartups().empty());
    // A startup comes without a place in a network, so the takeover must create its node, link it
    // both ways and register it under the placement id.
    ASSERT_NE(startup->getNode(), nullptr);
    EXPECT_EQ(startup->getNode()->comp, startup);
    EXPECT_EQ(startup->getNode()->parent, alfHq->getNode());
    EXPECT_EQ(atPlacementId(startup, 0), startup->getNode());
    EXPECT_EQ(atPlacementId(startup, 1), alfHq->getNode()->getPathTo(startup->getNode()));
    const auto h = headline(Headline::TAKEOVER);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->mDestCorpIdx, 6);
    EXPECT_EQ(h->mIntParam2, 2);
    // The minimum price of the startup is 200, without the factor of 20 that applied to the BET
    // branch with as many departments.
    EXPECT_EQ(h->mStockPct, 200);
    EXPECT_TRUE(h->mCondition);
    // The headline carries the saving of 18 in this field, next to the full bid in others' terms.
    EXPECT_EQ(h->mNumTurns, 300 - 282);
}

TEST_F(TakeoverTest, TakingTheHeadquartersAbsorbsTheWholeCorporation) {
    // makeDeal hands back a plain pointer, while the state's contract list holds shared ones.
    // shared_from_this joins the existing ownership; a new shared_ptr made from the pointer would
    // delete the deal a second time.
    const auto deal = [](int8_t a, int8_t b) {
        return std::static_pointer_cast<vrk::ge::DiplomacyObject>(makeDeal(a, b)->shared_from_this());
    };
    const auto kept = deal(0, 2);
    state->addContract(deal(1, 2));
    state->addContract(kept);
    // Four departments in BET's network: a minimum price of 8000, so 16000 is twice it.
    ASSERT_TRUE(takeOver(*boss, betHq, 16000));
    EXPECT_EQ(alf->getCompanies(), (Corporation::CompanyList{alfHq, betBranch, betLeaf, betHq}));
    for (Company* c : {betHq, betBranch, betLeaf}) {
        EXPECT_EQ(c->getOwner(), 0);
        EXPECT_FALSE(c->isHQ());
    }
    EXPECT_EQ(betBoss->getCorp(), alf);
    EXPECT_TRUE(bet->getCompanies().empty());
    EXPECT_EQ(bet->getNetwork(), nullptr);
    EXPECT_EQ(bet->getStockPrice(), 0);
    EXPECT_EQ(bet->getCash(), 0);
    EXPECT_TRUE(Mgr::getPlayerMgr()->getPlayer(1)->mIsZombie);
    // Only the contract between seats 0 and 2 survives; the one that had BET as a party goes with
    // the corporation.
    EXPECT_EQ(state->getAllContracts(), std::vector<std::shared_ptr<vrk::ge::DiplomacyObject>>{kept});
    const auto absorbed = headline(Headline::CORP_ABSORBED);
    ASSERT_NE(absorbed, nullptr);
    EXPECT_EQ(absorbed->mSrcCorpIdx, 0);
    EXPECT_EQ(absorbed->mDestCorpIdx, 1);
    // The executive named is the one at the absorbed headquarters, not the buyer's, unlike in the
    // takeover headline.
    EXPECT_EQ(absorbed->mExecId, betBoss->getID());
}

TEST_F(TakeoverTest, TheTargetHangsBelowTheShortestRouteTheFirstOfEqualOnes) {
    // East stands four squares from the headquarters in the same row, so (10,12) lies two columns
    // and two rows from both.
    Company* east = place(*alf, 12, 10, {CC::PRODUCT}, alfHq);
    struct Case {
        int32_t x, y;
        Company* parent;
    } cases[] = {
        {10, 12, alfHq},  // two steps from either: the first company in ALF's order wins
        {12, 12, east},   // two steps from the east company, more from the headquarters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        auto su = makeCompany({CC::PRODUCT});
        su->setX(c.x);
        su->setY(c.y);
        ASSERT_TRUE(market->addCompany(c.x, c.y, su.get(), false));
        state->changeToStartup(su.get());
        // The first pass marks the department as used, and an accepted order through a used
        // department is refused, so it is freed before each takeover.
        Mgr::getGameObjMgr()->getObjectAs<vrk::ge::Dept>(acqDept(alfHq))->mUsed = false;
        ASSERT_TRUE(takeOver(*boss, su.get(), 500));
        // In the second pass the startup bought in the first stands at (10,12), also two squares
        // from (12,12). It joined ALF after east, so east still wins the tie.
        EXPECT_EQ(su->getNode()->parent, c.parent->getNode());
    }
}

// Calls acquireExecute directly, without a bid before it, so the conditions must be tested again
// on acceptance: things can change between the bid and the end of the auction.
TEST_F(TakeoverTest, ARefusedTakeoverChangesNothing) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Order>()> order;
    };
    const Case cases[] = {
        {"the acquirer's own company", [&] { return bidOn(*boss, alfHq, 5000); }},
        {"no bid", [&] { return bidOn(*boss, betBranch, 0); }},
        {"a target gone",
         [&] {
             auto o = bidOn(*boss, betBranch, 5000);
             setParam(*o, "enemyCompId", 999999);
             return o;
         }},
        {"a target that is no company",
         [&] {
             auto o = bidOn(*boss, betBranch, 5000);
             setParam(*o, "enemyCompId", acqDept(alfHq));
             return o;
         }},
        {"co-opted by the target's owner",
         [&] {
             boss->setCoOptedTo(1);
             return bidOn(*boss, betBranch, 5000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iotest::LogCapture quiet;
        EXPECT_FALSE(RegularOrders::acquireExecute(c.order(), true));
        // Even an order whose target does not exist leaves a failure record with the executive, so
        // the history is not empty here.
        EXPECT_EQ(newest(boss->getHistory())->mSuccess, -1);
        EXPECT_EQ(alf->getCash(), 50000);
        EXPECT_EQ(alf->getNumCompanies(), 1);
        EXPECT_EQ(betBranch->getOwner(), 1);
    }
    // The co-opting case comes last in the table and nothing in the loop undoes it; without this
    // reset the bid on BET below would be refused when it is placed.
    boss->setCoOptedTo(Executive::NO_ONE);

    // Two bids through one department both enter their auctions; only the first accepted
    // one is carried out.
    auto first = bidOn(*boss, startup, 300);
    auto second = bidOn(*boss, betBranch, 5000);
    iotest::LogCapture quiet;
    ASSERT_TRUE(Order::testAndExecuteOrder(first, true));
    ASSERT_TRUE(Order::testAndExecuteOrder(second, true));
    EXPECT_TRUE(RegularOrders::acquireExecute(first, true));
    // Carrying out the first order marked the shared department as used, so the second fails
    // although its own auction took the bid. Only the 300 has been paid, and the branch's history
    // shows the failure.
    EXPECT_FALSE(RegularOrders::acquireExecute(second, true));
    EXPECT_EQ(betBranch->getOwner(), 1);
    EXPECT_EQ(alf->getCash(), 50000 - 300);
    EXPECT_EQ(newest(betBranch->getHistory())->mSuccess, -1);
}

}  // namespace
