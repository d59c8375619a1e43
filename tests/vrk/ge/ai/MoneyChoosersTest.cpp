#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "WorldFixture.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/ai/TacticalEval.h"

using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::ai::QLZAIPData;
using vrk::ge::ai::TacticalEval;

namespace {

constexpr int32_t P = Company::PRODUCT, M = Company::MARKETING, L = Company::LEGAL;

class MoneyChoosersTest : public aitest::ChooserFixture {
protected:
    void SetUp() override {
        ChooserFixture::SetUp();
        for (int32_t s = 0; s < 6; ++s) spendable(*state->getCorp(s), 0);
    }
};

TEST_F(MoneyChoosersTest, BuyBackMultipleAndPRPercentageDrawOnlyAboveOne) {
    struct Case {
        int32_t spend, price, buyBack, pr;
        std::vector<int32_t> draws;  // buy-back's, then PR's
    };
    const std::vector<Case> cases = {
        {10000, 10, 2, 4, {2, 4}},                // 2000 / 1000 = 2; 10000 / 2500 = 4
        {10000, 20, 1, 4, {4}},                   // 2000 / 2000 = 1: no draw
        {4999, 1, 9, 1, {9}},                     // 999 / 100; 4999 / 2500 = 1: no draw
        {5000, 0, 1, 2, {2}},                     // no stock price: 1 without a draw
        {5000, -3, 1, 2, {2}},
        {1000000, 2000000000, 1, 10, {10}},       // a huge lot does not wrap; PR at most 10
        {-50000, 10, 1, 1, {}},                   // in debt
        {2000000000, 1, 4000000, 10, {4000000, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spend << " at " << c.price);
        spendable(*mine, c.spend);
        mine->forceStockPrice(c.price);
        dice.draws.clear();
        EXPECT_EQ(TacticalEval::selectBuyBackMult(*mine), c.buyBack);
        EXPECT_EQ(TacticalEval::selectPRPct(*mine), c.pr);
        EXPECT_EQ(dice.draws, c.draws);
    }
}

TEST_F(MoneyChoosersTest, OtherSeatsThatCanAffordAnAmount) {
    const int32_t spends[6] = {5000, 300, 299, 300, -10, 1000};
    for (int32_t s = 0; s < 6; ++s) spendable(*state->getCorp(s), spends[s]);
    EXPECT_EQ(TacticalEval::howManyPlayersCanAfford(0, 300), 3);
    EXPECT_EQ(TacticalEval::howManyPlayersCanAfford(5, 300), 3);  // the left-out seat never counts
    EXPECT_EQ(TacticalEval::howManyPlayersCanAfford(-1, 300), 4);
    EXPECT_EQ(TacticalEval::howManyPlayersCanAfford(6, 1001), 1);
    EXPECT_EQ(TacticalEval::howManyPlayersCanAfford(0, -11), 5);
}

TEST_F(MoneyChoosersTest, AcquisitionTargetsByDistanceProductAndPrice) {
    EXPECT_EQ(TacticalEval::selectCompToAcquire(data, *mine), -1);  // no headquarters, nothing to scan
    place(*mine, 10, 10, {P});
    spendable(*mine, 4000, 4000);
    EXPECT_EQ(TacticalEval::selectCompToAcquire(data, *mine), -1);  // nobody to acquire

    // 2 x (20 - 15 - 5) = 0 is not above the floor; 2 x (20 - 20 - 5) < 0.
    startup(25, 10, {M});
    startup(10, 30, {M});
    EXPECT_EQ(TacticalEval::selectCompToAcquire(data, *mine), -1);
    // Without a product department, one diagonal step off, 2 x (20 - 1 - 5) = 28; with one,
    // 3 squares off, 2 x 22 = 44.
    const int32_t plain = startup(11, 11, {M})->getID();
    EXPECT_EQ(TacticalEval::selectCompToAcquire(data, *mine), plain);
    const int32_t near = startup(13, 10, {P})->getID();
    EXPECT_EQ(TacticalEval::selectCompToAcquire(data, *mine), near);
}

TEST_F(MoneyChoosersTest, RivalCompaniesWeighPriceCashAndPromises) {
    place(*mine, 10, 10, {P});
    rival->forceStockPrice(10);
    // 20 - 1 + 5 = 24, times 90 / 100 = 21.
    const int32_t target = place(*rival, 11, 10, {P})->getID();
    struct Case {
        int32_t cash;
        bool promised, promisedNot;
        int32_t price;
        bool chosen;
    };
    const std::vector<Case> cases = {
        {4000, false, false, 10, true},
        {1999, false, false, 10, true},    // below 200 x 10: halved, 10
        {999, false, false, 10, false},    // below 100 x 10: 0
        {4000, false, true, 10, false},    // a promise not to: 21 - 60
        {20000, false, false, 100, false},  // a stock price of 100: 0
        {20000, true, false, 100, true},    // unless promised: 0 + 60
        {19999, true, false, 100, true},    // halved: 30
        {9999, true, false, 100, false},    // too dear for the cash: 0
        {4000, true, true, 10, true},      // both: 21
        {200000, false, false, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cash << " " << c.promised << c.promisedNot << " " << c.price);
        spendable(*mine, c.cash, c.cash);
        rival->forceStockPrice(c.price);
        data.mOppData[1].mObligatedTo[vrk::ge::Proposal::ACQUIRE_BUILDING] = c.promised;
        data.mOppData[1].mObligatedNotTo[vrk::ge::Proposal::ACQUIRE_BUILDING] = c.promisedNot;
        EXPECT_EQ(TacticalEval::selectCompToAcquire(data, *mine), c.chosen ? target : -1);
    }
    // An own company is never a target, and a promise about another seat changes nothing.
    data.mOppData[1].mObligatedTo[vrk::ge::Proposal::ACQUIRE_BUILDING] = false;
    data.mOppData[0].mObligatedTo[vrk::ge::Proposal::ACQUIRE_BUILDING] = true;
    rival->forceStockPrice(100);
    spendable(*mine, 20000, 20000);
    EXPECT_EQ(TacticalEval::selectCompToAcquire(data, *mine), -1);
}

TEST_F(MoneyChoosersTest, BidsForStartupsAndRivalCompanies) {
    const int32_t su = startup(15, 15, {P, M, L})->getID();  // worth 300
    spendable(*mine, 3000);
    spendable(*state->getCorp(2), 300);
    spendable(*state->getCorp(3), 300);
    // m = 100, f = 2 + 10 + active players / startup pairs + 18, at most 30: (300 x 30 / 1000) x 100.
    EXPECT_EQ(TacticalEval::generateBid(data, *mine, su), 900);
    // m = 59 / 30 = 1: f ends at 0, the bid at 0, below the worth.
    spendable(*mine, 59);
    EXPECT_EQ(TacticalEval::generateBid(data, *mine, su), -1);
    spendable(*mine, -100000);
    EXPECT_EQ(TacticalEval::generateBid(data, *mine, su), -1);

    // A rival company of two departments at 20 is worth 4000.
    place(*rival, 10, 10, {P});
    const int32_t rc = place(*rival, 12, 10, {P, M}, rival->getHQ())->getID();
    rival->forceStockPrice(20);
    spendable(*mine, 10000);  // m = 25: f raised to 20
    EXPECT_EQ(TacticalEval::generateBid(data, *mine, rc), 8000);
    spendable(*mine, 8400);  // m = 21: f stays 10, (4000 x 10 / 1000) x 100 = 4000
    EXPECT_EQ(TacticalEval::generateBid(data, *mine, rc), 4000);
    spendable(*mine, 100000);  // m = 250: f capped at 30
    EXPECT_EQ(TacticalEval::generateBid(data, *mine, rc), 12000);
    rival->forceStockPrice(2000000000);  // worth beyond 32 bits: no bid, no wrap
    EXPECT_EQ(TacticalEval::generateBid(data, *mine, rc), -1);

    // Worth below 10 and ids naming nothing: no bid, no failure.
    rival->forceStockPrice(0);
    EXPECT_EQ(TacticalEval::generateBid(data, *mine, rc), -1);
    EXPECT_EQ(TacticalEval::generateBid(data, *mine, startup(17, 17, {})->getID()), -1);
    EXPECT_EQ(TacticalEval::generateBid(data, *mine, -1), -1);
    EXPECT_EQ(TacticalEval::generateBid(data, *mine, 987654), -1);
    EXPECT_TRUE(dice.draws.empty());
}

}  // namespace
