/*
 * Builds the order that moves one of the player's companies to a nearby square, and previews the
 * move on the board. Each handled board click ends by telling the editor whether CONFIRM may be
 * on, and only an accepted square turns it on. The square is tried out with the same makeOrder
 * that later builds the real order, so both use the same picks. Board changes wait until the order
 * exists, and each is registered to be taken back.
 */
#include "vrk/ge/orders/RepositionCompany.h"

#include <exception>

#include "platform/Collections.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/orders/OrderBuilders.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(RepositionCompany);

namespace {
constexpr int32_t MAX_DISTANCE = 2;  // a move reaches only the squares around the company
}

void RepositionCompany::setupModes() {
    mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_COMPANY, PICK_DEST_TILE};
    mQLZState = QLZState::current();
}

void RepositionCompany::processOrderObject(platform::Object* o) {
    const int32_t mode = currentMode();
    if (mode != PICK_SOURCE_COMPANY && mode != PICK_DEST_COMPANY && mode != PICK_DEST_TILE) return;
    // CONFIRM starts as off for each click, so a source, a company, a refused square or a click
    // beside the tiles leaves it off.
    int32_t outcome = QLZRules::CONFIRM_OFF;
    if (mode == PICK_SOURCE_COMPANY) {
        pickOwnSource(o);
    } else if (mode == PICK_DEST_COMPANY) {
        if (std::shared_ptr<gui::Building> b = buildingOf(o)) {
            // A building already marked MOVED_SOURCE belongs to another move, so it cannot be
            // picked for a second one.
            pickOwnTarget(b, [](const gui::Building& moved) {
                return moved.getMovedBuilding() == gui::Building::MOVED_SOURCE ? id::OrderID::ERR_ALREADY_MOVING_BUILDING
                                                                                : -1;
            });
        }
    } else {
        // The old square is dropped before the new one is tested, so a refused click never leaves
        // an earlier tile behind for doCreateOrder.
        mDestBoardTiles.clear();
        if (auto* tile = dynamic_cast<gui::BoardTile*>(o)) {
            const int32_t refusal = testSquare(tile->getMapX(), tile->getMapY());
            if (refusal >= 0) {
                showMessage(refusal);
            } else {
                mDestBoardTiles.push_back(std::dynamic_pointer_cast<gui::BoardTile>(tile->self()));
                outcome = QLZRules::CONFIRM_ON;
            }
        }
    }
    sendToEditor(outcome);
}

int32_t RepositionCompany::testSquare(int32_t x, int32_t y) const {
    if (!mDestCompany) return id::OrderID::ERR_PICK_YOUR_OWN_COMPANY;
    // The cast drops the fraction: a distance of 1.4 becomes 1 and passes, while 2.0 stays 2 and
    // is refused.
    const auto distance = static_cast<int32_t>(Market::getDistance(mDestCompany->getX(), mDestCompany->getY(), x, y));
    if (distance >= MAX_DISTANCE) return id::OrderID::ERR_ONLY_1_RADIUS;
    std::shared_ptr<Order> candidate;
    try {
        candidate = makeOrder(x, y);
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("testSquare() ") + ex.what(), 0);
        return id::OrderID::ERR_NO_VALID_NETWORK_PATH;
    }
    return Order::testAndExecuteOrder(candidate, false) ? -1 : resolverRefusal(candidate);
}

// Reads mDestCompany without a check, so both callers test it first. The picked slot is turned
// into a department id here.
std::shared_ptr<Order> RepositionCompany::makeOrder(int32_t x, int32_t y) const {
    auto depts = std::make_shared<platform::IntArray>(1);
    (*depts)[0] = deptId(mSourceCompany, mSourceDepts);
    return OrderMaker::repositionComp(execId(), mDestCompany->getID(), x, y, 1, depts);
}

void RepositionCompany::processOrderObject(gui::VButton& b) {
    if (enterSourceDeptStep()) pickSourceDept(b);
}

std::shared_ptr<Order> RepositionCompany::doCreateOrder() {
    if (mDestBoardTiles.empty() || !mDestBoardTiles.front() || !mDestCompany || !mDestBuilding) return nullptr;
    const int32_t x = mDestBoardTiles.front()->getMapX(), y = mDestBoardTiles.front()->getMapY();
    std::shared_ptr<Order> order;
    try {
        // The order is built before the board is touched, so an exception returns null with no
        // building marked.
        order = makeOrder(x, y);
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("doCreateOrder() ") + ex.what(), 0);
        return nullptr;
    }
    mDestBuilding->setMovedBuilding(gui::Building::MOVED_SOURCE);
    // The weak pointer keeps the take-back from holding the building alive; if the building is
    // gone by then, nothing happens. Otherwise the mark is cleared and the company can be picked
    // again.
    addTakeBack([moved = std::weak_ptr<gui::Building>(mDestBuilding)] {
        if (auto b = moved.lock()) b->setMovedBuilding(gui::Building::MOVED_NONE);
    });
    // Without a CompanyLayer parent there is no second building to show, but the order is still
    // returned.
    if (auto* layer = dynamic_cast<gui::CompanyLayer*>(mDestBuilding->getParent().get())) {
        if (std::shared_ptr<gui::Building> there = layer->createBuilding(x, y, mDestCompany)) {
            there->setMovedBuilding(gui::Building::MOVED_DESTINATION);
            takeBackBuilding(there);
        }
    }
    return order;
}

}  // namespace vrk::ge::orders
