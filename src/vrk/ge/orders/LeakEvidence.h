#pragma once

#include "vrk/ge/orders/CriminalBuilder.h"

namespace vrk::ge::orders {

// The builder of LEAK_EVIDENCE: a security department of the player's, then an enemy
// company whose corporation the player holds evidence against. The order names that
// corporation, not the company, and costs nothing.
class LeakEvidence : public CriminalBuilder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.LeakEvidence")
    static constexpr const char* CNAME = "LeakEvidence";

    void setupModes() override;
    std::shared_ptr<Order> doCreateOrder() override;

protected:
    // An enemy company not in lockdown, of a corporation with evidence: a startup, of no
    // corporation, has none.
    void pickTarget(platform::Object* o) override;
};

}  // namespace vrk::ge::orders
