/*
 * Works out the chance from the target's known flaws as soon as an executive is accepted, and
 * makes the order without a slider.
 */
#include "vrk/ge/orders/Blackmail.h"

#include <string>

#include "vrk/ge/Executive.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(Blackmail);

void Blackmail::setupModes() { mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_EXEC}; }

int32_t Blackmail::executiveRefusal() const {
    const int32_t refusal = CriminalBuilder::executiveRefusal();
    // The base tests for a used executive last, so dropping that refusal cannot hide another one.
    return refusal == id::OrderID::ERR_ONLY_ONE_PER_TURN ? -1 : refusal;
}

void Blackmail::acceptExecutive() {
    int32_t known = 0;
    for (const auto& t : mDestExecutive->getTraits()) {
        if (t && t->isFlaw() && t->isVisibleTo(mPlayer)) ++known;
    }
    // Three known flaws show 30%, none shows -50%; hidden flaws do not count.
    mSuccess = known >= 1 ? 10 * known : -50;
    sendToEditor(QLZRules::SET_SECONDARY_TEXT, std::to_string(mSuccess) + "%");
}

std::shared_ptr<Order> Blackmail::doCreateOrder() { return executiveOrder(&OrderMaker::blackmail, false); }

}  // namespace vrk::ge::orders
