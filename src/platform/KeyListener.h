#pragma once

#include "platform/KeyEvent.h"

namespace platform {

// Receives key events: typed characters, and presses and releases of keys.
class KeyListener {
public:
    virtual ~KeyListener() = default;
    virtual void keyTyped(const KeyEvent& e) = 0;
    virtual void keyPressed(const KeyEvent& e) = 0;
    virtual void keyReleased(const KeyEvent& e) = 0;
};

}  // namespace platform
