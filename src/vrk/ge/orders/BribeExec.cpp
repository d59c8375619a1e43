/*
 * Reuses the assassination steps and pricing for a bribe, changing the slider's constants to suit
 * the target's greed.
 */
#include "vrk/ge/orders/BribeExec.h"

#include "vrk/ge/Executive.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(BribeExec);

void BribeExec::setupModes() {
    AssassinateExec::setupModes();
    mGreedy = false;
    mPercentIncrement = 10;
}

void BribeExec::acceptExecutive() {
    mGreedy = mDestExecutive->hasTrait(TraitConstants::GREEDY);
    // Must be set before the base call, which sets up the slider from slider(): 125 / 20 gives 6
    // steps, 125 / 10 gives 12.
    mPercentIncrement = mGreedy ? 20 : 10;
    AssassinateExec::acceptExecutive();
}

void BribeExec::updateSliderText(int32_t v) {
    mPercentIncrement = mGreedy ? 20 : 10;
    AssassinateExec::updateSliderText(v);
}

std::shared_ptr<Order> BribeExec::make(int32_t e, int32_t c, int32_t d, int32_t cost, int32_t x) const {
    return OrderMaker::bribeExec(e, c, d, cost, x);
}

}  // namespace vrk::ge::orders
