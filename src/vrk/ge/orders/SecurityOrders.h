#pragma once

#include "vrk/ge/orders/CriminalBuilder.h"

namespace vrk::ge::orders {

// The builder of the security orders that act on a whole company: SECURITY_FORCE,
// BODYGUARDS and LOCKDOWN on one of the player's own companies, CASE and INFILTRATE_GRD on
// an enemy company. After the security department every building click re-picks and
// re-tests the target company.
class SecurityOrders : public CriminalBuilder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.SecurityOrders")
    static constexpr const char* CNAME = "SecurityOrders";

    // Company, security department, target company; the cost is the discounted catalogue's,
    // but nothing for CASE, which the rules never charge.
    void setupModes() override;
    // LOCKDOWN and CASE add nothing to the outlay, the others their cost.
    std::shared_ptr<Order> doCreateOrder() override;

protected:
    void pickTarget(platform::Object* o) override;
};

}  // namespace vrk::ge::orders
