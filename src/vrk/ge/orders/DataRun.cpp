/*
 * Turns clicks into a data run order, following the steps listed in mMode with mModeIndex marking
 * the current one. Building clicks set the source and target companies, and department buttons
 * fill in the computer core and the raided department. The source building's hacking points serve
 * as the cost. doCreateOrder comes last and reads the picks back as ids.
 */
#include "vrk/ge/orders/DataRun.h"

#include "vrk/ge/Company.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/screens/VCGame.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(DataRun);

void DataRun::setupModes() {
    mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_COMPANY, PICK_DEST_DEPT};
    showSourceCost();
}

// This has to run again after a source pick because the points belong to the building. Without a
// source building the cost shows as 0.
void DataRun::showSourceCost() {
    mRealCost = mSourceBuilding ? mSourceBuilding->getHackingPts() : 0;
    setTotalCostText(money(mRealCost));
    setBaseCostText(money(mRealCost));
}

void DataRun::processOrderObject(platform::Object* o) {
    const int32_t mode = currentMode();
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (!b || (mode != PICK_SOURCE_COMPANY && mode != PICK_DEST_COMPANY)) return;
    if (mode == PICK_SOURCE_COMPANY) {
        pickOwnSource(b);
        showSourceCost();
        return;
    }
    mDestBuilding = b;
    mDestCompany = b->getCompany();
    int32_t refusal = -1;
    // A building without a company gets the same refusal as one of the player's own, which also
    // keeps the later tests off a null pointer.
    if (!mDestCompany || mDestCompany->getOwner() == mPlayer) {
        refusal = id::OrderID::ERR_PICK_ENEMY_COMPANY;
    } else if (mDestCompany->isSecurePwds()) {
        refusal = id::OrderID::ERR_CANT_COMP_ATTACK_IF_SECURE_PW;
    } else if (!mDestCompany->isVisibleTo(mPlayer)) {
        // No department of a company the player cannot see into is listed to pick.
        refusal = id::OrderID::ERR_COMPANY_NOT_VISIBLE;
    }
    keepTarget(refusal);
}

bool DataRun::canTarget(int32_t deptType) const {
    return deptType == Company::RES_AND_DEV || deptType == Company::LEGAL || deptType == Company::SECURITY ||
           deptType == Company::COMPUTER_CORE;
}

void DataRun::processOrderObject(gui::VButton& b) {
    if (currentMode() == -1) return;
    if (currentMode() == PICK_SOURCE_COMPANY || currentMode() == PICK_SOURCE_DEPT) {
        pickSourceDept(b, Company::COMPUTER_CORE, id::OrderID::ERR_YOU_NEED_COMPUTER_CORE);
        return;
    }
    if (currentMode() == PICK_DEST_COMPANY) {
        if (!mDestCompany || !mDestBuilding) return;
        // Pressing a department button settles the target company, so the step moves on here and
        // the same press is then tested as the department pick.
        ++mModeIndex;
    }
    const int32_t slot = b.getValue();
    int32_t refusal = -1;
    if (mDestCompany->getOwner() == mPlayer) {
        refusal = id::OrderID::ERR_PICK_ENEMY_COMPANY;
    } else if (!canTarget(mDestCompany->getDeptTypeAt(slot))) {
        refusal = id::OrderID::ERR_DATA_RUN_ONLY_ON;
    }
    if (!answerTargetDept(b, refusal)) return;
    targetAccepted();
    sendToEditor(QLZRules::CONFIRM_ON);
}

// coreId is overwritten even when the result is false, targetDeptId only when it is true, so
// callers must check the result first.
bool DataRun::pickedIds(int32_t& targetDeptId, int32_t& coreId) const {
    if (!mDestCompany || mDestDepts.empty()) return false;
    const Dept* target = mDestCompany->getDeptAt(mDestDepts.front());
    coreId = sourceDeptId();
    if (!target || coreId < 0) return false;
    targetDeptId = target->getID();
    return true;
}

std::shared_ptr<Order> DataRun::doCreateOrder() {
    int32_t target = -1;
    int32_t core = -1;
    // pickedIds has already ruled out a null mDestCompany, so mSourceCompany alone still needs a
    // test.
    if (!pickedIds(target, core) || !mSourceCompany) return nullptr;
    return OrderMaker::dataRun(execId(), mDestCompany->getID(), target, mSourceCompany->getID(), core);
}

}  // namespace vrk::ge::orders
