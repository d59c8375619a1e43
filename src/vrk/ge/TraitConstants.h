#pragma once

#include <cstdint>

namespace vrk::ge {

// The trait catalogue shared by Executive and Trait: 0 .. 15 are traits, visible to every
// player from the start; 16 .. 19 are flaws, hidden until they leak. The texts are in the
// "Traits" string table: the name of trait n at n, its description at 20 + n, its help
// text at 40 + n. Number 4 is BANKER in Executive and TIGHT in Trait.
struct TraitConstants {
    static constexpr int32_t NO_TRAIT = -1;
    static constexpr int32_t LOYAL = 0;
    static constexpr int32_t LAWYER = 1;
    static constexpr int32_t SHADY = 2;
    static constexpr int32_t WHIZ_KID = 3;
    static constexpr int32_t FRUGAL = 5;
    static constexpr int32_t CONNECTED = 6;
    static constexpr int32_t INITIATIVE = 7;
    static constexpr int32_t CHARMING = 8;
    static constexpr int32_t EMPOWERING = 9;
    static constexpr int32_t SALESMAN = 10;
    static constexpr int32_t ZORVANE = 11;
    static constexpr int32_t SMART = 12;
    static constexpr int32_t TALENTED = 13;
    static constexpr int32_t STALWART = 14;
    static constexpr int32_t GREEDY = 15;
    static constexpr int32_t FRAUD = 16;
    static constexpr int32_t NAUGHTY = 17;
    static constexpr int32_t DEBAUCHED = 18;
    static constexpr int32_t FELONIOUS = 19;
    static constexpr int32_t NUM_TRAITS = 20;
    static constexpr int32_t NUM_FLAWS = 4;
};

}  // namespace vrk::ge
