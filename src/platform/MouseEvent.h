#pragma once

#include <cstdint>

#include "platform/InputEvent.h"

namespace platform {

// A mouse event of the windowing layer: the pointer position in screen coordinates (the
// 800 x 600 display), the modifier bits (the right button sets META_MASK) and the click
// count. A move with a button held arrives as MOUSE_DRAGGED.
struct MouseEvent : InputEvent {
    static constexpr int32_t MOUSE_CLICKED = 500;
    static constexpr int32_t MOUSE_PRESSED = 501;
    static constexpr int32_t MOUSE_RELEASED = 502;
    static constexpr int32_t MOUSE_MOVED = 503;
    static constexpr int32_t MOUSE_ENTERED = 504;
    static constexpr int32_t MOUSE_EXITED = 505;
    static constexpr int32_t MOUSE_DRAGGED = 506;

    int32_t x = 0;
    int32_t y = 0;
    int32_t clickCount = 0;

    MouseEvent() = default;
    MouseEvent(int32_t eventId, int32_t px, int32_t py, int32_t mods = 0) : x(px), y(py) {
        id = eventId;
        modifiers = mods;
    }

    int32_t getX() const { return x; }
    int32_t getY() const { return y; }
    int32_t getClickCount() const { return clickCount; }
};

}  // namespace platform
