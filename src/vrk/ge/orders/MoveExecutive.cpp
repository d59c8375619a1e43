/*
 * Picks the destination first and the executive last: an administration department, then the
 * person who is to fill it. keepPick notes the company he works for at that moment, and
 * doCreateOrder needs it together with the destination company and the executive.
 */
#include "vrk/ge/orders/MoveExecutive.h"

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

VRK_REGISTER_ORDER_BUILDER(MoveExecutive);

void MoveExecutive::setupModes() { mMode = {PICK_DEST_COMPANY, PICK_DEST_DEPT, PICK_DEST_EXEC}; }

void MoveExecutive::keepPick(const std::shared_ptr<gui::Building>&, Executive* e) { mExecCompany = e->getCompany(); }

std::shared_ptr<Order> MoveExecutive::doCreateOrder() {
    if (!mExecCompany || !mDestCompany || !mDestExecutive) return nullptr;
    auto order = orderOrNull([&] {
        return OrderMaker::moveExec(execId(), mExecCompany->getID(), mDestCompany->getID(),
                                    deptId(mDestCompany, mDestDepts));
    });
    // Marked only once the order exists, so a failed attempt leaves him free for another order.
    if (order) markUsed(mDestExecutive);
    return order;
}

}  // namespace vrk::ge::orders
