#pragma once

#include "vrk/ge/orders/CriminalBuilder.h"

namespace vrk::ge::orders {

// The builder of ASSASSINATE: a security department of the player's, then an enemy
// executive (the one who runs the clicked company, or the nearest above it), with money put
// in on the success slider (70 % and 10 % for each 1000, at most 13 steps). The model of the
// slider builders against an executive.
class AssassinateExec : public CriminalBuilder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.AssassinateExec")
    static constexpr const char* CNAME = "AssassinateExec";

    void setupModes() override;
    // The cost with the slider's money adds to the outlay; the target counts as used.
    std::shared_ptr<Order> doCreateOrder() override;

protected:
    Slider slider() const override { return {70, 10, 1000, 13}; }
    void pickTarget(platform::Object* o) override { pickTargetExecutive(o); }
    // The order of the kind for e, c, d, the cost and x.
    virtual std::shared_ptr<Order> make(int32_t e, int32_t c, int32_t d, int32_t cost, int32_t x) const;
    // Whether the order adds its target to the round's used executives.
    virtual bool marksTargetUsed() const { return true; }
};

}  // namespace vrk::ge::orders
