#pragma once

#include "vrk/ge/ResetListener.h"
#include "vrk/ge/ShutdownListener.h"

namespace vrk::ge::gui {

// The display surface, in the registry's role of the UI manager. The registry makes it,
// shuts it down, resets it and passes the main window's deactivation and activation on to
// it; the drawing, the frame loop and the input routing arrive with the display subsystem.
class DisplayBuffer : public ShutdownListener, public ResetListener {
public:
    static constexpr const char* CNAME = "DisplayBuffer";

    DisplayBuffer();
    void shutdown() override;
    void reset() override;
    void suspend();
    void resume();
};

}  // namespace vrk::ge::gui
