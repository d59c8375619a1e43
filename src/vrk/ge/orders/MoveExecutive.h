#pragma once

#include "vrk/ge/orders/ExecutiveBuilder.h"

namespace vrk::ge::orders {

// The builder of MOVE_EXEC: an empty administration department of one of the player's
// companies, then the executive to move there (not a headquarters executive).
class MoveExecutive : public ExecutiveBuilder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.MoveExecutive")
    static constexpr const char* CNAME = "MoveExecutive";

    void setupModes() override;
    std::shared_ptr<Order> doCreateOrder() override;

protected:
    int32_t sourceType() const override { return Company::ADMIN; }
    int32_t hqRefusal() const override { return id::OrderID::ERR_CANT_MOVE_CEO; }
    int32_t kidnappedRefusal() const override { return id::OrderID::ERR_CANT_MOVE_KIDNAPPED; }
    void keepPick(const std::shared_ptr<gui::Building>&, Executive* e) override;

private:
    // The company where the executive to be moved works now.
    Company* mExecCompany = nullptr;
};

}  // namespace vrk::ge::orders
