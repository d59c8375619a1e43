/*
 * Stacks a menu's children into a column and handles the picking of one. finish() has to run after
 * the entries are added, since it sets the menu's size and gives the IDs that getComponent(index)
 * looks up. A pick arrives in processEventFromChild, which records the source, clears the
 * highlights and hides the menu before it tells the parent.
 */
#include "vrk/ge/gui/VMenu.h"

#include "platform/ClassRegistry.h"
#include "platform/Numeric.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/gui/WidgetClasses.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(VMenu);

using event::UIEvent;

std::string VMenu::toString() const {
    std::string s = VContainer::toString();
    for (const auto& entry : getComponents()) s += entry->className();
    return s;
}

bool VMenu::init() {
    if (!VContainer::init()) return false;
    mSelectedComponent.reset();
    return true;
}

// mH doubles as the running y: entries of 80 x 20 and 100 x 25 land at y 0 and 20, and the menu
// ends up 80 x 45. Size and position start from 0 each time, so a second call doesn't add to the
// first.
void VMenu::finish() {
    auto lock = lockTree();
    VContainer::finish();
    mW = 0;
    mH = 0;
    const auto entries = getComponents();
    for (size_t i = 0; i < entries.size(); ++i) {
        VComponent& entry = *entries[i];
        entry.setLocalLocation(0, mH);
        if (mW == 0) mW = entry.getWidth();
        mH = platform::num::wrapAdd(mH, entry.getHeight());
        entry.setID(entryID(static_cast<int32_t>(i)));
    }
    calculateCoordinates(true);
}

void VMenu::setVisible(bool visible) {
    VContainer::setVisible(visible);
    if (!visible && mDisplayBuffer) mDisplayBuffer->addUpdateRegion(mX, mY, mW, mH);
    if (auto parent = getParent()) parent->setStretchToChildren(visible);
}

bool VMenu::processEventFromChild(event::VRKEvent& e) {
    // The container's result isn't looked at: a pick is handled even when it returned true.
    VContainer::processEventFromChild(e);
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui || ui->getID() != UIEvent::COMPONENT_SELECT) return false;
    auto lock = lockTree();
    auto* source = dynamic_cast<VComponent*>(ui->getSource());
    mSelectedComponent = source ? source->self() : nullptr;
    for (const auto& entry : getComponents()) entry->setAttribute(HIGHLIGHTED, false);
    sendVisible(*this, this, false);
    if (auto parent = getParent()) {
        parent->addUpdateRegion();
        parent->processEventFromChild(e);
    }
    return false;
}

void VMenu::changeBorderColor(platform::Color color) {
    for (const auto& entry : getComponents())
        if (auto* text = dynamic_cast<VTextComponent*>(entry.get())) text->setBorderColor(color);
}

std::shared_ptr<VComponent> VMenu::getComponent(int32_t index) const { return getComponent(entryID(index)); }

}  // namespace vrk::ge::gui
