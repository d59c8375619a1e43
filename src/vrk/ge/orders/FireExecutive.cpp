/*
 * Builds the order that dismisses one of the player's executives. The base class runs the clicks
 * and checks, and doCreateOrder uses the company that keepPick stored.
 */
#include "vrk/ge/orders/FireExecutive.h"

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(FireExecutive);

void FireExecutive::setupModes() { mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_EXEC}; }

// The executive may run a company above the clicked one, so the target is taken from him. fireExec
// receives that company's id and no executive id.
void FireExecutive::keepPick(const std::shared_ptr<gui::Building>& b, Executive* e) {
    mDestBuilding = b;
    mDestCompany = e->getCompany();
}

std::shared_ptr<Order> FireExecutive::doCreateOrder() {
    if (!mDestCompany || !mDestExecutive) return nullptr;
    auto order = orderOrNull([&] { return OrderMaker::fireExec(execId(), mDestCompany->getID(), sourceDeptId()); });
    if (order) markUsed(mDestExecutive);
    return order;
}

}  // namespace vrk::ge::orders
