/*
 * Extends the picks of a data run with a virus type kept in mVirusType, where -1 stands for none.
 * Once the target is accepted the editor is told to show the virus buttons; their states come back
 * through componentsUpdated, which sets the type and switches CONFIRM. The type then goes into
 * both the history entry and the order.
 */
#include "vrk/ge/orders/InsertVirus.h"

#include "vrk/ge/Company.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/gui/VComponent.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(InsertVirus);

void InsertVirus::init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building, int32_t orderId,
                       Executive* exec) {
    DataRun::init(parent, building, orderId, exec);
    mVirusType = 0;
}

void InsertVirus::targetAccepted() {
    // The editor shows its buttons with the first, the simple virus, chosen.
    mVirusType = 0;
    sendLogged(QLZRules::VIRUS_BUTTONS_ON, "processOrderObject() ");
}

void InsertVirus::componentsUpdated(const Modifiers& modifiers) {
    mVirusType = -1;
    // The index of the pressed button is the type: states 0, 1, 0 give 1, and with several pressed
    // the highest index wins.
    for (size_t i = 0; i < modifiers.size() && i < 3; ++i) {
        if (modifiers[i] && modifiers[i]->getState() == 1) mVirusType = static_cast<int32_t>(i);
    }
    // A virus needs a type: with every button released the order cannot be confirmed.
    if (currentMode() == -1) sendToEditor(mVirusType < 0 ? QLZRules::CONFIRM_OFF : QLZRules::CONFIRM_ON);
}

std::shared_ptr<HistoryObject> InsertVirus::doCreateHistory(const std::shared_ptr<Order>& order) {
    std::shared_ptr<HistoryObject> hist = GUIOrder::doCreateHistory(order);
    hist->mValue = mVirusType;
    return hist;
}

std::shared_ptr<Order> InsertVirus::doCreateOrder() {
    int32_t target = -1;
    int32_t core = -1;
    if (mVirusType < 0 || !pickedIds(target, core) || !mSourceCompany) return nullptr;
    return OrderMaker::insertVirus(execId(), mDestCompany->getID(), target, mSourceCompany->getID(), core, mVirusType);
}

}  // namespace vrk::ge::orders
