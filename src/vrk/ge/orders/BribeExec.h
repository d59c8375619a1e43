#pragma once

#include "vrk/ge/orders/AssassinateExec.h"

namespace vrk::ge::orders {

// The builder of BRIBE_EXEC: as AssassinateExec with 75 % and 500 a step, where a greedy
// target gives 20 % a step (at most 6 steps) and any other 10 % (at most 12). The target is
// asked after, but not added to, the round's used executives, so other orders may still
// act on him.
class BribeExec : public AssassinateExec {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.BribeExec")
    static constexpr const char* CNAME = "BribeExec";

    void setupModes() override;
    void updateSliderText(int32_t v) override;

protected:
    Slider slider() const override { return {75, mPercentIncrement, 500, 125 / mPercentIncrement}; }
    // The greed test, then the slider.
    void acceptExecutive() override;
    std::shared_ptr<Order> make(int32_t e, int32_t c, int32_t d, int32_t cost, int32_t x) const override;
    bool marksTargetUsed() const override { return false; }

private:
    bool mGreedy = false;
    int32_t mPercentIncrement = 10;
};

}  // namespace vrk::ge::orders
