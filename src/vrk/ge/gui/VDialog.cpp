#include "vrk/ge/gui/VDialog.h"

#include "platform/ClassRegistry.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/WidgetClasses.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(VDialog);

using event::UIEvent;

bool VDialog::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui) return false;
    auto lock = lockTree();
    auto parent = getParent();
    switch (ui->getID()) {
        case UIEvent::VISIBLE_ON:
            if (parent && !parent->getAttribute(VISIBLE)) parent->processEventFromChild(e);
            break;
        case UIEvent::VISIBLE_OFF:
            if (parent) parent->processEventFromChild(e);
            break;
        case UIEvent::COMPONENT_SELECT: {
            auto* source = dynamic_cast<VComponent*>(ui->getSource());
            if (!source || !source->getID() || source->getID()->find('*') == std::string::npos) break;
            // Held until the end: the manager may drop the dialog while it closes.
            auto keep = self();
            auto off = UIEvent::create(this, UIEvent::VISIBLE_OFF);
            processEventFromChild(*off);
            off->destroy();
            if (mDisplayBuffer) mDisplayBuffer->addUpdateRegion(mX, mY, mW, mH);
            if (auto receiver = getCameFrom()) receiver->processEventFromChild(e);
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace vrk::ge::gui
