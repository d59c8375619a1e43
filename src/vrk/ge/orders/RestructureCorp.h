#pragma once

#include "vrk/ge/orders/DeptPicks.h"
#include "vrk/ge/orders/GUIOrder.h"

namespace vrk::ge::orders {

// The builder of RESTRUCTURE_CORP: an administration department of the player's gives one of
// the player's companies (not the headquarters) a new parent in the network. The parent is
// tested for room (four children under a headquarters, three under any other company) and
// the order by the rules before CONFIRM is on; another click replaces the parent.
class RestructureCorp : public DeptPicks<GUIOrder> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.RestructureCorp")
    static constexpr const char* CNAME = "RestructureCorp";

    // The step of the new parent company.
    static constexpr int32_t PICK_DEST_COMPANY2 = 100;
    static constexpr int32_t MAX_HQ_CHILDREN = 4;
    static constexpr int32_t MAX_CHILDREN = 3;

    using GUIOrder::processOrderObject;
    void setupModes() override;
    void processOrderObject(platform::Object* o) override;
    void processOrderObject(gui::VButton& b) override;
    std::shared_ptr<Order> doCreateOrder() override;

private:
    void pickCompany(const std::shared_ptr<gui::Building>& b);
    void pickParent(const std::shared_ptr<gui::Building>& b);
    // The refusal text of the picked parent, or -1.
    int32_t parentRefusal() const;
    std::shared_ptr<Order> makeOrder() const;

    std::shared_ptr<gui::Building> mDestBuilding2;
    Company* mDestCompany2 = nullptr;
};

}  // namespace vrk::ge::orders
