/*
 * Builds the order that looks for new executives, from one human-resources department and a slider
 * for how many. The department button does most of the work: it checks the slot, opens the slider
 * and allows confirmation. doCreateOrder then uses the slider value for both the order and the
 * outlay.
 */
#include "vrk/ge/orders/FindProspect.h"

#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(FindProspect);

// With 3000 to spend and an adjusted base cost of 500, cash allows 2500 / 500 = 5; if 3 executives
// are available the result is 3. That limit comes after the clamp so that 0 available gives 0.
int32_t FindProspect::lastStep() const {
    const int64_t spend = mCorp ? mCorp->howMuchCanISpend() : 0;
    const int64_t byCash = (spend - OrderCosts::modifyCost(mBaseCost, mExecutive)) / COST_PER_PROSPECT;
    const int32_t last = static_cast<int32_t>(std::clamp<int64_t>(byCash, 1, MAX_PROSPECTS));
    return std::min(last, Executive::numExecsAvailable());
}

void FindProspect::processOrderObject(gui::VButton& b) {
    if (!enterSourceDeptStep()) return;
    const int32_t slot = b.getValue();
    int32_t refusal = -1;
    if (sourceDeptType(slot) != Company::HR) {
        // Short cash never causes the refusal below, since the cash limit is at least 1; only a
        // lack of available executives does.
        refusal = id::OrderID::ERR_YOU_NEED_HR;
    } else if (lastStep() < 1) {
        refusal = id::OrderID::ERR_NO_PROSPECTS_LEFT;
    }
    if (refusal >= 0) {
        refuseDept(refusal);
        sendToEditor(QLZRules::CONFIRM_OFF);
        return;
    }
    acceptSourceDept(b, slot);
    try {
        setSliderValue(1);
        showSlider(1, lastStep(), util::StrMgr::get(id::StringID::PROSPECTS).value_or(""));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), ex.what(), 0);
    }
    sendToEditor(QLZRules::CONFIRM_ON);
}

// Before adjustment, 4 prospects show a total of 2000 and a spend of 1500, leaving out the first
// one.
void FindProspect::updateSliderText(int32_t v) {
    try {
        sendToEditor(QLZRules::SET_SECONDARY_TEXT, std::to_string(v));
        sendToEditor(QLZRules::SET_SPEND_TEXT,
                     money(OrderCosts::modifyCost(COST_PER_PROSPECT * v - COST_PER_PROSPECT, mExecutive)));
        setTotalCostText(money(OrderCosts::modifyCost(COST_PER_PROSPECT * v, mExecutive)));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), ex.what(), 0);
    }
}

std::shared_ptr<Order> FindProspect::doCreateOrder() {
    if (!mSourceCompany) return nullptr;
    auto order = orderOrNull([&] {
        return OrderMaker::findProspect(execId(), mSourceCompany->getID(), mSliderValue,
                                        deptId(mSourceCompany, mSourceDepts));
    });
    // A failed order must leave the corporation's outlay untouched, so the cost is added after
    // this test.
    if (!order) return nullptr;
    mRealCost = OrderCosts::modifyCost(mSliderValue * mBaseCost, mExecutive);
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return order;
}

}  // namespace vrk::ge::orders
