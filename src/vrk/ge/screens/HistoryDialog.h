#pragma once

#include <cstdint>
#include <memory>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/SkinDialog.h"

namespace vrk::ge {
class Company;
class Executive;
class HistorySet;
class QLZState;
}  // namespace vrk::ge
namespace vrk::ge::gui {
class VScrollableContainer;
}

namespace vrk::ge::screens {

// "HISTORY DIALOG": the history of one company, or the résumé of one executive, one line
// (HistoryComponent, "HC0", "HC1" ...) per record. The game screen sets both the company and
// the executive (one of them null) before it opens the dialog through the dialog manager;
// the dialog never clears them. A company's history lists only the records the local player
// may see (HistoryObject::showHistory), a résumé every record; the lines are numbered
// without gaps. The lines are built anew at every showing; a failure while building them
// (an executive without a company, an owner without a skin) is logged and keeps the lines
// built so far.
//
// Threads: as every dialog: events and drawing under the display buffer's graphics lock.
class HistoryDialog : public gui::SkinDialog {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.HistoryDialog")
    static constexpr const char* CNAME = "HistoryDialog";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    static constexpr int32_t EXEC_INFO_WIDTH = 425;
    static constexpr int32_t EXEC_INFO_HEIGHT = 75;
    static constexpr int32_t EXEC_PIC_WIDTH = 80;
    static constexpr int32_t EXEC_PIC_HEIGHT = 58;
    static constexpr int32_t COST_LINE_WIDTH = 50;
    static constexpr int32_t EXEC_START_ORDER = 100;
    static constexpr int32_t ORDER_LINE_WIDTH = 275;

    // CLOSE (a child whose ID ends with it) while shown hides the dialog; false unless the
    // dialog consumed the event.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The title over the list and the list's outline in the skin's dark colour.
    void drawPostViewable(gui::VRK2D& g) override;
    // The skinned dialog's set-up, then the title and the lines of the company or the
    // executive, and the scroll bar in the owner's skin.
    void doVisibleSetup() override;
    void doVisibleCleanup() override {}

    virtual void setCompany(Company* company) { mCompany = company; }
    virtual void setExec(Executive* executive) { mExecutive = executive; }

    bool isCompanyHistory() const { return mCompanyHistory; }
    int32_t getSkinID() const { return mSkinID; }

private:
    std::shared_ptr<HistorySet> mHistorySet;
    QLZState* mQLZState = nullptr;
    int32_t mPlayer = 0;
    int32_t mSkinID = -1;
    bool mCompanyHistory = false;
    std::shared_ptr<gui::VScrollableContainer> mScroll;
    WorldLink<Executive> mExecutive;
    WorldLink<Company> mCompany;
};

}  // namespace vrk::ge::screens
