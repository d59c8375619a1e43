#pragma once

#include "vrk/ge/orders/OwnDeptOrder.h"

namespace vrk::ge::orders {

// The builder of DATA_RUN, and the base of the virus builder that takes the same four
// steps: one of the player's companies, its computer core, a rival company (not one with
// secure passwords), and a department of it. The cost is the source company's computer
// points; no cash is committed. A data run raids research, legal, security and computer
// core departments only.
class DataRun : public OwnDeptOrder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.DataRun")
    static constexpr const char* CNAME = "DataRun";

    using GUIOrder::processOrderObject;
    void setupModes() override;
    void processOrderObject(platform::Object* o) override;
    void processOrderObject(gui::VButton& b) override;
    std::shared_ptr<Order> doCreateOrder() override;

protected:
    // Whether the order may target a department of this type.
    virtual bool canTarget(int32_t deptType) const;
    // Called once a target department is accepted, before CONFIRM_ON.
    virtual void targetAccepted() {}
    // The target department's id and the source computer core's, or false.
    bool pickedIds(int32_t& targetDeptId, int32_t& coreId) const;

private:
    void showSourceCost();
};

}  // namespace vrk::ge::orders
