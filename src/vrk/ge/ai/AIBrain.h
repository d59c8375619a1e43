#pragma once

#include <array>
#include <cstdint>

#include "vrk/ge/ai/AIConstants.h"

namespace vrk::ge::ai {

class QLZAIPData;

// The computer player's static core: every operation takes the seat index or the seat's
// data; the class holds no state.
class AIBrain {
public:
    static constexpr const char* CNAME = "AIBrain";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 1;

    // Planning stages of a round (QLZAIPData::mPlanningStatus).
    static constexpr int32_t SET_CONCERNS = 0;
    static constexpr int32_t SET_GOALS = 1;
    static constexpr int32_t MAKE_PLANS = 2;
    static constexpr int32_t SET_ORDERS = 3;
    static constexpr int32_t COMPLETE = 4;

    AIBrain() = delete;

    // Gives data the eight traits of the personality preset index (the corporation's
    // culture id): 1..7 the presets of QLZAIPData, 9 a random personality
    // (generatePersArray), anything else the neutral one.
    static void setPersonality(QLZAIPData& data, int32_t index);
    // Eight traits, each one draw of 0..10 on the game's dice, in trait order.
    // IllegalStateException when the game has no dice.
    static std::array<int32_t, AIConstants::NUM_PERS_TRAITS> generatePersArray();
};

}  // namespace vrk::ge::ai
