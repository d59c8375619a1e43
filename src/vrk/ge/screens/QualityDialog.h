#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/SkinDialog.h"

namespace vrk::ge {
class Company;
class QLZState;
}  // namespace vrk::ge
namespace vrk::ge::gui {
class BoardTile;
class VScrollableContainer;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

// "QUALITY DIALOG": the companies whose products reach one market square, best effective
// quality first, one line (QualityComponent, "QC0", "QC1" ...) each. The game screen sets
// the square before it opens the dialog through the dialog manager; the dialog's value is
// the skin of its frame, scroll bar and outline. The lines are built anew at every showing;
// a failure while building them is logged and keeps the lines built so far.
//
// Threads: as every dialog: events and drawing under the display buffer's graphics lock.
class QualityDialog : public gui::SkinDialog {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.QualityDialog")
    static constexpr const char* CNAME = "QualityDialog";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;

    // CLOSE (a child whose ID ends with it) while shown hides the dialog; false unless the
    // dialog consumed the event.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The title over the list and the list's outline in the skin's dark colour.
    void drawPostViewable(gui::VRK2D& g) override;
    // The skinned dialog's set-up, then the square's companies sorted into lines and the
    // scroll bar in the skin.
    void doVisibleSetup() override;
    void doVisibleCleanup() override {}

    virtual void setBoardTile(std::shared_ptr<gui::BoardTile> tile) { mBoardTile = std::move(tile); }

    // The companies into mCompanies, best effective quality first, those of equal quality in
    // the order given; the vector given is emptied.
    void sortCompanies(std::vector<Company*>& companies);
    std::vector<Company*> getCompanies() const { return linkedObjects(mCompanies); }

private:
    std::shared_ptr<gui::BoardTile> mBoardTile;
    QLZState* mQLZState = nullptr;
    int32_t mPlayer = 0;
    int32_t mSkinID = -1;
    std::shared_ptr<gui::VScrollableContainer> mScroll;
    std::vector<WorldLink<Company>> mCompanies;
};

}  // namespace vrk::ge::screens
