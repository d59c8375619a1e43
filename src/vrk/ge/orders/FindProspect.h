#pragma once

#include "vrk/ge/orders/DeptPicks.h"
#include "vrk/ge/orders/PickSrcDept.h"

namespace vrk::ge::orders {

// The builder of FIND_PROSPECT: a human-resources department of the player's searches for
// the number of prospects set on the slider (at 500 each, at most 10, and never more than
// the executives the game can still create). When it can create none the department is
// refused.
class FindProspect : public DeptPicks<PickSrcDept> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.FindProspect")
    static constexpr const char* CNAME = "FindProspect";

    static constexpr int32_t COST_PER_PROSPECT = 500;
    static constexpr int32_t MAX_PROSPECTS = 10;

    using PickSrcDept::processOrderObject;
    void processOrderObject(gui::VButton& b) override;
    void updateSliderText(int32_t v) override;
    std::shared_ptr<Order> doCreateOrder() override;

private:
    // The most prospects the slider offers: what the corporation can spend, within 1..10 and
    // the executives left; below 1 when none are left.
    int32_t lastStep() const;
};

}  // namespace vrk::ge::orders
