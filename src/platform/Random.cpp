/*
 * Steps a 48-bit state through a linear recurrence and shapes its top bits into integers, booleans
 * and fractions. Every draw advances the same state, so the order and number of draws decide what
 * a seed yields.
 */
#include "platform/Random.h"

#include "platform/Exceptions.h"

namespace platform {

namespace {
constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kAddend = 0xBULL;
constexpr uint64_t kMask = (1ULL << 48) - 1;
}  // namespace

void Random::setSeed(int64_t seed) { mSeed = (static_cast<uint64_t>(seed) ^ kMultiplier) & kMask; }

int32_t Random::next(int bits) {
    mSeed = (mSeed * kMultiplier + kAddend) & kMask;
    return static_cast<int32_t>(static_cast<uint32_t>(mSeed >> (48 - bits)));
}

int32_t Random::nextInt() { return next(32); }

int32_t Random::nextInt(int32_t bound) {
    if (bound <= 0) throw IllegalArgumentException("bound must be positive");
    if ((bound & -bound) == bound)
        return static_cast<int32_t>((static_cast<int64_t>(bound) * static_cast<int64_t>(next(31))) >> 31);
    int32_t bits, val;
    // Keeps small results from coming up too often. With bound 3 the draws 2147483646 and
    // 2147483647 start an incomplete group; adding 2 to that group's start wraps to a negative
    // number, so they are drawn again.
    do {
        bits = next(31);
        val = bits % bound;
        // The original's test bits - val + (bound - 1) < 0 relies on wrap-around.
    } while (static_cast<int32_t>(static_cast<uint32_t>(bits) - static_cast<uint32_t>(val) +
                                  static_cast<uint32_t>(bound - 1)) < 0);
    return val;
}

int64_t Random::nextLong() {
    uint64_t hi = static_cast<uint64_t>(static_cast<int64_t>(next(32))) << 32;
    // The low half is added with its sign: halves 1 and -1 give 2^32 - 1.
    return static_cast<int64_t>(hi + static_cast<uint64_t>(static_cast<int64_t>(next(32))));
}

bool Random::nextBoolean() { return next(1) != 0; }

float Random::nextFloat() { return static_cast<float>(next(24)) / static_cast<float>(1 << 24); }

double Random::nextDouble() {
    int64_t v = (static_cast<int64_t>(next(26)) << 27) + next(27);
    return static_cast<double>(v) * (1.0 / static_cast<double>(1LL << 53));
}

}  // namespace platform
