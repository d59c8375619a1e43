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

int32_t Sabotage::targetDeptId() const {
    const Dept* d = mDestCompany && !mDestDepts.empty() ? mDestCompany->getDeptAt(mDestDepts.front()) : nullptr;
    return d ? d->getID() : -1;
}

std::shared_ptr<Order> Sabotage::doCreateOrder() {
    const int32_t dept = securityDeptId();
    const int32_t target = targetDeptId();
    if (dept < 0 || target < 0) return nullptr;
    mRealCost = costWithSteps(mSliderValue);
    auto order = OrderMaker::sabotage(execId(), mDestCompany->getID(), dept, mRealCost, target);
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return order;
}

}  // namespace vrk::ge::orders
