#pragma once

#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge::screens {

// The tutorial page: as the manual page, but BACK hides the page and shows the main menu
// by the full screen protocol (VISIBLE_OFF and VISIBLE_ON).
//
// No screen opens this page; it is built from the resource file for a future entry.
class VCTutorial : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.VCTutorial")
    static constexpr const char* CNAME = "VCTutorial";
    static constexpr bool DB = false;

    // True, and nothing reaches the page's children.
    bool processEventFromParent(event::VRKEvent& e) override;
    bool processEventFromChild(event::VRKEvent& e) override;
};

}  // namespace vrk::ge::screens
