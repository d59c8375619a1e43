#pragma once

#include "vrk/ge/orders/DeptPicks.h"
#include "vrk/ge/orders/GUIOrder.h"

namespace vrk::ge::orders {

// The builder of AD_CAMPAIGN: one company of the player's names the campaign, and every
// marketing department of the player's companies not used this round joins it when the
// order is made. One step that never completes: the last company clicked counts.
class MajorAdCampaign : public DeptPicks<GUIOrder> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.MajorAdCampaign")
    static constexpr const char* CNAME = "MajorAdCampaign";

    using GUIOrder::processOrderObject;
    void setupModes() override;
    void processOrderObject(platform::Object* o) override;
    std::shared_ptr<Order> doCreateOrder() override;
};

}  // namespace vrk::ge::orders
