#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Object.h"
#include "platform/Value.h"

namespace vrk::ge {
class Company;
class Corporation;
class Executive;
class HistoryObject;
class Order;
namespace util {
class StrTbl;
}
}  // namespace vrk::ge
namespace vrk::ge::event {
class GameEvent;
}
namespace vrk::ge::gui {
class BoardTile;
class Building;
class DialogMgr;
class VButton;
class VComponent;
}  // namespace vrk::ge::gui

namespace vrk::ge::orders {

// The base of the order builders: the object that turns the player's clicks in the order
// editor into one Order. The editor creates the builder of the chosen kind by class name
// (OrderBuilders), calls init once, hands it the clicks that matter (processOrderObject),
// the slider's moves and the modifier widgets, and asks it on CONFIRM for the finished
// order (createOrder). A builder is no widget: it talks to the editor only through the
// editor events of QLZRules (CONFIRM_ON .. SET_BASE_COST_TEXT), each created, handed to the
// editor's processEventFromChild and released.
//
// Steps. setupModes lists the steps of the kind in mMode; mModeIndex is the step awaited
// (the size of mMode once every step is done). A click at another step is ignored; an
// accepted pick stores its object, moves on, marks its building for the editor's undo
// (VCGame::addUndoBuilding) and sends CONFIRM_ON when the order is complete; a refused pick
// shows an "Order" text in a message box and sends CONFIRM_OFF.
//
// Ownership: the editor owns the builder for one order; the companies, executives,
// buildings and tables it names belong to the world, the game state and the widget tree.
// Failures of the text and event steps are logged under the builder's CNAME and leave its
// state as it was; none throws to the editor except init, which the editor catches.
// Threads: the widget events' thread only.
class GUIOrder : public platform::Object {
public:
    static constexpr const char* CNAME = "GUIOrder";
    static constexpr bool DB = true;
    static constexpr int32_t DEBUG_LEVEL = -1;

    static constexpr int32_t PICK_SOURCE_COMPANY = 0;
    static constexpr int32_t PICK_DEST_COMPANY = 1;
    static constexpr int32_t PICK_SOURCE_DEPT = 2;
    static constexpr int32_t PICK_DEST_DEPT = 3;
    static constexpr int32_t PICK_SOURCE_EXEC = 4;
    static constexpr int32_t PICK_DEST_EXEC = 5;
    static constexpr int32_t PICK_DEST_TILE = 6;

    using Modifiers = std::vector<std::shared_ptr<gui::VComponent>>;

    GUIOrder() = default;
    ~GUIOrder() override;

    // The editor, the building it was opened on (source and target at first), the order id
    // and the issuing executive. NullPointerException without an editor, a building or
    // its company: the editor then shows its refusal and keeps no builder.
    virtual void init(gui::VComponent* parent, const std::shared_ptr<gui::Building>& building, int32_t orderId,
                      Executive* exec);
    virtual void setNewExec(Executive* exec) { mNewExec = exec; }
    virtual void setSliderValue(int32_t v);
    virtual void updateSliderText(int32_t) {}
    virtual void componentsUpdated(const Modifiers&) {}
    virtual void setupModes() {}
    // A building ("COMPANY...") or a board tile ("BT...") picked.
    virtual void processOrderObject(platform::Object*) {}
    // A department button ("DEPT..."); its value is the department's slot in its company.
    virtual void processOrderObject(gui::VButton&) {}
    // The order of the picks: doCreateOrder's order, its history record (doCreateHistory)
    // added to the executive's corporation's summary of the round and to the target
    // company's history. A null order from doCreateOrder gives no record and null.
    std::shared_ptr<Order> createOrder();
    virtual std::shared_ptr<HistoryObject> doCreateHistory(const std::shared_ptr<Order>& order);
    // The kind's order through OrderMaker; null for an id the builder does not make.
    virtual std::shared_ptr<Order> doCreateOrder() = 0;
    virtual bool companyHasDept(const Company* c, int32_t deptType) const;
    // The next section of the order's instructions.
    virtual void updateInstructions();
    virtual void setTotalCostText(const std::string& s);
    virtual void setBaseCostText(const std::string& s);
    virtual void setSelectMode(int32_t mode);
    // 1 for a company of no corporation, else its corporation's stock price.
    virtual int32_t getStockPrice(const Company* c) const;
    virtual void disableButton(gui::VButton& b);

    // The record the last createOrder made, and the companies told of it, for the editor's
    // give-back of a refused or taken-back order.
    const std::shared_ptr<HistoryObject>& getHistory() const { return mHistory; }
    const std::vector<Company*>& getToldCompanies() const { return mTold; }
    // The steps that undo what the last createOrder changed outside the order (a
    // placeholder building, moved marks, the round's new-company count), handed over once:
    // the editor runs them, last first, when the order is refused or taken back.
    std::vector<std::function<void()>> takeTakeBackSteps() { return std::exchange(mTakeBack, {}); }
    int32_t getModeIndex() const { return mModeIndex; }
    int32_t getRealCost() const { return mRealCost; }
    int32_t getBaseCost() const { return mBaseCost; }

protected:
    // An editor event, created, handed to the editor and released.
    void sendToEditor(int32_t id);
    void sendToEditor(int32_t id, int32_t value);
    void sendToEditor(int32_t id, const std::string& text);
    void sendToEditor(int32_t id, const platform::Value& object, const std::string& text);
    // Hands the event to the editor and releases it. A failure to deliver it is logged and
    // goes no further, so the events after it (CONFIRM_ON above all) are still sent.
    void deliver(const std::shared_ptr<event::GameEvent>& e);
    // The "Order" text in a message box answered to the editor.
    void showMessage(int32_t textId);
    // The log tag: the builder class's own name (its CNAME).
    std::string tag() const;
    // The amount in the game screen's money format.
    static std::string money(int32_t amount);
    // The current step, or -1 once every step is done.
    int32_t currentMode() const;
    // The building of a picked object (a company's building), or null.
    static std::shared_ptr<gui::Building> buildingOf(platform::Object* o);
    // The target department on the button at the target company (mDestBuilding), answered
    // by its refusal text (-1 for none). Refused: the step goes back by one, the text shows
    // and CONFIRM goes off. Accepted: the step moves on, the slot is kept and marked as
    // might-be-used for the editor's undo, and the button greyed; CONFIRM is the caller's.
    // True when accepted.
    bool answerTargetDept(gui::VButton& b, int32_t refusal);
    // The instructions of a pick that another click of the same step may replace, whose
    // acceptance shows a further section (of the slider or the buttons it brings): that
    // section once while an accepted pick stands, and the one before it again when a later
    // click of the step is refused and takes away what the pick brought (CONFIRM_OFF hides
    // the editor's slider), so that the instructions ask for a new pick.
    void pickInstructions(bool accepted);
    // A step for the take-back of the order being made (see takeTakeBackSteps).
    void addTakeBack(std::function<void()> step) { mTakeBack.push_back(std::move(step)); }
    // The take-back step of a placeholder building the order put on the board: it leaves its
    // layer, if both are still there.
    void takeBackBuilding(const std::shared_ptr<gui::Building>& placeholder);

    Corporation* mCorp = nullptr;
    std::shared_ptr<gui::Building> mSourceBuilding;
    std::shared_ptr<gui::Building> mDestBuilding;
    Company* mSourceCompany = nullptr;
    Company* mDestCompany = nullptr;
    std::vector<int32_t> mSourceDepts;
    std::vector<int32_t> mDestDepts;
    Executive* mSourceExecutive = nullptr;
    Executive* mDestExecutive = nullptr;
    std::vector<std::shared_ptr<gui::BoardTile>> mDestBoardTiles;
    std::vector<int32_t> mMode;
    int32_t mModeIndex = 0;
    int32_t mSliderValue = 0;
    int32_t mBaseCost = 0;
    int32_t mRealCost = 0;
    std::shared_ptr<util::StrTbl> mOrderTbl;
    std::shared_ptr<gui::DialogMgr> mDialogMgr;
    gui::VComponent* mParent = nullptr;
    int32_t mOrderID = 0;
    Executive* mExecutive = nullptr;
    Executive* mNewExec = nullptr;
    int32_t mPlayer = 0;
    int32_t mSkin = 0;

private:
    void tell(Company* c, const std::shared_ptr<HistoryObject>& hist);

    // The section of the instructions shown, and whether it is the section of an accepted
    // pick that a refusal takes back (pickInstructions).
    int32_t mInstruction = 0;
    bool mPickInstruction = false;

    std::shared_ptr<HistoryObject> mHistory;
    std::vector<Company*> mTold;
    std::vector<std::function<void()>> mTakeBack;
};

}  // namespace vrk::ge::orders
