#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge {
class Corporation;
class Executive;
}  // namespace vrk::ge
namespace vrk::ge::util {
class StrTbl;
}

namespace vrk::ge::screens {

// "EXECUTIVE SETUP": the player picks the chief executive of his corporation from three
// generated candidates and names the corporation and its ticker. It shows itself when the
// phase SELECT_CEO starts; when CORP_SETUP starts it binds name, ticker and chief to the
// local player's corporation, hides itself and resets "CORPORATION SETUP" (which therefore
// stands before this screen among the root's children, so that this screen sees the phase
// start first). In single player the player may go back and forth between the two screens
// until the corporation is finished; PROCEED sends SELECT_CEO_COMPLETE once.
//
// Children it relies on: the fields "CORP NAME" and "TICKER"; the buttons "SELECT 0".."SELECT
// 2" (a radio group, values 0..2), "CYCLE EXEC 0".."CYCLE EXEC 2" (values 0..2), "MORE EXECS"
// with the labels "MORE" and "EXECS", "PROCEED" and "CANCEL"; the candidates' names "EXEC
// NAME 0".."EXEC NAME 2" and trait boxes "EXEC BOX 0".."EXEC BOX 2" (scrolling lists holding a
// text "TEXT"); the label "TITLE".
//
// Names and tickers: a name has at least MIN_NAME_UNITS 16-bit units once trimmed; a ticker
// is what Corporation::isValidTicker allows and is free among the named corporations. A
// name or ticker from the preferences is cleaned of control characters and cut to the
// fields' lengths.
//
// Threads: game and system events arrive on the clock thread and the presses on the input
// thread, both under the display's graphics lock. MORE EXECS (which draws on the game's
// dice) and PROCEED's binding (which changes the corporation that the computer players
// read) run on the clock thread (ScreenActions::runOnClock). The candidates (a static table
// that "CORPORATION SETUP" reads) change only under the graphics lock.
class ExecutiveSetup : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.ExecutiveSetup")
    static constexpr const char* CNAME = "ExecutiveSetup";
    static constexpr bool DB = false;
    static constexpr int32_t NUM_CANDIDATES = 3;
    static constexpr int32_t MIN_NAME_UNITS = 3;
    // The longest corporation name, in 16-bit units (the field's length).
    static constexpr int32_t MAX_NAME_UNITS = 24;

    using Candidates = std::array<std::shared_ptr<Executive>, NUM_CANDIDATES>;

    using gui::VContainer::init;
    // The container's init; candidate 0 chosen, the "Shell" table, three empty candidates,
    // the class's flags cleared.
    bool init() override;
    // Game events: the starts of SELECT_CEO and CORP_SETUP (see the class comment); a phase
    // start while the session's game is not valid is logged and swallowed (true); other
    // game events go down the tree. CLIENT_DISCONNECT of the host presses CANCEL while the
    // screen shows. False otherwise.
    bool processEventFromParent(event::VRKEvent& e) override;
    // The container's rules first; then, while shown, the presses (COMPONENT_SELECT) of MORE
    // EXECS, CYCLE EXEC i, SELECT i, PROCEED and CANCEL. False unless the container took it.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The three info bars, the candidates' portraits, the connectors, the two button slots
    // and the scenario title. A failure is logged and ends the frame's drawing of them.
    void drawPostViewable(gui::VRK2D& g) override;
    // Once per showing: the single-player controls shown (hidden in a networked game),
    // CANCEL disabled until the phase start enables it, the trait boxes scrolled to the top.
    void doVisibleSetup() override;
    void doVisibleCleanup() override;

    // No candidates, empty fields, candidate 0, no corporation; PROCEED reads PROCEED again
    // and is disabled.
    virtual void resetGameStuff();
    // Three new candidates (Executive::generateStarterSet) and their boxes; the screen is
    // repainted. The old ones are not removed here.
    virtual void generateExecs();
    virtual void setExecName(const Executive& e, int32_t i);
    // Box i: "[name] description<br>" for each trait that is not a flaw, in list order; the
    // scroll bar shows only when the text overflows the box.
    virtual void setExecInfo(const Executive& e, int32_t i);

    // The candidates, read by "CORPORATION SETUP".
    static Candidates getExecutiveList();
    static void setHasProceeded(bool proceeded) { mHasProceeded.store(proceeded); }
    static bool hasProceeded() { return mHasProceeded.load(); }
    // The computer-played corporations of this machine take free skins (0..5) in seat order;
    // the start-ups' slot 6 takes skin 6. Draws stop when no skin is free (logged).
    static void setAISkins();
    // The set-up screen that started the game ("SCENARIO" or "CAMPAIGN"): the single-player
    // CANCEL returns there. The rules store the game's own scenario over the campaign's 0,
    // so the session's "scenario" cannot tell the two apart after the start.
    static void setStartedFrom(const std::string& screenId);
    static std::string getStartedFrom();

private:
    // ENABLED on or off for the name, the ticker, the three SELECT buttons and PROCEED.
    void enableComponents(bool on);
    void selectCEOStart();
    // False (logged) when the screen has no corporation or no chosen candidate.
    bool corpSetupStart();
    void proceed(gui::VComponent& button);
    void cancel();
    void cycleExec(int32_t i);
    // The first check that the name and ticker fail, as a default-table text id; -1 for none.
    int32_t nameOrTickerFault(const std::string& name, const std::string& ticker) const;
    // HIDE_TIMER down the own tree.
    void hideTimer();
    std::string fieldValue(const char* id) const;

    int32_t mSelectedCEO = 0;
    WorldLink<Corporation> mCorp;
    std::shared_ptr<util::StrTbl> mShellTbl;

    static inline Candidates mExecutiveList{};
    static inline std::atomic<bool> mInitialized{false};
    static inline std::atomic<bool> mHasProceeded{false};
    static inline std::string mStartedFrom = "SCENARIO";
};

}  // namespace vrk::ge::screens
