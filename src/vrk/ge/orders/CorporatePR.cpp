#include "vrk/ge/orders/CorporatePR.h"

#include <algorithm>
#include <exception>

#include "vrk/ge/Corporation.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(CorporatePR);

void CorporatePR::updateSliderText(int32_t v) {
    try {
        sendToEditor(QLZRules::SET_SECONDARY_TEXT, std::to_string(v) + "%");
        sendToEditor(QLZRules::SET_SPEND_TEXT,
                     money(OrderCosts::modifyCost(COST_PER_POINT * v - COST_PER_POINT, mExecutive)));
        setTotalCostText(money(OrderCosts::modifyCost(COST_PER_POINT * v, mExecutive)));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("updateSliderText() ") + ex.what(), 0);
    }
}

void CorporatePR::processOrderObject(gui::VButton& b) {
    if (!enterSourceDeptStep()) return;
    const int32_t slot = b.getValue();
    if (sourceDeptType(slot) != Company::MARKETING) {
        refuseDept(id::OrderID::ERR_YOU_NEED_MARKETING);
        sendToEditor(QLZRules::CONFIRM_OFF);
        return;
    }
    acceptSourceDept(b, slot);
    try {
        const int32_t minimum = OrderCosts::modifyCost(COST_PER_POINT, mExecutive);
        const int32_t spendable = mCorp ? mCorp->howMuchCanISpend() : 0;
        const int32_t top = std::clamp((spendable - minimum) / COST_PER_POINT, 1, MAX_POINTS);
        setSliderValue(1);
        showSlider(1, top, util::StrMgr::get(id::StringID::RAISE_STOCK_VALUE).value_or(""));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("processOrderObject() ") + ex.what(), 0);
    }
    sendToEditor(QLZRules::CONFIRM_ON);
}

std::shared_ptr<Order> CorporatePR::doCreateOrder() {
    try {
        const int32_t dept = deptId(mSourceCompany, mSourceDepts);
        auto order = OrderMaker::corporatePR(execId(), mSourceCompany->getID(), mSliderValue, dept);
        mRealCost = OrderCosts::modifyCost(COST_PER_POINT * mSliderValue, mExecutive);
        if (mCorp) mCorp->addToOutlay(mRealCost);
        return order;
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("doCreateOrder() ") + ex.what(), 0);
        return nullptr;
    }
}

}  // namespace vrk::ge::orders
