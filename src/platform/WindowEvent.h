#pragma once

#include <cstdint>

namespace platform {

class Window;

// A window event of the windowing layer: the window gained or lost the input focus
// (activated, deactivated), or the user asked to close it (closing). The window stays
// open after a closing event; its listeners decide.
struct WindowEvent {
    static constexpr int32_t WINDOW_OPENED = 200;
    static constexpr int32_t WINDOW_CLOSING = 201;
    static constexpr int32_t WINDOW_CLOSED = 202;
    static constexpr int32_t WINDOW_ICONIFIED = 203;
    static constexpr int32_t WINDOW_DEICONIFIED = 204;
    static constexpr int32_t WINDOW_ACTIVATED = 205;
    static constexpr int32_t WINDOW_DEACTIVATED = 206;

    int32_t id = 0;
    // The window the event happened to; null while the event is being made.
    Window* window = nullptr;

    int32_t getID() const { return id; }
    Window* getWindow() const { return window; }
};

}  // namespace platform
