#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Value.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/OrderID.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/VRKRect.h"

namespace vrk::ge::orders {

// The picks that most builders share, over any builder base B (GUIOrder or one of its
// builders): one of the player's companies as source, the step into the department step on
// a department button, a source department accepted or refused, the slider shown, and the
// refusal text of a failed resolver test. Only helpers: no operation of the builder
// contract is overridden here.
template <class B>
class DeptPicks : public B {
protected:
    enum class Pick { NONE, REFUSED, ACCEPTED };

    // A building clicked at the company step: it becomes source and target; a company that
    // is not the player's is refused (232) and all four fields cleared. NONE for anything
    // but a building.
    Pick pickOwnSource(platform::Object* o) {
        std::shared_ptr<gui::Building> b = B::buildingOf(o);
        if (!b) return Pick::NONE;
        this->mSourceBuilding = this->mDestBuilding = b;
        this->mSourceCompany = this->mDestCompany = b->getCompany();
        if (this->mSourceCompany && this->mSourceCompany->getOwner() == this->mPlayer) return Pick::ACCEPTED;
        B::showMessage(id::OrderID::ERR_PICK_YOUR_OWN_COMPANY);
        this->mSourceBuilding = this->mDestBuilding = nullptr;
        this->mSourceCompany = this->mDestCompany = nullptr;
        return Pick::REFUSED;
    }

    // A department button: at the company step it moves on when a source company is set.
    // True when the builder now awaits the source department.
    bool enterSourceDeptStep() {
        if (B::currentMode() == B::PICK_SOURCE_COMPANY) {
            if (!this->mSourceCompany || !this->mSourceBuilding) return false;
            ++this->mModeIndex;
        }
        return B::currentMode() == B::PICK_SOURCE_DEPT;
    }

    // The source department accepted: next step and instructions, the slot kept, marked as
    // might-be-used (with the computer-core rule for the hacking orders) for the editor's
    // undo, and its button greyed.
    void acceptSourceDept(gui::VButton& button, int32_t slot, bool computerCoreRule = false) {
        ++this->mModeIndex;
        B::updateInstructions();
        this->mSourceDepts.push_back(slot);
        if (computerCoreRule) {
            this->mSourceBuilding->setDeptState(slot, gui::Building::DS_MIGHT_BE_USED, this->mOrderID);
        } else {
            this->mSourceBuilding->setDeptState(slot, gui::Building::DS_MIGHT_BE_USED);
        }
        screens::VCGame::addUndoBuilding(this->mSourceBuilding);
        B::disableButton(button);
    }

    // A refused department: back by one step, with the text when there is one.
    void refuseDept(int32_t text) {
        --this->mModeIndex;
        if (text >= 0) B::showMessage(text);
    }

    // The type of the source company's department at a slot.
    int32_t sourceDeptType(int32_t slot) const {
        return this->mSourceCompany ? this->mSourceCompany->getDeptTypeAt(slot) : -1;
    }

    // The id of a company's department at the first picked slot of a list; throws when
    // there is none.
    static int32_t deptId(const Company* c, const std::vector<int32_t>& slots) {
        if (!c || slots.empty()) throw platform::NullPointerException("no department picked");
        const Dept* d = c->getDeptAt(slots.front());
        if (!d) throw platform::NullPointerException("no department at slot " + std::to_string(slots.front()));
        return d->getID();
    }
    int32_t execId() const { return this->mExecutive ? this->mExecutive->getID() : -1; }

    void showBothCosts(const std::string& text) {
        B::setBaseCostText(text);
        B::setTotalCostText(text);
    }

    // The editor's slider over first..last, page 1, with its title.
    void showSlider(int32_t first, int32_t last, const std::string& title) {
        B::sendToEditor(QLZRules::SLIDER_ON, platform::Value(util::VRKRect::create(first, last, 1, -1)), title);
    }

    // The "Order" text of a candidate order the resolver refused: 295 + its "errCode" for
    // codes 0 to 6, else 275.
    static int32_t resolverRefusal(const std::shared_ptr<Order>& candidate) {
        if (candidate && candidate->mParams) {
            const platform::Value code = candidate->mParams->getWithKey(platform::Value("errCode"));
            if (code.is(platform::Value::Kind::Int) && id::IdIndex::ORDER_ERROR_CODES.contains(
                                                           id::IdIndex::ORDER_ERROR_CODES.first + code.asInt())) {
                return id::IdIndex::orderErrorCode(code.asInt());
            }
        }
        return id::OrderID::ERR_NO_VALID_NETWORK_PATH;
    }
};

}  // namespace vrk::ge::orders
