#include "vrk/ge/orders/BuyBackStock.h"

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

VRK_REGISTER_ORDER_BUILDER(BuyBackStock);

namespace {
constexpr int32_t SHARES_PER_STEP = 100;
constexpr int32_t PERCENT_PER_STEP = 10;
}  // namespace

void BuyBackStock::init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building, int32_t orderId,
                        Executive* exec) {
    PickSrcDept::init(parent, building, orderId, exec);
    mCashIncrement = OrderCosts::modifyCost(SHARES_PER_STEP * (mCorp ? mCorp->getStockPrice() : 0), mExecutive);
    showBothCosts(money(mCashIncrement));
}

void BuyBackStock::updateSliderText(int32_t v) {
    try {
        sendToEditor(QLZRules::SET_SECONDARY_TEXT, std::to_string(PERCENT_PER_STEP * v) + "%");
        sendToEditor(QLZRules::SET_SPEND_TEXT, money(mCashIncrement * (v - 1)));
        setTotalCostText(money(v * mCashIncrement));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("updateSliderText() ") + ex.what(), 0);
    }
}

void BuyBackStock::processOrderObject(gui::VButton& b) {
    if (!enterSourceDeptStep()) return;
    const int32_t slot = b.getValue();
    if (sourceDeptType(slot) != Company::ACQUISITIONS) {
        refuseDept(id::OrderID::ERR_YOU_NEED_ACQUISITIONS);
        sendToEditor(QLZRules::CONFIRM_OFF);
        return;
    }
    acceptSourceDept(b, slot);
    try {
        // A stock price that makes a step worth nothing leaves one step to buy.
        const int32_t spendable = mCorp ? mCorp->howMuchCanISpend() : 0;
        const int32_t steps = mCashIncrement > 0 ? (spendable - mCashIncrement) / mCashIncrement : 1;
        const int32_t top = std::clamp(steps, 1, MAX_STEPS);
        setSliderValue(1);
        showSlider(1, top, util::StrMgr::get(id::StringID::RAISE_STOCK_VALUE).value_or(""));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("processOrderObject() ") + ex.what(), 0);
    }
    sendToEditor(QLZRules::CONFIRM_ON);
}

std::shared_ptr<Order> BuyBackStock::doCreateOrder() {
    try {
        const int32_t dept = deptId(mSourceCompany, mSourceDepts);
        auto order = OrderMaker::buyBackStock(execId(), mSourceCompany->getID(), dept, mSliderValue);
        mRealCost = mSliderValue * mCashIncrement;
        if (mCorp) mCorp->addToOutlay(mRealCost);
        return order;
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("doCreateOrder() ") + ex.what(), 0);
        return nullptr;
    }
}

}  // namespace vrk::ge::orders
