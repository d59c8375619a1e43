#pragma once

#include <cstdint>

#include "platform/KeyEvent.h"
#include "platform/MouseEvent.h"
#include "platform/WindowEvent.h"

union SDL_Event;

namespace platform {

// Turns the SDL events of one window into the records of the windowing layer, in the order
// the widget toolkit expects them. Positions are taken as they come (the window maps them
// to its 800 x 600 client coordinates first); times are SDL's milliseconds.
//
// Mouse: a press gives MOUSE_PRESSED, a release MOUSE_RELEASED and then MOUSE_CLICKED when
// the pointer has not moved since the press; a move gives MOUSE_DRAGGED while a button is
// held, else MOUSE_MOVED; entering and leaving the window give MOUSE_ENTERED and
// MOUSE_EXITED. The right button sets META_MASK and the middle button ALT_MASK, on its
// press, its release and every drag while it is held; the keyboard's Shift, Ctrl and Alt
// come from the last key event.
//
// Keys: a key going down gives KEY_PRESSED, and for Backspace, Tab, Escape and Enter also
// KEY_TYPED with the characters 8, 9, 27 and 13; a key coming up gives KEY_RELEASED. Both
// carry the toolkit key code (keyCodeOf). Typed text gives one KEY_TYPED per 16-bit unit
// (a character beyond them as its two surrogates).
//
// Window: focus gained and lost give WINDOW_ACTIVATED and WINDOW_DEACTIVATED (which also
// forgets the held buttons and modifier keys, whose releases go elsewhere), a close request
// WINDOW_CLOSING, minimising WINDOW_ICONIFIED and restoring WINDOW_DEICONIFIED. Other events
// give nothing.
//
// Not thread-safe: the display thread owns it.
class InputTranslator {
public:
    // Receives the records of one SDL event, in order.
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void mouseEvent(const MouseEvent& e) = 0;
        virtual void keyEvent(const KeyEvent& e) = 0;
        virtual void windowEvent(const WindowEvent& e) = 0;
    };

    void translate(const SDL_Event& event, Sink& sink);

    // The toolkit key code of an SDL key code: letters as their upper-case character,
    // digits and space as themselves, Enter 10 (also on the keypad), Backspace 8, Tab 9,
    // Escape 27, arrows 37-40, F1-F12 112-123, and the codes of the other keys of a
    // standard keyboard; VK_UNDEFINED for keys without one.
    static int32_t keyCodeOf(int32_t sdlKey);
    // Shift, Ctrl and Alt of an SDL modifier state as the toolkit's bits.
    static int32_t modifiersOf(uint32_t sdlModifiers);

private:
    void mouseButton(const SDL_Event& event, Sink& sink);
    void mouseMotion(const SDL_Event& event, Sink& sink);
    void key(const SDL_Event& event, Sink& sink);
    void text(const SDL_Event& event, Sink& sink);
    void window(const SDL_Event& event, Sink& sink);
    int32_t buttonModifiers(uint32_t buttons) const;

    // SDL button masks held down, as far as this window saw them.
    uint32_t mButtons = 0;
    int32_t mKeyModifiers = 0;
    // Where the last press was, and the pointer's last known position (entering and
    // leaving carry it).
    int32_t mPressX = 0, mPressY = 0;
    int32_t mPointerX = 0, mPointerY = 0;
    bool mMovedSincePress = false;
};

}  // namespace platform
