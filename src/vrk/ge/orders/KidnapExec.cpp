/*
 * Reuses the assassination builder and supplies, through make, the call that creates a kidnapping
 * order instead.
 */
#include "vrk/ge/orders/KidnapExec.h"

#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(KidnapExec);

std::shared_ptr<Order> KidnapExec::make(int32_t e, int32_t c, int32_t d, int32_t cost, int32_t x) const {
    return OrderMaker::kidnapExec(e, c, d, cost, x);
}

}  // namespace vrk::ge::orders
