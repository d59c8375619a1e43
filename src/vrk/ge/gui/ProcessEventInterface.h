#pragma once

namespace vrk::ge::event {
class VRKEvent;
}

namespace vrk::ge::gui {

// The widget contract of two-way event routing: an event travels down the widget tree
// through processEventFromParent and up through processEventFromChild. Each returns true
// when the event was consumed. The data streams report their progress through
// processEventFromChild.
class ProcessEventInterface {
public:
    virtual ~ProcessEventInterface() = default;
    virtual bool processEventFromParent(event::VRKEvent& event) = 0;
    virtual bool processEventFromChild(event::VRKEvent& event) = 0;
};

}  // namespace vrk::ge::gui
