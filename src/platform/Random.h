#pragma once

#include <cstdint>

namespace platform {

// The game's seeded random generator: the 48-bit linear congruential generator
//   seed = (seed * 0x5DEECE66D + 0xB) mod 2^48
// whose next(bits) is the top `bits` bits of the new seed. Setting the seed scrambles it
// with 0x5DEECE66D. nextInt(bound) takes next(31) and rejects the top partial range;
// for a power of two it takes the high bits. Every game draw goes through this class so
// that a seeded game replays the same on every machine.
class Random {
public:
    explicit Random(int64_t seed) { setSeed(seed); }

    void setSeed(int64_t seed);
    int32_t nextInt();
    // 0 <= result < bound; IllegalArgumentException when bound <= 0.
    int32_t nextInt(int32_t bound);
    int64_t nextLong();
    bool nextBoolean();
    float nextFloat();    // [0, 1) in steps of 2^-24
    double nextDouble();  // [0, 1) in steps of 2^-53

private:
    int32_t next(int bits);
    uint64_t mSeed = 0;
};

}  // namespace platform
