#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vrk/ge/gui/SkinContainer.h"

namespace vrk::ge {
class Corporation;
class QLZState;
}  // namespace vrk::ge
namespace vrk::ge::util {
class StrTbl;
}

namespace vrk::ge::screens {

// "GAME OVER", the game's end: who won, the scenario and the round, the scenario's victory
// text and the final ranking with each corporation's cash, market share, departments and
// culture, framed and titled in the winner's skin (skin 6 when nobody won). QUIT leaves the
// game for the main menu; EXAMINE goes back to the board with every company revealed.
//
// GAME_OVER fills it: the winner's seat as the int payload (-1 for none) and the ranking as
// the first payload object, an int array of seats, best first. What the host sent is taken
// with care: a winner outside the players counts as none, and a ranking entry outside 0..5
// or without a corporation is left out of the rows.
//
// The corporations are looked up in the current world at each drawing, never kept: the
// result may be shown again after the world that made it is gone.
//
// Threads: as every screen: events and drawing under the graphics lock.
class DlgGameOver : public gui::SkinContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.DlgGameOver")
    static constexpr const char* CNAME = "DlgGameOver";
    static constexpr bool DB = false;
    // The skin of a game that nobody won.
    static constexpr int32_t NO_WINNER_SKIN = 6;
    // The scenario and round line on its plate (rows 99 to 125, the frame's top bar below):
    // the descenders stay clear of the bar.
    static constexpr int32_t HEADER_BASELINE = 120;
    // The title, from x 45 with its shadow, ends 10 pixels short of the screen's edge; a
    // corporation's name in the ranking ends where the widest cash could start.
    static constexpr int32_t TITLE_WIDTH = 800 - 10 - 2 - 45;
    static constexpr int32_t RANKING_NAME_WIDTH = 220;

    using gui::SkinContainer::init;
    // The skinned container's init; skin 0, the ranking 0 to 5.
    bool init() override;
    // GAME_OVER fills the result (see the class comment). False for every event, which goes
    // to no child.
    bool processEventFromParent(event::VRKEvent& e) override;
    // QUIT and EXAMINE while shown; false unless the container consumed the event.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The plates, the frame, the title, the header line and the ranking rows.
    void drawPostViewable(gui::VRK2D& g) override;
    // The frame of the winner's skin and the scenario's victory text.
    void doVisibleSetup() override;

    int32_t getWinner() const { return mWinner; }
    // The winner's corporation in the current world, or null when nobody won.
    Corporation* getWinCorp() const;
    const std::vector<int32_t>& getRankings() const { return mRankings; }
    // The corporations of the rows, in ranking order.
    std::vector<Corporation*> rankedCorps() const;
    // The scenario's victory text: its description after the last '>' (all of it when it
    // has none).
    static std::string victoryText(const std::string& description);

private:
    void gameOver(const event::VRKEvent& e);

    int32_t mWinner = -1;
    int32_t mScenario = 0;
    QLZState* mQLZState = nullptr;
    std::shared_ptr<util::StrTbl> mShellTbl;
    std::vector<int32_t> mRankings;
};

}  // namespace vrk::ge::screens
