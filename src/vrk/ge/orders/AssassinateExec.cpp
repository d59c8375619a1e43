/*
 * Prices the order from the slider and books that cost on the corporation, leaving the order's
 * kind and the marking of its target to the virtual make() and marksTargetUsed().
 */
#include "vrk/ge/orders/AssassinateExec.h"

#include "vrk/ge/Corporation.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(AssassinateExec);

void AssassinateExec::setupModes() { mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_EXEC}; }

std::shared_ptr<Order> AssassinateExec::make(int32_t e, int32_t c, int32_t d, int32_t cost, int32_t x) const {
    return OrderMaker::assassinate(e, c, d, cost, x);
}

std::shared_ptr<Order> AssassinateExec::doCreateOrder() {
    const int32_t cost = costWithSteps(mSliderValue);
    auto order = executiveOrder([&](int32_t e, int32_t c, int32_t d, int32_t x) { return make(e, c, d, cost, x); },
                                marksTargetUsed());
    // Without a target or a security department there is no order, so nothing may reach the
    // outlay.
    if (!order) return nullptr;
    mRealCost = cost;
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return order;
}

}  // namespace vrk::ge::orders
