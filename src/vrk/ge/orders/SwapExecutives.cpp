/*
 * Collects two executives and makes the order that exchanges their companies. executiveRefusal
 * vets the picks, doCreateOrder sends the ids of the companies rather than of the executives, and
 * doCreateHistory records the people involved.
 */
#include "vrk/ge/orders/SwapExecutives.h"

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

VRK_REGISTER_ORDER_BUILDER(SwapExecutives);

void SwapExecutives::setupModes() {
    mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_SOURCE_EXEC, PICK_DEST_EXEC};
}

int32_t SwapExecutives::executiveRefusal(const Executive* e) const {
    // One executive cannot change places with himself.
    if (currentMode() == PICK_DEST_EXEC && e == mSourceExecutive) return id::OrderID::ERR_ONLY_ONE_PER_TURN;
    // Whoever passes the identity test still has to meet the common rules of the base class.
    return ExecutiveBuilder::executiveRefusal(e);
}

std::shared_ptr<Order> SwapExecutives::doCreateOrder() {
    if (!mSourceExecutive || !mDestExecutive) return nullptr;
    auto order = orderOrNull([&] {
        return OrderMaker::swapExecs(execId(), mSourceExecutive->getCompany()->getID(),
                                     mDestExecutive->getCompany()->getID(), sourceDeptId());
    });
    if (!order) return nullptr;
    // Marked after the null check, so a failed order does not use up either executive.
    markUsed(mSourceExecutive);
    markUsed(mDestExecutive);
    return order;
}

std::shared_ptr<HistoryObject> SwapExecutives::doCreateHistory(const std::shared_ptr<Order>& order) {
    std::shared_ptr<HistoryObject> hist = ExecutiveBuilder::doCreateHistory(order);
    if (hist && mExecutive && mSourceExecutive && mDestExecutive) {
        // The source field holds the executive who issues the order, so the first of the two
        // swapped goes into mValue and the second into the destination field.
        hist->mSrcExecID = static_cast<int16_t>(mExecutive->getID());
        hist->setDestExecID(mDestExecutive->getID());
        hist->mValue = mSourceExecutive->getID();
    }
    return hist;
}

}  // namespace vrk::ge::orders
