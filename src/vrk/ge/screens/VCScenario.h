#pragma once

#include <cstdint>
#include <memory>

#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge::gui {
class VScrollableContainer;
class VTextComponent;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

// The scenario screen "SCENARIO": the player picks one of six scenarios ("SCENARIO 0" ..
// "SCENARIO 5", the button n standing for scenario n + 1), reads its description in the
// scrollable box "DESCRIPTION" (its text "TEXT"), and sets the difficulty ("DIFFICULTY 0"
// .. "DIFFICULTY 2"), the computer players' strength ("AI 0" ..) and the game's length
// ("GL 0" ..), radio groups whose choices go to the session ("scenario", "difficulty",
// "ai_setting", "game_length"). START creates and starts a single-player game; BACK
// cancels and returns to the main menu.
//
// On entry the current choices are marked, and the stored scenario is chosen as a click
// would choose it (the first one when the stored scenario is not one of the six, as after
// the campaign). Choosing a scenario disables the game-length choice for the scenarios that
// have a length of their own.
//
// Threads: shown and clicked on the input thread through the widget tree (under the
// graphics lock); its game events go to the event manager's queue.
class VCScenario : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.VCScenario")
    static constexpr const char* CNAME = "VCScenario";
    static constexpr bool DB = false;

    // The container's rules first (true when they consumed it); then, for a COMPONENT_SELECT
    // while shown, the button's action. False.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The frames of the scenario buttons, START and BACK, the description's box and its
    // outline.
    void drawPostViewable(gui::VRK2D& g) override;
    void doVisibleSetup() override;

    // The description shown ("TEXT" of "DESCRIPTION"), null before the screen was shown.
    gui::VTextComponent* getDescription() const { return mText.get(); }

private:
    // Scenario n + 1 chosen by the button of value n (0..5; another value is logged and
    // changes nothing): stored, described from the top, its lengths enabled.
    void chooseScenario(int32_t n);
    void changeScenario(int32_t scenario);

    bool mSinglePlayer = false;
    std::shared_ptr<gui::VTextComponent> mText;
    std::shared_ptr<gui::VScrollableContainer> mTextBox;
};

}  // namespace vrk::ge::screens
