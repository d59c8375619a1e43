#pragma once

#include "vrk/ge/orders/ExecutiveBuilder.h"

namespace vrk::ge::orders {

// The builder of STEAL_EXEC: a human-resources department of the player's, an empty
// administration department to receive him, then a rival's executive with the offer on the
// slider (steps of 50 over a base of 150 for each of his levels). The texts show what the
// order charges, the issuing executive's discount included.
class StealExecutive : public ExecutiveBuilder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.StealExecutive")
    static constexpr const char* CNAME = "StealExecutive";

    void setupModes() override;
    void updateSliderText(int32_t v) override;
    std::shared_ptr<Order> doCreateOrder() override;
    std::shared_ptr<HistoryObject> doCreateHistory(const std::shared_ptr<Order>& order) override;

    static constexpr int32_t COST_PER_STEP = 50;
    static constexpr int32_t BASE_PER_LEVEL = 150;

protected:
    int32_t sourceType() const override { return Company::HR; }
    bool wantsRival() const override { return true; }
    void acceptExecutive() override;

private:
    int32_t costWithSteps(int32_t v) const;
};

}  // namespace vrk::ge::orders
