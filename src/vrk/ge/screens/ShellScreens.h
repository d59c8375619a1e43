#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vrk::ge::event {
class VRKEvent;
}  // namespace vrk::ge::event

namespace vrk::ge::gui {
class VComponent;
class VContainer;
class VRK2D;
class VScrollableContainer;
class VTextComponent;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

// What the front-end screens share: switching from one screen to another, sending the
// player's game actions to the rules, marking the current choice of a radio group, the
// choices of difficulty, computer players and game length, and the scrolling description
// of a scenario. Static only.
//
// Threads: called from the screens' event handling, with the display buffer's graphics lock
// held or taken here (switch, selection, description).
class ShellScreens {
public:
    static constexpr const char* CNAME = "ShellScreens";
    static constexpr bool DB = false;

    // The screens that the front-end screens name.
    static constexpr const char* MAIN = "MAIN";
    // The scenarios of the scenario screen, 1..6; the campaign is scenario 0.
    static constexpr int32_t FIRST_SCENARIO = 1;
    static constexpr int32_t LAST_SCENARIO = 6;
    // The choices of each radio group ("DIFFICULTY 0" .. "DIFFICULTY 2", "AI 0".., "GL 0"..).
    static constexpr int32_t CHOICES = 3;
    // The computer players' group has a fourth choice, none ("AI 3"), where a screen offers it.
    static constexpr int32_t AI_CHOICES = 4;

    ShellScreens() = delete;

    // The widget whose selection the event reports, when it is a COMPONENT_SELECT that comes
    // while the screen is shown; null for any other event (a screen acts on no other).
    static const gui::VComponent* selectedChild(const gui::VContainer& screen, event::VRKEvent& e);
    // Hides `from` (VISIBLE_OFF) and shows the screen that the resource manager knows by the
    // ID (VISIBLE_ON), which comes back to `from` (its came-from). When there is no such
    // screen the switch is logged and `from` stays shown: false.
    static bool switchTo(gui::VContainer& from, const std::string& targetId);
    // A game event of the id from the local player, marked for internal delivery, to the
    // event manager (which queues it for the clock thread); nothing without one.
    static void sendGameEvent(int32_t id);

    // Hides the screen (VISIBLE_OFF) and sends VISIBLE_ON to the screen it came from, when
    // there is one.
    static void returnToCameFrom(gui::VContainer& screen);
    // A message box with the default string table's entry and an OK button over the
    // screens, the screen its receiver; nothing without a dialog manager.
    static void showMessage(gui::VContainer& screen, int32_t stringId);

    // BACK of a set-up screen: the game being set up is cancelled (CANCEL_GAME) and the main
    // menu shown in the screen's place.
    static void cancelToMain(gui::VContainer& screen);
    // START of a set-up screen: the executive set-up screen is reset for the new game (before
    // the game exists, so that a quick start of its phase is not wiped), CREATE_GAME, then
    // START_GAME, and the screen hides; the screens of the set-up phases take over when the
    // rules start them.
    static void createAndStart(gui::VContainer& screen);
    // The set-up screens' flags of the game before: the corporation set-up was not here
    // before and is not initialised, and with executiveToo the executive set-up has not
    // proceeded.
    static void clearSetUpFlags(bool executiveToo);

    // The screen's direct child of the ID becomes the holder of its selection group's slot
    // (the radio button is down, the group's other one up). Nothing for a child that is
    // missing or in no group.
    static void select(gui::VContainer& screen, const std::string& id);
    // For the buttons "DIFFICULTY n", "AI n" and "GL n": their setting ("difficulty",
    // "ai_setting", "game_length") = the button's value, and true. False for another ID, and
    // for a value outside the group's choices (nothing stored).
    static bool storeChoice(std::string_view id, int32_t value);
    // Marks the current choice of each group named, from its setting.
    static void selectChoices(gui::VContainer& screen, bool gameLength);

    // Whether a scenario lets the player choose the game's length: all but 5 and 6, whose
    // length is their own.
    static bool allowsGameLength(int32_t scenario);
    // Enables the game-length buttons "GL 0" .. "GL 2" of the container when the scenario
    // allows a choice of length, disables them otherwise, and redraws them.
    static void enableGameLengths(gui::VContainer& screen, int32_t scenario);

    // The image of the registry at screen pixels (x, y), its first cel; nothing for an id
    // without a picture.
    static void drawImage(gui::VRK2D& g, int32_t imageId, int32_t x, int32_t y);
    // What the set-up screens draw over their background: the description's box with the
    // orange outline around the text, and the frames of START and BACK.
    static void drawSetUpFrames(gui::VRK2D& g);
    static constexpr int32_t TEXT_BOX_X = 246, TEXT_BOX_Y = 103;
    static constexpr int32_t OUTLINE_X = 289, OUTLINE_Y = 128, OUTLINE_W = 304, OUTLINE_H = 426;
    static constexpr int32_t START_SLOT_X = 649, START_SLOT_Y = 526, BACK_SLOT_Y = 562;

    // The description box of a screen: the text of "Shell" entry textId into the box's text
    // (as one block, measured as the text's own height), the scroll step, and the box's
    // scroll bar shown only when the text overflows the box; with toTop, scrolled back to
    // the beginning. Nothing without a box or text.
    static void describe(gui::VScrollableContainer* box, gui::VTextComponent* text, int32_t textId,
                         int32_t extraStep, bool toTop);
};

}  // namespace vrk::ge::screens
