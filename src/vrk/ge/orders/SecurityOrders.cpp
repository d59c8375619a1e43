/*
 * Builds five security orders that share the same three steps and differ in whom they may target
 * and what they reserve. setupModes fixes mRealCost from the base cost and the executive,
 * pickTarget tests each clicked company, and doCreateOrder adds the stored cost to the outlay.
 */
#include "vrk/ge/orders/SecurityOrders.h"

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/resolve/CriminalOrders.h"

namespace vrk::ge::orders {

using id::OrderID;

VRK_REGISTER_ORDER_BUILDER(SecurityOrders);

void SecurityOrders::setupModes() {
    mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_COMPANY};
    mRealCost = resolve::CriminalOrders::modifyCost(mBaseCost, mExecutive);
    // The rules record a case's price in its history but never charge it: the editor shows
    // and reserves what the order takes.
    if (mOrderID == OrderConstants::CASE) {
        mRealCost = 0;
        setBaseCostText(money(0));
        setTotalCostText(money(0));
    }
}

void SecurityOrders::pickTarget(platform::Object* o) {
    // When no target company is taken from the click, no answer is given.
    if (!takeTargetCompany(o)) return;
    const bool mine = mDestCompany->getOwner() == mPlayer;
    const bool visible = mDestCompany->isVisibleTo(mPlayer);
    int32_t refusal = -1;
    switch (mOrderID) {
        case OrderConstants::CASE:
        case OrderConstants::INFILTRATE_GRD:
            // The first matching test gives the message. CASE needs a company the player cannot
            // see yet and INFILTRATE_GRD one already visible, so a visible rival in lockdown is
            // reported as already visible for CASE and as locked down for INFILTRATE_GRD.
            if (mine) {
                refusal = OrderID::ERR_PICK_ENEMY_COMPANY;
            } else if (mOrderID == OrderConstants::CASE && visible) {
                refusal = OrderID::ERR_COMPANY_ALREADY_VISIBLE;
            } else if (mOrderID == OrderConstants::INFILTRATE_GRD && !visible) {
                refusal = OrderID::ERR_COMPANY_NOT_VISIBLE;
            } else if (mDestCompany->isLockdown()) {
                refusal = OrderID::ERR_CANT_SEC_ATTACK_IF_LOCKDOWN;
            }
            break;
        default:
            // The remaining kinds protect a company, so ownership is their only condition here.
            if (!mine) refusal = OrderID::ERR_PICK_YOUR_OWN_COMPANY;
            break;
    }
    answerTarget(refusal);
}

std::shared_ptr<Order> SecurityOrders::doCreateOrder() {
    const int32_t dept = securityDeptId();
    if (!mDestCompany || dept < 0) return nullptr;
    const int32_t e = execId();
    const int32_t c = mDestCompany->getID();
    std::shared_ptr<Order> order;
    switch (mOrderID) {
        case OrderConstants::SECURITY_FORCE:
            order = OrderMaker::securityForce(e, c, dept);
            break;
        case OrderConstants::BODYGUARDS:
            order = OrderMaker::bodyguards(e, c, dept);
            break;
        case OrderConstants::LOCKDOWN:
            // Returning at once skips the outlay below, although mRealCost may hold a price from
            // setupModes.
            return OrderMaker::lockdown(e, c, dept);
        case OrderConstants::CASE:
            order = OrderMaker::caseComp(e, c, dept);
            break;
        case OrderConstants::INFILTRATE_GRD:
            order = OrderMaker::infiltrateBodyguard(e, c, dept);
            break;
        default:
            return nullptr;
    }
    // CASE comes through here too, but setupModes has set its cost to 0, so the outlay does not
    // grow. Unknown kinds have already returned null.
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return order;
}

}  // namespace vrk::ge::orders
