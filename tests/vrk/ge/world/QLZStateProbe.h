#pragma once

#include <cstdint>

#include "vrk/ge/QLZState.h"

namespace vrk::ge {

// The tests' view of the game state's scenario settings, which the game's set-up fills.
struct QLZStateProbe {
    static void setMarketBehavior(QLZState& state, int32_t behavior) { state.mMarketBehavior = behavior; }
};

}  // namespace vrk::ge
