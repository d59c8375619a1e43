#pragma once

#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge::gui {

// The inner container of a scrolling list (VScrollableContainer): it holds the list's
// entries and clips them to itself (CLIP_CHILDREN) in drawing, hit tests and update
// regions, and it passes its entries' COMPONENT_SELECT and COMPONENT_PRESSED on to the list
// unchanged, so that a click reaches the screen with the entry as the event's source. It
// draws nothing of its own.
class InternalContainer : public VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.InternalContainer")
    static constexpr const char* CNAME = "InternalContainer";
    static constexpr bool DB = false;

    using VContainer::init;
    // The container's init, then CLIP_CHILDREN.
    bool init() override;
    // The container's rules; COMPONENT_SELECT and COMPONENT_PRESSED then go to the parent,
    // whose answer is returned; other events give false.
    bool processEventFromChild(event::VRKEvent& e) override;
};

}  // namespace vrk::ge::gui
