#pragma once

#include <cstdint>

#include "vrk/ge/gui/VDialog.h"

namespace vrk::ge::screens {

// The escape menu "ESCAPE MENU", opened by the display buffer through the dialog manager
// when Escape is released outside the main menu. QUIT cancels the game on this machine
// (CANCEL_GAME, delivered locally) and then hands the click to the display buffer, which
// tells the other players and returns to the main menu; CANCEL closes the menu; PREF, LOAD
// and SAVE close it and hand the click to the game screen "GAME". The program's version is
// drawn at the bottom.
//
// Entries: PREF is enabled during order submission and turn processing of a single-player
// game; LOAD and SAVE only while the game screen offers the in-game save and load
// (VCGame::offersLoadSave).
//
// Threads: shown and clicked under the graphics lock, as every dialog.
class DlgEscapeMenu : public gui::VDialog {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.DlgEscapeMenu")
    static constexpr const char* CNAME = "DlgEscapeMenu";
    static constexpr bool DB = false;
    // The version line, from the dialog's left and bottom edges; its shadow one pixel right
    // of and below it.
    static constexpr int32_t VERSION_LEFT = 30, VERSION_ABOVE_BOTTOM = 40;

    bool processEventFromChild(event::VRKEvent& e) override;
    void drawPostViewable(gui::VRK2D& g) override;
    void doVisibleSetup() override;
    void doVisibleCleanup() override {}
};

}  // namespace vrk::ge::screens
