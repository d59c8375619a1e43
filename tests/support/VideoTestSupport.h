/*
 * Builds SDL input events for a test to feed to a window, and records what the window's listeners
 * then hear as lines of text to compare. One recorder can be registered for mouse, motion, key and
 * window events alike, so its single list keeps the order across all of them. The driver must be
 * chosen before SDL video starts, since SDL reads the variable at that point.
 */
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/KeyListener.h"
#include "platform/MouseListener.h"
#include "platform/WindowListener.h"

namespace test {

// Chooses SDL's video driver before SDL video starts: "dummy" opens windows in memory, so
// the tests need no display.
inline void useVideoDriver(const char* driver = "dummy") { setenv("SDL_VIDEODRIVER", driver, 1); }

// SDL's events for a window, as its queue would hold them.
inline SDL_Event sdlButton(uint32_t windowId, bool down, uint8_t which, int32_t x, int32_t y) {
    // Zeroing the whole union gives every field not set below, such as the timestamp and mouse id,
    // the same value in each run.
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    e.button.button = which;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Each event counts as a single click, whatever came before it.
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}
inline SDL_Event sdlKey(uint32_t windowId, bool down, SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Only the key code and modifiers are filled in; the scancode and repeat count stay zero.
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// Writes every event a window hands out as one line: "pressed 10,20 m4 c1", "typed 233",
// "activated".
class InputRecorder : public platform::MouseListener,
                      public platform::MouseMotionListener,
                      public platform::KeyListener,
                      public platform::WindowListener {
public:
    std::vector<std::string> lines;

    // Hands over the lines so far and leaves the list empty, so the next call returns only what
    // arrived in between.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }

    void mouseClicked(const platform::MouseEvent& e) override { mouse("clicked", e); }
    void mousePressed(const platform::MouseEvent& e) override { mouse("pressed", e); }
    void mouseReleased(const platform::MouseEvent& e) override { mouse("released", e); }
    void mouseEntered(const platform::MouseEvent& e) override { mouse("entered", e); }
    void mouseExited(const platform::MouseEvent& e) override { mouse("exited", e); }
    void mouseDragged(const platform::MouseEvent& e) override { mouse("dragged", e); }
    void mouseMoved(const platform::MouseEvent& e) override { mouse("moved", e); }
    void keyTyped(const platform::KeyEvent& e) override { key("typed", e); }
    void keyPressed(const platform::KeyEvent& e) override { key("pressed", e); }
    void keyReleased(const platform::KeyEvent& e) override { key("released", e); }
    void windowActivated(const platform::WindowEvent&) override { lines.push_back("activated"); }
    void windowDeactivated(const platform::WindowEvent&) override { lines.push_back("deactivated"); }
    void windowClosing(const platform::WindowEvent&) override { lines.push_back("closing"); }

private:
    // The modifiers are written even when zero: a press at 10,20 with modifiers 4 and id 7 reads
    // "pressed 10,20 m4 id7".
    void mouse(const char* what, const platform::MouseEvent& e) {
        lines.push_back(std::string(what) + " " + std::to_string(e.x) + "," + std::to_string(e.y) + " m" +
                        std::to_string(e.modifiers) + " id" + std::to_string(e.id));
    }
    // The event's id, not the word passed in, decides between character and key code. A typed
    // character 233 gives "typed char 233"; key code 65 pressed with modifiers 1 gives "pressed
    // code 65 m1". Zero modifiers are left out.
    void key(const char* what, const platform::KeyEvent& e) {
        std::string line = std::string(what) + " ";
        line += e.id == platform::KeyEvent::KEY_TYPED ? "char " + std::to_string(int32_t{e.keyChar})
                                                      : "code " + std::to_string(e.keyCode);
        if (e.modifiers) line += " m" + std::to_string(e.modifiers);
        lines.push_back(line);
    }
};

}  // namespace test
