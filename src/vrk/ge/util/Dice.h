#pragma once

#include <cstdint>

#include "platform/Random.h"

namespace vrk::ge::util {

// The game's dice: the project's seeded generator with one game operation, roll.
class Dice : public platform::Random {
public:
    static constexpr const char* CNAME = "Dice";

    // Seeded with the wall-clock time in milliseconds.
    Dice();
    explicit Dice(int64_t seed);
    virtual ~Dice() = default;

    // The sum of count dice of the given number of sides: each die takes the next 32-bit
    // value, its top 16 bits modulo sides, plus 1 (so more than 65536 sides give at most
    // 65536). A count of 0 or less gives 0; otherwise IllegalArgumentException when sides
    // is 0 or negative. The sum wraps at 32 bits.
    virtual int32_t roll(int32_t count, int32_t sides);
};

}  // namespace vrk::ge::util
