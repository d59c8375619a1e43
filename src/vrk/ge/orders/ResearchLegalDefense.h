#pragma once

#include "vrk/ge/orders/OwnDeptOrder.h"

namespace vrk::ge::orders {

// The builder of RESEARCH_DEFENSE: one of the player's companies, its legal department,
// then the corporation to defend against: a rival's company (not a start-up), or, when the
// justice department takes part in the game, the justice button. 100 legal points; no
// cash is committed.
class ResearchLegalDefense : public OwnDeptOrder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.ResearchLegalDefense")
    static constexpr const char* CNAME = "ResearchLegalDefense";
    static constexpr int32_t COST = 100;

    using GUIOrder::processOrderObject;
    void componentsUpdated(const Modifiers& modifiers) override;
    void setupModes() override;
    void processOrderObject(platform::Object* o) override;
    void processOrderObject(gui::VButton& b) override;
    std::shared_ptr<HistoryObject> doCreateHistory(const std::shared_ptr<Order>& order) override;
    std::shared_ptr<Order> doCreateOrder() override;

private:
    int32_t mDestCorpIndex = 0;
    bool mTargetJusticeDept = false;
};

}  // namespace vrk::ge::orders
