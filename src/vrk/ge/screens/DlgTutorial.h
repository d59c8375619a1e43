#pragma once

#include <cstdint>
#include <memory>

#include "vrk/ge/gui/VDialog.h"

namespace vrk::ge::screens {

class GameScreenBlock;

// The tutorial dialog "TUT": OK loads the tutorial's saved game (LoadSaveGame::tutorialFile)
// with a progress bar ("TUT:PROGRESS", 4 pixels a percent) and shows the game screen;
// CANCEL, or OK without the file or with a file that does not load, closes it.
//
// Threads: clicked under the graphics lock; the load and its progress run inside OK's
// handling.
class DlgTutorial : public gui::VDialog {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.DlgTutorial")
    static constexpr const char* CNAME = "DlgTutorial";
    static constexpr bool DB = false;
    static constexpr int32_t BAR_WIDTH = 400, BAR_HEIGHT = 14, STRIP_WIDTH = 300;
    static constexpr int32_t FRAME_X = 38, FRAME_Y = 113, FRAME_W = 404, FRAME_H = 18;

    bool processEventFromChild(event::VRKEvent& e) override;
    void drawPostViewable(gui::VRK2D& g) override;
    void doVisibleSetup() override;

    // The game screen the tutorial loads into: the game screen "GAME" of the resource
    // registry, unless another is set (tests).
    void setGame(GameScreenBlock* game) { mGame = game; }
    int32_t getInterval() const { return mInterval; }
    gui::VComponent* getProgressBar() const { return mProgressBar.get(); }

    // Bytes of a file of that length per percent: at least 1.
    static int32_t intervalFor(int64_t fileBytes);

private:
    void close();
    void startTutorial();

    std::shared_ptr<gui::VComponent> mProgressBar;
    int32_t mInterval = 1;
    GameScreenBlock* mGame = nullptr;
};

}  // namespace vrk::ge::screens
