/*
 * Lets the container handle a child's event first, then adds a line to `heard` if its kind is
 * noted; take() hands the lines out.
 */
#include "ScreenSpy.h"

#include "support/RecordingVRK2D.h"
#include "vrk/ge/gui/WidgetClasses.h"

namespace guitest {

VRK_REGISTER_WIDGET(ScreenSpy);

using vrk::ge::event::UIEvent;

bool ScreenSpy::processEventFromChild(vrk::ge::event::VRKEvent& e) {
    const bool consumed = VContainer::processEventFromChild(e);
    auto* ui = dynamic_cast<UIEvent*>(&e);
    const auto* source = ui ? dynamic_cast<vrk::ge::gui::VComponent*>(ui->getSource()) : nullptr;
    // Other events, and those whose source is no component, leave no line but still return the
    // container's answer.
    if (!source || !noted.count(ui->getID())) return consumed;
    const std::string id = source->getID().value_or("?");
    switch (ui->getID()) {
        case UIEvent::COMPONENT_SELECT: heard.push_back("select " + id); break;
        case UIEvent::COMPONENT_PRESSED: heard.push_back("press " + id); break;
        case UIEvent::MOUSE_OVER: heard.push_back("over " + id); break;
        case UIEvent::MOUSE_OFF: heard.push_back("off " + id); break;
        // The value is read after the container's handling, so it includes any change made there.
        case UIEvent::SLIDER_MOVED: heard.push_back("moved " + id + " " + std::to_string(source->getValue())); break;
        default: break;
    }
    return consumed;
}

std::string ScreenSpy::take() { return test::takeJoined(heard, ", "); }

}  // namespace guitest
