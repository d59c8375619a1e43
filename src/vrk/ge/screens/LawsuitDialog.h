#pragma once

#include <cstdint>
#include <memory>

#include "vrk/ge/gui/SkinDialog.h"

namespace vrk::ge {
class Company;
class Corporation;
class QLZState;
}  // namespace vrk::ge
namespace vrk::ge::gui {
class VScrollableContainer;
}

namespace vrk::ge::screens {

// "LAWSUIT DIALOG", a skin-framed dialog of the dialog manager that lists the lawsuits a
// corporation has in trial (in progress for a round at least), one LawsuitComponent row
// each: "LC0", "LC1" ... in the order of the corporation's table of suits, 15 high. The
// corporation is named by one of its companies (setCompany) before the dialog is opened;
// the skin to draw it in is the dialog's value. Its title and the outline of the list are
// drawn by the dialog; CLOSE closes it.
//
// The list is rebuilt at every showing. Without a company named, or when that company has
// left the game since, the list is empty. A suit whose sued company is no longer in the
// game is left out (the rows stay numbered without gaps). A set-up failure is logged and
// leaves the rows made so far.
//
// Threads: the dialog manager's, under the display buffer's graphics lock.
class LawsuitDialog : public gui::SkinDialog {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.LawsuitDialog")
    static constexpr const char* CNAME = "LawsuitDialog";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    static constexpr int32_t ROW_HEIGHT = 15;
    // The list's outline and title, relative to the dialog (the title's baselines are
    // absolute).
    static constexpr int32_t FRAME_LEFT = 100, FRAME_TOP = 100, FRAME_WIDTH = 446, FRAME_HEIGHT = 249;
    static constexpr int32_t TITLE_WIDTH = 450, TITLE_BASELINE = 115;

    LawsuitDialog();
    ~LawsuitDialog() override;

    using gui::SkinDialog::init;
    bool init() override;
    // The dialog's own rules, then a press of a child whose ID ends with "CLOSE" while the
    // dialog shows closes it. False unless the dialog consumed the event.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The title above the list and the list's outline in the skin's dark colour.
    void drawPostViewable(gui::VRK2D& g) override;
    // The skin's frame, then the list of suits (see the class comment).
    void doVisibleSetup() override;
    void doVisibleCleanup() override {}
    // The company whose corporation's suits the next showing lists (null: none).
    virtual void setCompany(Company* c);

    // ---- State, for the tests --------------------------------------------------------------
    Corporation* getCorp() const;

private:
    void fillList();

    QLZState* mQLZState = nullptr;
    int32_t mPlayer = -1;
    int32_t mSkinID = -1;
    std::shared_ptr<gui::VScrollableContainer> mScroll;
    // Held weakly: the dialog outlives a game, the company does not.
    std::weak_ptr<Company> mCompany;
};

}  // namespace vrk::ge::screens
