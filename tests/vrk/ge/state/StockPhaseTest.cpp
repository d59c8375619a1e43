#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "StandingsFixture.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/PlayerMgr.h"

namespace {

using namespace statetest;
using vrk::ge::Headline;

class StockPhaseTest : public StandingsFixture {};

struct StockCase {
    const char* name;
    std::vector<Figures> seats;
    std::vector<int32_t> zombies;
    std::vector<int32_t> prices;
    // (kind, seat) of each headline, in seat order.
    std::vector<std::pair<int32_t, int32_t>> headlines;
};

Figures leader(int32_t price, bool cashFlow = true) { return {10, 100, 3, cashFlow, 1, 0, 1, price}; }
Figures trailer(int32_t price) { return {0, 0, 1, false, 1, 0, 1, price}; }
// Three seats: seat 0 leads share and cash and is middle in departments (+0.2), and has no
// cash flow (-0.1); seat 1 is last in departments (-0.1) with a cash flow (+0.05); seat 2
// is last in share and cash and first in departments (-0.1), without cash flow (-0.1).
std::vector<Figures> threeSeats(int32_t p0, int32_t p1, int32_t p2) {
    return {{30, 300, 5, false, 1, 0, 1, p0}, {20, 200, 1, true, 1, 0, 1, p1}, {10, 100, 9, false, 1, 0, 1, p2}};
}

TEST_F(StockPhaseTest, PricesMoveBySinglePrecisionMultipliers) {
    const std::vector<StockCase> cases = {
        // 0.35 and -0.4 capped to the single-precision fifth: 9.9999994 truncates to 9.
        {"capped both ways", {leader(50), trailer(50)}, {}, {59, 41},
         {{Headline::STOCK_UP, 0}, {Headline::STOCK_DOWN, 1}}},
        {"no headline at the bounds", {leader(100), trailer(5)}, {}, {100, 5}, {}},
        {"capped to the clamp", {leader(99), trailer(6)}, {}, {100, 5},
         {{Headline::STOCK_UP, 0}, {Headline::STOCK_DOWN, 1}}},
        // 0.1 x 50 is 4.9999995; -0.05 x 8 truncates to 0 and takes the least step; -0.1 -
        // 0.1 + 0.1 - 0.1 comes out exactly at the cap.
        {"fractions truncate", threeSeats(50, 8, 100), {}, {54, 7, 81}, {{Headline::STOCK_DOWN, 2}}},
        {"least steps", threeSeats(8, 50, 5), {}, {9, 48, 5}, {}},
        // Alone, a seat is first and last: only the cash flow moves it.
        {"one seat with cash flow", {leader(50)}, {}, {52}, {}},
        {"one seat without", {leader(50, false)}, {}, {46}, {}},
        // Equal figures: the lower seat stays in front.
        {"ties", {trailer(50), trailer(50)}, {}, {59, 41}, {{Headline::STOCK_UP, 0}, {Headline::STOCK_DOWN, 1}}},
        // A zombie is ranked (the leader still gains) but keeps its price and gets no news.
        {"zombie", {leader(50), trailer(50)}, {1}, {59, 50}, {{Headline::STOCK_UP, 0}}},
    };
    for (const StockCase& c : cases) {
        SCOPED_TRACE(c.name);
        figureCorps.clear();
        seat(c.seats);
        for (int32_t z : c.zombies) leave(z);
        worldtest::HeadlineLog headlines;
        state().stockPhase();
        for (size_t i = 0; i < c.prices.size(); ++i)
            EXPECT_EQ(figures(static_cast<int32_t>(i)).getStockPrice(), c.prices[i]) << "seat " << i;
        std::vector<std::pair<int32_t, int32_t>> seen;
        for (const auto& h : headlines.take()) {
            seen.emplace_back(h->mEventId, h->mSrcCorpIdx);
            EXPECT_EQ(h->mStockPct, 20);
        }
        EXPECT_EQ(seen, c.headlines);
    }
}

TEST_F(StockPhaseTest, NoSeatInPlayMovesNothing) {
    seat({leader(50)});
    vrk::ge::Mgr::getPlayerMgr()->setNumPlayers(0);
    worldtest::HeadlineLog headlines;
    iotest::LogCapture log;
    state().stockPhase();
    EXPECT_EQ(figures(0).getStockPrice(), 50);
    EXPECT_TRUE(headlines.take().empty());
    EXPECT_EQ(log.count("stockPhase(): no seat in play"), 1);
}

}  // namespace
