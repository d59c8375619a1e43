#pragma once

#include "vrk/ge/orders/DeptPicks.h"
#include "vrk/ge/orders/PickSrcDept.h"

namespace vrk::ge::orders {

// The builder of BUY_BACK_STOCK: an acquisitions department of one of the player's
// companies buys back stock in steps of ten per cent, each worth a hundred shares at the
// stock price (with the executive's discount), 1 to 10 steps as far as the corporation can
// spend. The steps and the company click are those of PickSrcDept.
class BuyBackStock : public DeptPicks<PickSrcDept> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.BuyBackStock")
    static constexpr const char* CNAME = "BuyBackStock";

    using PickSrcDept::processOrderObject;
    // The base init, then the price of a step, shown as both costs.
    void init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building, int32_t orderId,
              Executive* exec) override;
    // The per cent, the money beyond the first step and the whole cost at slider value v.
    void updateSliderText(int32_t v) override;
    void processOrderObject(gui::VButton& b) override;
    std::shared_ptr<Order> doCreateOrder() override;

private:
    int32_t mCashIncrement = 0;
};

}  // namespace vrk::ge::orders
