#pragma once

#include <cstdint>
#include <vector>

namespace vrk::ge::ai {

// The assignment of a round's due orders to executive rows, on a matrix of fitness scores
// (row = executive row, column = order).
//
// The assignment chosen is defined by a walk over every sequence of one order index per
// row (row 0 first, each row trying the orders in index order): a row whose order index
// was already given to an earlier row stays without an order in that sequence, and row 0
// is always given one. A sequence is rated by its unused orders (orders nobody was given,
// plus orders given to a row that scores 0 for them) and then by the sum of its scores;
// the first sequence in walk order with the fewest unused orders and, among those, the
// greatest sum is the result. When no sequence beats "every order unused, sum 0" nothing
// is recorded and every row stays without an order.
//
// That walk has orders^rows leaves; calcBestFit reaches the very same result without it:
// it fixes the rows one by one, each to the first choice in walk order that still allows
// the best rating, which an optimal assignment of the remaining rows to the remaining
// orders (the Hungarian method on a rating that puts used pairs first and the sum second)
// decides. That is polynomial: well under a millisecond for 11 rows and 11 orders.
//
// A local object of one planning step; no locks.
class BestFit {
public:
    using Matrix = std::vector<std::vector<int32_t>>;

    // IllegalArgumentException for a matrix without rows or with rows of unequal length.
    explicit BestFit(Matrix scores);
    virtual ~BestFit() = default;

    virtual void calcBestFit();
    // The order index given to each executive row, -1 for none.
    virtual const std::vector<int32_t>& getBestFit() const { return mOrdersGiven; }

    int32_t getHighScore() const { return mHighScore; }
    int32_t getUnusedOrders() const { return mUnusedOrders; }
    const std::vector<bool>& getTakenOrders() const { return mTakenOrders; }

private:
    // A rating: pairs of non-zero score (each one an order less unused), then their sum.
    struct Rating {
        int64_t used = 0;
        int64_t sum = 0;
        bool operator==(const Rating&) const = default;
        Rating operator+(const Rating& o) const { return {used + o.used, sum + o.sum}; }
    };

    Rating pairRating(int32_t row, int32_t order) const;
    // The best rating that rows first.. can still add, given the orders already taken.
    Rating bestCompletion(int32_t first, const std::vector<bool>& taken) const;
    // Records the assignment when it beats the best so far.
    void checkVsHighest(const std::vector<int32_t>& given);

    int32_t mNumExecs = 0;
    int32_t mNumOrders = 0;
    int32_t mHighScore = 0;
    int32_t mUnusedOrders = 0;
    std::vector<bool> mTakenOrders;
    std::vector<int32_t> mOrdersGiven;
    Matrix mScores;
};

}  // namespace vrk::ge::ai
