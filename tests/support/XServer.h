#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace test {

// A virtual X server (Xvfb) of the test's own, on the first free display, for the cases that
// need a real display's events, which SDL's dummy driver does not have. It runs from start
// until the object goes; the environment is not touched.
class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts the server and waits (generously) until it takes connections. False, with why
    // set, when Xvfb is not installed or does not start.
    bool start(std::string& why);
    // The display's name for DISPLAY, as ":N"; empty before start.
    const std::string& name() const { return mName; }

    // What the display sends a window that SDL's x11 driver opened (by its SDL window id)
    // as it does on a player's desktop. Display thread: each goes out on SDL's own
    // connection, so once these return the events wait there, unread, for SDL's next
    // reading of its events (SDL_PumpEvents), and none is read before. A window that is
    // not on an X display fails the test.
    enum class Press { BUTTON, KEY };
    // A press and its release: of the left mouse button inside the window, or of the space key.
    static void press(uint32_t windowId, Press what);
    // The keyboard goes to the window, or away from it to no window (as when the player
    // turns to another program).
    static void moveKeyboard(uint32_t windowId, bool toWindow);

private:
    pid_t mPid = -1;
    std::string mName;
};

}  // namespace test
