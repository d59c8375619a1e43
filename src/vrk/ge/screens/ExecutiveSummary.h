#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vrk/ge/HistorySet.h"
#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/SkinDialog.h"

namespace vrk::ge {
class Corporation;
class Executive;
class GameObjMgr;
class QLZState;
}  // namespace vrk::ge
namespace vrk::ge::gui {
class VButton;
}
namespace vrk::ge::util {
class StrTbl;
}

namespace vrk::ge::screens {

// "EXEC SUMMARY", the turn summary: the local corporation's orders, executive by executive,
// four executives a page. The this-turn view lists every executive of the corporation with
// the orders entered so far this round (its executive summary); the last-turn view lists
// the executives that acted in the previous round and still sit in a company of the local
// player, with each order's outcome (their own histories).
//
// The game screen opens it through the dialog manager, tells it whether submitting is
// allowed (enableSubmit) and whether it is shown as the round's results (setResultsMode:
// last turn, no SUBMIT, no win-screen button), and carries out SUBMIT and WIN SCREEN when
// the summary hands their clicks back to it. HEADLINES opens the opener's headlines screen.
//
// The lists are a snapshot taken at the first set-up of a showing and hold as many
// executives as the corporation has. Drawing reads the history records and changes none.
//
// Threads: as every dialog: events and drawing under the display buffer's graphics lock.
class ExecutiveSummary : public gui::SkinDialog {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.ExecutiveSummary")
    static constexpr const char* CNAME = "ExecutiveSummary";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    static constexpr int32_t EXEC_INFO_WIDTH = 475;
    static constexpr int32_t EXEC_INFO_HEIGHT = 75;
    static constexpr int32_t EXEC_PIC_WIDTH = 80;
    static constexpr int32_t EXEC_PIC_HEIGHT = 58;
    static constexpr int32_t COST_LINE_WIDTH = 50;
    static constexpr int32_t EXEC_START_ORDER = 100;
    static constexpr int32_t ORDER_LINE_WIDTH = 325;
    // Executives on one page.
    static constexpr int32_t PAGE = 4;

    using gui::SkinDialog::init;
    // The skinned dialog's init and the "Order" table.
    bool init() override;
    // COMPONENT_SELECT while shown, by the end of the source's ID: CLOSE, SUBMIT, WIN SCREEN,
    // HEADLINES, LAST TURN, NEXT. False, unless the dialog consumed the event.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The title and the page's executive blocks; a failure is logged and ends the page.
    void drawPostViewable(gui::VRK2D& g) override;
    // The skinned dialog's set-up; then, once a showing, the two lists and the buttons.
    void doVisibleSetup() override;
    // The next showing starts from its set-up, in the this-turn view, not as results.
    void doVisibleCleanup() override;

    virtual void setResultsMode(bool on);
    // SUBMIT enabled as asked while the local player is still in the game and the summary
    // is not the round's results; disabled otherwise.
    virtual void enableSubmit(bool on);
    // NEXT enabled for more than one page of executives.
    virtual void enableNextScreen(int32_t entries);
    // One executive's block at (x, y): frame, half-size photo, the name line and one line
    // per history record (the target's colour, the outcome icon, the text, the cost).
    virtual void drawExecInfo(gui::VRK2D& g, int32_t x, int32_t y, const Executive& exec,
                              const HistorySet::List& records);

    // The view and its lists, for the tests.
    bool isLastTurn() const { return mLastTurn; }
    bool isResultsMode() const { return mResultsMode; }
    bool isSubmitMode() const { return mSubmitMode; }
    int32_t getStartCount() const { return mStartCount; }
    std::vector<Executive*> getThisTurnExecs() const { return linkedObjects(mThisTurnExecs); }
    std::vector<Executive*> getLastTurnExecs() const { return linkedObjects(mLastTurnExecs); }
    // The outcome icon (an ImageID) of a record of last turn's view by its success, for an
    // executive co-opted to the local player or not.
    static int32_t resultIcon(int32_t success, bool coOpted);
    // A cost as the summary shows it: -1 (not yet known) as 0, in the money format, with
    // the points' unit of the order.
    static std::string costText(int32_t cost, int32_t orderId);

private:
    // Switches between the two views: the title, the toggle's caption, NEXT, the first page.
    void setLastTurn(bool lastTurn);
    // The child of that name ("<dialog ID>:<name>").
    std::shared_ptr<gui::VComponent> part(const std::string& name) const;
    void setPart(const std::string& name, int32_t attribute, bool on);
    void buildLists();
    int32_t viewCount() const { return mLastTurn ? mLastTurnCount : mThisTurnCount; }

    WorldLink<Corporation> mCorp;
    std::vector<HistorySet::List> mThisVector;
    std::vector<HistorySet::List> mLastVector;
    std::vector<WorldLink<Executive>> mThisTurnExecs;
    std::vector<WorldLink<Executive>> mLastTurnExecs;
    std::shared_ptr<util::StrTbl> mOrderTbl;
    std::shared_ptr<HistorySet> mExecutiveSummary;
    std::shared_ptr<HistorySet> mCorporateSummary;
    QLZState* mState = nullptr;
    int32_t mPlayer = 0;
    int32_t mRound = 0;
    bool mInitialized = false;
    int32_t mThisTurnCount = 0;
    int32_t mLastTurnCount = 0;
    int32_t mStartCount = 0;
    std::shared_ptr<gui::VButton> mLastTurnButton;
    bool mResultsMode = false;
    bool mSubmitMode = false;
    bool mLastTurn = false;
};

}  // namespace vrk::ge::screens
