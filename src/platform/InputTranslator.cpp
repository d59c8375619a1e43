/*
 * translate hands each SDL event to one handler by its type; the handler updates the state kept
 * between events and calls the sink before it returns. The held-button mask, the pointer position
 * and the key modifiers carry over from event to event, so events must be fed in the order SDL
 * delivered them. A move is a drag only because an earlier press set the mask, and typed text
 * takes its modifiers from the last key event.
 */
#include "platform/InputTranslator.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/Strings.h"

namespace platform {

namespace {

// The typed character for Enter is 13 while its key code VK_ENTER is 10, so the two sets of values
// are not interchangeable.
constexpr char16_t BACKSPACE_CHAR = 8, TAB_CHAR = 9, ENTER_CHAR = 13, ESCAPE_CHAR = 27;

struct KeyCode {
    SDL_Keycode sdl;
    int32_t toolkit;
};

// The keys whose toolkit code is not their character.
constexpr KeyCode KEY_CODES[] = {
    {SDLK_RETURN, KeyEvent::VK_ENTER},   {SDLK_KP_ENTER, KeyEvent::VK_ENTER}, {SDLK_BACKSPACE, KeyEvent::VK_BACK_SPACE},
    {SDLK_TAB, KeyEvent::VK_TAB},        {SDLK_ESCAPE, KeyEvent::VK_ESCAPE},  {SDLK_LEFT, KeyEvent::VK_LEFT},
    {SDLK_UP, KeyEvent::VK_UP},          {SDLK_RIGHT, KeyEvent::VK_RIGHT},    {SDLK_DOWN, KeyEvent::VK_DOWN},
    {SDLK_LSHIFT, 16},                   {SDLK_RSHIFT, 16},                   {SDLK_LCTRL, 17},
    {SDLK_RCTRL, 17},                    {SDLK_LALT, 18},                     {SDLK_RALT, 18},
    {SDLK_PAUSE, 19},                    {SDLK_CAPSLOCK, 20},                 {SDLK_PAGEUP, 33},
    {SDLK_PAGEDOWN, 34},                 {SDLK_END, 35},                      {SDLK_HOME, 36},
    {SDLK_INSERT, 155},                  {SDLK_DELETE, 127},                  {SDLK_PRINTSCREEN, 154},
    {SDLK_NUMLOCKCLEAR, 144},            {SDLK_SCROLLLOCK, 145},              {SDLK_SEMICOLON, 59},
    {SDLK_EQUALS, 61},                   {SDLK_LEFTBRACKET, 91},              {SDLK_BACKSLASH, 92},
    {SDLK_RIGHTBRACKET, 93},             {SDLK_BACKQUOTE, 192},               {SDLK_QUOTE, 222},
    {SDLK_KP_MULTIPLY, 106},             {SDLK_KP_PLUS, 107},                 {SDLK_KP_MINUS, 109},
    {SDLK_KP_PERIOD, 110},               {SDLK_KP_DIVIDE, 111},
};

// The character typed along with a key that text input does not report.
char16_t controlCharOf(int32_t keyCode) {
    // 0 means that no typed record follows, and key() tests for it. Printable keys must give 0:
    // their characters arrive as SDL_TEXTINPUT, and a value here would type them twice.
    switch (keyCode) {
        case KeyEvent::VK_BACK_SPACE: return BACKSPACE_CHAR;
        case KeyEvent::VK_TAB: return TAB_CHAR;
        case KeyEvent::VK_ESCAPE: return ESCAPE_CHAR;
        case KeyEvent::VK_ENTER: return ENTER_CHAR;
        default: return 0;
    }
}

// SDL_BUTTON shifts 1 left by button - 1, so button 3 gives 4. Numbers outside 1 to 32 would shift
// out of range; they give an empty mask, so such a button is reported but never counts as held.
uint32_t maskOf(uint8_t button) { return button >= 1 && button <= 32 ? SDL_BUTTON(button) : 0; }

// The click count and the time are not constructor arguments, so they are filled in afterwards.
MouseEvent mouseRecord(int32_t id, int32_t x, int32_t y, int32_t modifiers, int32_t clicks, uint32_t when) {
    MouseEvent e(id, x, y, modifiers);
    e.clickCount = clicks;
    e.when = when;
    return e;
}

}  // namespace

// The ranges that can be computed come first; the table is searched only for what is left.
int32_t InputTranslator::keyCodeOf(int32_t sdlKey) {
    // SDL's letter codes are the lower-case characters: 'c' is 'a' + 2 and gives 'A' + 2 = 67.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return 'A' + (sdlKey - SDLK_a);
    // For these keys SDL's code is already the character the toolkit uses, a comma being 44 in
    // both.
    if ((sdlKey >= SDLK_0 && sdlKey <= SDLK_9) || sdlKey == SDLK_SPACE || sdlKey == SDLK_COMMA ||
        sdlKey == SDLK_MINUS || sdlKey == SDLK_PERIOD || sdlKey == SDLK_SLASH)
        return sdlKey;
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return KeyEvent::VK_F1 + (sdlKey - SDLK_F1);
    // SDL numbers the keypad 1 to 9 and then 0, so 0 lies outside this range and needs its own
    // line. Keypad 1 gives 97 and keypad 9 gives 105, with 0 below them at 96.
    if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9) return 97 + (sdlKey - SDLK_KP_1);
    if (sdlKey == SDLK_KP_0) return 96;
    for (const KeyCode& k : KEY_CODES)
        if (k.sdl == sdlKey) return k.toolkit;
    return KeyEvent::VK_UNDEFINED;
}

// Each KMOD mask covers the left and the right key, so either one sets the bit. Other state, such
// as Caps Lock and Num Lock, is dropped.
int32_t InputTranslator::modifiersOf(uint32_t sdlModifiers) {
    int32_t modifiers = 0;
    if (sdlModifiers & KMOD_SHIFT) modifiers |= InputEvent::SHIFT_MASK;
    if (sdlModifiers & KMOD_CTRL) modifiers |= InputEvent::CTRL_MASK;
    if (sdlModifiers & KMOD_ALT) modifiers |= InputEvent::ALT_MASK;
    return modifiers;
}

// The caller chooses the buttons: a press or release passes just the button that changed, a move
// passes all that are held. With Shift down, the right button gives 1 | 4 = 5. The middle button
// shares its bit with the Alt key, so a reader of the record cannot tell them apart.
int32_t InputTranslator::buttonModifiers(uint32_t buttons) const {
    int32_t modifiers = mKeyModifiers;
    if (buttons & SDL_BUTTON_RMASK) modifiers |= InputEvent::META_MASK;
    if (buttons & SDL_BUTTON_MMASK) modifiers |= InputEvent::ALT_MASK;
    return modifiers;
}

void InputTranslator::translate(const SDL_Event& event, Sink& sink) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: mouseButton(event, sink); break;
        case SDL_MOUSEMOTION: mouseMotion(event, sink); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: key(event, sink); break;
        case SDL_TEXTINPUT: text(event, sink); break;
        case SDL_WINDOWEVENT: window(event, sink); break;
        default: break;
    }
}

void InputTranslator::mouseButton(const SDL_Event& event, Sink& sink) {
    const SDL_MouseButtonEvent& b = event.button;
    const uint32_t mask = maskOf(b.button);
    // Taken from the event's own button and not from mButtons, so a right-button release still
    // carries META_MASK although its bit is about to be cleared.
    const int32_t modifiers = buttonModifiers(mask);
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        mButtons |= mask;
        mPointerX = b.x;
        mPointerY = b.y;
        mPressX = b.x;
        mPressY = b.y;
        // Starts a new click test. A press of a second button also restarts it, so a click is
        // judged against the latest press of any button.
        mMovedSincePress = false;
        sink.mouseEvent(mouseRecord(MouseEvent::MOUSE_PRESSED, b.x, b.y, modifiers, b.clicks, b.timestamp));
        return;
    }
    // Only this button's bit goes; moves stay drags while another button is held.
    mButtons &= ~mask;
    mPointerX = b.x;
    mPointerY = b.y;
    sink.mouseEvent(mouseRecord(MouseEvent::MOUSE_RELEASED, b.x, b.y, modifiers, b.clicks, b.timestamp));
    // Both tests are needed: the flag catches a pointer that moved away and came back, the
    // coordinates catch a release elsewhere with no motion event in between.
    if (!mMovedSincePress && b.x == mPressX && b.y == mPressY)
        sink.mouseEvent(mouseRecord(MouseEvent::MOUSE_CLICKED, b.x, b.y, modifiers, b.clicks, b.timestamp));
}

void InputTranslator::mouseMotion(const SDL_Event& event, Sink& sink) {
    const SDL_MouseMotionEvent& m = event.motion;
    // Set on moves without a button too, which does no harm because the next press clears it.
    mMovedSincePress = true;
    mPointerX = m.x;
    mPointerY = m.y;
    const int32_t id = mButtons != 0 ? MouseEvent::MOUSE_DRAGGED : MouseEvent::MOUSE_MOVED;
    sink.mouseEvent(mouseRecord(id, m.x, m.y, buttonModifiers(mButtons), 0, m.timestamp));
}

void InputTranslator::key(const SDL_Event& event, Sink& sink) {
    const SDL_KeyboardEvent& k = event.key;
    // Stored before the records are built, so both records of this event carry the new state, and
    // later mouse and text events reuse it.
    mKeyModifiers = modifiersOf(k.keysym.mod);
    const int32_t code = keyCodeOf(k.keysym.sym);
    // A key without a toolkit code is still reported, with VK_UNDEFINED.
    KeyEvent record(event.type == SDL_KEYDOWN ? KeyEvent::KEY_PRESSED : KeyEvent::KEY_RELEASED, code,
                    KeyEvent::CHAR_UNDEFINED, mKeyModifiers);
    record.when = k.timestamp;
    sink.keyEvent(record);
    const char16_t typed = controlCharOf(code);
    // The typed record follows the pressed one. SDL repeats SDL_KEYDOWN while a key is held, and
    // each repeat gives both records again.
    if (event.type == SDL_KEYDOWN && typed != 0) {
        KeyEvent typedRecord(KeyEvent::KEY_TYPED, KeyEvent::VK_UNDEFINED, typed, mKeyModifiers);
        typedRecord.when = k.timestamp;
        sink.keyEvent(typedRecord);
    }
}

void InputTranslator::text(const SDL_Event& event, Sink& sink) {
    const SDL_TextInputEvent& t = event.text;
    // The search stops at the end of the fixed array, so text without a terminator is not read
    // past it.
    const char* end = std::find(t.text, t.text + sizeof t.text, '\0');
    const std::string_view utf8(t.text, static_cast<size_t>(end - t.text));
    for (char16_t unit : str::toUtf16(utf8)) {
        KeyEvent record(KeyEvent::KEY_TYPED, KeyEvent::VK_UNDEFINED, unit, mKeyModifiers);
        record.when = t.timestamp;
        sink.keyEvent(record);
    }
}

void InputTranslator::window(const SDL_Event& event, Sink& sink) {
    const uint32_t when = event.window.timestamp;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: sink.windowEvent(WindowEvent{WindowEvent::WINDOW_ACTIVATED}); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // If the mask were kept, the first move after the focus returns would be reported as a
            // drag.
            mButtons = 0;
            mKeyModifiers = 0;
            sink.windowEvent(WindowEvent{WindowEvent::WINDOW_DEACTIVATED});
            break;
        case SDL_WINDOWEVENT_CLOSE: sink.windowEvent(WindowEvent{WindowEvent::WINDOW_CLOSING}); break;
        case SDL_WINDOWEVENT_MINIMIZED: sink.windowEvent(WindowEvent{WindowEvent::WINDOW_ICONIFIED}); break;
        case SDL_WINDOWEVENT_RESTORED: sink.windowEvent(WindowEvent{WindowEvent::WINDOW_DEICONIFIED}); break;
        case SDL_WINDOWEVENT_ENTER:
            // SDL's window events carry no pointer position, so the last one seen is sent; it is
            // 0, 0 until a mouse event has arrived.
            sink.mouseEvent(mouseRecord(MouseEvent::MOUSE_ENTERED, mPointerX, mPointerY, mKeyModifiers, 0, when));
            break;
        case SDL_WINDOWEVENT_LEAVE:
            sink.mouseEvent(mouseRecord(MouseEvent::MOUSE_EXITED, mPointerX, mPointerY, mKeyModifiers, 0, when));
            break;
        default: break;
    }
}

}  // namespace platform
