#pragma once

#include "vrk/ge/orders/DeptPicks.h"
#include "vrk/ge/orders/GUIOrder.h"

namespace vrk::ge {
class QLZState;
}

namespace vrk::ge::orders {

// The builder of REPOSITION_COMP: a marketing department of one of the player's companies
// moves a company of the player's (not one already moving) to a square next to it that the
// resolver accepts. Steps: source company, marketing department, company to move, square.
// The made order marks the company's building as moving and shows it at its new square too.
class RepositionCompany : public DeptPicks<GUIOrder> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.RepositionCompany")
    static constexpr const char* CNAME = "RepositionCompany";

    using GUIOrder::processOrderObject;
    void setupModes() override;
    void processOrderObject(platform::Object* o) override;
    void processOrderObject(gui::VButton& b) override;
    std::shared_ptr<Order> doCreateOrder() override;

private:
    // The order for the square, without its board changes.
    std::shared_ptr<Order> makeOrder(int32_t x, int32_t y) const;
    // A square: the refusal text, or -1 when the resolver accepts the move there.
    int32_t testSquare(int32_t x, int32_t y) const;

    QLZState* mQLZState = nullptr;
};

}  // namespace vrk::ge::orders
