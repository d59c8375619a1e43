#pragma once

#include "vrk/ge/orders/OwnDeptOrder.h"

namespace vrk::ge::orders {

// The builder of NETWORK_FIREWALL: no picks, CONFIRM at once. The order takes every
// computer core of the player's companies that is free this round, 100 computer points
// each; the cost line shows that amount, not the catalogue's.
class NetworkFirewall : public OwnDeptOrder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.NetworkFirewall")
    static constexpr const char* CNAME = "NetworkFirewall";
    static constexpr int32_t COST_PER_CORE = 100;

    using GUIOrder::processOrderObject;
    void init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building, int32_t orderId,
              Executive* exec) override;
    void setupModes() override;
    std::shared_ptr<Order> doCreateOrder() override;
};

}  // namespace vrk::ge::orders
