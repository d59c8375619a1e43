/*
 * Turns a score matrix into one order index per executive row. calcBestFit drives the work: it
 * asks bestCompletion for the best rating still open to the later rows, fixes the rows one at a
 * time against that target and hands the finished assignment to checkVsHighest, which fills the
 * result fields. bestCompletion folds ratings into single integer weights and leaves the matching
 * to bestfitAssign. Until calcBestFit has run, the getters report every order unused and every row
 * without an order.
 */
#include "vrk/ge/ai/BestFit.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "platform/Exceptions.h"

namespace vrk::ge::ai {

namespace {

// The maximum-weight assignment of rows to columns (each at most once) of a matrix of
// non-negative weights with no more rows than columns: the Hungarian method on the
// negated weights. Answers the column of each row.
std::vector<int32_t> bestfitAssign(const std::vector<std::vector<int64_t>>& weight, size_t cols) {
    const size_t n = weight.size();
    constexpr int64_t INF = std::numeric_limits<int64_t>::max() / 4;
    std::vector<int64_t> u(n + 1, 0), v(cols + 1, 0);
    // Rows and columns count from 1 here. p[j] is the row that holds column j, 0 for a free
    // column, and way[j] is the column from which j was reached. Column 0 is no real column: it
    // holds the row being placed.
    std::vector<size_t> p(cols + 1, 0), way(cols + 1, 0);
    for (size_t i = 1; i <= n; ++i) {
        p[0] = i;
        size_t j0 = 0;
        std::vector<int64_t> minv(cols + 1, INF);
        std::vector<bool> used(cols + 1, false);
        // Grows a tree of tight pairs from the new row until it reaches a free column. With more
        // rows than columns none would be left for the last rows, hence the precondition.
        do {
            used[j0] = true;
            const size_t i0 = p[j0];
            int64_t delta = INF;
            size_t j1 = 0;
            for (size_t j = 1; j <= cols; ++j) {
                if (used[j]) continue;
                const int64_t cur = -weight[i0 - 1][j - 1] - u[i0] - v[j];
                if (cur < minv[j]) {
                    minv[j] = cur;
                    way[j] = j0;
                }
                if (minv[j] < delta) {
                    delta = minv[j];
                    j1 = j;
                }
            }
            // Shifting the potentials by delta keeps the matched pairs of the tree at reduced cost
            // 0 and brings column j1 down to 0 too, so that it can join.
            for (size_t j = 0; j <= cols; ++j) {
                if (used[j]) {
                    u[p[j]] += delta;
                    v[j] -= delta;
                } else {
                    minv[j] -= delta;
                }
            }
            j0 = j1;
        } while (p[j0] != 0);
        // Walks back along way and moves each row on the path to its next column. This places the
        // new row without dropping an earlier one.
        do {
            const size_t j1 = way[j0];
            p[j0] = p[j1];
            j0 = j1;
        } while (j0 != 0);
    }
    std::vector<int32_t> colOf(n, -1);
    for (size_t j = 1; j <= cols; ++j)
        if (p[j] != 0) colOf[p[j] - 1] = static_cast<int32_t>(j - 1);
    return colOf;
}

}  // namespace

BestFit::BestFit(Matrix scores) : mScores(std::move(scores)) {
    if (mScores.empty()) throw platform::IllegalArgumentException("BestFit needs at least one executive row");
    mNumExecs = static_cast<int32_t>(mScores.size());
    mNumOrders = static_cast<int32_t>(mScores[0].size());
    // Later code indexes every row up to mNumOrders, so a shorter row would be read past its end.
    for (const auto& row : mScores)
        if (static_cast<int32_t>(row.size()) != mNumOrders)
            throw platform::IllegalArgumentException("BestFit needs rows of equal length");
    mUnusedOrders = mNumOrders;
    mTakenOrders.assign(static_cast<size_t>(mNumOrders), false);
    mOrdersGiven.assign(static_cast<size_t>(mNumExecs), -1);
}

// A negative score still makes a used pair: -3 gives {1, -3}, while 0 gives {0, 0}.
BestFit::Rating BestFit::pairRating(int32_t row, int32_t order) const {
    const int32_t s = mScores[static_cast<size_t>(row)][static_cast<size_t>(order)];
    return {s != 0 ? 1 : 0, s};
}

BestFit::Rating BestFit::bestCompletion(int32_t first, const std::vector<bool>& taken) const {
    std::vector<int32_t> rows, cols;
    for (int32_t r = first; r < mNumExecs; ++r) rows.push_back(r);
    for (int32_t o = 0; o < mNumOrders; ++o)
        if (!taken[static_cast<size_t>(o)]) cols.push_back(o);
    if (rows.empty() || cols.empty()) return {};
    // A used pair outweighs any difference of sums; a pair of score 0 is worth no more than
    // leaving the row without an order.
    int64_t spread = 0;
    for (int32_t r : rows) {
        int64_t most = 0;
        for (int32_t o : cols) most = std::max(most, std::abs(static_cast<int64_t>(pairRating(r, o).sum)));
        spread += most;
    }
    // Two assignments differ in sum by at most 2 * spread, so one more used pair always wins, and
    // no weight is negative. Rows {5, 3} and {4, 0} give spread 9 and big 19: the pairs 3 and 4
    // weigh 22 + 23 = 45, against 24 + 0 for the pairs 5 and 0.
    const int64_t big = 2 * spread + 1;
    // bestfitAssign needs no more rows than columns, so the smaller group takes its row side.
    // pairRating must still be given the executive row first, whichever side that is.
    const bool transpose = rows.size() > cols.size();
    const std::vector<int32_t>& side = transpose ? cols : rows;
    const std::vector<int32_t>& other = transpose ? rows : cols;
    std::vector<std::vector<int64_t>> weight(side.size(), std::vector<int64_t>(other.size(), 0));
    for (size_t i = 0; i < side.size(); ++i)
        for (size_t j = 0; j < other.size(); ++j) {
            const Rating pr = transpose ? pairRating(other[j], side[i]) : pairRating(side[i], other[j]);
            weight[i][j] = pr.used ? big + pr.sum : 0;
        }
    Rating best;
    const std::vector<int32_t> match = bestfitAssign(weight, other.size());
    for (size_t i = 0; i < side.size(); ++i) {
        if (match[i] < 0) continue;
        const int32_t j = match[i];
        best = best + (transpose ? pairRating(other[static_cast<size_t>(j)], side[i])
                                 : pairRating(side[i], other[static_cast<size_t>(j)]));
    }
    return best;
}

void BestFit::calcBestFit() {
    // Starting from an empty result lets a repeated call record its assignment again, as
    // checkVsHighest takes only a strict improvement.
    mUnusedOrders = mNumOrders;
    mHighScore = 0;
    mTakenOrders.assign(static_cast<size_t>(mNumOrders), false);
    mOrdersGiven.assign(static_cast<size_t>(mNumExecs), -1);
    if (mNumOrders == 0) return;
    const auto better = [](const Rating& a, const Rating& b) {
        return a.used > b.used || (a.used == b.used && a.sum > b.sum);
    };

    // Row 0 takes an order in every sequence: the best rating over its choices is the best
    // rating of all.
    std::vector<bool> taken(static_cast<size_t>(mNumOrders), false);
    std::vector<Rating> firstRow;
    Rating target;
    // For rows {5, 3} and {4, 0}, order 0 gives {1, 5} and order 1 gives {1, 3} + {1, 4} = {2, 7}.
    // The target is {2, 7}, so row 0 gets order 1 and row 1 then gets order 0.
    for (int32_t o = 0; o < mNumOrders; ++o) {
        taken[static_cast<size_t>(o)] = true;
        firstRow.push_back(pairRating(0, o) + bestCompletion(1, taken));
        taken[static_cast<size_t>(o)] = false;
        if (o == 0 || better(firstRow.back(), target)) target = firstRow.back();
    }
    std::vector<int32_t> given(static_cast<size_t>(mNumExecs), -1);
    const auto first = static_cast<int32_t>(std::find(firstRow.begin(), firstRow.end(), target) - firstRow.begin());
    given[0] = first;
    taken[static_cast<size_t>(first)] = true;
    Rating prefix = pairRating(0, first);

    // Each later row takes the first choice in walk order from which the best rating can
    // still be reached. A choice of an order already taken leaves the row without one; the
    // first such choice stands for all of them.
    for (int32_t e = 1; e < mNumExecs; ++e) {
        bool noneTried = false;
        for (int32_t o = 0; o < mNumOrders; ++o) {
            // Leaving a row empty can come before a free order. With rows {5, 0} and {0, 0}, row 0
            // takes order 0, and row 1 meets that taken order first, still reaches {1, 5} and
            // stays at -1 although order 1 is free.
            if (taken[static_cast<size_t>(o)]) {
                if (noneTried) continue;
                noneTried = true;
                if (prefix + bestCompletion(e + 1, taken) == target) break;
                continue;
            }
            taken[static_cast<size_t>(o)] = true;
            if (prefix + pairRating(e, o) + bestCompletion(e + 1, taken) == target) {
                given[static_cast<size_t>(e)] = o;
                prefix = prefix + pairRating(e, o);
                break;
            }
            taken[static_cast<size_t>(o)] = false;
        }
    }
    checkVsHighest(given);
}

void BestFit::checkVsHighest(const std::vector<int32_t>& given) {
    std::vector<bool> taken(static_cast<size_t>(mNumOrders), false);
    int64_t sum = 0;
    int32_t unused = mNumOrders;
    for (int32_t e = 0; e < mNumExecs; ++e) {
        const int32_t o = given[static_cast<size_t>(e)];
        if (o < 0) continue;
        taken[static_cast<size_t>(o)] = true;
        const int32_t s = mScores[static_cast<size_t>(e)][static_cast<size_t>(o)];
        sum += s;
        // An order given for a score of 0 is marked taken but still counts as unused. A matrix of
        // zeros therefore ends with all orders unused and sum 0, which is no improvement, and
        // nothing is recorded.
        if (s != 0) --unused;
    }
    if (unused < mUnusedOrders || (unused == mUnusedOrders && sum > mHighScore)) {
        mHighScore = static_cast<int32_t>(sum);
        mUnusedOrders = unused;
        mTakenOrders = taken;
        mOrdersGiven = given;
    }
}

}  // namespace vrk::ge::ai
