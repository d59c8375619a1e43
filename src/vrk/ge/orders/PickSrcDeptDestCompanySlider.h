#pragma once

#include "vrk/ge/orders/PickSrcDeptDestCompany.h"

namespace vrk::ge::orders {

// The builder of FIREBOMB and INFILTRATE_COMP: a security department of one of the
// player's companies against a rival's company, with a slider that buys a better chance
// of success. The slider's range is what the corporation can spend beyond the base cost,
// capped so that the chance never passes 200 per cent.
class PickSrcDeptDestCompanySlider : public PickSrcDeptDestCompany {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.PickSrcDeptDestCompanySlider")
    static constexpr const char* CNAME = "PickSrcDeptDestCompanySlider";
    static constexpr int32_t MAX_SUCCESS = 200;

    using GUIOrder::processOrderObject;
    // The base init, then the kind's starting chance, money and percent per step.
    void init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building, int32_t orderId,
              Executive* exec) override;
    // The chance, the money beyond the base and the whole cost at slider value v.
    void updateSliderText(int32_t v) override;
    void processOrderObject(platform::Object* o) override;
    void processOrderObject(gui::VButton& b) override;
    // The order with the cost of the chance bought; only an order made is paid for.
    std::shared_ptr<Order> doCreateOrder() override;

private:
    void acceptTarget();

    int32_t mSuccess = 0;
    int32_t mStartSuccess = 1;
    int32_t mCashIncrement = 1;
    int32_t mPercentIncrement = 1;
};

}  // namespace vrk::ge::orders
