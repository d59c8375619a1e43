#pragma once

#include "vrk/ge/orders/GUIOrder.h"

namespace vrk::ge::orders {

// The builder of the orders that take one department of one of the player's own
// companies: DOWNSIZE_DEPT, CREATE_IDEA, BUILD_QA_LAB and CHANGE_PASSWORDS, and the base of
// the builders that add a slider or checks of their own to the same two steps. Steps: the
// company (already the building the editor opened on, so the player may go straight to a
// department), then the department. A refused department goes back to the company step.
class PickSrcDept : public GUIOrder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.PickSrcDept")
    static constexpr const char* CNAME = "PickSrcDept";

    using GUIOrder::processOrderObject;
    // The two steps; CREATE_IDEA and BUILD_QA_LAB cost the executive's discounted price.
    void setupModes() override;
    // At the company step, a building: its company becomes source and target (cleared
    // again, with a refusal, when it is not the player's).
    void processOrderObject(platform::Object* o) override;
    // The department: tested and marked by the kind, or refused.
    void processOrderObject(gui::VButton& b) override;
    std::shared_ptr<Order> doCreateOrder() override;
};

}  // namespace vrk::ge::orders
