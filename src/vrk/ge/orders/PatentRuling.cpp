/*
 * Builds an order from a single company click: the price is fixed while the steps are set up, the
 * click keeps or drops the source and switches CONFIRM, and the legal departments are gathered
 * when the order is made.
 */
#include "vrk/ge/orders/PatentRuling.h"

#include "platform/Collections.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(PatentRuling);

void PatentRuling::setupModes() {
    mMode = {PICK_SOURCE_COMPANY};
    mRealCost = OrderCosts::modifyCost(mBaseCost, mExecutive);
    setTotalCostText(money(mRealCost));
}

void PatentRuling::processOrderObject(platform::Object* o) {
    if (currentMode() != PICK_SOURCE_COMPANY) return;
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (!b) return;
    sendToEditor(pickOwnSource(b) ? QLZRules::CONFIRM_ON : QLZRules::CONFIRM_OFF);
}

std::shared_ptr<Order> PatentRuling::doCreateOrder() {
    if (!mSourceCompany) return nullptr;
    const std::vector<int32_t> depts = freeDeptsOfType(Company::LEGAL);
    std::shared_ptr<Order> order =
        OrderMaker::patentRuling(execId(), mSourceCompany->getID(), std::make_shared<platform::IntArray>(depts));
    // The outlay grows here and not at the click, so a pick changed or abandoned before this
    // commits nothing.
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return order;
}

}  // namespace vrk::ge::orders
