/*
 * Builds the order that hangs one of the player's companies under a new parent. Building clicks
 * pass through source, company and parent in turn, and the department button must name an
 * administration department. Only an accepted parent turns CONFIRM on, after a trial order made
 * from the current picks has passed the rules. The final order comes from the same makeOrder as
 * the trial.
 */
#include "vrk/ge/orders/RestructureCorp.h"

#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/orders/OrderBuilders.h"

namespace vrk::ge::orders {

VRK_REGISTER_ORDER_BUILDER(RestructureCorp);

void RestructureCorp::setupModes() {
    mMode = {PICK_SOURCE_COMPANY, PICK_SOURCE_DEPT, PICK_DEST_COMPANY, PICK_DEST_COMPANY2};
}

void RestructureCorp::processOrderObject(platform::Object* o) {
    const int32_t mode = currentMode();
    if (mode == PICK_SOURCE_COMPANY) {
        pickOwnSource(o);
        sendToEditor(QLZRules::CONFIRM_OFF);
        return;
    }
    if (mode != PICK_DEST_COMPANY && mode != PICK_DEST_COMPANY2) return;
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (!b) {
        sendToEditor(QLZRules::CONFIRM_OFF);
        return;
    }
    if (mode == PICK_DEST_COMPANY) {
        pickCompany(b);
    } else {
        pickParent(b);
    }
}

void RestructureCorp::processOrderObject(gui::VButton& b) {
    if (!enterSourceDeptStep()) return;
    const int32_t slot = b.getValue();
    // The type is checked before acceptSourceDept, so a slot of another type is refused and not
    // taken as the source.
    if (sourceDeptType(slot) != Company::ADMIN) {
        refuseDept(id::OrderID::ERR_YOU_NEED_ADMIN);
        return;
    }
    acceptSourceDept(b, slot);
}

void RestructureCorp::pickCompany(const std::shared_ptr<gui::Building>& b) {
    pickOwnTarget(b, [](const gui::Building& company) {
        return company.getCompany()->isHQ() ? id::OrderID::ERR_NOT_ON_HQ : -1;
    });
    // CONFIRM stays off even for a good company, because the parent is still to be picked.
    sendToEditor(QLZRules::CONFIRM_OFF);
}

void RestructureCorp::pickParent(const std::shared_ptr<gui::Building>& b) {
    // parentRefusal and makeOrder read these members, so they are set before the test and cleared
    // again on a refusal.
    mDestBuilding2 = b;
    mDestCompany2 = b->getCompany();
    const int32_t refusal = parentRefusal();
    if (refusal >= 0) {
        showMessage(refusal);
        mDestBuilding2 = nullptr;
        mDestCompany2 = nullptr;
        sendToEditor(QLZRules::CONFIRM_OFF);
        return;
    }
    sendToEditor(QLZRules::CONFIRM_ON);
}

int32_t RestructureCorp::parentRefusal() const {
    if (!mDestCompany2) return id::OrderID::ERR_PICK_YOUR_OWN_COMPANY;
    // With three children a headquarters still has room (3 < 4), but any other company is full (3
    // >= 3). Room is tested before ownership, so a rival's full company gets the message about
    // children.
    const int32_t room = mDestCompany2->isHQ() ? MAX_HQ_CHILDREN : MAX_CHILDREN;
    if (mDestCompany2->getNumChildren() >= room) return id::OrderID::ERR_ALREADY_4_CHILDREN;
    if (mDestCompany2->getOwner() != mPlayer) return id::OrderID::ERR_PICK_YOUR_OWN_COMPANY;
    std::shared_ptr<Order> candidate;
    try {
        candidate = makeOrder();
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("parentRefusal() ") + ex.what(), 0);
        return id::OrderID::ERR_NO_VALID_NETWORK_PATH;
    }
    return Order::testAndExecuteOrder(candidate, false) ? -1 : resolverRefusal(candidate);
}

std::shared_ptr<Order> RestructureCorp::makeOrder() const {
    // The parent is already known to be set when parentRefusal calls this, so there the throw can
    // only mean that the company to move is absent.
    if (!mDestCompany || !mDestCompany2) throw platform::NullPointerException("no company or parent picked");
    return OrderMaker::restructureCorp(execId(), mDestCompany->getID(), mDestCompany2->getID(),
                                       deptId(mSourceCompany, mSourceDepts));
}

std::shared_ptr<Order> RestructureCorp::doCreateOrder() {
    return orderOrNull([&] { return makeOrder(); });
}

}  // namespace vrk::ge::orders
