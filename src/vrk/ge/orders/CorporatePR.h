#pragma once

#include "vrk/ge/orders/DeptPicks.h"
#include "vrk/ge/orders/PickSrcDept.h"

namespace vrk::ge::orders {

// The builder of CORPORATE_PR: a marketing department of one of the player's companies
// raises the corporation's stock price by 1 to 10 per cent, 500 a point (with the
// executive's discount), as far as the corporation can spend. The steps and the company
// click are those of PickSrcDept.
class CorporatePR : public DeptPicks<PickSrcDept> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.CorporatePR")
    static constexpr const char* CNAME = "CorporatePR";
    static constexpr int32_t COST_PER_POINT = 500;

    using PickSrcDept::processOrderObject;
    // The points, the money beyond the first point and the whole cost at slider value v.
    void updateSliderText(int32_t v) override;
    void processOrderObject(gui::VButton& b) override;
    std::shared_ptr<Order> doCreateOrder() override;
};

}  // namespace vrk::ge::orders
