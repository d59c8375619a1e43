#include "vrk/ge/orders/Theft.h"

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(Theft);

int32_t Theft::deptRefusal(int32_t type) const {
    switch (type) {
        case Company::PRODUCT:
        case Company::MARKETING:
        case Company::ADMIN:
        case Company::HR:
        case Company::ACQUISITIONS:
            return id::OrderID::ERR_THEFT_ONLY_ON;
        default:
            break;
    }
    if (mDestCompany->getOwner() == Corporation::STARTUP && type != Company::RES_AND_DEV) {
        return id::OrderID::ERR_ONLY_STEAL_FROM_RND;
    }
    return -1;
}

std::shared_ptr<Order> Theft::doCreateOrder() {
    const int32_t dept = securityDeptId();
    const int32_t target = targetDeptId();
    if (dept < 0 || target < 0) return nullptr;
    mRealCost = costWithSteps(mSliderValue);
    auto order = OrderMaker::theft(execId(), mDestCompany->getID(), dept, target, mRealCost);
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return order;
}

}  // namespace vrk::ge::orders
