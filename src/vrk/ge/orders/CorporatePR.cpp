/*
 * Sells stock price points at COST_PER_POINT each, with the slider value as the number of points.
 * The discount is worked out afresh at each use, for the texts, the limit and the booked cost.
 */
#include "vrk/ge/orders/CorporatePR.h"

#include <exception>

#include "vrk/ge/Corporation.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(CorporatePR);

void CorporatePR::updateSliderText(int32_t v) {
    try {
        sendToEditor(QLZRules::SET_SECONDARY_TEXT, std::to_string(v) + "%");
        // The first point is taken off before the discount: v = 4 passes 1500 here and 2000 for
        // the total.
        sendToEditor(QLZRules::SET_SPEND_TEXT,
                     money(OrderCosts::modifyCost(COST_PER_POINT * v - COST_PER_POINT, mExecutive)));
        setTotalCostText(money(OrderCosts::modifyCost(COST_PER_POINT * v, mExecutive)));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("updateSliderText() ") + ex.what(), 0);
    }
}

void CorporatePR::processOrderObject(gui::VButton& b) {
    if (!enterSourceDeptStep()) return;
    pickSourceDeptWithSteps(b, [this] {
        const int32_t minimum = OrderCosts::modifyCost(COST_PER_POINT, mExecutive);
        return ((mCorp ? mCorp->howMuchCanISpend() : 0) - minimum) / COST_PER_POINT;
    });
}

std::shared_ptr<Order> CorporatePR::doCreateOrder() {
    return orderOrNull([this] {
        const int32_t dept = deptId(mSourceCompany, mSourceDepts);
        auto order = OrderMaker::corporatePR(execId(), mSourceCompany->getID(), mSliderValue, dept);
        // Discounts the whole product at once, as the total text does, so the booked cost equals
        // the one shown.
        mRealCost = OrderCosts::modifyCost(COST_PER_POINT * mSliderValue, mExecutive);
        if (mCorp) mCorp->addToOutlay(mRealCost);
        return order;
    });
}

}  // namespace vrk::ge::orders
