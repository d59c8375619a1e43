/*
 * Builds an order from a single pick, a rival's company or the Justice Department button, followed
 * by a slider for the number of points. Both routes end in gotoSliderMode, which steps past the
 * only entry of mMode, so later clicks and button updates are ignored and the slider alone stays
 * live. mSliderValue and mTargetJusticeDept then decide the order, its cost and whom the record
 * names.
 */
#include "vrk/ge/orders/HireOutsideFirm.h"

#include "vrk/ge/Corporation.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(HireOutsideFirm);

void HireOutsideFirm::setupModes() {
    mMode = {PICK_DEST_COMPANY};
    mRealCost = mBaseCost;
    mTargetJusticeDept = false;
    try {
        const auto* state = dynamic_cast<const QLZState*>(Mgr::getGameState());
        if (state && state->isJusticeDept()) sendToEditor(QLZRules::JUSTICE_ON);
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("sending JUSTICE_ON ") + ex.what(), 0);
    }
    // The cost shown at first is that of one point, the value the slider starts with.
    showBothCosts(money(OrderCosts::modifyCost(COST_PER_POINT, mExecutive)));
}

void HireOutsideFirm::processOrderObject(platform::Object* o) {
    if (currentMode() != PICK_DEST_COMPANY) return;
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (!b) {
        sendToEditor(QLZRules::CONFIRM_OFF);
        return;
    }
    mDestBuilding = b;
    mDestCompany = b->getCompany();
    // A rival's company: one of a corporation, not the player's.
    if (mDestCompany && mDestCompany->getOwner() != mPlayer && mDestCompany->getOwner() != Corporation::STARTUP &&
        mDestCompany->getCorp()) {
        gotoSliderMode();
        return;
    }
    showMessage(id::OrderID::ERR_PICK_ENEMY_COMPANY);
    // The refused company must not stay behind as the target, since doCreateOrder takes the enemy
    // corporation from mDestCompany.
    mDestBuilding = nullptr;
    mDestCompany = nullptr;
    sendToEditor(QLZRules::CONFIRM_OFF);
}

void HireOutsideFirm::componentsUpdated(const Modifiers& modifiers) {
    // The step test keeps a second button update from entering gotoSliderMode again, which would
    // advance the step and the instructions twice.
    if (currentMode() != PICK_DEST_COMPANY || modifiers.empty() || !modifiers[0]) return;
    mTargetJusticeDept = modifiers[0]->getState() != 0;
    if (mTargetJusticeDept) gotoSliderMode();
}

void HireOutsideFirm::gotoSliderMode() {
    sendToEditor(QLZRules::JUSTICE_OFF);
    updateInstructions();
    ++mModeIndex;
    try {
        const int64_t spend = mCorp ? mCorp->howMuchCanISpend() : 0;
        setSliderValue(1);
        // The upper end is the number of whole points the corporation can pay for: money for three
        // and a half points gives 3. Less than one point's price, or a negative amount, still
        // gives 1, and MAX_POINTS caps the rest. Clamping in 64 bits comes before the cast, so a
        // large sum cannot overflow.
        showSlider(1, static_cast<int32_t>(std::clamp<int64_t>(spend / COST_PER_POINT, 1, MAX_POINTS)),
                   util::StrMgr::get(id::StringID::LEGAL_POINTS).value_or(""));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), ex.what(), 0);
    }
    // Outside the try, so CONFIRM comes on even if the slider's setup failed and was logged.
    sendToEditor(QLZRules::CONFIRM_ON);
}

void HireOutsideFirm::updateSliderText(int32_t v) {
    try {
        sendToEditor(QLZRules::SET_SECONDARY_TEXT, std::to_string(v) + " LP");
        sendToEditor(QLZRules::SET_SPEND_TEXT,
                     money(OrderCosts::modifyCost(COST_PER_POINT * v - COST_PER_POINT, mExecutive)));
        setTotalCostText(money(OrderCosts::modifyCost(COST_PER_POINT * v, mExecutive)));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), ex.what(), 0);
    }
}

std::shared_ptr<Order> HireOutsideFirm::doCreateOrder() {
    Corporation* target = mDestCompany ? mDestCompany->getCorp() : nullptr;
    if (!mSourceCompany || (!mTargetJusticeDept && !target)) return nullptr;
    // The test above guarantees a corporation here whenever the Justice Department is not the
    // target.
    const int32_t enemy = mTargetJusticeDept ? QLZState::JUSTICE_DEPT : target->getIndex();
    auto order = orderOrNull(
        [&] { return OrderMaker::hireOutsideFirm(execId(), mSourceCompany->getID(), mSliderValue, enemy); });
    if (!order) return nullptr;
    // The record and its notice go to the target's headquarters, or the player's own for the
    // Justice Department.
    Company* hq = mTargetJusticeDept ? (mCorp ? mCorp->getHQ() : nullptr) : target->getHQ();
    // Replaced before createOrder builds the record and sends the notice, as both use
    // mDestCompany. Without a headquarters the company already set stays.
    if (hq) mDestCompany = hq;
    mRealCost = OrderCosts::modifyCost(COST_PER_POINT * mSliderValue, mExecutive);
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return order;
}

std::shared_ptr<HistoryObject> HireOutsideFirm::doCreateHistory(const std::shared_ptr<Order>& order) {
    std::shared_ptr<HistoryObject> hist = GUIOrder::doCreateHistory(order);
    if (hist) {
        // The base record took the player from mDestCompany, which may be the player's own
        // headquarters here, so the real target has to overwrite it.
        if (mTargetJusticeDept) hist->mDestPlayer = static_cast<int16_t>(QLZState::JUSTICE_DEPT);
        hist->mCost = mRealCost;
    }
    return hist;
}

}  // namespace vrk::ge::orders
