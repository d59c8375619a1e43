/*
 * Builds the sabotage order from a security department, a target department and the money set on
 * the slider. The virtual make creates the order itself, so a derived kind can change the order
 * and keep the checks and the payment.
 */
#include "vrk/ge/orders/Sabotage.h"

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(Sabotage);

void Sabotage::setupModes() { mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_COMPANY, PICK_DEST_DEPT}; }

std::shared_ptr<Order> Sabotage::make(int32_t e, int32_t c, int32_t d, int32_t cost, int32_t t) const {
    return OrderMaker::sabotage(e, c, d, cost, t);
}

std::shared_ptr<Order> Sabotage::doCreateOrder() {
    const int32_t dept = securityDeptId();
    const Dept* target = mDestCompany && !mDestDepts.empty() ? mDestCompany->getDeptAt(mDestDepts.front()) : nullptr;
    if (dept < 0 || !target) return nullptr;
    // The slider is read when the order is made, and the same sum goes into the order and the
    // outlay. The outlay is raised after make, so an exception there reserves nothing.
    mRealCost = costWithSteps(mSliderValue);
    auto order = make(execId(), mDestCompany->getID(), dept, mRealCost, target->getID());
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return order;
}

}  // namespace vrk::ge::orders
