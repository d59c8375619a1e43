/*
 * Stateless steps for dialogs built around a skinned list. A caller empties the list with
 * emptyList, appends rows with addRow and calls finish last, because finish decides on the scroll
 * bar from the rows present at that moment. drawTitleAndOutline serves the drawing pass, and
 * isClose the handling of events.
 */
#include "vrk/ge/screens/DialogList.h"

#include "platform/Exceptions.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Attributes.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/screens/ChatLine.h"

namespace vrk::ge::screens {

using gui::MFD;

namespace {

// Both ends count: 0 and 7 are skins, -1 and 8 are not. A number outside the range is no error, it
// just leaves out the skinned part.
bool isSkin(int32_t skin) { return skin >= 0 && skin <= 7; }

}  // namespace

std::shared_ptr<gui::VScrollableContainer> DialogList::emptyList(const gui::VContainer& dialog, const std::string& id) {
    // A component of another class becomes null in the cast and ends in the same exception as a
    // missing one.
    auto list = std::dynamic_pointer_cast<gui::VScrollableContainer>(dialog.getComponent(id));
    if (!list) throw platform::NullPointerException("no list " + id);
    list->removeAllScrollableComponents();
    list->setSlider1Increment(ROW_HEIGHT);
    return list;
}

void DialogList::addRow(gui::VScrollableContainer& list, const std::shared_ptr<gui::VComponent>& row,
                        const std::string& prefix, int32_t n) {
    row->init();
    row->setID(prefix + std::to_string(n));
    row->setValue(n);
    // A list 446 wide gets rows 431 wide.
    row->setSize(list.getWidth() - SCROLL_BAR_ROOM, ROW_HEIGHT);
    list.listboxAdd(row);
}

void DialogList::finish(gui::VScrollableContainer& list, int32_t skin) {
    if (isSkin(skin)) ChatLine::skinBox(list, skin, ROW_HEIGHT);
    const bool overflows = list.calcRanges();
    if (const auto& slider = list.getSlider1()) slider->setVisible(overflows);
}

void DialogList::drawTitleAndOutline(gui::VRK2D& g, const gui::VComponent& dialog, int32_t titleId, int32_t skin) {
    gui::VRKFont* font = MFD::font(id::FontID::DISORDER_24);
    const std::string title = MFD::text(titleId);
    // A title 200 wide gets (450 - 200) / 2 = 125, so it starts 225 pixels right of the dialog's
    // left edge.
    const int32_t x = dialog.getX() + LIST_LEFT + (TITLE_BAND - MFD::widthOf(font, title)) / 2;
    MFD::drawShadowed(g, font, title, x, TITLE_BASELINE, MFD::color(id::GameColorID::SHELL_TEXT), 2, 2);
    if (!isSkin(skin)) return;
    g.setColor(MFD::color(id::IdIndex::darkColor(skin)));
    g.drawRect(dialog.getX() + LIST_LEFT, dialog.getY() + LIST_TOP, LIST_WIDTH, LIST_HEIGHT);
}

bool DialogList::isClose(const gui::VComponent& dialog, const event::VRKEvent& e) {
    const auto* ui = dynamic_cast<const event::UIEvent*>(&e);
    if (!ui || ui->getID() != event::UIEvent::COMPONENT_SELECT || !dialog.getAttribute(gui::Attributes::VISIBLE))
        return false;
    const auto* source = dynamic_cast<const gui::VComponent*>(ui->getSource());
    // A source without an ID counts as an empty string, which does not match.
    return source && source->getID().value_or("").ends_with("CLOSE");
}

}  // namespace vrk::ge::screens
