/*
 * Takes a security department, then a company that stands for its corporation. pickTarget passes
 * its verdict on the company to answerTarget, with -1 for accepted, and doCreateOrder looks the
 * corporation up again from mDestCompany.
 */
#include "vrk/ge/orders/LeakEvidence.h"

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/screens/VCGame.h"

namespace vrk::ge::orders {

using id::OrderID;

VRK_REGISTER_ORDER_BUILDER(LeakEvidence);

void LeakEvidence::setupModes() { mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_COMPANY}; }

void LeakEvidence::pickTarget(platform::Object* o) {
    if (!takeTargetCompany(o)) return;
    const Corporation* corp = mDestCompany->getCorp();
    if (mDestCompany->getOwner() == mPlayer) {
        answerTarget(OrderID::ERR_PICK_ENEMY_COMPANY);
    } else if (mDestCompany->isLockdown()) {
        answerTarget(OrderID::ERR_CANT_SEC_ATTACK_IF_LOCKDOWN);
    } else {
        // A company of no corporation gets the same refusal as one without evidence; the null test
        // must stay ahead of getIndex.
        answerTarget(corp && screens::VCGame::anyEvidenceOn(corp->getIndex()) ? -1 : OrderID::ERR_NO_EVIDENCE);
    }
}

std::shared_ptr<Order> LeakEvidence::doCreateOrder() {
    const int32_t dept = securityDeptId();
    const Corporation* corp = mDestCompany ? mDestCompany->getCorp() : nullptr;
    if (dept < 0 || !corp || !mSourceCompany) return nullptr;
    return OrderMaker::leakEvidence(execId(), mSourceCompany->getID(), dept, corp->getIndex());
}

}  // namespace vrk::ge::orders
