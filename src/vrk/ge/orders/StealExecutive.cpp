/*
 * Guides the player through hiring away another player's executive and turns the choices into an
 * order. Accepting the executive sets the base cost and opens the slider, slider moves refresh the
 * texts, and doCreateOrder charges the same costWithSteps the total text shows, so acceptExecutive
 * has to run first.
 */
#include "vrk/ge/orders/StealExecutive.h"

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

VRK_REGISTER_ORDER_BUILDER(StealExecutive);

void StealExecutive::setupModes() {
    mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_COMPANY, PICK_DEST_DEPT, PICK_DEST_EXEC};
}

// Base and steps go through modifyCost together: for a level 3 executive and 4 steps it is given
// 450 + 200 = 650.
int32_t StealExecutive::costWithSteps(int32_t v) const {
    return OrderCosts::modifyCost(COST_PER_STEP * v + mBaseCost, mExecutive);
}

void StealExecutive::acceptExecutive() {
    pickInstructions(true);
    try {
        mBaseCost = BASE_PER_LEVEL * mDestExecutive->getLevel();
        const int64_t spend = mCorp ? mCorp->howMuchCanISpend() : 0;
        // With 1000 to spend and a base price of 300, (1000 - 300) / 50 allows 14 steps. A base
        // beyond the funds gives a negative number, which the clamp below turns into 0.
        const int64_t last = (spend - OrderCosts::modifyCost(mBaseCost, mExecutive)) / COST_PER_STEP;
        setSliderValue(0);
        showSlider(0, static_cast<int32_t>(std::clamp<int64_t>(last, 0, INT32_MAX)), "");
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), ex.what(), 0);
    }
}

void StealExecutive::updateSliderText(int32_t v) {
    try {
        sendToEditor(QLZRules::SET_SPEND_TEXT, money(OrderCosts::modifyCost(COST_PER_STEP * v, mExecutive)));
        setTotalCostText(money(costWithSteps(v)));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), ex.what(), 0);
    }
}

std::shared_ptr<Order> StealExecutive::doCreateOrder() {
    if (!mDestCompany || !mDestExecutive) return nullptr;
    mRealCost = costWithSteps(mSliderValue);
    auto order = orderOrNull([&] {
        return OrderMaker::stealExec(execId(), mDestCompany->getID(), sourceDeptId(), mDestExecutive->getID(),
                                     mRealCost);
    });
    if (!order) return nullptr;
    // The mark and the outlay follow the null check, so a failed order leaves neither behind.
    markUsed(mDestExecutive);
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return order;
}

std::shared_ptr<HistoryObject> StealExecutive::doCreateHistory(const std::shared_ptr<Order>& order) {
    std::shared_ptr<HistoryObject> hist = ExecutiveBuilder::doCreateHistory(order);
    // The victim is read from the executive's present company; without one the field keeps the
    // base class's value.
    const Company* from = mDestExecutive ? mDestExecutive->getCompany() : nullptr;
    const Corporation* corp = from ? from->getCorp() : nullptr;
    if (hist && corp) hist->mDestPlayer = static_cast<int16_t>(corp->getIndex());
    return hist;
}

}  // namespace vrk::ge::orders
