#pragma once

#include "vrk/ge/orders/OwnDeptOrder.h"

namespace vrk::ge::orders {

// The builder of PATENT_RULING: one of the player's companies asks the court; the order
// takes every legal department of the player's companies that is free this round (none
// gives an empty list). Its executive's price is committed in cash.
class PatentRuling : public OwnDeptOrder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.PatentRuling")
    static constexpr const char* CNAME = "PatentRuling";

    using GUIOrder::processOrderObject;
    void setupModes() override;
    void processOrderObject(platform::Object* o) override;
    std::shared_ptr<Order> doCreateOrder() override;
};

}  // namespace vrk::ge::orders
