#pragma once

#include "platform/Collections.h"
#include "vrk/ge/orders/OwnDeptOrder.h"

namespace vrk::ge::orders {

// The builder of ESTABLISH_PATENT and DISPUTE_PATENT: one of the player's companies, its
// legal department, then up to two market squares, 50 legal points each: the player's own
// squares to patent, or a rival's patented squares to dispute. A square picked again is
// ignored. Confirming marks the squares as to be patented; no cash is committed.
class PatentTiles : public OwnDeptOrder {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.PatentTiles")
    static constexpr const char* CNAME = "PatentTiles";
    static constexpr int32_t MAX_TILES = 2;
    static constexpr int32_t COST_PER_TILE = 50;

    using GUIOrder::processOrderObject;
    void init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building, int32_t orderId,
              Executive* exec) override;
    void setupModes() override;
    void processOrderObject(platform::Object* o) override;
    void processOrderObject(gui::VButton& b) override;
    std::shared_ptr<Order> doCreateOrder() override;

private:
    void pickTile(gui::BoardTile& tile);

    int32_t mTileCount = 0;
    std::shared_ptr<platform::Vector> mTiles;
};

}  // namespace vrk::ge::orders
