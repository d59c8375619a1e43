#pragma once

#include "vrk/ge/orders/GUIOrder.h"

namespace vrk::ge::orders {

// The builder of the orders that build a new department in one of the player's own
// companies, BUILD_PRODUCT to BUILD_COMP_CORE: the department type is the order id. One
// step, the company, that never completes: each pick is tested anew and CONFIRM is enabled
// while the last pick holds. The building the editor opened on is tested at once.
class PickSrcCompany : public GUIOrder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.PickSrcCompany")
    static constexpr const char* CNAME = "PickSrcCompany";

    using GUIOrder::processOrderObject;
    void init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building, int32_t orderId,
              Executive* exec) override;
    void setupModes() override;
    void processOrderObject(platform::Object* o) override;
    // The new department goes into the building's plan, its cost into the outlay.
    std::shared_ptr<Order> doCreateOrder() override;
    // The executive's price of the department: 2500 for the first of its type in the
    // company (not for product, administration, human resources and acquisitions), else the
    // catalogue cost, both with the executive's discount.
    int32_t computeAdjustedCost() const;

    static constexpr int32_t FIRST_DEPT_COST = 2500;

private:
    void showCosts();
};

}  // namespace vrk::ge::orders
