#include "vrk/ge/orders/Firewall.h"

#include <exception>

#include "vrk/ge/Company.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(Firewall);

void Firewall::init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building, int32_t orderId,
                    Executive* exec) {
    OwnDeptOrder::init(parent, building, orderId, exec);
    mAdjustedCost = mBaseCost;
    mModifiers = {};
}

void Firewall::setupModes() {
    mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_COMPANY};
    mRealCost = mBaseCost;
}

void Firewall::componentsUpdated(const Modifiers& modifiers) {
    if (modifiers.size() <= FALSE) return;
    const auto& virus = modifiers[VIRUS];
    const auto& damage = modifiers[DAMAGE];
    if (!virus || !damage || !modifiers[FALSE]) return;
    mAdjustedCost = mBaseCost;
    if (modifiers[FALSE]->getState() == 1) {
        mAdjustedCost = FALSE_WALL_COST;
        for (const auto& shield : {virus, damage}) {
            shield->setAttribute(gui::VComponent::PRESSED, false);
            shield->setState(0);
            shield->setAttribute(gui::VComponent::ENABLED, false);
        }
        mModifiers = {false, false, true};
    } else {
        mModifiers[VIRUS] = virus->getState() == 1;
        mModifiers[DAMAGE] = damage->getState() == 1;
        mModifiers[FALSE] = false;
        if (mModifiers[VIRUS]) mAdjustedCost += VIRUS_SHIELD_COST;
        if (mModifiers[DAMAGE]) mAdjustedCost += DAMAGE_SHIELD_COST;
        const int32_t points = mSourceBuilding ? mSourceBuilding->getHackingPts() : 0;
        virus->setAttribute(gui::VComponent::ENABLED, mModifiers[VIRUS] || points >= mAdjustedCost + VIRUS_SHIELD_COST);
        damage->setAttribute(gui::VComponent::ENABLED,
                             mModifiers[DAMAGE] || points >= mAdjustedCost + DAMAGE_SHIELD_COST);
    }
    setBaseCostText(money(mAdjustedCost));
    setTotalCostText(money(mAdjustedCost));
    virus->addUpdateRegion();
    damage->addUpdateRegion();
}

void Firewall::processOrderObject(platform::Object* o) {
    const int32_t mode = currentMode();
    if (mode != PICK_SOURCE_COMPANY && mode != PICK_DEST_COMPANY) return;
    std::shared_ptr<gui::Building> b = buildingOf(o);
    int32_t outcome = QLZRules::CONFIRM_OFF;
    if (b && mode == PICK_SOURCE_COMPANY) {
        pickOwnSource(b);
    } else if (b) {
        mDestBuilding = b;
        mDestCompany = b->getCompany();
        const bool own = mDestCompany && mDestCompany->getOwner() == mPlayer;
        if (keepTarget(own ? -1 : id::OrderID::ERR_PICK_YOUR_OWN_COMPANY)) {
            outcome = QLZRules::CONFIRM_ON;
            updateInstructions();
            // The editor shows its buttons released again: so are the modifiers.
            mAdjustedCost = mBaseCost;
            mModifiers = {};
            setBaseCostText(money(mAdjustedCost));
            setTotalCostText(money(mAdjustedCost));
            sendLogged(QLZRules::FIREWALL_BUTTONS_ON, mSourceBuilding ? mSourceBuilding->getHackingPts() : 0,
                       "processOrderObject() ");
        }
    }
    sendToEditor(outcome);
}

void Firewall::processOrderObject(gui::VButton& b) {
    pickSourceDept(b, Company::COMPUTER_CORE, id::OrderID::ERR_YOU_NEED_COMPUTER_CORE);
}

std::shared_ptr<HistoryObject> Firewall::doCreateHistory(const std::shared_ptr<Order>& order) {
    std::shared_ptr<HistoryObject> hist = GUIOrder::doCreateHistory(order);
    hist->mBoolean1 = mModifiers[FALSE];
    hist->mBoolean2 = mModifiers[VIRUS];
    hist->mBoolean3 = mModifiers[DAMAGE];
    return hist;
}

std::shared_ptr<Order> Firewall::doCreateOrder() {
    const int32_t core = sourceDeptId();
    if (!mDestCompany || core < 0) return nullptr;
    mRealCost = mAdjustedCost;
    return OrderMaker::firewall(execId(), mDestCompany->getID(), core, mModifiers[FALSE], mModifiers[VIRUS],
                                mModifiers[DAMAGE]);
}

}  // namespace vrk::ge::orders
