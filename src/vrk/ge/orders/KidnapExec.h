#pragma once

#include "vrk/ge/orders/AssassinateExec.h"

namespace vrk::ge::orders {

// The builder of KIDNAP_EXEC: as AssassinateExec, with 65 % and 10 % for each 500, at most
// 13 steps.
class KidnapExec : public AssassinateExec {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.KidnapExec")
    static constexpr const char* CNAME = "KidnapExec";

protected:
    Slider slider() const override { return {65, 10, 500, 13}; }
    std::shared_ptr<Order> make(int32_t e, int32_t c, int32_t d, int32_t cost, int32_t x) const override;
};

}  // namespace vrk::ge::orders
