/*
 * Takes a security department and then an executive as target, and turns them into an order whose
 * discounted cost is held in the corporation's outlay.
 */
#include "vrk/ge/orders/InvestigateExec.h"

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/resolve/CriminalOrders.h"
#include "vrk/ge/screens/VCGame.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(InvestigateExec);

void InvestigateExec::setupModes() { mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_EXEC}; }

// Both mDestExecutive and mDestCompany must be set before the call; -1 accepts the target.
int32_t InvestigateExec::executiveRefusal() const {
    if (screens::VCGame::isExecUsed(mDestExecutive->getID())) return id::OrderID::ERR_ONLY_ONE_PER_TURN;
    if (mDestCompany->isLockdown()) return id::OrderID::ERR_CANT_SEC_ATTACK_IF_LOCKDOWN;
    return -1;
}

std::shared_ptr<Order> InvestigateExec::doCreateOrder() {
    auto order = executiveOrder(&OrderMaker::investigate, true);
    if (!order) return nullptr;
    mRealCost = resolve::CriminalOrders::modifyCost(mBaseCost, mExecutive);
    // Reached only with an order in hand, so a failed attempt leaves the outlay as it was.
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return order;
}

}  // namespace vrk::ge::orders
