/*
 * Builds a legal defence order against either a rival corporation or the justice department.
 * Building clicks choose the source company and later the rival, and a button click chooses the
 * legal department. mTargetJusticeDept overrides the picked rival in both the order and its
 * history record, so the two must keep making the same choice.
 */
#include "vrk/ge/orders/ResearchLegalDefense.h"

#include "vrk/ge/Company.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(ResearchLegalDefense);

void ResearchLegalDefense::setupModes() {
    mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_COMPANY};
    mRealCost = COST;
    setBaseCostText(money(COST));
    setTotalCostText(money(COST));
    // Cleared so that the builder starts out aimed at a rival, not at the justice department.
    mTargetJusticeDept = false;
}

void ResearchLegalDefense::componentsUpdated(const Modifiers& modifiers) {
    // The button is shown only once the legal department is picked.
    justiceSwitched(modifiers, mTargetJusticeDept, currentMode() == PICK_DEST_COMPANY);
}

void ResearchLegalDefense::processOrderObject(platform::Object* o) {
    const int32_t mode = currentMode();
    if (mode != PICK_SOURCE_COMPANY && mode != PICK_DEST_COMPANY) return;
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (!b) return;
    // The step is read once above, so a click that picks the source cannot also count as a target;
    // only an accepted rival passes true on to the confirm call.
    const bool target =
        mode == PICK_DEST_COMPANY && pickRivalTarget(b, id::OrderID::ERR_NO_RESEARCH_AGAINST_STARTUP, mDestCorpIndex);
    if (mode == PICK_SOURCE_COMPANY) pickOwnSource(b);
    confirmKeepingModifiers(target);
}

void ResearchLegalDefense::processOrderObject(gui::VButton& b) {
    if (!pickSourceDept(b, Company::LEGAL, id::OrderID::ERR_YOU_NEED_LEGAL)) return;
    // The justice button is offered only after the department was accepted, and not at all when
    // there is no current state.
    const QLZState* state = QLZState::current();
    if (state && state->isJusticeDept()) sendLogged(QLZRules::JUSTICE_ON, "sending JUSTICE_ON ");
}

std::shared_ptr<HistoryObject> ResearchLegalDefense::doCreateHistory(const std::shared_ptr<Order>& order) {
    std::shared_ptr<HistoryObject> hist = GUIOrder::doCreateHistory(order);
    // The base class fills in the record first, then its destination is replaced; done the other
    // way round, the base's record would not carry this value.
    if (mTargetJusticeDept) hist->mDestPlayer = QLZState::JUSTICE_DEPT;
    return hist;
}

std::shared_ptr<Order> ResearchLegalDefense::doCreateOrder() {
    const int32_t dept = sourceDeptId();
    if (!mSourceCompany || dept < 0) return nullptr;
    return OrderMaker::researchDefense(execId(), mSourceCompany->getID(), dept,
                                       mTargetJusticeDept ? QLZState::JUSTICE_DEPT : mDestCorpIndex);
}

}  // namespace vrk::ge::orders
