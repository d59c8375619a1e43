/*
 * Needs no clicks: the builder prices the free computer cores at the start, enables CONFIRM and
 * collects the cores into the order.
 */
#include "vrk/ge/orders/NetworkFirewall.h"

#include "platform/Collections.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(NetworkFirewall);

void NetworkFirewall::init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building, int32_t orderId,
                           Executive* exec) {
    // Must run before the count, since freeDeptsOfType starts from the source building. With 3
    // free cores the cost becomes 3 * 100 = 300.
    OwnDeptOrder::init(parent, building, orderId, exec);
    // The amount recorded, not the catalogue's, so that the editor shows what is paid.
    mRealCost = COST_PER_CORE * static_cast<int32_t>(freeDeptsOfType(Company::COMPUTER_CORE).size());
    setBaseCostText(money(mRealCost));
    setTotalCostText(money(mRealCost));
}

void NetworkFirewall::setupModes() {
    mMode.clear();
    sendToEditor(QLZRules::CONFIRM_ON);
}

std::shared_ptr<Order> NetworkFirewall::doCreateOrder() {
    if (!mSourceCompany) return nullptr;
    // Collected afresh, so the recorded cost matches the cores that go into this order even if
    // some were used since init.
    const std::vector<int32_t> cores = freeDeptsOfType(Company::COMPUTER_CORE);
    mRealCost = COST_PER_CORE * static_cast<int32_t>(cores.size());
    return OrderMaker::networkFirewall(execId(), mSourceCompany->getID(), std::make_shared<platform::IntArray>(cores));
}

}  // namespace vrk::ge::orders
