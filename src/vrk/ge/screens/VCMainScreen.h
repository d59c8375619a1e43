#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge::screens {

// The main menu "MAIN": shown at start-up, and every front-end screen comes back to it. Its
// buttons are recognised by their IDs, in this order, the first match winning: "SCENARIO"
// and "CAMPAIGN" (a single-player game: the network and the debug log are reset and
// "single_player" set, then their screen), "LOAD GAME" (the screen "LOAD SAVE" to load),
// "MULTIPLAYER" and the IDs ending in "M PLAYER" (the menu's buttons ending in "JOIN" and
// "CREATE" are shown), the IDs ending in "JOIN" (a network game joined: the network reset,
// "single_player" false, this machine no creator; the screen "JOIN GAME") and "CREATE" (this
// machine hosts: the same reset, the creator and game-valid flags, "server" at launch, so
// that the network manager serves and joins this machine's own player; the room
// "MULTIPLAYER"), "TUTORIAL" (the dialog "TUT"), "OPTIONS", "CREDITS" (their screens) and
// "QUIT" (the program ends at once).
//
// Every other selection while the menu is shown, whatever its ID, clears what is left of a
// previous game before anything else happens: the set-up screens' per-game flags and
// resetGameStuff. Then the menu switches to its target (hides itself, shows the target,
// which comes back to it); a target that the resource file lacks leaves the menu shown.
//
// Threads: selections arrive on the input thread, but the previous game's world belongs to
// the clock thread, which may be inside a tick that reads it. So a selection is only noted
// there, and the clock thread runs it in its next pass (the menu's own clock tick): the
// reset, then the switch. Until then the menu stays shown and takes no other selection.
// The widgets of the reset and the switch change under the graphics lock, the world
// without it.
class VCMainScreen : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.VCMainScreen")
    static constexpr const char* CNAME = "VCMainScreen";
    static constexpr bool DB = false;

    ~VCMainScreen() override;

    // The container's, then the root's squares and timer are cleared (a failure there is
    // ignored): whenever the menu is shown or hidden, no multiplayer overlay stays.
    void setVisible(bool visible) override;
    // The container's rules first (true when they consumed it); a COMPONENT_SELECT while the
    // menu is shown is then taken as above. False.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The frames of the menu's buttons and the game's name over the background.
    void drawPostViewable(gui::VRK2D& g) override;
    // Clears the previous game, each step on its own (a failing step is logged and the
    // next ones run): every dialog closed, "game_length" 0, the game screen's buildings
    // removed and its executive button emptied, every player colour freed, every game object
    // dropped, the root's squares and timer cleared. Runs on the clock thread (or where no
    // clock thread runs).
    virtual void resetGameStuff();

    // The clock's tick: runs the selection noted by processEventFromChild.
    void animate(int64_t now) override;
    // Whether a selection waits for the clock thread.
    bool isSelectionPending() const;

    // The frames and the logo, at screen pixels.
    static constexpr int32_t LARGE_SLOT_X = 192;
    static constexpr int32_t LARGE_SLOT_Y[] = {300, 360, 420, 480};
    static constexpr int32_t SMALL_SLOT_X = 520;
    static constexpr int32_t SMALL_SLOT_Y[] = {547, 402, 444, 486};
    static constexpr int32_t LOGO_X = 69;
    static constexpr int32_t LOGO_Y = 95;

private:
    // What a selection does after the reset.
    enum class Action {
        NONE,            // only the reset
        SINGLE_PLAYER,   // network and debug reset, "single_player", then the target
        SWITCH,          // the target
        LOAD,            // the target, set to load
        DIALOG,          // the dialog of the target's ID
        NETWORK_CHOICES, // the menu's own JOIN and CREATE buttons shown
        JOIN,            // the network reset, a network game joined: the target
        HOST,            // the network reset, this machine hosts: the target
    };
    struct Selection {
        Action action = Action::NONE;
        std::string target;
    };
    static Selection selectionOf(std::string_view id);
    // The reset and the action, on the clock thread.
    void run(const Selection& s);
    void act(const Selection& s);
    void showNetworkChoices();

    mutable std::mutex mPendingLock;  // guards mPending only
    std::optional<Selection> mPending;
};

}  // namespace vrk::ge::screens
