#pragma once

#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge::screens {

// The manual page: a page of text with BACK to the main menu. It takes none of the game
// and system events that the root broadcasts. BACK switches by attribute only: the page's
// VISIBLE cleared and the menu's set, without either screen's visible set-up or clean-up.
//
// No screen opens this page; it is built from the resource file for a future entry.
class VCManual : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.VCManual")
    static constexpr const char* CNAME = "VCManual";
    static constexpr bool DB = false;

    // True, and nothing reaches the page's children.
    bool processEventFromParent(event::VRKEvent& e) override;
    bool processEventFromChild(event::VRKEvent& e) override;
};

}  // namespace vrk::ge::screens
