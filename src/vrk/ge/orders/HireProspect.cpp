/*
 * Four clicks lead to a hire: source company, source department, destination company, destination
 * department. destDeptRefusal judges the last of them, and destDeptAccepted then sends the editor
 * the request for the hiring dialog. The prospect must be in mNewExec before doCreateOrder runs,
 * which prices him by level and adds the price to the corporation's outlay.
 */
#include "vrk/ge/orders/HireProspect.h"

#include "vrk/ge/Corporation.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/resolve/RegularOrders.h"
#include "vrk/ge/screens/HireProspectScreen.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(HireProspect);

using id::OrderID;

void HireProspect::setupModes() {
    mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_COMPANY, PICK_DEST_DEPT};
}

std::shared_ptr<screens::HireProspectScreen> HireProspect::dialog() const {
    const std::shared_ptr<gui::VContainer> game = mParent ? mParent->getParent() : nullptr;
    return std::dynamic_pointer_cast<screens::HireProspectScreen>(game ? game->getComponent("HIRE PROSPECT") : nullptr);
}

// Returns -1 to accept, or the message to show. The ownership test comes first because the later
// tests read mDestCompany; a missing dialog is logged and then refused as if no prospect were
// left.
int32_t HireProspect::destDeptRefusal(int32_t slot) const {
    if (!mDestCompany || mDestCompany->getOwner() != mPlayer) return OrderID::ERR_PICK_YOUR_OWN_COMPANY;
    if (!mDestCompany->canPlaceExec()) return OrderID::ERR_YOU_NEED_EMPTY_ADMIN;
    if (mDestCompany->getDeptTypeAt(slot) != Company::ADMIN) return OrderID::ERR_YOU_NEED_ADMIN;
    const auto hiring = dialog();
    if (!hiring) util::Debug::out(tag(), "no hiring dialog in the game screen", 0);
    if (!hiring || !hiring->hasProspectToChoose()) return OrderID::ERR_NO_PROSPECT_TO_HIRE;
    return -1;
}

void HireProspect::destDeptAccepted() { sendToEditor(QLZRules::HIRE_PROSPECT); }

std::shared_ptr<Order> HireProspect::doCreateOrder() {
    if (!mNewExec || !mDestCompany) return nullptr;
    const int32_t cost =
        OrderCosts::modifyCost(resolve::RegularOrders::HIRE_COST_PER_LEVEL * mNewExec->getLevel(), mExecutive);
    auto order = orderOrNull([&] {
        return OrderMaker::hireProspect(execId(), mDestCompany->getID(), deptId(mSourceCompany, mSourceDepts),
                                        mNewExec->getID());
    });
    // The outlay is touched only after this test, so an order that could not be made reserves no
    // money.
    if (!order) return nullptr;
    mRealCost = cost;
    // The resolver charges the same amount: the round's outlay holds it from now on.
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return order;
}

}  // namespace vrk::ge::orders
