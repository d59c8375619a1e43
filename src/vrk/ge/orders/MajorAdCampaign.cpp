/*
 * Prices the campaign when the steps are set up, lets a click on a company switch CONFIRM, and
 * gathers the departments only when the order is made. The clicked company names the campaign, and
 * its building's parent leads to the layer that lists the player's buildings.
 */
#include "vrk/ge/orders/MajorAdCampaign.h"

#include "platform/Collections.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(MajorAdCampaign);

void MajorAdCampaign::setupModes() {
    mMode = {PICK_SOURCE_COMPANY};
    mRealCost = OrderCosts::modifyCost(mBaseCost, mExecutive);
    setTotalCostText(money(mRealCost));
}

void MajorAdCampaign::processOrderObject(platform::Object* o) {
    if (currentMode() != PICK_SOURCE_COMPANY) return;
    // Sent on each click in this step, so a refused company after an accepted one turns CONFIRM
    // off again.
    sendToEditor(pickOwnSource(o) == Pick::ACCEPTED ? QLZRules::CONFIRM_ON : QLZRules::CONFIRM_OFF);
}

std::shared_ptr<Order> MajorAdCampaign::doCreateOrder() {
    if (!mSourceCompany || !mSourceBuilding) return nullptr;
    // The free marketing departments of the player's buildings, the last building first.
    auto depts = std::make_shared<platform::IntArray>();
    // Under any other kind of parent the list stays empty, and the order is still requested.
    if (auto* layer = dynamic_cast<gui::CompanyLayer*>(mSourceBuilding->getParent().get())) {
        const auto buildings = layer->getMyBuildings();
        for (auto it = buildings.rbegin(); it != buildings.rend(); ++it) {
            const Company* c = *it ? (*it)->getCompany() : nullptr;
            if (!c) continue;
            for (int32_t slot = 0; slot < gui::Building::DEPT_SLOTS; ++slot) {
                const Dept* d = c->getDeptAt(slot);
                if (d && c->getDeptTypeAt(slot) == Company::MARKETING && !c->isDeptUsed(slot)) {
                    depts->data().push_back(d->getID());
                }
            }
        }
    }
    auto order = OrderMaker::adCampaign(execId(), mSourceCompany->getID(), depts);
    if (mCorp) mCorp->addToOutlay(mRealCost);
    return order;
}

}  // namespace vrk::ge::orders
