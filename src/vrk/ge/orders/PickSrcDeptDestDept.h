#pragma once

#include "vrk/ge/orders/DeptPicks.h"
#include "vrk/ge/orders/GUIOrder.h"

namespace vrk::ge::orders {

// The builder of the orders in which a department of one of the player's companies acts on
// a department of a company: POISON_PILL, PURGE, DATA_BOMB and LOCKOUT. Steps: the source
// company (the building the editor opened on), its department, the target company (the
// source company until another is picked) and the target department, which completes the
// order.
class PickSrcDeptDestDept : public DeptPicks<GUIOrder> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.PickSrcDeptDestDept")
    static constexpr const char* CNAME = "PickSrcDeptDestDept";

    using GUIOrder::processOrderObject;
    // The four steps; the hacking kinds cost the source's computer points.
    void setupModes() override;
    // A building at the source step (the source) or at the target step (the target).
    void processOrderObject(platform::Object* o) override;
    // The source department, then the target department.
    void processOrderObject(gui::VButton& b) override;
    std::shared_ptr<Order> doCreateOrder() override;

private:
    bool paysInPoints() const;
    // The refusal of a target company or department, -1 when it holds.
    int32_t testTargetCompany() const;
    int32_t testTargetDept(int32_t slot) const;
    void pickTargetDept(gui::VButton& b, int32_t slot);
};

}  // namespace vrk::ge::orders
