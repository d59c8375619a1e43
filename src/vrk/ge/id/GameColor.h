#pragma once

#include <cstdint>

#include "platform/Color.h"

namespace vrk::ge::id {

// The game's fixed palette: the colour of every GameColorID value, for the players'
// colours, the three outside forces, their darker variants and the screens' own colours.
// The palette is constant data, initialised before any code runs and never changed, so
// get is safe from any thread.
class GameColor {
public:
    GameColor() = delete;

    // The colour of a GameColorID value, the same object on every call. An id outside the
    // palette throws platform::IndexOutOfBoundsException.
    static const platform::Color& get(int32_t id);

private:
    // Entry n is the colour of GameColorID value n; aliases have no entry of their own.
    static const platform::Color mColors[];
};

}  // namespace vrk::ge::id
