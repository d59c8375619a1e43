/*
 * Decides which departments can be stolen from and passes the picked values on to the order maker.
 */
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
    // Reached by types that passed the switch: a startup's legal department gets this message, its
    // marketing department the one above.
    if (mDestCompany->getOwner() == Corporation::STARTUP && type != Company::RES_AND_DEV) {
        return id::OrderID::ERR_ONLY_STEAL_FROM_RND;
    }
    return -1;
}

std::shared_ptr<Order> Theft::make(int32_t e, int32_t c, int32_t d, int32_t cost, int32_t t) const {
    // Here t goes before cost; both are int32_t, so a mix-up would compile unnoticed.
    return OrderMaker::theft(e, c, d, t, cost);
}

}  // namespace vrk::ge::orders
