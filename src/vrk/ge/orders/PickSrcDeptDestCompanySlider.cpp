/*
 * Handles the orders where extra cash buys a better chance: a security department of the player's
 * acts on a rival company, and a slider sets the spending. init gives the order its starting
 * chance and step sizes, acceptTarget works out how far the slider may go, updateSliderText turns
 * a slider value into chance and price, and doCreateOrder prices the final value by the same
 * formula. The init values must be in place before a target is picked.
 */
#include "vrk/ge/orders/PickSrcDeptDestCompanySlider.h"

#include <algorithm>
#include <exception>

#include "vrk/ge/Corporation.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/resolve/CriminalOrders.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(PickSrcDeptDestCompanySlider);

namespace {
constexpr int32_t INVISIBLE_FIREBOMB_PENALTY = 20;
}

void PickSrcDeptDestCompanySlider::init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building,
                                        int32_t orderId, Executive* exec) {
    PickSrcDeptDestCompany::init(parent, building, orderId, exec);
    switch (mOrderID) {
        case OrderConstants::FIREBOMB:
            mStartSuccess = 70;
            mCashIncrement = 500;
            mPercentIncrement = 10;
            break;
        case OrderConstants::INFILTRATE_COMP:
            mStartSuccess = 60;
            mCashIncrement = 100;
            mPercentIncrement = 10;
            break;
        default:
            // Both increments are divisors in acceptTarget, so they must not be 0 even for an
            // order without a case.
            mStartSuccess = mCashIncrement = mPercentIncrement = 1;
            break;
    }
}

void PickSrcDeptDestCompanySlider::updateSliderText(int32_t v) {
    try {
        // For a firebomb on a visible company, value 2 shows 70 + 2 * 10 = 90%, and a spend of
        // 1000 before modifyCost. The total prices base and extra cash together.
        sendToEditor(QLZRules::SET_SECONDARY_TEXT, std::to_string(mSuccess + v * mPercentIncrement) + "%");
        sendToEditor(QLZRules::SET_SPEND_TEXT, money(resolve::CriminalOrders::modifyCost(v * mCashIncrement, mExecutive)));
        setTotalCostText(money(resolve::CriminalOrders::modifyCost(mBaseCost + v * mCashIncrement, mExecutive)));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("updateSliderText() ") + ex.what(), 0);
    }
}

void PickSrcDeptDestCompanySlider::processOrderObject(platform::Object* o) {
    switch (currentMode()) {
        case PICK_SOURCE_COMPANY:
            if (pickOwnSource(o) != Pick::NONE) sendToEditor(QLZRules::CONFIRM_OFF);
            return;
        case PICK_DEST_COMPANY:
            break;
        default:
            return;
    }
    std::shared_ptr<gui::Building> b = buildingOf(o);
    int32_t refusal = -1;
    if (b && b->getCompany()) {
        mDestBuilding = b;
        mDestCompany = b->getCompany();
        if (mDestCompany->getOwner() == mPlayer) {
            refusal = id::OrderID::ERR_PICK_ENEMY_COMPANY;
        } else if (mDestCompany->isLockdown()) {
            refusal = id::OrderID::ERR_CANT_SEC_ATTACK_IF_LOCKDOWN;
        } else if (mOrderID == OrderConstants::INFILTRATE_COMP && mDestCompany->isVisibleTo(mPlayer)) {
            refusal = id::OrderID::ERR_COMPANY_ALREADY_VISIBLE;
        } else {
            acceptTarget();
            return;
        }
        showMessage(refusal);
        mDestBuilding = nullptr;
        mDestCompany = nullptr;
    }
    pickInstructions(false);
    sendToEditor(QLZRules::CONFIRM_OFF);
}

void PickSrcDeptDestCompanySlider::acceptTarget() {
    pickInstructions(true);
    mSuccess = mStartSuccess;
    // A hidden target lowers the start from 70 to 50, so value 2 then gives 70%.
    if (mOrderID == OrderConstants::FIREBOMB && !mDestCompany->isVisibleTo(mPlayer)) {
        mSuccess -= INVISIBLE_FIREBOMB_PENALTY;
    }
    const int32_t spendable = mCorp ? mCorp->howMuchCanISpend() : 0;
    // Whole steps left after the base price: with 2600 to spend, a base price of 1000 and steps of
    // 500, 1600 / 500 gives 3. A base price above the funds can make this negative, which the max
    // below turns into 0.
    const int32_t affordable =
        (spendable - resolve::CriminalOrders::modifyCost(mBaseCost, mExecutive)) / mCashIncrement;
    // Steps past this would carry the chance over MAX_SUCCESS; the smaller of cap and funds sets
    // the slider's end.
    const int32_t cap = (MAX_SUCCESS - mSuccess) / mPercentIncrement;
    const int32_t steps = std::max(0, affordable > cap ? cap : affordable);
    // Put back to 0 so that a value chosen for an earlier target isn't carried to this one.
    setSliderValue(0);
    showSlider(0, steps, util::StrMgr::get(id::StringID::SUCCESS).value_or(""));
    sendToEditor(QLZRules::CONFIRM_ON);
}

void PickSrcDeptDestCompanySlider::processOrderObject(gui::VButton& b) {
    if (!enterSourceDeptStep()) return;
    const int32_t slot = b.getValue();
    if (sourceDeptType(slot) == Company::SECURITY) {
        acceptSourceDept(b, slot);
    } else {
        refuseDept(id::OrderID::ERR_YOU_NEED_SECURITY);
    }
}

std::shared_ptr<Order> PickSrcDeptDestCompanySlider::doCreateOrder() {
    return orderOrNull([this]() -> std::shared_ptr<Order> {
        const int32_t dept = deptId(mSourceCompany, mSourceDepts);
        if (!mDestCompany) throw platform::NullPointerException("no target company");
        // A negative slider value counts as no extra cash.
        mRealCost = resolve::CriminalOrders::modifyCost(mBaseCost + std::max(0, mSliderValue) * mCashIncrement,
                                                        mExecutive);
        std::shared_ptr<Order> order;
        switch (mOrderID) {
            case OrderConstants::FIREBOMB:
                order = OrderMaker::firebomb(execId(), mDestCompany->getID(), dept, mRealCost);
                break;
            case OrderConstants::INFILTRATE_COMP:
                order = OrderMaker::infiltrateCompany(execId(), mDestCompany->getID(), dept, mRealCost);
                break;
            default:
                return nullptr;
        }
        // The outlay takes the same amount the order carries; an unlisted order has returned
        // before this.
        if (mCorp) mCorp->addToOutlay(mRealCost);
        return order;
    });
}

}  // namespace vrk::ge::orders
