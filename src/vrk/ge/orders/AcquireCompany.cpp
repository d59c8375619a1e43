/*
 * Builds an acquisition order from the player's clicks: source company, source department, target
 * company, then a bid raised by the slider. A target click runs valueTarget, which leaves the
 * valuation in mCost and the size of the target's network in mChildrenCount; the slider text and
 * doCreateOrder work from these. Creating the order also counts its companies and its cost against
 * the round.
 */
#include "vrk/ge/orders/AcquireCompany.h"

#include <algorithm>
#include <exception>

#include "vrk/ge/Corporation.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/resolve/RegularOrders.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(AcquireCompany);

void AcquireCompany::setupModes() {
    mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_COMPANY};
    mRealCost = 0;
    mBaseCost = 0;
    showBothCosts("0");
}

void AcquireCompany::processOrderObject(gui::VButton& b) {
    if (enterSourceDeptStep()) pickSourceDept(b);
}

void AcquireCompany::processOrderObject(platform::Object* o) {
    const int32_t mode = currentMode();
    if (mode != PICK_SOURCE_COMPANY && mode != PICK_DEST_COMPANY) return;
    // Confirming stays off unless a target passes valueTarget, so a source click or a click on
    // something without a company also sends the off state.
    int32_t outcome = QLZRules::CONFIRM_OFF;
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (mode == PICK_SOURCE_COMPANY) {
        pickOwnSource(o);
    } else if (b && b->getCompany()) {
        mDestBuilding = b;
        mDestCompany = b->getCompany();
        int32_t refusal;
        try {
            refusal = valueTarget();
        } catch (const std::exception& ex) {
            util::Debug::out(tag(), std::string("processOrderObject() ") + ex.what(), 0);
            // A failure during valuation is handled as a refusal, so a half-valued target is not
            // kept.
            refusal = id::OrderID::ERR_NO_VALID_NETWORK_PATH;
        }
        if (refusal >= 0) {
            showMessage(refusal);
            // With the target cleared, doCreateOrder returns no order for it.
            mDestBuilding = nullptr;
            mDestCompany = nullptr;
        } else {
            outcome = QLZRules::CONFIRM_ON;
            pickInstructions(true);
            try {
                const int32_t spendable = mCorp ? mCorp->howMuchCanISpend() : 0;
                setSliderValue(0);
                // Whole steps the cash still allows: with 1250 spendable and a valuation of 900,
                // 350 / 100 gives 3, so the highest bid is 1200.
                showSlider(0, std::max(0, (spendable - mCost) / BID_STEP), "");
            } catch (const std::exception& ex) {
                util::Debug::out(tag(), std::string("processOrderObject() ") + ex.what(), 0);
            }
        }
    }
    if (mode == PICK_DEST_COMPANY && outcome == QLZRules::CONFIRM_OFF) pickInstructions(false);
    sendToEditor(outcome);
}

int32_t AcquireCompany::valueTarget() {
    using id::OrderID;
    const QLZState* state = QLZState::current();
    const Corporation* mine = state ? state->getCorp(mPlayer) : nullptr;
    // Counts the target itself; its children are added in the check below. With 6 companies owned,
    // 1 planned and a target with 2 children, 8 + 2 = 10 still passes a maximum of 10.
    const int32_t projected = (mine ? mine->getNumCompanies() : 0) + screens::VCGame::mNewCompanyCount + 1;
    mChildrenCount = mDestCompany->getTotalChildren();
    mCost = getStockPrice(mDestCompany) * mDestCompany->getNumNetworkDepts() * BID_STEP;
    const int32_t stalwart = Executive::traitInNetwork(TraitConstants::STALWART, mDestCompany->getNode());
    // Integer percentage: price 3 and 4 departments give 1200, and a stalwart value of 25 adds 300
    // for 1500. Any fraction is dropped.
    mCost += mCost * stalwart / 100;
    // The costs are shown before the checks, so a refused target still displays its price.
    setBaseCostText(money(mCost));
    setTotalCostText(money(charge(mCost)));
    mRealCost = mCost;
    if (mDestCompany->getOwner() == mPlayer) return OrderID::ERR_PICK_ENEMY_COMPANY;
    if (!mDestCompany->isVisibleTo(mPlayer)) return OrderID::ERR_CANT_ACQUIRE_UNKNOWN;
    if (mChildrenCount + projected > Corporation::MAX_COMPANIES) return OrderID::ERR_CANT_ACQUIRE_MORE_THAN_10;
    if (!mCorp || mCost > mCorp->howMuchCanISpend()) return OrderID::ERR_CANT_AFFORD_ACQUIRE;
    const std::shared_ptr<Order> candidate = makeOrder(mRealCost);
    // This order serves the test alone; doCreateOrder makes another with the final bid.
    return Order::testOrder(candidate) ? -1 : resolverRefusal(candidate);
}

std::shared_ptr<Order> AcquireCompany::makeOrder(int32_t bid) const {
    return OrderMaker::acquireCompany(execId(), mSourceCompany->getID(), deptId(mSourceCompany, mSourceDepts),
                                      mDestCompany->getID(), bid);
}

int32_t AcquireCompany::charge(int32_t bid) const {
    // acquisitionCost needs both objects, so the plain bid stands in while either is not picked.
    return mExecutive && mSourceCompany ? resolve::RegularOrders::acquisitionCost(*mExecutive, *mSourceCompany, bid)
                                        : bid;
}

void AcquireCompany::updateSliderText(int32_t v) {
    try {
        sendToEditor(QLZRules::SET_SPEND_TEXT, money(BID_STEP * v));
        // At v = 3 and a valuation of 900, the raise reads 300 and the total is the charge for
        // 1200.
        setTotalCostText(money(charge(BID_STEP * v + mCost)));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("updateSliderText() ") + ex.what(), 0);
    }
}

std::shared_ptr<Order> AcquireCompany::doCreateOrder() {
    if (!mSourceCompany || !mDestCompany) return nullptr;
    return orderOrNull([this] {
        // A negative slider value counts as no raise, so the bid never falls below the valuation.
        mRealCost = mCost + BID_STEP * std::max(0, mSliderValue);
        auto order = makeOrder(mRealCost);
        const int32_t planned = mChildrenCount + 1;
        screens::VCGame::mNewCompanyCount += planned;
        // The count is captured by value, so taking the order back subtracts exactly what was
        // added even if mChildrenCount has since changed with another target.
        addTakeBack([planned] { screens::VCGame::mNewCompanyCount -= planned; });
        if (mCorp) mCorp->addToOutlay(charge(mRealCost));
        return order;
    });
}

}  // namespace vrk::ge::orders
