/*
 * A clipping container that lets its parent see two kinds of event from its children, after the
 * inherited handling has run.
 */
#include "vrk/ge/gui/InternalContainer.h"

#include "platform/ClassRegistry.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/WidgetClasses.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(InternalContainer);

using event::UIEvent;

bool InternalContainer::init() {
    if (!VContainer::init()) return false;
    setAttribute(CLIP_CHILDREN, true);
    return true;
}

bool InternalContainer::processEventFromChild(event::VRKEvent& e) {
    // The result is dropped on purpose of the flow below: a select or press handled here still
    // goes to the parent.
    VContainer::processEventFromChild(e);
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui || (ui->getID() != UIEvent::COMPONENT_SELECT && ui->getID() != UIEvent::COMPONENT_PRESSED)) return false;
    auto parent = getParent();
    return parent && parent->processEventFromChild(e);
}

}  // namespace vrk::ge::gui
