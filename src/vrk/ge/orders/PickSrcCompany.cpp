/*
 * Offers a new department for a company and prices it for that company. Both init, for the opening
 * building, and processOrderObject, for a clicked one, go the same way: price, show, test funds
 * and room, then turn CONFIRM on. doCreateOrder relies on the price, company and building the last
 * of these left behind and tests none of the rules again.
 */
#include "vrk/ge/orders/PickSrcCompany.h"

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(PickSrcCompany);

void PickSrcCompany::init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building, int32_t orderId,
                          Executive* exec) {
    GUIOrder::init(parent, building, orderId, exec);
    // Priced after the base init, because computeAdjustedCost reads mOrderID, mExecutive and
    // mSourceCompany. A failed test here shows no message; it just sends no CONFIRM_ON.
    mRealCost = computeAdjustedCost();
    showCosts();
    if (mCorp && mCorp->canAfford(mRealCost) && !(mOrderID == OrderConstants::BUILD_ADMIN && mSourceCompany->isHQ()) &&
        mSourceBuilding->canAddNewDept(mOrderID) == gui::Building::CAN_ADD_DEPT) {
        sendToEditor(QLZRules::CONFIRM_ON);
    }
}

void PickSrcCompany::setupModes() { mMode = {PICK_DEST_COMPANY}; }

int32_t PickSrcCompany::computeAdjustedCost() const {
    const int32_t cost = OrderCosts::modifyCost(mBaseCost, mExecutive);
    switch (mOrderID) {
        case OrderConstants::BUILD_PRODUCT:
        case OrderConstants::BUILD_ADMIN:
        case OrderConstants::BUILD_HR:
        case OrderConstants::BUILD_ACQ:
            return cost;
        default:
            break;
    }
    // The count is taken per company, so moving the pick from a company with such a department to
    // one without changes the price from the catalogue cost to the modified 2500.
    if (mSourceCompany && mSourceCompany->getNumDepts(mOrderID) == 0) {
        return OrderCosts::modifyCost(FIRST_DEPT_COST, mExecutive);
    }
    return cost;
}

void PickSrcCompany::showCosts() {
    setBaseCostText(money(mRealCost));
    setTotalCostText(money(mRealCost));
}

void PickSrcCompany::processOrderObject(platform::Object* o) {
    int32_t event = QLZRules::CONFIRM_OFF;
    std::shared_ptr<gui::Building> b = currentMode() == PICK_DEST_COMPANY ? buildingOf(o) : nullptr;
    if (b && b->getCompany()) {
        // Stored before the tests, since the price and the tests read these fields; a refused pick
        // stays stored with CONFIRM off. Funds come before ownership, so a rival's company that is
        // also too dear is answered with the funds refusal.
        mSourceBuilding = mDestBuilding = b;
        mSourceCompany = mDestCompany = b->getCompany();
        mRealCost = computeAdjustedCost();
        showCosts();
        if (!mCorp || !mCorp->canAfford(mRealCost)) {
            showMessage(id::OrderID::ERR_CANT_AFFORD);
        } else if (mSourceCompany->getOwner() != mPlayer) {
            showMessage(id::OrderID::ERR_PICK_YOUR_OWN_COMPANY);
        } else {
            switch (mSourceBuilding->canAddNewDept(mOrderID)) {
                case gui::Building::TOO_MANY_DEPTS:
                    showMessage(id::OrderID::ERR_TOO_MANY_DEPARTMENTS);
                    break;
                case gui::Building::TWO_ADMINS_ERROR:
                    showMessage(id::OrderID::ERR_CANT_HAVE_2_ADMIN);
                    break;
                default:
                    event = QLZRules::CONFIRM_ON;
                    break;
            }
        }
    }
    sendToEditor(event);
}

std::shared_ptr<Order> PickSrcCompany::doCreateOrder() {
    if (!mSourceCompany || !mSourceBuilding) return nullptr;
    mSourceBuilding->addNewDept(mOrderID);
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return OrderMaker::baseOrder(mOrderID, mExecutive ? mExecutive->getID() : -1, mSourceCompany->getID());
}

}  // namespace vrk::ge::orders
