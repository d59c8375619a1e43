/*
 * Takes a company and then one department slot of it, and turns the slot into one of four orders.
 * mModeIndex carries the state: a department click enters the second step by itself, an accepted
 * one moves past it, a refused one steps back. The accepted slot waits in mSourceDepts, already
 * marked on the building, until doCreateOrder looks up the department's id.
 */
#include "vrk/ge/orders/PickSrcDept.h"

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/screens/VCGame.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(PickSrcDept);

void PickSrcDept::setupModes() {
    mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT};
    if (mOrderID == OrderConstants::CREATE_IDEA || mOrderID == OrderConstants::BUILD_QA_LAB) {
        mRealCost = OrderCosts::modifyCost(mBaseCost, mExecutive);
        setTotalCostText(money(mRealCost));
    }
}

void PickSrcDept::processOrderObject(platform::Object* o) {
    if (currentMode() != PICK_SOURCE_COMPANY) return;
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (!b) return;
    mSourceBuilding = mDestBuilding = b;
    mSourceCompany = mDestCompany = b->getCompany();
    // The fields are cleared so that a department click after a refused company finds no source
    // and does nothing.
    if (!mSourceCompany || mSourceCompany->getOwner() != mPlayer) {
        showMessage(id::OrderID::ERR_PICK_YOUR_OWN_COMPANY);
        mSourceBuilding = mDestBuilding = nullptr;
        mSourceCompany = mDestCompany = nullptr;
    }
}

void PickSrcDept::processOrderObject(gui::VButton& b) {
    if (currentMode() == -1) return;
    // The company step ends here and not at the company click, so the player may still change
    // company until a department is clicked. Index 0 goes to 1 here, then to 2 when the department
    // is accepted or back to 0 when it is refused.
    if (currentMode() == PICK_SOURCE_COMPANY) {
        if (!mSourceCompany || !mSourceBuilding) return;
        ++mModeIndex;
    }
    if (currentMode() != PICK_SOURCE_DEPT) return;
    const int32_t slot = b.getValue();
    const int32_t type = mSourceCompany->getDeptTypeAt(slot);
    int32_t refusal = -1;
    bool accepted = false;
    switch (mOrderID) {
        case OrderConstants::DOWNSIZE_DEPT:
            // The headquarters' administration can't be downsized at all; elsewhere it can, unless
            // the company has an executive.
            if (mSourceCompany->isHQ() && type == Company::ADMIN) {
                refusal = id::OrderID::ERR_CANT_DOWNSIZE_ADMIN;
            } else if (type == Company::ADMIN && mSourceCompany->getExecutive()) {
                refusal = id::OrderID::ERR_CANT_DOWNSIZE_ADMIN_2;
            } else {
                accepted = true;
                mSourceBuilding->setDownsizeDept(slot, true);
            }
            break;
        case OrderConstants::CREATE_IDEA:
        case OrderConstants::BUILD_QA_LAB:
            if (type == Company::RES_AND_DEV) {
                accepted = true;
                mSourceBuilding->setDeptState(slot, gui::Building::DS_MIGHT_BE_USED);
            } else {
                refusal = id::OrderID::ERR_YOU_NEED_RND;
            }
            break;
        case OrderConstants::CHANGE_PASSWORDS:
            if (type == Company::COMPUTER_CORE) {
                accepted = true;
                mSourceBuilding->setDeptState(slot, gui::Building::DS_MIGHT_BE_USED, mOrderID);
            } else {
                refusal = id::OrderID::ERR_YOU_NEED_COMPUTER_CORE;
            }
            break;
        // An order id not listed leaves both results unset: the step goes back and CONFIRM goes
        // off without a message.
        default:
            break;
    }
    if (refusal >= 0) showMessage(refusal);
    if (accepted) {
        ++mModeIndex;
        mSourceDepts.push_back(slot);
        // The mark set above changes the building before the order is confirmed, so the building
        // is entered for undo.
        screens::VCGame::addUndoBuilding(mSourceBuilding);
        sendToEditor(QLZRules::CONFIRM_ON);
        disableButton(b);
    } else {
        --mModeIndex;
        sendToEditor(QLZRules::CONFIRM_OFF);
    }
}

std::shared_ptr<Order> PickSrcDept::doCreateOrder() {
    if (!mSourceCompany || mSourceDepts.empty()) return nullptr;
    // Slots are positions in the company while the order needs the department's own id, so a slot
    // without a department yields no order.
    const Dept* dept = mSourceCompany->getDeptAt(mSourceDepts.front());
    if (!dept) return nullptr;
    const int32_t deptId = dept->getID();
    const int32_t execId = mExecutive ? mExecutive->getID() : -1;
    const int32_t companyId = mSourceCompany->getID();
    switch (mOrderID) {
        case OrderConstants::DOWNSIZE_DEPT:
            return OrderMaker::downsizeDept(execId, companyId, deptId);
        case OrderConstants::CREATE_IDEA:
            // Cash is committed for this kind and the lab; downsizing and password changes add
            // nothing to the outlay.
            if (mCorp) mCorp->addToOutlay(mRealCost);
            return OrderMaker::createIdea(execId, companyId, deptId, false);
        case OrderConstants::BUILD_QA_LAB:
            if (mCorp) mCorp->addToOutlay(mRealCost);
            return OrderMaker::buildQALab(execId, companyId, deptId);
        case OrderConstants::CHANGE_PASSWORDS:
            return OrderMaker::changePasswords(execId, companyId, deptId);
        default:
            return nullptr;
    }
}

}  // namespace vrk::ge::orders
