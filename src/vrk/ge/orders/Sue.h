#pragma once

#include "vrk/ge/orders/OwnDeptOrder.h"

namespace vrk::ge::orders {

// The builder of SUE: one step, the rival's company that the player's prepared lawsuit
// names. Refused: one's own company, a building already sued this round, a suit with fewer
// than 1000 research points (or none), a company under legal scrutiny. Confirming marks
// the building as sued this round and commits the executive's price in cash.
class Sue : public OwnDeptOrder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.Sue")
    static constexpr const char* CNAME = "Sue";
    static constexpr int32_t READY_RESEARCH_PTS = 1000;

    using GUIOrder::processOrderObject;
    void setupModes() override;
    void processOrderObject(platform::Object* o) override;
    std::shared_ptr<Order> doCreateOrder() override;
};

}  // namespace vrk::ge::orders
