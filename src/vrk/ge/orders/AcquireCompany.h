#pragma once

#include "vrk/ge/orders/PickSrcDeptDestCompany.h"

namespace vrk::ge::orders {

// The builder of ACQUIRE_COMPANY: an acquisitions department of one of the player's
// companies bids for a rival's or a startup's company that the player can see. The
// valuation is the stock price (1 for a startup) times the departments of the target's
// network times 100, raised by the STALWART executives above the target. Refused: more
// than ten companies counting those already planned this round and the target's network,
// a valuation beyond the spendable cash, or a failed resolver test. The slider raises the
// bid in hundreds. A further target click values the new target anew. The total cost line
// and the outlay are what the takeover charges for the bid (the acquirer's ZORVANE
// executives and the executive's discount taken off); the base line is the valuation.
class AcquireCompany : public PickSrcDeptDestCompany {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.AcquireCompany")
    static constexpr const char* CNAME = "AcquireCompany";
    static constexpr int32_t BID_STEP = 100;

    using GUIOrder::processOrderObject;
    // The hundreds added to the bid, and what the takeover charges for the whole bid at
    // slider value v.
    void updateSliderText(int32_t v) override;
    // The three steps; nothing to pay until a target is valued.
    void setupModes() override;
    void processOrderObject(platform::Object* o) override;
    void processOrderObject(gui::VButton& b) override;
    // The bid; the target and its network count among the round's new companies.
    std::shared_ptr<Order> doCreateOrder() override;

    int32_t getValuation() const { return mCost; }

private:
    // Values the target and tests it: the refusal text, or -1 when the bid may go.
    int32_t valueTarget();
    std::shared_ptr<Order> makeOrder(int32_t bid) const;
    // What the takeover charges for the bid.
    int32_t charge(int32_t bid) const;

    int32_t mCost = 0;
    int32_t mChildrenCount = 0;
};

}  // namespace vrk::ge::orders
