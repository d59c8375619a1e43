#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// What the executive and corporation set-up screens do alike, beside what every front-end
// screen does (ShellScreens): the session's questions they ask, the game events with a
// payload they send, the message box and the presses of their own buttons, the scenario
// title they draw, and the input that must run where the game's logic runs.
struct ScreenActions {
    static constexpr const char* CNAME = "ScreenActions";

    // The session's "single_player" (true without a session).
    static bool isSinglePlayer();
    // Whether the session's game is valid; when it is not, logs "*** got game event during
    // invalid game ***" under the screen's tag (the screen then takes the event and does
    // nothing with it).
    static bool inValidGame(const char* screenTag);
    // The local player's index (0 without a player manager).
    static int32_t myPlayerIndex();
    // The game state of the game's own rules; IllegalStateException without one.
    static QLZState& state();

    // A game event of the id with the payload, marked for internal delivery, handed to the
    // event manager and released. False when there is no event manager or it refused the
    // event.
    static bool sendGameEvent(int32_t id, const platform::Value& payload);
    // The same with an int payload, or none.
    static bool sendIntGameEvent(int32_t id, std::optional<int32_t> value);

    // An OK message box with the text, opened for the receiver through "DIALOG MGR".
    static void showMessage(gui::VContainer& receiver, const std::string& text);
    // A COMPONENT_SELECT whose source is the screen's direct child of that ID (and whose int
    // payload is `value`) passed to the screen's own processEventFromChild: the screen
    // presses its own button. Nothing without such a child.
    static void pressOwnButton(gui::VContainer& screen, std::string_view childID, int32_t value = 0);
    // The button child of that ID reads the text; it keeps the size of its slot (so that the
    // caption stays centred on the slot's plate) and is repainted. Nothing without it.
    static void setButtonText(gui::VContainer& screen, std::string_view id, const std::string& text);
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
