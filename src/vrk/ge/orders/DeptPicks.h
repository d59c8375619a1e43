#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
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
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"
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

    // A building at the step that picks the player's company an order concerns (the company
    // a move or a restructuring takes): it becomes the target. Refused when it is not the
    // player's (232), or by the kind's own test of the building (its refusal text, -1 when it
    // holds), with the text shown and the target cleared; accepted, the step moves on with
    // its instructions. True when accepted.
    bool pickOwnTarget(const std::shared_ptr<gui::Building>& b,
                       const std::function<int32_t(const gui::Building&)>& kindRefusal) {
        this->mDestBuilding = b;
        this->mDestCompany = b->getCompany();
        const int32_t refusal = !this->mDestCompany || this->mDestCompany->getOwner() != this->mPlayer
                                    ? id::OrderID::ERR_PICK_YOUR_OWN_COMPANY
                                    : kindRefusal(*b);
        if (refusal >= 0) {
            B::showMessage(refusal);
            this->mDestBuilding = nullptr;
            this->mDestCompany = nullptr;
            return false;
        }
        ++this->mModeIndex;
        B::updateInstructions();
        return true;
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

    // The department type a kind's source must be, with the text that refuses another;
    // type -1 for a kind whose source may be any department; no value for a kind that none
    // of these builders makes.
    struct SourceNeed {
        int32_t type;
        int32_t refusal;
    };
    static std::optional<SourceNeed> sourceNeed(int32_t order) {
        using id::OrderID;
        switch (order) {
            case OrderConstants::TRANSFER_DEPT:
                return SourceNeed{-1, -1};
            case OrderConstants::REPOSITION_COMP:
            case OrderConstants::CORPORATE_PR:
                return SourceNeed{Company::MARKETING, OrderID::ERR_YOU_NEED_MARKETING};
            case OrderConstants::RELEASE_SOURCE:
                return SourceNeed{Company::RES_AND_DEV, OrderID::ERR_YOU_NEED_RND};
            case OrderConstants::DUE_DILIGENCE:
            case OrderConstants::BUY_BACK_STOCK:
            case OrderConstants::POISON_PILL:
            case OrderConstants::ACQUIRE_COMPANY:
                return SourceNeed{Company::ACQUISITIONS, OrderID::ERR_YOU_NEED_ACQUISITIONS};
            case OrderConstants::RESEARCH_LAWSUIT:
            case OrderConstants::LEGAL_SCRUTINY:
            case OrderConstants::CLEAR_SCRUTINY:
                return SourceNeed{Company::LEGAL, OrderID::ERR_YOU_NEED_LEGAL};
            case OrderConstants::PURGE:
            case OrderConstants::FIREBOMB:
            case OrderConstants::INFILTRATE_COMP:
                return SourceNeed{Company::SECURITY, OrderID::ERR_YOU_NEED_SECURITY};
            case OrderConstants::FIREWALL:
            case OrderConstants::SECURE_PASSWORDS:
            case OrderConstants::VIRUS_SCAN:
            case OrderConstants::SCOPE:
            case OrderConstants::DATA_BOMB:
            case OrderConstants::LOCKOUT:
            case OrderConstants::DESTROY_FIREWALL:
                return SourceNeed{Company::COMPUTER_CORE, OrderID::ERR_YOU_NEED_COMPUTER_CORE};
            default:
                return std::nullopt;
        }
    }
    // The hacking orders mark their computer core under the computer-core rule.
    static bool computerCoreRule(int32_t order) {
        return sourceNeed(order) && sourceNeed(order)->type == Company::COMPUTER_CORE;
    }

    // The button at the source department step, tested against the kind's need: accepted
    // (true) or refused. A kind none of these builders makes, or an empty slot, ignores
    // the click (back to the company step without a text).
    bool pickSourceDept(gui::VButton& button) {
        const int32_t slot = button.getValue();
        const int32_t type = sourceDeptType(slot);
        const std::optional<SourceNeed> need = sourceNeed(this->mOrderID);
        if (!need || type < 0) {
            refuseDept(-1);
            return false;
        }
        if (need->type >= 0 && type != need->type) {
            refuseDept(need->refusal);
            return false;
        }
        acceptSourceDept(button, slot, computerCoreRule(this->mOrderID));
        return true;
    }

    // The same, followed by the slider of 1 to top() steps (at most 10) headed by the stock
    // price's caption, and the outcome sent.
    void pickSourceDeptWithSteps(gui::VButton& button, const std::function<int32_t()>& top) {
        if (!pickSourceDept(button)) {
            B::sendToEditor(QLZRules::CONFIRM_OFF);
            return;
        }
        try {
            B::setSliderValue(1);
            showSlider(1, std::clamp(top(), 1, MAX_SLIDER_STEPS),
                       util::StrMgr::get(id::StringID::RAISE_STOCK_VALUE).value_or(""));
        } catch (const std::exception& ex) {
            util::Debug::out(B::tag(), std::string("processOrderObject() ") + ex.what(), 0);
        }
        B::sendToEditor(QLZRules::CONFIRM_ON);
    }
    static constexpr int32_t MAX_SLIDER_STEPS = 10;

    // The order that make() gives; a failure is logged and gives no order.
    template <class F>
    std::shared_ptr<Order> orderOrNull(F make) {
        try {
            return make();
        } catch (const std::exception& ex) {
            util::Debug::out(B::tag(), std::string("doCreateOrder() ") + ex.what(), 0);
            return nullptr;
        }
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
