/*
 * Shared steps for orders that start from a company of the player's: checking clicked companies
 * and departments, listing free departments and sending switches to the editor. Picks live in the
 * inherited source and destination fields, and mModeIndex tells which step is open. pickOwnSource
 * and pickRivalTarget leave it to the caller to advance the step and to switch CONFIRM, while
 * pickSourceDept advances the step itself.
 */
#include "vrk/ge/orders/OwnDeptOrder.h"

#include <exception>

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::orders {

// The source doubles as the destination until a target is picked. A refused click clears all four
// fields, so no earlier pick survives it.
bool OwnDeptOrder::pickOwnSource(const std::shared_ptr<gui::Building>& b) {
    mSourceBuilding = mDestBuilding = b;
    mSourceCompany = mDestCompany = b ? b->getCompany() : nullptr;
    if (mSourceCompany && mSourceCompany->getOwner() == mPlayer) return true;
    showMessage(id::OrderID::ERR_PICK_YOUR_OWN_COMPANY);
    clearPicks();
    return false;
}

void OwnDeptOrder::clearPicks() {
    mSourceBuilding = mDestBuilding = nullptr;
    mSourceCompany = mDestCompany = nullptr;
}

// A negative refusal means accepted. Otherwise only the destination is dropped and the source pick
// stays.
bool OwnDeptOrder::keepTarget(int32_t refusal) {
    if (refusal < 0) return true;
    showMessage(refusal);
    mDestBuilding = nullptr;
    mDestCompany = nullptr;
    return false;
}

bool OwnDeptOrder::pickSourceDept(gui::VButton& b, int32_t type, int32_t refusal) {
    if (currentMode() == PICK_SOURCE_COMPANY) {
        if (!mSourceCompany || !mSourceBuilding) return false;
        // The department click also confirms the company: with the two steps at the start of the
        // list, the index goes from 0 to 1 here and to 2 on success, or back to 0 when the type is
        // wrong.
        ++mModeIndex;
    }
    if (currentMode() != PICK_SOURCE_DEPT) return false;
    const int32_t slot = b.getValue();
    if (mSourceCompany->getDeptTypeAt(slot) != type) {
        --mModeIndex;
        showMessage(refusal);
        return false;
    }
    ++mModeIndex;
    updateInstructions();
    mSourceDepts.push_back(slot);
    // The computer-core form marks every free core of the building, as one order uses them all.
    mSourceBuilding->setDeptState(slot, gui::Building::DS_MIGHT_BE_USED, mOrderID);
    screens::VCGame::addUndoBuilding(mSourceBuilding);
    disableButton(b);
    return true;
}

bool OwnDeptOrder::pickRivalTarget(const std::shared_ptr<gui::Building>& b, int32_t startupRefusal,
                                   int32_t& corpIndex) {
    mDestBuilding = b;
    mDestCompany = b->getCompany();
    int32_t refusal = -1;
    // The start-up refusal also covers a company with no corporation, which guarantees one for
    // getIndex below. corpIndex is written only on success.
    if (!mDestCompany || mDestCompany->getOwner() == Corporation::STARTUP || !mDestCompany->getCorp()) {
        refusal = startupRefusal;
    } else if (mDestCompany->getOwner() == mPlayer) {
        refusal = id::OrderID::ERR_PICK_ENEMY_COMPANY;
    }
    if (!keepTarget(refusal)) return false;
    corpIndex = mDestCompany->getCorp()->getIndex();
    return true;
}

// Works from the layer around mSourceBuilding; without one the result is empty. The values are
// department IDs, not slots, gathered from the last building to the first.
std::vector<int32_t> OwnDeptOrder::freeDeptsOfType(int32_t type) const {
    std::vector<int32_t> ids;
    auto layer = mSourceBuilding ? std::dynamic_pointer_cast<gui::CompanyLayer>(mSourceBuilding->getParent()) : nullptr;
    if (!layer) return ids;
    const auto buildings = layer->getMyBuildings();
    for (auto it = buildings.rbegin(); it != buildings.rend(); ++it) {
        const Company* c = (*it)->getCompany();
        if (!c) continue;
        for (int32_t slot = 0; slot < gui::Building::DEPT_SLOTS; ++slot) {
            if (c->getDeptTypeAt(slot) != type || (*it)->isDeptUsed(slot)) continue;
            if (const Dept* d = c->getDeptAt(slot)) ids.push_back(d->getID());
        }
    }
    return ids;
}

// mSourceDepts holds slots, so the first one is translated into a department ID; -1 means there is
// none.
int32_t OwnDeptOrder::sourceDeptId() const {
    if (!mSourceCompany || mSourceDepts.empty()) return -1;
    const Dept* d = mSourceCompany->getDeptAt(mSourceDepts.front());
    return d ? d->getID() : -1;
}

int32_t OwnDeptOrder::execId() const { return mExecutive ? mExecutive->getID() : -1; }

void OwnDeptOrder::justiceSwitched(const Modifiers& modifiers, bool& justice, bool canConfirm) {
    // Stored even when canConfirm is false, so a caller can act on an early press once its company
    // is accepted.
    justice = !modifiers.empty() && modifiers.front() && modifiers.front()->getState() != 0;
    confirmKeepingModifiers(justice && canConfirm);
}

void OwnDeptOrder::confirmKeepingModifiers(bool on) {
    sendLogged(on ? QLZRules::CONFIRM_ON : QLZRules::CONFIRM_OFF, mOrderID, "sending CONFIRM_ON or CONFIRM_OFF ");
}

// A standard exception raised while sending is logged and not passed on, so the pick in progress
// carries on.
void OwnDeptOrder::sendLogged(int32_t id, const std::string& what) {
    try {
        sendToEditor(id);
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), what + ex.what(), 0);
    }
}

void OwnDeptOrder::sendLogged(int32_t id, int32_t value, const std::string& what) {
    try {
        sendToEditor(id, value);
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), what + ex.what(), 0);
    }
}

}  // namespace vrk::ge::orders
