/*
 * Builds the order that trains one of the player's executives, with a slider for the experience
 * bought. The base class handles the clicks and calls keepPick, then acceptExecutive once the pick
 * passes its checks. Slider changes refresh the cost texts, and doCreateOrder charges for the
 * final value.
 */
#include "vrk/ge/orders/ExecutiveTraining.h"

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

VRK_REGISTER_ORDER_BUILDER(ExecutiveTraining);

void ExecutiveTraining::setupModes() {
    mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_EXEC};
    mRealCost = OrderCosts::modifyCost(mBaseCost, mExecutive);
    setTotalCostText(money(mRealCost));
}

void ExecutiveTraining::keepPick(const std::shared_ptr<gui::Building>& b, Executive* e) {
    mDestBuilding = b;
    mDestCompany = e->getCompany();
}

void ExecutiveTraining::acceptExecutive() {
    pickInstructions(true);
    try {
        const int64_t spend = mCorp ? mCorp->howMuchCanISpend() : 0;
        // With 1500 to spend and an adjusted base cost of 500, the slider ends at 1000 / 50 = 20.
        // The clamp raises low or negative results to 10, keeping the range valid, and runs in 64
        // bits before the narrowing cast.
        const int64_t last = (spend - OrderCosts::modifyCost(mBaseCost, mExecutive)) / COST_PER_XP;
        setSliderValue(MIN_XP);
        showSlider(MIN_XP, static_cast<int32_t>(std::clamp<int64_t>(last, MIN_XP, MAX_XP)),
                   util::StrMgr::get(id::StringID::XP).value_or(""));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), ex.what(), 0);
    }
}

// Before the executive's adjustment, 15 points show a total of 750 and a spend of 250, the part
// above the 10-point minimum.
void ExecutiveTraining::updateSliderText(int32_t v) {
    try {
        sendToEditor(QLZRules::SET_SECONDARY_TEXT, std::to_string(v));
        sendToEditor(QLZRules::SET_SPEND_TEXT,
                     money(OrderCosts::modifyCost(COST_PER_XP * v - COST_PER_XP * MIN_XP, mExecutive)));
        setTotalCostText(money(OrderCosts::modifyCost(COST_PER_XP * v, mExecutive)));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), ex.what(), 0);
    }
}

std::shared_ptr<Order> ExecutiveTraining::doCreateOrder() {
    if (!mDestCompany || !mDestExecutive) return nullptr;
    auto order = orderOrNull([&] {
        return OrderMaker::execTraining(execId(), mDestCompany->getID(), mSliderValue, sourceDeptId(),
                                        mDestExecutive->getID());
    });
    // sourceDeptId throws without a department and orderOrNull turns that into null. Leaving here
    // keeps a failed order from marking the executive used or adding to the outlay.
    if (!order) return nullptr;
    mRealCost = OrderCosts::modifyCost(COST_PER_XP * mSliderValue, mExecutive);
    markUsed(mDestExecutive);
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return order;
}

}  // namespace vrk::ge::orders
