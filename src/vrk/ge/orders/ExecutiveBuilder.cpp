/*
 * Drives the clicks of orders that act on an executive, with the current step deciding what a
 * click means. Building clicks choose companies or executives, while department buttons confirm a
 * chosen company and pick a department in it. A refused department steps back to the company step,
 * and a refused executive is forgotten without changing the step. Derived builders supply the step
 * list and the hooks that vary the checks.
 */
#include "vrk/ge/orders/ExecutiveBuilder.h"

#include "vrk/ge/Company.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::orders {

using id::OrderID;

void ExecutiveBuilder::processOrderObject(platform::Object* o) {
    switch (currentMode()) {
        case PICK_SOURCE_COMPANY:
            // The step does not change here, whatever the result: enterSourceDeptStep moves on
            // when a department button is pressed and a source company is set.
            pickOwnSource(o);
            sendToEditor(QLZRules::CONFIRM_OFF);
            return;
        case PICK_DEST_COMPANY:
            pickDestCompany(o);
            sendToEditor(QLZRules::CONFIRM_OFF);
            return;
        case PICK_SOURCE_EXEC:
        case PICK_DEST_EXEC:
            pickExecutive(o);
            return;
        default:
            return;
    }
}

void ExecutiveBuilder::processOrderObject(gui::VButton& b) {
    const int32_t mode = currentMode();
    if (mode == PICK_SOURCE_COMPANY || mode == PICK_SOURCE_DEPT) {
        if (enterSourceDeptStep()) pickDept(b, true);
        return;
    }
    if (mode == PICK_DEST_COMPANY) {
        if (!mDestCompany || !mDestBuilding) return;
        ++mModeIndex;
    }
    // The mode is read again because the step may just have moved on; a step list without a target
    // department at this point ignores the press.
    if (currentMode() == PICK_DEST_DEPT) pickDept(b, false);
}

void ExecutiveBuilder::pickDestCompany(platform::Object* o) {
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (!b) return;
    mDestBuilding = b;
    mDestCompany = b->getCompany();
    if (mDestCompany && mDestCompany->getOwner() == mPlayer) return;
    showMessage(OrderID::ERR_PICK_YOUR_OWN_COMPANY);
    mDestBuilding = nullptr;
    mDestCompany = nullptr;
}

void ExecutiveBuilder::pickDept(gui::VButton& b, bool source) {
    const int32_t slot = b.getValue();
    int32_t refusal = -1;
    if (source) {
        if (sourceDeptType(slot) != sourceType())
            refusal = sourceType() == Company::HR ? OrderID::ERR_YOU_NEED_HR : OrderID::ERR_YOU_NEED_ADMIN;
    } else {
        refusal = destDeptRefusal(slot);
    }
    if (refusal >= 0) {
        // This undoes the move into the department step: entering takes the index from 0 to 1, a
        // refusal returns it to 0. The company stays picked, so another button can be tried at
        // once.
        refuseDept(refusal);
        return;
    }
    acceptDept(b, slot, source);
}

// The index moves first so that the instructions and the currentMode() test below refer to the
// coming step. With training's step list, accepting the department moves from index 1 to 2, an
// executive step, and clicks switch to selecting executives.
void ExecutiveBuilder::acceptDept(gui::VButton& b, int32_t slot, bool source) {
    ++mModeIndex;
    updateInstructions();
    (source ? mSourceDepts : mDestDepts).push_back(slot);
    const std::shared_ptr<gui::Building>& building = source ? mSourceBuilding : mDestBuilding;
    building->setDeptState(slot, gui::Building::DS_MIGHT_BE_USED);
    screens::VCGame::addUndoBuilding(building);
    const int32_t next = currentMode();
    if (next == PICK_SOURCE_EXEC || next == PICK_DEST_EXEC) setSelectMode(screens::VCGame::SELECT_EXECS);
    disableButton(b);
    if (!source) destDeptAccepted();
}

int32_t ExecutiveBuilder::destDeptRefusal(int32_t slot) const {
    if (!mDestCompany || mDestCompany->getOwner() != mPlayer) return OrderID::ERR_PICK_YOUR_OWN_COMPANY;
    if (mDestCompany->getDeptTypeAt(slot) != Company::ADMIN) return OrderID::ERR_YOU_NEED_ADMIN;
    if (!mDestCompany->canPlaceExec()) return OrderID::ERR_YOU_NEED_EMPTY_ADMIN;
    return -1;
}

// Returns a reference so callers can set or clear the field itself. It depends on the current
// step, so use it before mModeIndex changes.
Executive*& ExecutiveBuilder::pickSlot() {
    return currentMode() == PICK_SOURCE_EXEC ? mSourceExecutive : mDestExecutive;
}

void ExecutiveBuilder::forgetPick() {
    pickSlot() = nullptr;
    if (clearsTargetCompany()) {
        mDestBuilding = nullptr;
        mDestCompany = nullptr;
    }
}

void ExecutiveBuilder::pickExecutive(platform::Object* o) {
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (!b) {
        pickInstructions(false);
        sendToEditor(QLZRules::CONFIRM_OFF);
        return;
    }
    Executive* target = b->getCompany() ? b->getCompany()->getNearestExecutive() : nullptr;
    // The executive's company is tested as well because executiveRefusal uses it without a null
    // check.
    if (!target || !target->getCompany()) {
        util::Debug::out(tag(), "no executive runs or stands above the clicked company", 1);
        forgetPick();
        pickInstructions(false);
        sendToEditor(QLZRules::CONFIRM_OFF);
        return;
    }
    // The pick is stored before it is tested, so a refusal has to go through forgetPick to remove
    // it again.
    pickSlot() = target;
    keepPick(b, target);
    const int32_t refusal = executiveRefusal(target);
    if (refusal >= 0) {
        showMessage(refusal);
        forgetPick();
        pickInstructions(false);
        sendToEditor(QLZRules::CONFIRM_OFF);
        return;
    }
    // A source executive leads on to the next step with confirmation still off. At the target step
    // the index stays, so another click can replace the pick.
    if (currentMode() == PICK_SOURCE_EXEC) {
        ++mModeIndex;
        updateInstructions();
        sendToEditor(QLZRules::CONFIRM_OFF);
        return;
    }
    acceptExecutive();
    sendToEditor(QLZRules::CONFIRM_ON);
}

int32_t ExecutiveBuilder::kidnappedRefusal() const { return OrderID::ERR_CANT_STEAL_KIDNAPPED; }

// The first failing test decides the text, and ownership comes first. For a headquarters
// executive, firing stops at hqRefusal, while training leaves that at -1 and goes on to the
// kidnapped test.
int32_t ExecutiveBuilder::executiveRefusal(const Executive* e) const {
    const Company* c = e->getCompany();
    const bool own = c->getOwner() == mPlayer;
    if (wantsRival() && own) return OrderID::ERR_PICK_ENEMY_COMPANY;
    if (!wantsRival() && !own) return OrderID::ERR_PICK_YOUR_OWN_COMPANY;
    if (c->isHQ() && hqRefusal() >= 0) return hqRefusal();
    if (e->isKidnapped()) return kidnappedRefusal();
    if (refusesIssuer() && e == mExecutive) return OrderID::ERR_CANT_FIRE_YOURSELF;
    if (screens::VCGame::isExecUsed(e->getID())) return OrderID::ERR_ONLY_ONE_PER_TURN;
    return -1;
}

void ExecutiveBuilder::markUsed(const Executive* e) {
    if (e) screens::VCGame::addUsedExec(e->getID());
}

}  // namespace vrk::ge::orders
