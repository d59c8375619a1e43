/*
 * Builds an order from three picks and one button choice, held in mType as an index into TRAITS or
 * -1 for none. componentsUpdated derives the index from the buttons, and doCreateOrder turns it
 * into the flaw number and books the cost.
 */
#include "vrk/ge/orders/FrameExec.h"

#include "vrk/ge/Corporation.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/gui/VComponent.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/resolve/CriminalOrders.h"

namespace vrk::ge::orders {

// The header spells the flaws as plain numbers; this check ties them to TraitConstants, so
// changing one side alone stops the build.
static_assert(FrameExec::TRAITS[0] == TraitConstants::NAUGHTY && FrameExec::TRAITS[1] == TraitConstants::DEBAUCHED &&
              FrameExec::TRAITS[2] == TraitConstants::FELONIOUS);

VRK_REGISTER_ORDER_BUILDER(FrameExec);

void FrameExec::setupModes() {
    mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_EXEC};
    mType = 0;
}

void FrameExec::acceptExecutive() {
    pickInstructions(true);
    // The editor shows the buttons with the first one chosen, whatever was chosen before.
    mType = 0;
    sendToEditor(QLZRules::FRAME_BUTTONS_ON);
}

void FrameExec::componentsUpdated(const Modifiers& mods) {
    // Starting from -1 makes "none pressed" the default, and the loop overwrites it, so the
    // highest pressed index wins: buttons 0 and 2 both pressed give 2, which is trait 19.
    mType = -1;
    for (size_t i = 0; i < mods.size() && i < TRAITS.size(); ++i) {
        if (mods[i] && mods[i]->getState() == 1) mType = static_cast<int32_t>(i);
    }
    // Nothing is sent before an executive is picked, since a pressed button alone would turn
    // CONFIRM on for an unfinished order.
    if (mDestExecutive) sendToEditor(confirmable() ? QLZRules::CONFIRM_ON : QLZRules::CONFIRM_OFF);
}

std::shared_ptr<Order> FrameExec::doCreateOrder() {
    if (mType < 0 || mType >= static_cast<int32_t>(TRAITS.size())) return nullptr;
    const int32_t flaw = TRAITS[static_cast<size_t>(mType)];
    auto order = executiveOrder(
        [&](int32_t e, int32_t c, int32_t d, int32_t x) { return OrderMaker::frameExec(e, c, d, x, flaw); }, true);
    if (!order) return nullptr;
    // The cost is worked out and booked only once the order exists, so a failed attempt leaves the
    // corporation's outlay unchanged.
    mRealCost = resolve::CriminalOrders::modifyCost(mBaseCost, mExecutive);
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return order;
}

}  // namespace vrk::ge::orders
