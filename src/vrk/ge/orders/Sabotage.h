#pragma once

#include "vrk/ge/orders/CriminalBuilder.h"

namespace vrk::ge::orders {

// The builder of SABOTAGE: a security department of the player's, then any department of an
// enemy company not in lockdown, with money put in on the success slider (75 % and 10 % for
// each 500, at most 12 steps).
class Sabotage : public CriminalBuilder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.Sabotage")
    static constexpr const char* CNAME = "Sabotage";

    void setupModes() override;
    // The cost with the slider's money adds to the outlay.
    std::shared_ptr<Order> doCreateOrder() override;

protected:
    Slider slider() const override { return {75, 10, 500, 12}; }
    void pickTarget(platform::Object* o) override { pickTargetCompany(o); }
    // The kind's order for e, c, d, the cost and the target department t.
    virtual std::shared_ptr<Order> make(int32_t e, int32_t c, int32_t d, int32_t cost, int32_t t) const;
};

}  // namespace vrk::ge::orders
