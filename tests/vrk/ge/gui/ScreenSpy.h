#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/VContainer.h"

namespace guitest {

// The root of a screen read from a test's widget source (the class "test.ScreenSpy"): a
// container that writes down the UI events its children report, of the kinds in `noted`,
// as "select ID", "press ID", "over ID", "off ID" or "moved ID value" (the source's value).
// A test may add lines of its own to `heard`.
class ScreenSpy : public vrk::ge::gui::VContainer {
public:
    PLATFORM_CLASS_NAME("test.ScreenSpy")

    bool processEventFromChild(vrk::ge::event::VRKEvent& e) override;
    // The lines heard, joined with ", "; forgotten.
    std::string take();

    std::set<int32_t> noted{vrk::ge::event::UIEvent::COMPONENT_SELECT, vrk::ge::event::UIEvent::COMPONENT_PRESSED,
                            vrk::ge::event::UIEvent::MOUSE_OVER, vrk::ge::event::UIEvent::MOUSE_OFF,
                            vrk::ge::event::UIEvent::SLIDER_MOVED};
    std::vector<std::string> heard;
};

}  // namespace guitest
