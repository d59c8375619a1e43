/*
 * Lets the player choose the company to sue and turns the choice into an order. setupModes fixes
 * the price, processOrderObject tests the building picked and switches confirming on or off, and
 * doCreateOrder uses the target and price they left behind.
 */
#include "vrk/ge/orders/Sue.h"

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(Sue);

void Sue::setupModes() {
    mMode = {PICK_DEST_COMPANY};
    mRealCost = OrderCosts::modifyCost(mBaseCost, mExecutive);
    setTotalCostText(money(mRealCost));
}

void Sue::processOrderObject(platform::Object* o) {
    if (currentMode() != PICK_DEST_COMPANY) return;
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (!b) return;
    mDestBuilding = b;
    mDestCompany = b->getCompany();
    const QLZState* state = QLZState::current();
    const Corporation* mine = state ? state->getCorp(mPlayer) : nullptr;
    const std::shared_ptr<Lawsuit> suit = mine && mDestCompany ? mine->getSuitAgainst(mDestCompany->getID()) : nullptr;
    // -1 stands for no refusal. The first test that applies picks the message, and the null
    // company has to be caught first, since the scrutiny test dereferences it.
    int32_t refusal = -1;
    if (!mDestCompany || mDestCompany->getOwner() == mPlayer) {
        refusal = id::OrderID::ERR_PICK_ENEMY_COMPANY;
    } else if (b->isSuingThisTurn()) {
        refusal = id::OrderID::ERR_ALREADY_SUING;
    } else if (!suit || suit->mResearchPts < READY_RESEARCH_PTS) {
        // 999 points are refused and 1000 pass. Without a state or a corporation the suit is null
        // and ends here too.
        refusal = id::OrderID::ERR_CANT_SUE_THAT_ONE;
    } else if (mDestCompany->isUnderScrutiny()) {
        refusal = id::OrderID::ERR_CANT_LEGAL_ATTACK_IF_SCRUTINY;
    }
    sendToEditor(keepTarget(refusal) ? QLZRules::CONFIRM_ON : QLZRules::CONFIRM_OFF);
}

std::shared_ptr<Order> Sue::doCreateOrder() {
    if (!mSourceCompany || !mDestCompany || !mDestBuilding) return nullptr;
    std::shared_ptr<Order> order = OrderMaker::sue(execId(), mSourceCompany->getID(), mDestCompany->getID());
    // Set once the order exists, so that processOrderObject refuses this building for another
    // suit.
    mDestBuilding->setSuingThisTurn(true);
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return order;
}

}  // namespace vrk::ge::orders
