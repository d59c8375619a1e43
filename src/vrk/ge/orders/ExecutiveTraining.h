#pragma once

#include "vrk/ge/orders/ExecutiveBuilder.h"

namespace vrk::ge::orders {

// The builder of EXEC_TRAINING: an administration department of the player's, then the
// executive of the player's to train, with the experience bought on the slider (10 to 25
// points at 50 each).
class ExecutiveTraining : public ExecutiveBuilder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.ExecutiveTraining")
    static constexpr const char* CNAME = "ExecutiveTraining";

    void setupModes() override;
    void updateSliderText(int32_t v) override;
    std::shared_ptr<Order> doCreateOrder() override;

    static constexpr int32_t MIN_XP = 10;
    static constexpr int32_t MAX_XP = 25;
    static constexpr int32_t COST_PER_XP = 50;

protected:
    int32_t sourceType() const override { return Company::ADMIN; }
    bool clearsTargetCompany() const override { return true; }
    void keepPick(const std::shared_ptr<gui::Building>& b, Executive* e) override;
    void acceptExecutive() override;
};

}  // namespace vrk::ge::orders
