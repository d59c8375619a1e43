/*
 * Carries a builder from the opened editor to the finished order. init sets the building, costs
 * and steps; derived classes then advance mModeIndex through mMode as clicks arrive. createOrder
 * runs doCreateOrder before doCreateHistory, because the record copies mRealCost and the targets
 * that the first may still change. Text and state for the editor travel as events through deliver,
 * which logs a failure and carries on.
 */
#include "vrk/ge/orders/GUIOrder.h"

#include <algorithm>
#include <exception>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/resolve/CriminalOrders.h"
#include "vrk/ge/screens/SingleOrder.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace vrk::ge::orders {

GUIOrder::~GUIOrder() = default;

void GUIOrder::init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building, int32_t orderId,
                    Executive* exec) {
    // Both checks come before the first assignment, so a throw here leaves the fields untouched.
    if (!parent) throw platform::NullPointerException("no order editor");
    if (!building || !building->getCompany()) throw platform::NullPointerException("no building of a company");
    mParent = parent;
    mOrderID = orderId;
    mExecutive = exec;
    mSourceBuilding = mDestBuilding = building;
    mSourceCompany = mDestCompany = building->getCompany();
    mCorp = mSourceCompany->getCorp();
    mOrderTbl = util::StrMgr::getTable("Order");
    mSourceDepts.clear();
    mDestDepts.clear();
    mMode.clear();
    mDestBoardTiles.clear();
    mSliderValue = -1;
    // Without a resource manager mDialogMgr keeps its value, null in a fresh builder, and
    // showMessage then does nothing.
    if (gui::ResourceMgr* resources = Mgr::getResourceMgr()) {
        mDialogMgr = std::dynamic_pointer_cast<gui::DialogMgr>(resources->getResource("DIALOG MGR"));
    }
    const PlayerMgr* players = Mgr::getPlayerMgr();
    mPlayer = players ? players->getMyPlayerIndex() : 0;
    const QLZState* state = QLZState::current();
    mSkin = state ? state->getSkin(mPlayer) : 0;
    mModeIndex = 0;
    mInstruction = 0;
    mPickInstruction = false;
    mBaseCost = OrderCosts::getBaseCost(orderId);
    mRealCost = mBaseCost;
    // Criminal ids run from CRIMINAL_IDX up to but not including HACKING_IDX. Only the displayed
    // text gets the modified cost here; mRealCost stays at the base cost until the builder sets
    // it, as FrameExec does in doCreateOrder.
    const bool criminal = orderId >= OrderConstants::CRIMINAL_IDX && orderId < OrderConstants::HACKING_IDX;
    setTotalCostText(money(criminal ? resolve::CriminalOrders::modifyCost(mBaseCost, mExecutive) : mBaseCost));
    // Called after the fields above are filled, because overrides use them: HireOutsideFirm reads
    // mBaseCost and mExecutive and sends events through mParent. It also follows the cost text, so
    // an override may replace that text.
    setupModes();
    setSelectMode(screens::VCGame::SELECT_ORDERS);
    if (mCorp) util::Debug::out(tag(), "how much can I spend = " + std::to_string(mCorp->howMuchCanISpend()), 2);
}

void GUIOrder::setSliderValue(int32_t v) {
    mSliderValue = v;
    updateSliderText(v);
}

std::shared_ptr<Order> GUIOrder::createOrder() {
    util::Debug::out(tag(), "createOrder() IN", 2);
    // Cleared before doCreateOrder, which may add take-back steps of its own; steps left from an
    // earlier attempt would otherwise be run for this order.
    mHistory.reset();
    mTold.clear();
    mTakeBack.clear();
    std::shared_ptr<Order> order = doCreateOrder();
    if (!order) {
        util::Debug::out(tag(), "createOrder() no order for id " + std::to_string(mOrderID), 1);
        return nullptr;
    }
    std::shared_ptr<HistoryObject> hist = doCreateHistory(order);
    // Kept before the notices go out, so the editor can still take the record back if one of them
    // fails.
    mHistory = hist;
    // A failure from here on is logged but does not cancel the order, which is still returned.
    // mTold then holds just the companies reached before the failure.
    try {
        if (!hist) throw platform::NullPointerException("no history record");
        if (Corporation* corp = mExecutive ? mExecutive->getCorp() : nullptr) corp->addToExecSummary(hist);
        util::Debug::out(tag(), "createOrder() corp.addHistory(hist)", 2);
        // When the builder left no target company, the one named by the record's id is looked up
        // and kept.
        if (!mDestCompany) mDestCompany = Mgr::gameObjects().getObjectAs<Company>(hist->mDestCompID);
        if (!mDestCompany) throw platform::NullPointerException("no target company");
        tell(mDestCompany, hist);
        // A department transfer touches two companies, so the source gets the record as well as
        // the target.
        if (mOrderID == OrderConstants::TRANSFER_DEPT && mSourceCompany) {
            tell(mSourceCompany, hist);
        } else if (mOrderID == OrderConstants::NETWORK_FIREWALL && mSourceCompany && mSourceCompany->getCorp()) {
            for (Company* c : mSourceCompany->getCorp()->getCompanies()) {
                if (c) tell(c, hist);
            }
        }
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("createOrder() Exception: ") + ex.what(), 0);
    }
    util::Debug::out(tag(), "createOrder() OUT", 2);
    return order;
}

// Needs mDestBuilding to be set. Suppose mMode has three steps and the department is the last, at
// index 2: a refusal gives index 1, so the next click counts as the step before, while acceptance
// gives 3, where currentMode returns -1 and further picks are ignored.
bool GUIOrder::answerTargetDept(gui::VButton& b, int32_t refusal) {
    if (refusal >= 0) {
        --mModeIndex;
        showMessage(refusal);
        sendToEditor(QLZRules::CONFIRM_OFF);
        return false;
    }
    const int32_t slot = b.getValue();
    ++mModeIndex;
    mDestDepts.push_back(slot);
    mDestBuilding->setDeptState(slot, gui::Building::DS_MIGHT_BE_USED);
    screens::VCGame::addUndoBuilding(mDestBuilding);
    disableButton(b);
    return true;
}

void GUIOrder::takeBackBuilding(const std::shared_ptr<gui::Building>& placeholder) {
    if (!placeholder) return;
    // The step holds a weak pointer, so a waiting take-back does not keep the building alive; if
    // the building or its layer is gone by then, the step does nothing.
    addTakeBack([weak = std::weak_ptr<gui::Building>(placeholder)] {
        const std::shared_ptr<gui::Building> b = weak.lock();
        if (std::shared_ptr<gui::VContainer> layer = b ? b->getParent() : nullptr) layer->remove(b.get());
    });
}

void GUIOrder::tell(Company* c, const std::shared_ptr<HistoryObject>& hist) {
    c->notifyAddHistory(hist);
    // Listed only after the notice succeeded, so a company whose notice threw is not asked to give
    // back a record.
    mTold.push_back(c);
}

// The fields are filled in sequence inside one try: if a step throws, the later fields keep their
// defaults and the partly filled record is still returned, never null.
std::shared_ptr<HistoryObject> GUIOrder::doCreateHistory(const std::shared_ptr<Order>& order) {
    auto hist = std::make_shared<HistoryObject>();
    try {
        hist->init(order);
        hist->mSrcPlayer = static_cast<int8_t>(mPlayer);
        if (mSourceCompany) {
            hist->mSrcCompanyID = static_cast<int16_t>(mSourceCompany->getID());
            // The record keeps the department's type, looked up from its slot, and only for the
            // first department picked.
            if (!mSourceDepts.empty())
                hist->mSrcDeptType = static_cast<int8_t>(mSourceCompany->getDeptTypeAt(mSourceDepts.front()));
        }
        if (mDestCompany) {
            hist->setDestCompID(mDestCompany->getID());
            const Corporation* corp = mDestCompany->getCorp();
            // A company without a corporation is recorded under the STARTUP owner instead of a
            // player index.
            hist->mDestPlayer = static_cast<int16_t>(corp ? corp->getIndex() : Corporation::STARTUP);
            if (!mDestDepts.empty())
                hist->mDestDeptType = static_cast<int8_t>(mDestCompany->getDeptTypeAt(mDestDepts.front()));
        }
        if (mSourceExecutive) hist->mSrcExecID = static_cast<int16_t>(mSourceExecutive->getID());
        if (mDestExecutive) {
            hist->mDestExecID = static_cast<int16_t>(mDestExecutive->getID());
        } else if (mNewExec) {
            hist->mDestExecID = static_cast<int16_t>(mNewExec->getID());
            // The new executive is used only when no target executive was picked, and is cleared
            // so that a later record does not name him again.
            mNewExec = nullptr;
        }
        if (!mDestBoardTiles.empty() && mDestBoardTiles.front()) {
            hist->mDestTileX = static_cast<int8_t>(mDestBoardTiles.front()->getMapX());
            hist->mDestTileY = static_cast<int8_t>(mDestBoardTiles.front()->getMapY());
        }
        hist->mCost = mRealCost;
        hist->mVisibleToExec = true;
        hist->mVisibleToCompany = true;
        util::Debug::out(tag(), "doCreateHistory() created: " + hist->toString(), 2);
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("doCreateHistory() Exception: ") + ex.what(), 0);
    }
    return hist;
}

bool GUIOrder::companyHasDept(const Company* c, int32_t deptType) const {
    if (!c) return false;
    const auto depts = c->getDepts();
    return std::find(depts.begin(), depts.end(), deptType) != depts.end();
}

void GUIOrder::updateInstructions() {
    ++mInstruction;
    sendToEditor(QLZRules::SET_ORDER_TEXT);
}

// Repeating the same answer changes nothing, so several accepted picks advance the text once. From
// section 1, an accepted pick shows 2, a second one leaves it at 2, and a refusal goes back to 1,
// sent as an explicit number.
void GUIOrder::pickInstructions(bool accepted) {
    if (accepted == mPickInstruction) return;
    mPickInstruction = accepted;
    if (accepted) {
        updateInstructions();
    } else {
        sendToEditor(QLZRules::SET_ORDER_TEXT, --mInstruction);
    }
}

void GUIOrder::setTotalCostText(const std::string& s) {
    try {
        sendToEditor(QLZRules::SET_COST_TEXT, screens::SingleOrder::modifyCostText(s, mOrderID));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("setTotalCostText(): ") + ex.what(), 0);
    }
}

void GUIOrder::setBaseCostText(const std::string& s) {
    try {
        sendToEditor(QLZRules::SET_BASE_COST_TEXT, screens::SingleOrder::modifyCostText(s, mOrderID));
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("setBaseCostText(): ") + ex.what(), 0);
    }
}

void GUIOrder::setSelectMode(int32_t mode) {
    try {
        sendToEditor(QLZRules::SET_SELECT_MODE, mode);
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), std::string("setSelectMode(): ") + ex.what(), 0);
    }
}

int32_t GUIOrder::getStockPrice(const Company* c) const {
    if (!c) throw platform::NullPointerException("no company");
    // Tested before the corporation is fetched, because a startup company gets the fixed price of
    // 1 and must not reach the throw below.
    if (c->getOwner() == Corporation::STARTUP) return 1;
    const Corporation* corp = c->getCorp();
    if (!corp) throw platform::NullPointerException("no corporation of company " + std::to_string(c->getID()));
    return corp->getStockPrice();
}

void GUIOrder::disableButton(gui::VButton& b) {
    b.setTextColor(id::GameColor::get(id::GameColorID::GREEN));
    b.setAttribute(gui::VComponent::ENABLED, false);
    b.addUpdateRegion();
}

void GUIOrder::sendToEditor(int32_t id) { deliver(event::GameEvent::create(id)); }

void GUIOrder::sendToEditor(int32_t id, int32_t value) { deliver(event::GameEvent::create(id, value)); }

void GUIOrder::sendToEditor(int32_t id, const std::string& text) { deliver(event::GameEvent::create(id, text)); }

void GUIOrder::sendToEditor(int32_t id, const platform::Value& object, const std::string& text) {
    auto e = event::GameEvent::create(id, object);
    // The text has to be attached before deliver, which destroys the event once it is handed over.
    e->setPayload(text);
    deliver(e);
}

void GUIOrder::deliver(const std::shared_ptr<event::GameEvent>& e) {
    try {
        if (!mParent) throw platform::NullPointerException("no order editor");
        mParent->processEventFromChild(*e);
    } catch (const std::exception& ex) {
        util::Debug::out(tag(), "sending event " + std::to_string(e->getID()) + ": " + ex.what(), 0);
    }
    // Placed after the try so the event is released whether or not delivery failed; the catch
    // above still needs its id.
    e->destroy();
}

void GUIOrder::showMessage(int32_t textId) {
    if (!mDialogMgr || !mParent) return;
    // A missing table or text gives a box with an empty message, so the player still sees that the
    // pick was refused.
    const std::string text = mOrderTbl ? mOrderTbl->get(textId).value_or("") : std::string();
    mDialogMgr->displayMessageBoxOK(std::dynamic_pointer_cast<gui::ProcessEventInterface>(mParent->self()), text);
}

std::string GUIOrder::tag() const {
    const std::string name = className();
    // "vrk.ge.orders.Firewall" gives "Firewall". For a name without a dot, rfind returns npos, and
    // npos + 1 wraps to 0, so the whole name is kept.
    return name.substr(name.rfind('.') + 1);
}

std::string GUIOrder::money(int32_t amount) { return screens::VCGame::mDF.format(amount); }

int32_t GUIOrder::currentMode() const {
    // The index may equal the size of mMode when every step is done, or fall below 0 after a step
    // back; both give -1, which matches none of the PICK_ constants.
    return mModeIndex >= 0 && mModeIndex < static_cast<int32_t>(mMode.size()) ? mMode[static_cast<size_t>(mModeIndex)]
                                                                              : -1;
}

std::shared_ptr<gui::Building> GUIOrder::buildingOf(platform::Object* o) {
    auto* b = dynamic_cast<gui::Building*>(o);
    // The shared pointer comes from the object's own self(), so it shares ownership with the
    // widget tree; wrapping the raw pointer in a new one would delete the building twice.
    return b ? std::dynamic_pointer_cast<gui::Building>(b->self()) : nullptr;
}

}  // namespace vrk::ge::orders
