/*
 * Commits all the legal points of one company against a rival corporation or the Justice
 * Department. The first accepted click settles the company and its cost; after that, either a
 * rival's company or the justice button turns CONFIRM on. A mModeIndex above 0 together with
 * mSourceCompany marks the company as accepted, and both the button handler and doCreateOrder rely
 * on that.
 */
#include "vrk/ge/orders/LegalDefense.h"

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(LegalDefense);

void LegalDefense::setupModes() {
    mMode = {PICK_SOURCE_COMPANY, PICK_DEST_COMPANY};
    mRealCost = 0;
    mBaseCost = 0;
    setBaseCostText(money(0));
    setTotalCostText(money(0));
    mTargetJusticeDept = false;
    const QLZState* state = QLZState::current();
    if (state && state->isJusticeDept()) sendLogged(QLZRules::JUSTICE_ON, "sending JUSTICE_ON ");
}

void LegalDefense::componentsUpdated(const Modifiers& modifiers) {
    justiceSwitched(modifiers, mTargetJusticeDept, sourceAccepted());
}

void LegalDefense::processOrderObject(platform::Object* o) {
    const int32_t mode = currentMode();
    if (mode != PICK_SOURCE_COMPANY && mode != PICK_DEST_COMPANY) return;
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (!b) return;
    if (mode == PICK_DEST_COMPANY) {
        // The step index stays where it is, so a later click on another rival replaces the target.
        const bool target = pickRivalTarget(b, id::OrderID::ERR_NO_LEGAL_DEFENSE_AGAINST_STARTUP, mDestCorpIndex);
        confirmKeepingModifiers(target);
        return;
    }
    if (pickOwnSource(b)) {
        mLegalPoints = mSourceCompany->getLegalPts();
        // Integer arithmetic: 200 points give a base of 50 for the cash and 100 on the cost lines,
        // while 3 points give 75 / 100 = 0 and 3 / 2 = 1.
        mRealCost = OrderCosts::modifyCost(mLegalPoints * 25 / 100, mExecutive);
        setBaseCostText(money(mLegalPoints / 2));
        setTotalCostText(money(mLegalPoints / 2));
        int32_t refusal = -1;
        if (mLegalPoints == 0) {
            refusal = id::OrderID::ERR_NO_LEGAL_POINTS;
        } else if (!mCorp || !mCorp->canAfford(mRealCost)) {
            refusal = id::OrderID::ERR_CANT_AFFORD;
        }
        if (refusal >= 0) {
            showMessage(refusal);
            clearPicks();
        } else {
            ++mModeIndex;
            updateInstructions();
        }
    }
    // The justice button, pressed before the company was accepted, now counts.
    confirmKeepingModifiers(mTargetJusticeDept && sourceAccepted());
}

std::shared_ptr<HistoryObject> LegalDefense::doCreateHistory(const std::shared_ptr<Order>& order) {
    std::shared_ptr<HistoryObject> hist = GUIOrder::doCreateHistory(order);
    if (mTargetJusticeDept) hist->mDestPlayer = QLZState::JUSTICE_DEPT;
    // Records the figure shown on the cost lines, not the cash in mRealCost.
    hist->mCost = mLegalPoints / 2;
    return hist;
}

std::shared_ptr<Order> LegalDefense::doCreateOrder() {
    if (!sourceAccepted()) return nullptr;
    // The justice button takes precedence over a rival picked earlier.
    const int32_t against = mTargetJusticeDept ? QLZState::JUSTICE_DEPT : mDestCorpIndex;
    std::shared_ptr<Order> order = OrderMaker::legalDefense(execId(), mSourceCompany->getID(), mLegalPoints, against);
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return order;
}

}  // namespace vrk::ge::orders
