#pragma once

#include "platform/WindowEvent.h"

namespace platform {

// Receives the window events of a window. Every operation does nothing unless overridden.
class WindowListener {
public:
    virtual ~WindowListener() = default;
    virtual void windowOpened(const WindowEvent&) {}
    virtual void windowClosing(const WindowEvent&) {}
    virtual void windowClosed(const WindowEvent&) {}
    virtual void windowIconified(const WindowEvent&) {}
    virtual void windowDeiconified(const WindowEvent&) {}
    virtual void windowActivated(const WindowEvent&) {}
    virtual void windowDeactivated(const WindowEvent&) {}
};

}  // namespace platform
