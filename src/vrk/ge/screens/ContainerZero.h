#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Observable.h"
#include "platform/Registration.h"
#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge::event {
class SystemEvent;
}
namespace vrk::ge::util {
class Timer;
}
namespace vrk::ge::gui {
class VTextComponent;
}

namespace vrk::ge::screens {

// The root of the widget tree, "CONTAINER 0": every screen and the dialog manager "DIALOG
// MGR" are its children, and the display buffer hands it every game and system event. It
// passes each event down to all children first, then reacts itself; it always answers
// false. Its own children above the screens are the multiplayer overlays: the turn timer
// "TIMER" and six player status squares "PLAYER0" .. "PLAYER5", text widgets.
//
// Squares (only when "single_player" is false). START_PHASE of INITIAL_PLACEMENT finds the
// squares; from then on every START_PHASE but TURN_PROCESSING gives the players still
// seated (zombies left out, and the sixth seat in scenario 2) the squares from the first
// on: border in the player's colour, black inside, shown, the player's index as value; the
// squares left over are hidden with value -1. PLAYER_SUBMIT fills the submitter's square
// with the player's colour.
//
// Timer. SHOW_TIMER shows the rules' turn timer as "m:ss" at once and observes it, so that
// each second's notice updates the text; HIDE_TIMER and clearSquares stop observing it and
// hide the text. While observing, the root keeps a share of the rules, so the timer
// outlives the observation.
//
// Disconnection (system event CLIENT_DISCONNECT; int payload the reason 0..3, the departing
// player's name as payload object, or as string payload): a reason outside 0..3 is logged
// and ignored. Unless the name is the local player's own, a message box tells of the
// departure (the name without control characters and cut to MAX_NAME_UNITS). When the
// creator left (reasons 2 and 3): every dialog is closed first, the game is cancelled
// (CANCEL_GAME), "MAIN" is shown and "GAME" hidden, and the machine leaves the network game
// (NetworkMgr::doClientQuit). The squares are cleared when the creator or the local player
// left while the timer shows.
//
// Drawing order: bringToFront lifts a screen above the other screens, with the overlays and
// then the dialog manager always above it.
//
// Threads: events and the timer's notices arrive on the clock thread, the session's
// "GAME_END" on whatever thread ends the game; each holds the display buffer's graphics
// lock while it changes the tree. Widget changes only request redraws.
class ContainerZero : public gui::VContainer,
                      public platform::Observer<util::Timer*>,
                      public platform::Observer<std::string> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.ContainerZero")
    static constexpr const char* CNAME = "ContainerZero";
    static constexpr bool DB = false;
    static constexpr bool TIMER_IN_DEBUG = false;
    static constexpr int32_t NUM_SQUARES = 6;
    // The longest departing name shown, in 16-bit units.
    static constexpr int32_t MAX_NAME_UNITS = 32;

    ~ContainerZero() override;

    using gui::VContainer::init;
    // The container's init; no squares known, no timer observed.
    bool init() override;
    // The children first (their result unused), then the root's own reaction. False.
    bool processEventFromParent(event::VRKEvent& e) override;
    // c above the other screens, then the overlays, then "DIALOG MGR" on top; c's rectangle
    // is redrawn.
    void bringToFront(gui::VComponent* c) override;
    // The timer's notice without argument: the time left as "m:ss".
    void update(platform::Observable<util::Timer*>& source, util::Timer* const& arg) override;
    // The session's "GAME_END": clearSquares and a redraw of the whole screen.
    void update(platform::Observable<std::string>& source, const std::string& arg) override;
    // Hides every square and the timer, forgets the squares and stops observing the timer.
    void clearSquares();

    // The square entry i (0..5) as the last placement phase found it; null when unknown.
    std::shared_ptr<gui::VTextComponent> getSquare(int32_t i) const;
    bool isTimerShown() const { return mTimer != nullptr; }

    // The time left as minutes, ':' and two digits of seconds ("1:35", "0:07").
    static std::string timeText(const util::Timer& timer);
    // The name without control characters, cut to at most maxUnits 16-bit units (a
    // character is not split).
    static std::string displayName(std::string_view name, int32_t maxUnits = MAX_NAME_UNITS);

private:
    void startPhase(int32_t phase);
    void recolourSquares();
    void playerSubmit(int32_t player);
    void showTimer();
    void hideTimer();
    void clientDisconnect(event::SystemEvent& e);
    // Observes the rules' timer once (replacing an earlier observation).
    void watchTimer();
    void unwatchTimer();
    // The child "TIMER" as a text widget; null when there is none.
    std::shared_ptr<gui::VTextComponent> timerText() const;
    // Hides the widget and marks where it was.
    static void hideAndRedraw(gui::VComponent& c);

    util::Timer* mTimer = nullptr;
    platform::Registration mTimerWatch;
    std::shared_ptr<gui::VTextComponent> mTimerText;
    std::array<std::shared_ptr<gui::VTextComponent>, NUM_SQUARES> mPlayers;
};

}  // namespace vrk::ge::screens
