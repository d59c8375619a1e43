#pragma once

#include <cstdint>
#include <memory>

#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge::gui {
class Audible;
class VTextComponent;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

// The credits screen "CREDITS": the title picture with the credits tune; PROCEED shows the
// second picture, the "TITLE" and the credits text ("TEXT" of "CREDITS CONTAINER"), which
// then scrolls up INCREMENT pixels every TIMER ms until its end has passed the top; the
// button, now CLOSE, returns to the main menu. Hiding the screen stops the tune and the
// scrolling; the next showing starts on the title picture again.
//
// Threads: shown and clicked under the graphics lock; animate runs on the clock thread and
// takes that lock to move the text.
class VCCredits : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.VCCredits")
    static constexpr const char* CNAME = "VCCredits";
    static constexpr bool DB = false;
    static constexpr int32_t TIMER = 90;
    static constexpr int32_t INCREMENT = 2;
    // Where the text starts, below the bottom of its container's view.
    static constexpr int32_t START_Y = 400;

    bool init() override;
    bool processEventFromChild(event::VRKEvent& e) override;
    void drawDefault(gui::VRK2D& g) override;
    void animate(int64_t time) override;
    void doVisibleSetup() override;
    void doVisibleCleanup() override;

    bool isFirstScreen() const { return mFirstScreen; }
    gui::VTextComponent* getText() const { return mText.get(); }
    int32_t getFinished() const { return mFinished; }

private:
    void proceedText(int32_t textId);

    bool mFirstScreen = true;
    std::shared_ptr<gui::VContainer> mContainer;
    std::shared_ptr<gui::VTextComponent> mText;
    int32_t mFinished = 0;
    gui::Audible* mSound = nullptr;
    bool mScrolling = false;
};

}  // namespace vrk::ge::screens
