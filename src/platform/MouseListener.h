#pragma once

#include "platform/MouseEvent.h"

namespace platform {

// Receives the mouse events of a window other than motion: presses, releases, clicks (a
// release where the press was, with no move between) and the pointer entering or leaving.
class MouseListener {
public:
    virtual ~MouseListener() = default;
    virtual void mouseClicked(const MouseEvent& e) = 0;
    virtual void mousePressed(const MouseEvent& e) = 0;
    virtual void mouseReleased(const MouseEvent& e) = 0;
    virtual void mouseEntered(const MouseEvent& e) = 0;
    virtual void mouseExited(const MouseEvent& e) = 0;
};

// Receives the pointer's moves: dragged while a button is held, moved otherwise.
class MouseMotionListener {
public:
    virtual ~MouseMotionListener() = default;
    virtual void mouseDragged(const MouseEvent& e) = 0;
    virtual void mouseMoved(const MouseEvent& e) = 0;
};

}  // namespace platform
