#pragma once

#include "vrk/ge/orders/DeptPicks.h"
#include "vrk/ge/orders/GUIOrder.h"

namespace vrk::ge::orders {

// The builder of HIRE_OUTSIDE_FIRM: legal points bought from an outside firm against a
// rival corporation, picked by a click on one of its companies, or against the Justice
// Department with the editor's justice button when the scenario has one. Either ends the
// only step with the legal-point slider (10 a point, up to 1000 points). A company of no
// corporation has no corporation to aim at and is refused like the player's own.
class HireOutsideFirm : public DeptPicks<GUIOrder> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.HireOutsideFirm")
    static constexpr const char* CNAME = "HireOutsideFirm";

    static constexpr int32_t COST_PER_POINT = 10;
    static constexpr int32_t MAX_POINTS = 1000;

    using GUIOrder::processOrderObject;
    void setupModes() override;
    void processOrderObject(platform::Object* o) override;
    void componentsUpdated(const Modifiers& modifiers) override;
    void updateSliderText(int32_t v) override;
    std::shared_ptr<HistoryObject> doCreateHistory(const std::shared_ptr<Order>& order) override;
    std::shared_ptr<Order> doCreateOrder() override;

private:
    // The target is chosen: the justice button hidden, the instructions on, the slider shown
    // and CONFIRM on.
    void gotoSliderMode();

    bool mTargetJusticeDept = false;
};

}  // namespace vrk::ge::orders
