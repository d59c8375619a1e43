#pragma once

#include "platform/Object.h"
#include "vrk/ge/ResetListener.h"
#include "vrk/ge/ShutdownListener.h"

namespace vrk::ge::gui {

class VRKAudio;

// The display surface, in the registry's role of the UI manager. The registry makes it,
// shuts it down, resets it and passes the main window's deactivation and activation on to
// it; the drawing, the frame loop and the input routing arrive with the display subsystem.
class DisplayBuffer : public platform::Object, public ShutdownListener, public ResetListener {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.DisplayBuffer")
    static constexpr const char* CNAME = "DisplayBuffer";

    DisplayBuffer();
    void shutdown() override;
    void reset() override;
    void suspend();
    void resume();
    // The audio device, owned by the display buffer; none until the display makes one.
    VRKAudio* getAudio();
};

}  // namespace vrk::ge::gui
