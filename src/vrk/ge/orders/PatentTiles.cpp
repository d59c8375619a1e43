/*
 * Collects market squares for a patent order in three steps: a source company, a department of it,
 * then squares. Building and square clicks come in through the Object overload, department buttons
 * through the VButton one. An accepted square is kept twice: as a point in mTiles, which goes into
 * the order, and as a board square in mDestBoardTiles, which serves the duplicate test and the
 * marking at the end.
 */
#include "vrk/ge/orders/PatentTiles.h"

#include <algorithm>

#include "vrk/ge/Company.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(PatentTiles);

void PatentTiles::init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building, int32_t orderId,
                       Executive* exec) {
    OwnDeptOrder::init(parent, building, orderId, exec);
    mTiles = std::make_shared<platform::Vector>();
    mTileCount = MAX_TILES;
}

void PatentTiles::setupModes() { mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_TILE}; }

void PatentTiles::processOrderObject(platform::Object* o) {
    const int32_t mode = currentMode();
    if (mode == PICK_SOURCE_COMPANY) {
        if (std::shared_ptr<gui::Building> b = buildingOf(o)) {
            pickOwnSource(b);
            sendToEditor(QLZRules::CONFIRM_OFF);
        }
    } else if (mode == PICK_DEST_TILE) {
        if (auto* tile = dynamic_cast<gui::BoardTile*>(o)) {
            pickTile(*tile);
        } else {
            sendToEditor(QLZRules::CONFIRM_OFF);
        }
    }
}

// Ownership is tested before the limit, so a third square of the wrong owner gets the ownership
// refusal. A refusal and a duplicate both return without an event, leaving CONFIRM as it was.
void PatentTiles::pickTile(gui::BoardTile& tile) {
    const bool establish = mOrderID == OrderConstants::ESTABLISH_PATENT;
    const Tile* t = tile.getTile();
    const bool picked = std::any_of(mDestBoardTiles.begin(), mDestBoardTiles.end(),
                                    [&tile](const auto& p) { return p.get() == &tile; });
    // A square picked again neither costs nor counts again.
    if (picked) return;
    int32_t refusal = -1;
    if (establish && tile.getOwner() != mPlayer) {
        refusal = id::OrderID::ERR_PICK_YOUR_OWN_TILE;
    } else if (!establish && (tile.getOwner() == mPlayer || !t || !t->isPatented())) {
        refusal = id::OrderID::ERR_PICK_ENEMY_TILE;
    } else if (mTileCount <= 0) {
        refusal = id::OrderID::ERR_ALREADY_PICKED_2_TILES;
    }
    if (refusal >= 0) {
        showMessage(refusal);
        return;
    }
    // The shared handle is taken before the count falls, so a square that can't give one costs
    // nothing. Two picks take mTileCount from 2 to 1 to 0 and the shown total from 50 to 100; a
    // third is refused.
    auto self = std::dynamic_pointer_cast<gui::BoardTile>(tile.self());
    if (!self) return;
    --mTileCount;
    mTiles->add(platform::Value(util::VRKPoint::create(tile.getMapX(), tile.getMapY())));
    mDestBoardTiles.push_back(self);
    setTotalCostText(money(COST_PER_TILE * mTiles->size()));
    updateInstructions();
    sendToEditor(QLZRules::CONFIRM_ON);
}

void PatentTiles::processOrderObject(gui::VButton& b) {
    pickSourceDept(b, Company::LEGAL, id::OrderID::ERR_YOU_NEED_LEGAL);
}

std::shared_ptr<Order> PatentTiles::doCreateOrder() {
    const int32_t dept = sourceDeptId();
    if (!mSourceCompany || dept < 0 || !mTiles || mTiles->isEmpty()) return nullptr;
    std::shared_ptr<Order> order;
    if (mOrderID == OrderConstants::ESTABLISH_PATENT) {
        order = OrderMaker::establishPatent(execId(), mSourceCompany->getID(), dept, mTiles);
    } else if (mOrderID == OrderConstants::DISPUTE_PATENT) {
        order = OrderMaker::disputePatent(execId(), mSourceCompany->getID(), dept, mTiles);
    }
    if (!order) return nullptr;
    for (auto it = mDestBoardTiles.rbegin(); it != mDestBoardTiles.rend(); ++it) (*it)->setWillBePatented(true);
    // Set from the squares actually picked, so one square gives 50 and two give 100.
    mRealCost = COST_PER_TILE * mTiles->size();
    return order;
}

}  // namespace vrk::ge::orders
