#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "vrk/ge/ai/BestFit.h"

using vrk::ge::ai::BestFit;

namespace {

// The defining walk itself: every sequence of one order index per row, row 0 first and
// each row trying the orders in index order; a row whose index is already given stays
// without an order. A leaf replaces the best so far only with fewer unused orders, or as
// many and a strictly greater sum.
// Unused orders are the orders no row took plus the rows given an order that scores 0 for
// them; the walk keeps both counts as it goes, so a leaf costs no scan.
struct BestFitWalk {
    explicit BestFitWalk(const BestFit::Matrix& s)
        : scores(s), orders(static_cast<int32_t>(s[0].size())), unused(orders),
          taken(static_cast<size_t>(orders), false), bestTaken(taken), given(s.size(), -1), best(given) {
        if (orders > 0) walk(0, orders, 0);
    }

    void walk(int32_t sum, int32_t unusedSoFar, size_t e) {
        for (int32_t o = 0; o < orders; ++o) {
            const auto oi = static_cast<size_t>(o);
            const bool took = !taken[oi];
            int32_t value = 0;
            int32_t u = unusedSoFar;
            if (took) {
                taken[oi] = true;
                given[e] = o;
                value = scores[e][oi];
                // The order is used now, unless it scores 0 for this row.
                if (value != 0) --u;
            }
            if (e + 1 < scores.size()) walk(sum + value, u, e + 1);
            else leaf(sum + value, u);
            if (took) {
                taken[oi] = false;
                given[e] = -1;
            }
        }
    }
    void leaf(int32_t sum, int32_t u) {
        if (u < unused || (u == unused && sum > high)) {
            high = sum;
            unused = u;
            bestTaken = taken;
            best = given;
        }
    }

    const BestFit::Matrix& scores;
    int32_t orders;
    int32_t high = 0;
    int32_t unused;
    std::vector<bool> taken, bestTaken;
    std::vector<int32_t> given, best;
};

BestFit bestFitSolved(const BestFit::Matrix& scores) {
    BestFit fit(scores);
    fit.calcBestFit();
    return fit;
}

TEST(BestFitTest, RandomMatricesWithManyTiesGiveWhatTheFullWalkGives) {
    std::mt19937 gen(20261215);
    // Mostly zeros and small equal scores, so that ties and zero pairs decide.
    const int32_t faces[] = {0, 0, 0, 1, 1, 2, 3, 5};
    int compared = 0;
    for (int32_t rows = 1; rows <= 6; ++rows) {
        for (int32_t cols = 0; cols <= 6; ++cols) {
            for (int round = 0; round < 40; ++round) {
                BestFit::Matrix scores(static_cast<size_t>(rows), std::vector<int32_t>(static_cast<size_t>(cols)));
                for (auto& row : scores)
                    for (int32_t& s : row) s = faces[gen() % std::size(faces)];
                const BestFitWalk walk(scores);
                const BestFit fit = bestFitSolved(scores);
                std::string shown;
                for (const auto& row : scores) {
                    for (int32_t s : row) shown += std::to_string(s) + " ";
                    shown += "| ";
                }
                ASSERT_EQ(fit.getBestFit(), walk.best) << shown;
                ASSERT_EQ(fit.getHighScore(), walk.high) << shown;
                ASSERT_EQ(fit.getUnusedOrders(), walk.unused) << shown;
                ASSERT_EQ(fit.getTakenOrders(), walk.bestTaken) << shown;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 6 * 7 * 40);
}

TEST(BestFitTest, TheRowsOfAFitAreChosenByUnusedOrdersThenSumThenWalkOrder) {
    const struct {
        const char* name;
        BestFit::Matrix scores;
        std::vector<int32_t> given;
    } cases[] = {
        {"one order, two rows: the first row is served", {{4}, {9}}, {0, -1}},
        {"10 + 8 over 3 + 0", {{10, 3}, {0, 8}}, {0, 1}},
        {"o1 to A (which scores 0) and o0 to B", {{2, 0}, {6, 0}}, {1, 0}},
        {"all zeros: nobody", {{0, 0}, {0, 0}}, {-1, -1}},
        {"the first row scores 0 for the only order: nobody", {{0}, {7}}, {-1, -1}},
        {"no orders", {{}, {}}, {-1, -1}},
        // A row's choice of the order already taken (no order) comes before its next order.
        {"equal scores: in walk order", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, -1, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bestFitSolved(c.scores).getBestFit(), c.given);
    }
}

TEST(BestFitTest, TwelveRowsOfEqualScoresLeaveTheSecondWithoutAndAMatrixMustHaveEvenRows) {
    const BestFit::Matrix flat(12, std::vector<int32_t>(11, 1));
    std::vector<int32_t> diagonal = {0, -1};
    for (int32_t i = 1; i < 11; ++i) diagonal.push_back(i);
    const BestFit fit = bestFitSolved(flat);
    EXPECT_EQ(fit.getBestFit(), diagonal);
    EXPECT_EQ(fit.getHighScore(), 11);
    EXPECT_EQ(fit.getUnusedOrders(), 0);

    EXPECT_THROW(BestFit(BestFit::Matrix{}), platform::IllegalArgumentException);
    EXPECT_THROW(BestFit(BestFit::Matrix{{1, 2}, {3}}), platform::IllegalArgumentException);
}

}  // namespace
