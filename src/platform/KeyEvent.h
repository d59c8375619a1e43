#pragma once

#include <cstdint>

#include "platform/InputEvent.h"

namespace platform {

// A key event of the windowing layer. Pressed and released events carry the key code
// (letters as their upper-case character, the codes below for the others) and
// CHAR_UNDEFINED; a typed event carries the character as one 16-bit unit and
// VK_UNDEFINED. Backspace, Tab, Escape and Enter also arrive as typed characters 8, 9, 27
// and 13.
struct KeyEvent : InputEvent {
    static constexpr int32_t KEY_TYPED = 400;
    static constexpr int32_t KEY_PRESSED = 401;
    static constexpr int32_t KEY_RELEASED = 402;

    static constexpr int32_t VK_UNDEFINED = 0;
    static constexpr char16_t CHAR_UNDEFINED = 0xFFFF;
    static constexpr int32_t VK_BACK_SPACE = 8;
    static constexpr int32_t VK_TAB = 9;
    static constexpr int32_t VK_ENTER = 10;
    static constexpr int32_t VK_ESCAPE = 27;
    static constexpr int32_t VK_PAGE_UP = 33;
    static constexpr int32_t VK_PAGE_DOWN = 34;
    static constexpr int32_t VK_END = 35;
    static constexpr int32_t VK_HOME = 36;
    static constexpr int32_t VK_LEFT = 37;
    static constexpr int32_t VK_UP = 38;
    static constexpr int32_t VK_RIGHT = 39;
    static constexpr int32_t VK_DOWN = 40;
    static constexpr int32_t VK_DELETE = 127;
    // F1 .. F12 are VK_F1 + 0 .. 11.
    static constexpr int32_t VK_F1 = 112;
    static constexpr int32_t VK_F12 = 123;

    int32_t keyCode = VK_UNDEFINED;
    char16_t keyChar = CHAR_UNDEFINED;

    KeyEvent() = default;
    KeyEvent(int32_t eventId, int32_t code, char16_t ch, int32_t mods = 0) : keyCode(code), keyChar(ch) {
        id = eventId;
        modifiers = mods;
    }

    int32_t getKeyCode() const { return keyCode; }
    char16_t getKeyChar() const { return keyChar; }
};

}  // namespace platform
