#pragma once

#include "vrk/ge/orders/DataRun.h"

namespace vrk::ge::orders {

// The builder of SIMPLE_VIRUS: the steps of a data run against any department of a rival
// company, then the editor's three virus buttons choose the type (simple, complex,
// replicating; simple unless another is pressed). CONFIRM stays off while no type is
// chosen.
class InsertVirus : public DataRun {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.InsertVirus")
    static constexpr const char* CNAME = "InsertVirus";

    using GUIOrder::processOrderObject;
    void init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building, int32_t orderId,
              Executive* exec) override;
    void componentsUpdated(const Modifiers& modifiers) override;
    std::shared_ptr<HistoryObject> doCreateHistory(const std::shared_ptr<Order>& order) override;
    std::shared_ptr<Order> doCreateOrder() override;

    int32_t getVirusType() const { return mVirusType; }

protected:
    bool canTarget(int32_t) const override { return true; }
    void targetAccepted() override;

private:
    int32_t mVirusType = 0;
};

}  // namespace vrk::ge::orders
