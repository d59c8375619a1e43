#pragma once

#include "vrk/ge/orders/ExecutiveBuilder.h"

namespace vrk::ge::orders {

// The builder of SWAP_EXECS: an administration department of the player's, then the two
// executives of the player's who change companies. The second must be another executive
// than the first.
class SwapExecutives : public ExecutiveBuilder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.SwapExecutives")
    static constexpr const char* CNAME = "SwapExecutives";

    void setupModes() override;
    std::shared_ptr<Order> doCreateOrder() override;
    std::shared_ptr<HistoryObject> doCreateHistory(const std::shared_ptr<Order>& order) override;

protected:
    int32_t sourceType() const override { return Company::ADMIN; }
    int32_t executiveRefusal(const Executive* e) const override;
};

}  // namespace vrk::ge::orders
