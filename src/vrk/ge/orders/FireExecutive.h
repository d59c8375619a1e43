#pragma once

#include "vrk/ge/orders/ExecutiveBuilder.h"

namespace vrk::ge::orders {

// The builder of FIRE_EXEC: a human-resources department of the player's, then the
// executive to let go (neither a headquarters executive nor the issuing executive).
class FireExecutive : public ExecutiveBuilder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.FireExecutive")
    static constexpr const char* CNAME = "FireExecutive";

    void setupModes() override;
    std::shared_ptr<Order> doCreateOrder() override;

protected:
    int32_t sourceType() const override { return Company::HR; }
    int32_t hqRefusal() const override { return id::OrderID::ERR_CANT_FIRE_CEO; }
    bool refusesIssuer() const override { return true; }
    bool clearsTargetCompany() const override { return true; }
    void keepPick(const std::shared_ptr<gui::Building>& b, Executive* e) override;
};

}  // namespace vrk::ge::orders
