#pragma once

#include "vrk/ge/orders/Sabotage.h"

namespace vrk::ge::orders {

// The builder of THEFT: as Sabotage, against a research, legal, security or computer-core
// department of a player's company or the research department of a startup; the slider gives
// 5 % for each 500, at most 25 steps.
class Theft : public Sabotage {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.Theft")
    static constexpr const char* CNAME = "Theft";

protected:
    Slider slider() const override { return {75, 5, 500, 25}; }
    int32_t deptRefusal(int32_t type) const override;
    // The target department before the money.
    std::shared_ptr<Order> make(int32_t e, int32_t c, int32_t d, int32_t cost, int32_t t) const override;
};

}  // namespace vrk::ge::orders
