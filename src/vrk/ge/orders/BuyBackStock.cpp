/*
 * Sells the slider's steps at one price, mCashIncrement, which init() works out once from the
 * stock price. The texts, the number of steps on offer and the booked cost all use that figure, so
 * they agree with each other.
 */
#include "vrk/ge/orders/BuyBackStock.h"

#include <exception>

#include "vrk/ge/Corporation.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(BuyBackStock);

namespace {
constexpr int32_t SHARES_PER_STEP = 100;
constexpr int32_t PERCENT_PER_STEP = 10;
}  // namespace

void BuyBackStock::init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building, int32_t orderId,
                        Executive* exec) {
    PickSrcDept::init(parent, building, orderId, exec);
    // At a stock price of 30 a step is 3000 before the executive's discount; without a corporation
    // it is 0.
    mCashIncrement = OrderCosts::modifyCost(SHARES_PER_STEP * (mCorp ? mCorp->getStockPrice() : 0), mExecutive);
    showBothCosts(money(mCashIncrement));
}

void BuyBackStock::updateSliderText(int32_t v) {
    try {
        sendToEditor(QLZRules::SET_SECONDARY_TEXT, std::to_string(PERCENT_PER_STEP * v) + "%");
        // The first step is left out here: at 3000 a step, v = 3 shows 30%, 6000 spent and 9000 in
        // total.
        sendToEditor(QLZRules::SET_SPEND_TEXT, money(mCashIncrement * (v - 1)));
        setTotalCostText(money(v * mCashIncrement));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("updateSliderText() ") + ex.what(), 0);
    }
}

void BuyBackStock::processOrderObject(gui::VButton& b) {
    if (!enterSourceDeptStep()) return;
    // A stock price that makes a step worth nothing leaves one step to buy.
    pickSourceDeptWithSteps(b, [this] {
        const int32_t spendable = mCorp ? mCorp->howMuchCanISpend() : 0;
        // Counts steps beyond the first: 10000 to spend at 3000 a step gives 7000 / 3000 = 2.
        return mCashIncrement > 0 ? (spendable - mCashIncrement) / mCashIncrement : 1;
    });
}

std::shared_ptr<Order> BuyBackStock::doCreateOrder() {
    return orderOrNull([this] {
        const int32_t dept = deptId(mSourceCompany, mSourceDepts);
        auto order = OrderMaker::buyBackStock(execId(), mSourceCompany->getID(), dept, mSliderValue);
        mRealCost = mSliderValue * mCashIncrement;
        if (mCorp) mCorp->addToOutlay(mRealCost);
        return order;
    });
}

}  // namespace vrk::ge::orders
