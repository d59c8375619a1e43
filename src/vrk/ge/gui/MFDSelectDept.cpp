/*
 * Turns the departments of the picked building's company into a group of buttons and reports the
 * chosen one to the game screen. doVisibleSetup clears the previous choice, hides the buttons and
 * shows one per department; processEventFromChild then records a press in the panel's slot of the
 * display buffer's table and forwards the event. That slot is the shared state: showing the panel
 * empties it, a press fills it, and CONFIRM_ON locks the buttons if it is filled.
 */
#include "vrk/ge/gui/MFDSelectDept.h"

#include <exception>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(MFDSelectDept);

using event::UIEvent;
using id::GameColorID;
using id::StringID;

MFDSelectDept::MFDSelectDept() = default;

MFDSelectDept::~MFDSelectDept() = default;

bool MFDSelectDept::init() {
    if (!MFDBuildInfo::init()) return false;
    // These fields are the ones declared in this class; mDepts, mBuilding and mCompany hide
    // inherited fields of the same names, which the base init has already dealt with.
    mButton.fill(nullptr);
    mDepts.fill(-1);
    mBlackBars = 0;
    mBuilding = nullptr;
    mCompany = nullptr;
    return true;
}

int32_t MFDSelectDept::getDeptSlot() {
    const int32_t slot = getSelectedObjectIndex();
    // An index above SO_LAST_ONE and inside the table is taken as the panel's own slot and reused,
    // so repeated calls append nothing. Indices up to SO_LAST_ONE are not accepted.
    if (slot > SO_LAST_ONE && slot < DisplayBuffer::getSelectedObjectCount()) return slot;
    std::shared_ptr<VComponent> me = self();
    if (!me) return -1;
    const int32_t added = DisplayBuffer::addSelectedObject(me);
    setSelectedObjectIndex(added);
    // The panel itself was added just to obtain an index. The entry is emptied at once, because
    // CONFIRM_ON takes a filled slot to mean that a department has been chosen.
    DisplayBuffer::replaceSelectedObject(nullptr, added);
    return added;
}

void MFDSelectDept::doVisibleSetup() {
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "doVisibleSetup():IN");
    try {
        GameScreenLink* screen = game();
        mBuilding = screen ? screen->getSelectedBuilding() : nullptr;
        mCompany = screen ? screen->getSelectedCompany() : nullptr;
        MFD::mQLZState = QLZState::current();
        MFD::mSkin = skinOf(mCompany ? mCompany->getOwner() : localPlayer());
        mBlackBars = 0;
        // Drops the choice from an earlier showing, so no button starts as the holder and a
        // CONFIRM_ON before a new press locks nothing.
        if (const int32_t slot = getDeptSlot(); slot >= 0) DisplayBuffer::replaceSelectedObject(nullptr, slot);
        for (int32_t i = 0; i < BUTTONS; ++i) {
            auto& button = mButton[static_cast<size_t>(i)];
            button = std::dynamic_pointer_cast<VButton>(getComponent("DEPT " + std::to_string(i)));
            if (!button) continue;
            button->setAttribute(PRESSED, false);
            // Hidden first, so buttons without a department, or all of them when the company
            // cannot be seen, stay hidden.
            button->setAttribute(VISIBLE, false);
        }
        const int32_t me = localPlayer();
        if (!mCompany || !mCompany->isVisibleTo(me)) {
            VRK_DEBUG(CNAME, DEBUG_LEVEL, "doVisibleSetup OUT: can't see the company");
            return;
        }
        mDepts = mCompany->getDepts();
        // False without a building, which also keeps the isDeptUsed call below from reaching a
        // null pointer.
        const bool mine = mBuilding && mBuilding->getOwner() == me;
        int32_t n = 0;
        // j walks the department slots and n the buttons, so gaps close up. With slots 0 and 2
        // filled and the rest -1, button 0 gets value 0, button 1 gets value 2, and two bars are
        // backed.
        for (int32_t j = 0; j < DEPT_SLOTS && n < BUTTONS; ++j) {
            const int32_t type = mDepts[static_cast<size_t>(j)];
            if (type == -1) continue;
            if (const auto& button = mButton[static_cast<size_t>(n)]) {
                const std::string name = text(StringID::DEPT_PRODUCT + type);
                // A toggle button shows its second caption while up.
                button->setMainText(name);
                button->setSecondText(name);
                button->setSize(0, 0);
                button->finish();
                // The value is the department slot, not the button's number or the department's
                // kind; the mouse help looks it up in mDepts again.
                button->setValue(j);
                button->setAttribute(VISIBLE, true);
                // Used departments are disabled just in the local player's own building; in
                // another player's building the button stays enabled.
                button->setAttribute(ENABLED, !mine || !mBuilding->isDeptUsed(j));
                button->setTextColor(mBuilding ? mBuilding->getDeptColor(j) : color(GameColorID::SHELL_TEXT));
            }
            // Counts the place even when its button child is absent, so later departments keep
            // their button numbers and the backing covers the gap.
            ++n;
        }
        mBlackBars = n;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "doVisibleSetup() Exception: " + platform::describe(e));
    }
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "doVisibleSetup():OUT");
}

void MFDSelectDept::drawPreViewable(VRK2D& g) { drawBeforeStuff(g); }

void MFDSelectDept::drawPostViewable(VRK2D& g) {
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "drawPostViewable IN:");
    // One row step of shade per button place in use; the count is 0 for a company that cannot be
    // seen.
    drawShade(g, mX + ROW_BAR_LEFT, mY + 17, 160, mBlackBars * ROW_STEP);
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "drawPostViewable OUT:");
}

bool MFDSelectDept::processEventFromChild(event::VRKEvent& e) {
    if (MFDBuildInfo::processEventFromChild(e)) return true;
    if (auto* ui = dynamic_cast<UIEvent*>(&e)) {
        auto* source = dynamic_cast<VComponent*>(ui->getSource());
        // Tests for a prefix: rfind with position 0 can match at the start alone. A source that is
        // no component, or has no ID, is not a department button.
        const bool dept = source && source->getID() && source->getID()->rfind("DEPT", 0) == 0;
        switch (ui->getID()) {
            case UIEvent::COMPONENT_SELECT: {
                if (!dept) return false;
                VRK_DEBUG(CNAME, DEBUG_LEVEL, "selected dept index " + std::to_string(source->getValue()));
                // The slot is filled before the event goes on, so the game screen finds the new
                // choice in the table while it handles the press.
                if (const int32_t slot = getDeptSlot(); slot >= 0) DisplayBuffer::replaceSelectedObject(source->self(), slot);
                GameScreenLink* screen = game();
                return screen && screen->processEventFromChild(e);
            }
            case UIEvent::MOUSE_OVER: {
                const int32_t slot = dept ? source->getValue() : -1;
                // Both the slot range and the -1 of an empty slot are checked, since the kind
                // found here is added to the first help text's number.
                if (slot >= 0 && slot < DEPT_SLOTS && mDepts[static_cast<size_t>(slot)] != -1)
                    GameScreenLink::setHelp(text(StringID::HELP_DEPT_PRODUCT + mDepts[static_cast<size_t>(slot)]));
                return false;
            }
            case UIEvent::MOUSE_OFF: GameScreenLink::setHelp(""); return false;
            default: return passToParent(e);
        }
    }
    auto* game = dynamic_cast<event::GameEvent*>(&e);
    if (!game || game->getID() != QLZRules::CONFIRM_ON) return false;
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "CONFIRM_ON:IN");
    const int32_t slot = getDeptSlot();
    // An empty slot means nothing has been chosen yet, and the buttons must stay usable.
    if (slot >= 0 && DisplayBuffer::getSelectedObject(slot)) {
        for (const auto& button : mButton)
            if (button) button->setAttribute(ENABLED, false);
        addUpdateRegion();
    }
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "CONFIRM_ON:OUT");
    return false;
}

}  // namespace vrk::ge::gui
