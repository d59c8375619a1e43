#pragma once

#include <memory>

#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge::gui {
class VScrollableContainer;
class VTextComponent;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

// The campaign screen "CAMPAIGN": the campaign is scenario 0, stored as soon as the screen
// shows; the player reads its description in the scrollable box "SCENARIO DESC" (its text
// "TEXT") and sets the difficulty ("DIFFICULTY 0" .. "DIFFICULTY 2") and the computer
// players' strength ("AI 0" ..), radio groups whose choices go to the session. START
// creates and starts the game; BACK cancels and returns to the main menu.
//
// Threads: as the scenario screen's.
class VCCampaign : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.VCCampaign")
    static constexpr const char* CNAME = "VCCampaign";
    static constexpr bool DB = false;

    // The container's rules first (true when they consumed it); then, for a COMPONENT_SELECT
    // while shown, the button's action. False.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The description's box and its outline, the frames of START and BACK.
    void drawPostViewable(gui::VRK2D& g) override;
    void doVisibleSetup() override;

    gui::VTextComponent* getDescription() const { return mText.get(); }

private:
    std::shared_ptr<gui::VTextComponent> mText;
    std::shared_ptr<gui::VScrollableContainer> mTextBox;
};

}  // namespace vrk::ge::screens
