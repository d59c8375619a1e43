/*
 * Walks a criminal order through its steps: object clicks choose companies or executives, button
 * presses choose departments, and mModeIndex tells which step is waiting. A press at a company
 * step first moves the index on to the department step, so one press both confirms the company and
 * picks the slot. The picks stay in the source and target fields until the order helpers turn them
 * into ids. Builders vary the course through slider(), the refusal methods and acceptExecutive().
 */
#include "vrk/ge/orders/CriminalBuilder.h"

#include <algorithm>
#include <exception>

#include "platform/Value.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/resolve/CriminalOrders.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/VRKRect.h"

namespace vrk::ge::orders {

using id::OrderID;
using resolve::CriminalOrders;

void CriminalBuilder::processOrderObject(platform::Object* o) {
    switch (currentMode()) {
        case -1:
            return;
        case PICK_SOURCE_COMPANY:
            pickSourceCompany(o);
            // The department builders keep quiet here: CONFIRM is off until their last step.
            if (!hasTargetDept()) sendToEditor(QLZRules::CONFIRM_OFF);
            return;
        default:
            pickTarget(o);
            return;
    }
}

void CriminalBuilder::processOrderObject(gui::VButton& b) {
    if (currentMode() == PICK_SOURCE_COMPANY) {
        if (!mSourceCompany || !mSourceBuilding) return;
        // From here the press counts as one at the department step. The check above is what lets
        // pickSecurityDept() use the company and building without testing them.
        ++mModeIndex;
    }
    if (currentMode() == PICK_SOURCE_DEPT) {
        pickSecurityDept(b);
        return;
    }
    if (!hasTargetDept()) return;
    if (currentMode() == PICK_DEST_COMPANY) {
        if (!mDestCompany || !mDestBuilding) return;
        ++mModeIndex;
    }
    if (currentMode() == PICK_DEST_DEPT) pickTargetDept(b);
}

bool CriminalBuilder::hasTargetDept() const {
    return std::find(mMode.begin(), mMode.end(), PICK_DEST_DEPT) != mMode.end();
}

void CriminalBuilder::pickSourceCompany(platform::Object* o) {
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (!b) return;
    // The target fields follow the source until a target is picked, and a refusal below clears
    // both pairs together.
    mSourceBuilding = mDestBuilding = b;
    mSourceCompany = mDestCompany = b->getCompany();
    if (!mSourceCompany || mSourceCompany->getOwner() != mPlayer) {
        showMessage(OrderID::ERR_PICK_YOUR_OWN_COMPANY);
        mSourceBuilding = mDestBuilding = nullptr;
        mSourceCompany = mDestCompany = nullptr;
    }
}

void CriminalBuilder::pickSecurityDept(gui::VButton& b) {
    const int32_t slot = b.getValue();
    if (mSourceCompany->getDeptTypeAt(slot) != Company::SECURITY) {
        // Takes back the step made by processOrderObject(), so the player can press another
        // department or click another company.
        --mModeIndex;
        showMessage(OrderID::ERR_YOU_NEED_SECURITY);
        return;
    }
    ++mModeIndex;
    updateInstructions();
    // Keeps the slot, not the department's id; securityDeptId() looks the id up when the order is
    // made.
    mSourceDepts.push_back(slot);
    mSourceBuilding->setDeptState(slot, gui::Building::DS_MIGHT_BE_USED);
    screens::VCGame::addUndoBuilding(mSourceBuilding);
    // The index has already moved on, so this asks about the target step: builders that pick an
    // executive next switch the selection to executives.
    if (currentMode() == PICK_DEST_EXEC) setSelectMode(screens::VCGame::SELECT_EXECS);
    disableButton(b);
}

void CriminalBuilder::pickTargetCompany(platform::Object* o) {
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (!b) return;
    mDestBuilding = b;
    mDestCompany = b->getCompany();
    if (!mDestCompany || mDestCompany->getOwner() == mPlayer) {
        showMessage(OrderID::ERR_PICK_ENEMY_COMPANY);
    } else if (mDestCompany->isLockdown()) {
        showMessage(OrderID::ERR_CANT_SEC_ATTACK_IF_LOCKDOWN);
    } else if (!mDestCompany->isVisibleTo(mPlayer)) {
        // The department panel lists nothing of a company the player cannot see into, so no
        // department of it could be picked.
        showMessage(OrderID::ERR_COMPANY_NOT_VISIBLE);
    } else {
        // Only an accepted company leaves here; every refusal falls through to the clearing below.
        return;
    }
    mDestBuilding = nullptr;
    mDestCompany = nullptr;
}

void CriminalBuilder::pickTargetDept(gui::VButton& b) {
    const int32_t slot = b.getValue();
    const int32_t type = mDestCompany->getDeptTypeAt(slot);
    int32_t refusal = -1;
    if (mDestCompany->getOwner() == mPlayer) {
        refusal = OrderID::ERR_PICK_ENEMY_COMPANY;
    } else if (type == Company::NO_DEPT) {
        // A slot without a department: nothing to pick, the step waits.
        --mModeIndex;
        return;
    } else {
        refusal = deptRefusal(type);
    }
    if (!answerTargetDept(b, refusal)) return;
    setUpSlider();
    sendToEditor(QLZRules::CONFIRM_ON);
}

void CriminalBuilder::pickTargetExecutive(platform::Object* o) {
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (!b) {
        pickInstructions(false);
        sendToEditor(QLZRules::CONFIRM_OFF);
        return;
    }
    Executive* target = b->getCompany() ? b->getCompany()->getNearestExecutive() : nullptr;
    // The company tested is the executive's own, which may stand above the clicked one;
    // mDestBuilding still becomes the clicked building.
    Company* company = target ? target->getCompany() : nullptr;
    if (!company) {
        util::Debug::out(tag(), "no executive runs or stands above the clicked company", 1);
        mDestBuilding = nullptr;
        mDestCompany = nullptr;
        mDestExecutive = nullptr;
        pickInstructions(false);
        sendToEditor(QLZRules::CONFIRM_OFF);
        return;
    }
    mDestBuilding = b;
    mDestCompany = company;
    mDestExecutive = target;
    const int32_t refusal = executiveRefusal();
    if (refusal >= 0) {
        refuseTarget(refusal);
        return;
    }
    acceptExecutive();
    sendToEditor(confirmable() ? QLZRules::CONFIRM_ON : QLZRules::CONFIRM_OFF);
}

// The first match wins, so an executive of the player's own company gets that refusal even if he
// is also kidnapped.
int32_t CriminalBuilder::executiveRefusal() const {
    if (mDestCompany->getOwner() == mPlayer) return OrderID::ERR_PICK_ENEMY_COMPANY;
    if (mDestCompany->isLockdown()) return OrderID::ERR_CANT_SEC_ATTACK_IF_LOCKDOWN;
    if (mDestExecutive->isKidnapped()) return OrderID::ERR_CANT_STEAL_KIDNAPPED;
    if (screens::VCGame::isExecUsed(mDestExecutive->getID())) return OrderID::ERR_ONLY_ONE_PER_TURN;
    return -1;
}

// An override that leaves out this version gets no slider, as Blackmail does.
void CriminalBuilder::acceptExecutive() {
    pickInstructions(true);
    setUpSlider();
}

bool CriminalBuilder::takeTargetCompany(platform::Object* o) {
    std::shared_ptr<gui::Building> b = buildingOf(o);
    if (!b || !b->getCompany()) {
        sendToEditor(QLZRules::CONFIRM_OFF);
        return false;
    }
    mDestBuilding = b;
    mDestCompany = b->getCompany();
    return true;
}

void CriminalBuilder::answerTarget(int32_t refusal) {
    if (refusal >= 0) {
        refuseTarget(refusal);
    } else {
        sendToEditor(QLZRules::CONFIRM_ON);
    }
}

void CriminalBuilder::refuseTarget(int32_t textId) {
    showMessage(textId);
    mDestBuilding = nullptr;
    mDestCompany = nullptr;
    mDestExecutive = nullptr;
    pickInstructions(false);
    sendToEditor(QLZRules::CONFIRM_OFF);
}

void CriminalBuilder::setUpSlider() {
    const Slider s = slider();
    const int64_t spendable = mCorp ? mCorp->howMuchCanISpend() : 0;
    const int64_t start = CriminalOrders::modifyCost(mBaseCost, mExecutive);
    // Steps are counted at their full price: with 5500 to spend, a start of 1000 and 1000 a step,
    // 4 fit. Too little money gives a negative count, which the clamp below turns into 0, and a
    // builder without a step price stays at 0.
    const int64_t steps = s.moneyPerStep > 0 ? (spendable - start) / s.moneyPerStep : 0;
    try {
        // Each new target starts again with no extra money in.
        setSliderValue(0);
        sendToEditor(QLZRules::SLIDER_ON,
                     platform::Value(util::VRKRect::create(
                         0, static_cast<int32_t>(std::clamp<int64_t>(steps, 0, s.topStep)), 1, -1)),
                     util::StrMgr::get(id::StringID::SUCCESS).value_or(""));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), ex.what(), 0);
    }
}

void CriminalBuilder::updateSliderText(int32_t v) {
    const Slider s = slider();
    try {
        // With a base of 70, 10 a step and 1000 a step, v = 2 shows 90% and a spend of 2000 before
        // the discount.
        sendToEditor(QLZRules::SET_SECONDARY_TEXT, std::to_string(s.baseChance + v * s.chancePerStep) + "%");
        sendToEditor(QLZRules::SET_SPEND_TEXT, money(CriminalOrders::modifyCost(v * s.moneyPerStep, mExecutive)));
        setTotalCostText(money(costWithSteps(v)));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), ex.what(), 0);
    }
}

int32_t CriminalBuilder::costWithSteps(int32_t v) const {
    // A negative slider value counts as no steps. Base and steps are added before the discount:
    // 3000 and two steps of 1000 pass 5000 to modifyCost().
    return CriminalOrders::modifyCost(mBaseCost + std::max(v, 0) * slider().moneyPerStep, mExecutive);
}

int32_t CriminalBuilder::securityDeptId() const {
    // Gives -1 when no company or slot is picked or the slot holds no department; executiveOrder()
    // then makes no order.
    const Dept* d = mSourceCompany && !mSourceDepts.empty() ? mSourceCompany->getDeptAt(mSourceDepts.front()) : nullptr;
    return d ? d->getID() : -1;
}

int32_t CriminalBuilder::execId() const { return mExecutive ? mExecutive->getID() : -1; }

int32_t CriminalBuilder::targetExecId() const { return mDestExecutive ? mDestExecutive->getID() : -1; }

std::shared_ptr<Order> CriminalBuilder::executiveOrder(const ExecutiveOrderMaker& make, bool markUsed) {
    const int32_t dept = securityDeptId();
    if (!mDestCompany || !mDestExecutive || dept < 0) return nullptr;
    std::shared_ptr<Order> order = make(execId(), mDestCompany->getID(), dept, mDestExecutive->getID());
    // Marked only once the order exists, so a failed attempt leaves the executive free for another
    // order this round.
    if (order && markUsed) screens::VCGame::addUsedExec(mDestExecutive->getID());
    return order;
}

}  // namespace vrk::ge::orders
