#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Value.h"

namespace vrk::ge {
class QLZState;
}
namespace vrk::ge::event {
class VRKEvent;
}
namespace vrk::ge::gui {
class VComponent;
class VContainer;
class VRK2D;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

// What the front-end screens do alike: the session's questions they ask, the game events
// they send, the screen switch and the message box, the scenario title they draw, and the
// input that must run where the game's logic runs.
struct ScreenActions {
    static constexpr const char* CNAME = "ScreenActions";

    // The session's "single_player" (true without a session).
    static bool isSinglePlayer();
    // The local player's index (0 without a player manager).
    static int32_t myPlayerIndex();
    // The game state of the game's own rules; IllegalStateException without one.
    static QLZState& state();

    // A game event made with the id (and the int or object payload), marked for internal
    // delivery, handed to the event manager and released.
    static void sendGameEvent(int32_t id);
    static void sendGameEvent(int32_t id, const platform::Value& payload);

    // The screen protocol: `from` hides itself (VISIBLE_OFF to its own processEventFromChild),
    // then the screen of that ID, found through the resource manager, is shown with `from`
    // as source. A missing target is logged and leaves `from` shown.
    static void switchScreen(gui::VContainer& from, const std::string& targetID);
    // An OK message box with the text, opened for the receiver through "DIALOG MGR".
    static void showMessage(gui::VContainer& receiver, const std::string& text);
    // A COMPONENT_SELECT whose source is the screen's direct child of that ID (and whose int
    // payload is `value`) passed to the screen's own processEventFromChild: the screen
    // presses its own button. Nothing without such a child.
    static void pressOwnButton(gui::VContainer& screen, std::string_view childID, int32_t value = 0);
    // A CLIENT_DISCONNECT whose reason is the host's leaving (above CLIENT_ERROR) while the
    // screen shows: the game is over for this machine, and the screen presses its CANCEL.
    static void cancelIfHostLeft(gui::VContainer& screen, event::VRKEvent& e);

    // Runs the work on the clock thread at its next pass, under the display's graphics lock,
    // while the widget still lives: input that draws on the game's dice or changes the
    // world (see ClockMgr::post). Without a clock the work runs at once.
    static void runOnClock(gui::VComponent& widget, std::function<void()> work);

    // The set-up screens' title: the scenario's name ("Shell" entry CAMPAIGN for scenario 0,
    // SCENARIO_C + n for scenario n) in the font of the screen's label "TITLE", right after
    // that label's own text, at y = ascent - descent + 45: a black shadow 2 pixels lower
    // right, then the text in SHELL_ORANGE. Nothing without the label or a font.
    static void drawScenarioTitle(gui::VContainer& screen, gui::VRK2D& g);
};

}  // namespace vrk::ge::screens
