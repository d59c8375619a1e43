/*
 * Leads the player from a source department to a target department and turns the two picks into an
 * order. Building clicks fill the source, or mDestBuilding and mDestCompany, depending on the
 * current step, while button clicks carry a department slot and can move the step on. mOrderID
 * decides which targets are refused, how the cost is worked out and in what order the ids go into
 * the made order. The target tests answer with a message number, or -1 when there is no objection.
 */
#include "vrk/ge/orders/PickSrcDeptDestDept.h"

#include <exception>

#include "vrk/ge/Corporation.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/resolve/CriminalOrders.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(PickSrcDeptDestDept);

// These two kinds are priced at the source building's hacking points instead of cash, so the price
// has to be read again whenever the source changes.
bool PickSrcDeptDestDept::paysInPoints() const {
    return mOrderID == OrderConstants::DATA_BOMB || mOrderID == OrderConstants::LOCKOUT;
}

void PickSrcDeptDestDept::setupModes() {
    mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_COMPANY, PICK_DEST_DEPT};
    if (paysInPoints()) {
        // The building's whole stock of points is the price: with 40 points, 40 is both the base
        // and the total cost. mSourceBuilding must already be set when this runs.
        mRealCost = mSourceBuilding->getHackingPts();
        showBothCosts(money(mRealCost));
    }
}

void PickSrcDeptDestDept::processOrderObject(platform::Object* o) {
    if (currentMode() == PICK_SOURCE_COMPANY) {
        const Pick pick = pickOwnSource(o);
        if (pick != Pick::NONE && paysInPoints()) {
            // A refused source brings the price down to 0, while Pick::NONE leaves the shown costs
            // as they were.
            mRealCost = pick == Pick::ACCEPTED ? mSourceBuilding->getHackingPts() : 0;
            showBothCosts(pick == Pick::ACCEPTED ? money(mRealCost) : "0");
        }
        return;
    }
    if (currentMode() != PICK_DEST_COMPANY) return;
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (!b || !b->getCompany()) return;
    // The picks are stored before the test because testTargetCompany reads mDestCompany. A refusal
    // clears both, so a later department click stops at the null check in the button handler.
    mDestBuilding = b;
    mDestCompany = b->getCompany();
    const int32_t refusal = testTargetCompany();
    if (refusal >= 0) {
        showMessage(refusal);
        mDestBuilding = nullptr;
        mDestCompany = nullptr;
    }
}

// The order of the tests decides which message is shown: for LOCKOUT an own company is reported
// first, then a start-up, then secure passwords, and a company out of sight last.
int32_t PickSrcDeptDestDept::testTargetCompany() const {
    using id::OrderID;
    const bool own = mDestCompany->getOwner() == mPlayer;
    // No department of a rival's company the player cannot see into is listed to pick.
    const int32_t unseen = mDestCompany->isVisibleTo(mPlayer) ? -1 : OrderID::ERR_COMPANY_NOT_VISIBLE;
    switch (mOrderID) {
        case OrderConstants::POISON_PILL:
        case OrderConstants::PURGE:
            return own ? -1 : OrderID::ERR_PICK_YOUR_OWN_COMPANY;
        case OrderConstants::DATA_BOMB:
            if (own) return OrderID::ERR_PICK_ENEMY_COMPANY;
            return mDestCompany->isSecurePwds() ? OrderID::ERR_CANT_COMP_ATTACK_IF_SECURE_PW : unseen;
        case OrderConstants::LOCKOUT:
            if (own) return OrderID::ERR_PICK_ENEMY_COMPANY;
            if (mDestCompany->getOwner() == Corporation::STARTUP) return OrderID::ERR_CANT_LOCKOUT_STARTUP;
            return mDestCompany->isSecurePwds() ? OrderID::ERR_CANT_COMP_ATTACK_IF_SECURE_PW : unseen;
        default:
            return -1;
    }
}

void PickSrcDeptDestDept::processOrderObject(gui::VButton& b) {
    const int32_t slot = b.getValue();
    if (currentMode() == PICK_DEST_COMPANY) {
        if (!mDestCompany || !mDestBuilding) return;
        // One click serves two steps: the index moves on here and the same slot is then handled by
        // the department branch below.
        ++mModeIndex;
    }
    if (currentMode() == PICK_DEST_DEPT) {
        pickTargetDept(b, slot);
        return;
    }
    if (enterSourceDeptStep()) pickSourceDept(b);
}

// Ownership is tested again because only a clicked building goes through testTargetCompany. If the
// target is still the source company, DATA_BOMB and LOCKOUT are refused here.
int32_t PickSrcDeptDestDept::testTargetDept(int32_t slot) const {
    using id::OrderID;
    const bool own = mDestCompany->getOwner() == mPlayer;
    const int32_t type = mDestCompany->getDeptTypeAt(slot);
    switch (mOrderID) {
        case OrderConstants::POISON_PILL:
            if (!own) return OrderID::ERR_PICK_YOUR_OWN_COMPANY;
            return type == Company::PRODUCT ? OrderID::ERR_CANT_ON_PRODUCT : -1;
        case OrderConstants::PURGE: {
            if (!own) return OrderID::ERR_PICK_YOUR_OWN_COMPANY;
            if (type != Company::SECURITY) return OrderID::ERR_YOU_NEED_SECURITY;
            // Both departments may lie in the same company, so their ids are compared to keep a
            // department from purging itself.
            const Dept* source = mSourceDepts.empty() ? nullptr : mSourceCompany->getDeptAt(mSourceDepts.front());
            const Dept* target = mDestCompany->getDeptAt(slot);
            return source && target && source->getID() == target->getID() ? OrderID::ERR_CANT_PURGE_SAME : -1;
        }
        case OrderConstants::DATA_BOMB:
            return own ? OrderID::ERR_PICK_ENEMY_COMPANY : -1;
        case OrderConstants::LOCKOUT:
            if (own) return OrderID::ERR_PICK_ENEMY_COMPANY;
            return type == Company::COMPUTER_CORE ? -1 : OrderID::ERR_YOU_NEED_COMPUTER_CORE;
        default:
            return -1;
    }
}

void PickSrcDeptDestDept::pickTargetDept(gui::VButton& b, int32_t slot) {
    if (mDestCompany->getDeptTypeAt(slot) < 0) {
        // The index stands at PICK_DEST_DEPT on both ways into this method, so one step back lands
        // on PICK_DEST_COMPANY and another building can be picked.
        --mModeIndex;  // an empty slot
        sendToEditor(QLZRules::CONFIRM_OFF);
        return;
    }
    if (answerTargetDept(b, testTargetDept(slot))) sendToEditor(QLZRules::CONFIRM_ON);
}

std::shared_ptr<Order> PickSrcDeptDestDept::doCreateOrder() {
    return orderOrNull([this]() -> std::shared_ptr<Order> {
        const int32_t source = deptId(mSourceCompany, mSourceDepts);
        const int32_t target = deptId(mDestCompany, mDestDepts);
        const int32_t company = mDestCompany->getID();
        switch (mOrderID) {
            case OrderConstants::POISON_PILL:
                return OrderMaker::poisonPill(execId(), company, source, target);
            case OrderConstants::PURGE:
                // Only PURGE works out a cash price here and adds it to the corporation's outlay.
                mRealCost = resolve::CriminalOrders::modifyCost(mBaseCost, mExecutive);
                if (mCorp) mCorp->addToOutlay(mRealCost);
                return OrderMaker::purge(execId(), company, source, target);
            // The hacking kinds pass the target company and department first, then the source
            // pair; the two kinds above pass one company, then source before target.
            case OrderConstants::DATA_BOMB:
                mRealCost = mSourceBuilding->getHackingPts();
                return OrderMaker::dataBomb(execId(), company, target, mSourceCompany->getID(), source);
            case OrderConstants::LOCKOUT:
                mRealCost = mSourceBuilding->getHackingPts();
                return OrderMaker::lockout(execId(), company, target, mSourceCompany->getID(), source);
            default:
                return nullptr;
        }
    });
}

}  // namespace vrk::ge::orders
