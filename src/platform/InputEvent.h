#pragma once

#include <cstdint>

namespace platform {

// What mouse and key events of the windowing layer share: the event id, the modifier keys
// and buttons held, and when it happened (ms). The window layer fills these records from
// its own events; the widget toolkit reads them.
//
// Modifier bits: Shift 1, Ctrl 2, Meta 4 (also set for the right mouse button), Alt 8.
struct InputEvent {
    static constexpr int32_t SHIFT_MASK = 1;
    static constexpr int32_t CTRL_MASK = 2;
    static constexpr int32_t META_MASK = 4;
    static constexpr int32_t ALT_MASK = 8;

    int32_t id = 0;
    int32_t modifiers = 0;
    int64_t when = 0;

    int32_t getID() const { return id; }
    int32_t getModifiers() const { return modifiers; }
    bool isShiftDown() const { return (modifiers & SHIFT_MASK) != 0; }
    bool isControlDown() const { return (modifiers & CTRL_MASK) != 0; }
    bool isMetaDown() const { return (modifiers & META_MASK) != 0; }
    bool isAltDown() const { return (modifiers & ALT_MASK) != 0; }
};

}  // namespace platform
