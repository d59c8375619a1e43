#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vrk/ge/gui/VDialog.h"

namespace vrk::ge::screens {

// The autosave dialog "AUTO SAVE": OK saves the running game under the round's automatic
// save name (LoadSaveGame::getNextAutoSaveName) as "Autosave Round n", with the game screen
// it was opened for (its came-from receiver) and a bar "AUTO SAVE:PROGRESS" that advances a
// tenth of its 300 pixels for every 5000 bytes written and starts over after ten steps.
// CANCEL closes it without saving.
//
// A save that fails keeps the older file (the writer's rule), leaves the dialog open and
// says so in a message box over it; a save that succeeds closes the dialog.
//
// The game screen shows it at the start of each order submission from the second round of
// a single-player game, while the session's "autosave" is on.
//
// Threads: shown and clicked under the graphics lock; the save and its progress run inside
// OK's handling.
class DlgAutosave : public gui::VDialog {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.DlgAutosave")
    static constexpr const char* CNAME = "DlgAutosave";
    static constexpr bool DB = false;
    static constexpr int32_t BAR_WIDTH = 300, BAR_HEIGHT = 14, BAR_STEPS = 10;

    bool processEventFromChild(event::VRKEvent& e) override;
    // The bar found and emptied (0 x 14, GameColor 26).
    void doVisibleSetup() override;

    // The description of the round's automatic save.
    static std::string descriptionOf(int32_t round);
    gui::VComponent* getProgressBar() const { return mProgressBar.get(); }

private:
    void save();
    void showProgress(int32_t bytes);

    std::shared_ptr<gui::VComponent> mProgressBar;
};

}  // namespace vrk::ge::screens
