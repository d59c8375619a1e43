#pragma once

#include "vrk/ge/orders/CriminalBuilder.h"

namespace vrk::ge::orders {

// The builder of INVESTIGATE: a security department of the player's, then any executive,
// the player's own and kidnapped ones too, unless another order of the round acts on him or
// his company is in lockdown.
class InvestigateExec : public CriminalBuilder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.InvestigateExec")
    static constexpr const char* CNAME = "InvestigateExec";

    void setupModes() override;
    // The discounted cost adds to the outlay; the target counts as used.
    std::shared_ptr<Order> doCreateOrder() override;

protected:
    void pickTarget(platform::Object* o) override { pickTargetExecutive(o); }
    int32_t executiveRefusal() const override;
    void acceptExecutive() override {}
};

}  // namespace vrk::ge::orders
