#pragma once

#include <array>

#include "vrk/ge/orders/PickSrcDeptDestCompany.h"

namespace vrk::ge::orders {

// The builder of FIREWALL, apart from the company's firewall record vrk::ge::Firewall.
// Steps, those of PickSrcDeptDestCompany: one of the player's companies, its computer core,
// then the protected company (one of the player's own, which a further click may change).
// The editor then shows three modifier buttons: a virus shield (+200), a damage shield
// (+150), each enabled only while the source's computer points cover the cost with it, and
// a false wall, which costs 10 alone and releases both shields. Paid in computer points: no
// cash is committed.
class Firewall : public PickSrcDeptDestCompany {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.Firewall")
    static constexpr const char* CNAME = "Firewall";
    // Indices of the modifier buttons FIREWALL0 .. FIREWALL2 and of mModifiers.
    static constexpr int32_t VIRUS = 0;
    static constexpr int32_t DAMAGE = 1;
    static constexpr int32_t FALSE = 2;
    static constexpr int32_t VIRUS_SHIELD_COST = 200;
    static constexpr int32_t DAMAGE_SHIELD_COST = 150;
    static constexpr int32_t FALSE_WALL_COST = 10;

    using GUIOrder::processOrderObject;
    void init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building, int32_t orderId,
              Executive* exec) override;
    void componentsUpdated(const Modifiers& modifiers) override;
    std::shared_ptr<HistoryObject> doCreateHistory(const std::shared_ptr<Order>& order) override;
    std::shared_ptr<Order> doCreateOrder() override;

    int32_t getAdjustedCost() const { return mAdjustedCost; }

protected:
    // The editor shows the buttons released for the new target: so are the modifiers, and
    // the buttons come on for the source's points.
    void targetAccepted() override;

private:
    int32_t mAdjustedCost = 0;
    std::array<bool, 3> mModifiers{};
};

}  // namespace vrk::ge::orders
