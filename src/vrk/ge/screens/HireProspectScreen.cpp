/*
 * Pages through a cached list of executives three at a time and hands the one picked to the parent
 * as an event. setExecutiveList fills two parallel vectors, the executives and their still-free
 * flags, with mNumExecs as their common length. Showing, paging and drawing read them at mIndex,
 * the list index of the page's first slot, plus a slot number from 0 to 2. Showing does not build
 * the list, so setExecutiveList has to run before it. Confirming clears a flag that only a rebuild
 * of the list sets again, so a pick survives closing and reopening.
 */
#include "vrk/ge/screens/HireProspectScreen.h"

#include <iostream>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/screens/ExecutiveSlots.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::screens {

VRK_REGISTER_WIDGET(HireProspectScreen);

using event::UIEvent;
using gui::VComponent;

namespace {

std::string slotted(const char* prefix, int32_t k) { return prefix + std::to_string(k); }

// The shared owner of a pooled executive (null for one that no shared pointer holds).
std::shared_ptr<Executive> shared(Executive* e) {
    // Locking the object's own weak reference joins the ownership that already exists. A
    // shared_ptr made from the raw pointer would start a second count and delete the executive
    // twice.
    return e ? std::dynamic_pointer_cast<Executive>(e->weak_from_this().lock()) : nullptr;
}

}  // namespace

bool HireProspectScreen::init() {
    if (!VContainer::init()) return false;
    mExecutiveList.clear();
    mExecAvailable.clear();
    mNumExecs = 0;
    mQLZState = nullptr;
    mPlayer = 0;
    mSelectedExecIndex = 0;
    mCorp = nullptr;
    mIndex = 0;
    return true;
}

// ---- The list ---------------------------------------------------------------------------------

void HireProspectScreen::setExecutiveList() {
    mExecutiveList.clear();
    mExecAvailable.clear();
    mNumExecs = 0;
    try {
        mQLZState = &ScreenActions::state();
        mPlayer = ScreenActions::myPlayerIndex();
        for (Executive* e : mQLZState->getVisibleExecs(mPlayer)) {
            std::shared_ptr<Executive> prospect = shared(e);
            if (!prospect) throw platform::IllegalStateException("a prospect that the pool does not hold");
            mExecutiveList.push_back(std::move(prospect));
            mExecAvailable.push_back(true);
            // Updated after each entry rather than once after the loop, so that an exception
            // halfway leaves the count equal to what both vectors hold.
            mNumExecs = static_cast<int32_t>(mExecutiveList.size());
        }
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 0, "setExecList() Exception: " + platform::describe(ex));
    }
}

bool HireProspectScreen::hasProspectToChoose() const {
    for (bool available : mExecAvailable)
        if (available) return true;
    return false;
}

// Every index into the flags for a confirmation comes from here. With four prospects and mIndex 3,
// slot 0 gives index 3, while slot 1 gives 4, which is past the list, and so -1.
int32_t HireProspectScreen::choosable() const {
    const int32_t i = mIndex + mSelectedExecIndex;
    if (mSelectedExecIndex < 0 || mSelectedExecIndex >= PAGE_SIZE || i < 0 || i >= mNumExecs) return -1;
    return mExecAvailable[static_cast<size_t>(i)] ? i : -1;
}

// ---- Showing ----------------------------------------------------------------------------------

void HireProspectScreen::doVisibleSetup() {
    try {
        mQLZState = &ScreenActions::state();
        mPlayer = ScreenActions::myPlayerIndex();
        mIndex = 0;
        // Paging is offered only when a second page exists: three prospects leave it hidden, four
        // show it.
        const int32_t more = mNumExecs > PAGE_SIZE ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF;
        for (const char* id : {"MORE EXECS", "MORE", "EXECS"}) sendEventToChild(id, more, VISIBLE);
        generateExecs();
        enableSelectButtons();
        ExecutiveSlots::prepareBoxes(*this);
        mCorp = mQLZState->getCorp(mPlayer);
        sendEventToChild("CORP NAME", UIEvent::SET_TEXT, mCorp ? mCorp->getName() : std::string());
        sendEventToChild("TICKER", UIEvent::SET_TEXT, mCorp ? mCorp->getTicker() : std::string());
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 0, "doVisibleSetup() " + platform::describe(ex));
    }
}

// Writes all three slots even when the page is short, because the widgets keep the previous page's
// text otherwise. With four prospects the second page fills slot 0 and empties slots 1 and 2.
void HireProspectScreen::generateExecs() {
    for (int32_t k = 0; k < PAGE_SIZE; ++k) {
        const int32_t j = mIndex + k;
        const Executive* prospect = j < mNumExecs ? mExecutiveList[static_cast<size_t>(j)].get() : nullptr;
        sendEventToChild(slotted("EXEC NAME ", k), UIEvent::SET_TEXT, prospect ? prospect->getName() : std::string());
        ExecutiveSlots::setTraitBox(*this, k, prospect ? ExecutiveSlots::traitText(*prospect, "  ") : std::string());
    }
    addUpdateRegion();
}

void HireProspectScreen::enableSelectButtons() {
    for (int32_t k = 0; k < PAGE_SIZE; ++k) {
        const int32_t j = mIndex + k;
        const bool on = j < mNumExecs && mExecAvailable[static_cast<size_t>(j)];
        sendEventToChild(slotted("SELECT ", k), on ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
    }
    // The selection goes back to slot 0 before updateConfirm, which reads it through choosable. If
    // the prospect in slot 0 is already taken, CONFIRM goes off here even though another slot of
    // the page may be free.
    mSelectedExecIndex = 0;
    sendEventToChild("SELECT 0", UIEvent::REPLACE_SELECTED_OBJECT, 0);
    updateConfirm();
}

void HireProspectScreen::updateConfirm() {
    sendEventToChild("CONFIRM", choosable() >= 0 ? UIEvent::SET_ATTRIBUTE_ON : UIEvent::SET_ATTRIBUTE_OFF, ENABLED);
}

// ---- Presses ----------------------------------------------------------------------------------

bool HireProspectScreen::processEventFromChild(event::VRKEvent& e) {
    if (VContainer::processEventFromChild(e)) return true;
    auto* ui = dynamic_cast<UIEvent*>(&e);
    if (!ui || ui->getID() != UIEvent::COMPONENT_SELECT || !getAttribute(VISIBLE)) return false;
    auto* source = dynamic_cast<VComponent*>(ui->getSource());
    if (!source || !source->getID()) return false;
    const std::string& id = *source->getID();
    try {
        if (id == "MORE EXECS") {
            mIndex += PAGE_SIZE;
            // Past the last page it wraps to the first: seven prospects give the starts 0, 3, 6
            // and then 0 again, since 9 is beyond the list.
            if (mIndex >= mNumExecs) mIndex = 0;
            generateExecs();
            enableSelectButtons();
            addUpdateRegion();
        } else if (platform::str::startsWith(id, "SELECT")) {
            // The slot number comes from the button's value, not from its ID, so the values must
            // match the slot order used in generateExecs.
            mSelectedExecIndex = source->getValue();
            updateConfirm();
        } else if (id == "CONFIRM") {
            confirm();
        } else if (id == "CANCEL") {
            close();
        }
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 0, "processEventFromChild() " + id + ": " + platform::describe(ex));
    }
    // A handled press also ends here, so the caller sees false for it just as for an unknown ID.
    return false;
}

// The dialog is hidden first and the parent told second; without a parent only the hiding happens.
void HireProspectScreen::close() {
    sendVisible(*this, this, false);
    if (auto parent = getParent()) sendVisible(*parent, this, true);
}

void HireProspectScreen::confirm() {
    // Checked again although CONFIRM is disabled for such a slot, because the index goes straight
    // into both vectors below.
    const int32_t i = choosable();
    if (i < 0) {
        VRK_DEBUG(CNAME, 0, "CONFIRM without a prospect to choose in slot " + std::to_string(mSelectedExecIndex));
        return;
    }
    // Cleared before the parent hears of the choice, so that anything it asks of this dialog while
    // handling the event, such as hasProspectToChoose, already counts the prospect as taken.
    mExecAvailable[static_cast<size_t>(i)] = false;
    close();
    auto parent = getParent();
    // Leaves before the event is created, so there is nothing to destroy on this path.
    if (!parent) return;
    auto hired = event::GameEvent::create(QLZRules::NEW_EXEC, platform::Value(mExecutiveList[static_cast<size_t>(i)]));
    // Caught here rather than left to the caller, so that the event is still destroyed when the
    // parent's handling throws.
    try {
        parent->processEventFromChild(*hired);
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 0, "NEW_EXEC: " + platform::describe(ex));
    }
    hired->destroy();
}

// ---- Drawing ----------------------------------------------------------------------------------

void HireProspectScreen::drawPostViewable(gui::VRK2D& g) {
    try {
        // Starts with every slot empty; the loop fills only those within the list, so a short last
        // page leaves the rest without an executive.
        ExecutiveSlots::Shown shown{};
        for (int32_t k = 0; k < PAGE_SIZE; ++k) {
            const int32_t j = mIndex + k;
            if (j < mNumExecs) shown[static_cast<size_t>(k)] = mExecutiveList[static_cast<size_t>(j)].get();
        }
        ExecutiveSlots::draw(g, shown);
    } catch (const std::exception& ex) {
        VRK_DEBUG(CNAME, 0, "drawPostViewable(): " + platform::describe(ex));
    }
}

}  // namespace vrk::ge::screens
