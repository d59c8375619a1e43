/*
 * Turns the state of three modifier buttons into a cost and into the arguments of the firewall
 * order. componentsUpdated rebuilds mModifiers and mAdjustedCost from the widgets; doCreateOrder
 * and doCreateHistory later read those two fields, not the widgets. init and targetAccepted put
 * both back to the base cost and no modifiers, so a choice made for an earlier target does not
 * carry over.
 */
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
    // The base call comes first because mBaseCost is filled during init; copied earlier,
    // mAdjustedCost would start from a stale value.
    PickSrcDeptDestCompany::init(parent, building, orderId, exec);
    mAdjustedCost = mBaseCost;
    mModifiers = {};
}

void Firewall::componentsUpdated(const Modifiers& modifiers) {
    // FALSE is the highest of the three indices, so this one test covers them all. A list of two
    // or fewer widgets leaves cost and modifiers as they were.
    if (modifiers.size() <= FALSE) return;
    const auto& virus = modifiers[VIRUS];
    const auto& damage = modifiers[DAMAGE];
    if (!virus || !damage || !modifiers[FALSE]) return;
    // Each update starts again from the base cost, so repeated updates do not add a shield's price
    // twice.
    mAdjustedCost = mBaseCost;
    if (modifiers[FALSE]->getState() == 1) {
        mAdjustedCost = FALSE_WALL_COST;
        // The state must be cleared along with the pressed look: once the false wall is released,
        // the other branch reads getState() and would otherwise still count and charge the
        // shields.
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
        // A chosen shield stays enabled whatever the points, so that it can be released again. An
        // unchosen one needs points for the present cost plus its own: with base cost B and B +
        // 160 points, damage (B + 150) is on and virus (B + 200) is off. Once damage is chosen,
        // virus needs B + 350.
        virus->setAttribute(gui::VComponent::ENABLED, mModifiers[VIRUS] || points >= mAdjustedCost + VIRUS_SHIELD_COST);
        damage->setAttribute(gui::VComponent::ENABLED,
                             mModifiers[DAMAGE] || points >= mAdjustedCost + DAMAGE_SHIELD_COST);
    }
    showBothCosts(money(mAdjustedCost));
    virus->addUpdateRegion();
    damage->addUpdateRegion();
}

void Firewall::targetAccepted() {
    pickInstructions(true);
    mAdjustedCost = mBaseCost;
    mModifiers = {};
    showBothCosts(money(mAdjustedCost));
    try {
        sendToEditor(QLZRules::FIREWALL_BUTTONS_ON, mSourceBuilding ? mSourceBuilding->getHackingPts() : 0);
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("targetAccepted() ") + ex.what(), 0);
    }
}

std::shared_ptr<HistoryObject> Firewall::doCreateHistory(const std::shared_ptr<Order>& order) {
    std::shared_ptr<HistoryObject> hist = GUIOrder::doCreateHistory(order);
    // The record's order differs from the button indices: the false wall comes first, then virus,
    // then damage. Code that reads the record relies on this order.
    hist->mBoolean1 = mModifiers[FALSE];
    hist->mBoolean2 = mModifiers[VIRUS];
    hist->mBoolean3 = mModifiers[DAMAGE];
    return hist;
}

std::shared_ptr<Order> Firewall::doCreateOrder() {
    return orderOrNull([this]() -> std::shared_ptr<Order> {
        const int32_t core = deptId(mSourceCompany, mSourceDepts);
        if (!mDestCompany) return nullptr;
        // Set here because createOrder calls doCreateHistory afterwards, and that copies mRealCost
        // into the record. With both shields it is the base cost plus 350.
        mRealCost = mAdjustedCost;
        return OrderMaker::firewall(execId(), mDestCompany->getID(), core, mModifiers[FALSE], mModifiers[VIRUS],
                                    mModifiers[DAMAGE]);
    });
}

}  // namespace vrk::ge::orders
