#pragma once

#include <array>
#include <cstdint>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/id/FontID.h"

namespace vrk::ge {
class Company;
class Corporation;
class QLZState;
}  // namespace vrk::ge
namespace vrk::ge::gui {
class Audible;
}

namespace vrk::ge::screens {

class VCGame;

// "CORP REPORT", the game screen's panel over the bottom bar (from y 478) that shows the
// corporation of the company selected when it opened: the game's settings (victory
// condition, debt level, difficulty, computer players) in the left box, and in the right
// box its name, its culture and the figures table (drawCorpInfo). It draws in screen
// coordinates, as the bottom bar does.
//
// Every showing re-reads the selection (the game screen shows the panel again when a
// building is clicked while it is open) and plays the corporation's theme once; while it
// shows, the board's building and tile sounds are muted. CANCEL closes it and shows the
// game screen again; GRAPH closes it and lets the game screen open the history graph;
// LAWSUITS, shown only while the report is on the local corporation, opens the dialog
// "LAWSUIT DIALOG" on that corporation's suits in the local skin. Each leaves the game
// screen's select mode normal.
//
// The game screen opens it only for a company of a corporation; shown without one (or
// without a game state) it draws its background and the settings and nothing of a
// corporation.
//
// Threads: the game screen's, under the display buffer's graphics lock.
class CorpReport : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.CorpReport")
    static constexpr const char* CNAME = "CorpReport";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;

    // The two box outlines, in screen coordinates.
    static constexpr int32_t mBox1Points = 5;
    static constexpr std::array<int32_t, 5> mBox1X = {6, 6, 203, 203, 9};
    static constexpr std::array<int32_t, 5> mBox1Y = {501, 593, 593, 498, 498};
    static constexpr int32_t mBox2Points = 5;
    static constexpr std::array<int32_t, 5> mBox2X = {209, 209, 736, 736, 212};
    static constexpr std::array<int32_t, 5> mBox2Y = {501, 593, 593, 498, 498};

    // The report's fonts, by FontID: they are looked up in the font registry at each
    // drawing, so that no font outlives the registry that made it.
    static constexpr int32_t mTitleFont = id::FontID::DISORDER_20;
    static constexpr int32_t mLabelFont = id::FontID::ARIAL_BOLD_14;
    static constexpr int32_t mNumFont = id::FontID::ARIAL_14;

    // The figures table's columns: each this wide, the first this far right of the labels.
    static constexpr int32_t COLUMN_WIDTH = 70;
    static constexpr int32_t FIRST_COLUMN = 95;

    CorpReport();
    ~CorpReport() override;

    // The container's show and hide; CANCEL, GRAPH and LAWSUITS while the panel shows.
    // False unless the container consumed the event.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The skin's bar picture, the shaded boxes, their outlines and marks.
    void drawDefault(gui::VRK2D& g) override;
    // The titles, the settings lines and the figures table.
    void drawPostViewable(gui::VRK2D& g) override;
    // Mutes the board, reads the selection, its corporation, skin and victory text, shows
    // LAWSUITS for the local corporation only, and plays the theme (stopping the one of an
    // earlier showing). A failure is logged and keeps what was read.
    void doVisibleSetup() override;
    // Un-mutes the board, stops the theme and, when the game screen is still in the
    // report's select mode, makes it normal.
    void doVisibleCleanup() override;

    // The figures table with its reference point (x, y): the row labels at x, the six
    // column titles on line y, last round's figures on y + 20, this round's on y + 40 and
    // the ranks ("2/4") on y + 60, each text centred in its column. Nothing without a
    // corporation.
    static void drawCorpInfo(gui::VRK2D& g, int32_t x, int32_t y, const QLZState& state, const Corporation* corp);
    // Whether the report can show the company's corporation: not for a startup (owner
    // STARTUP, or no corporation at all), nor for no company.
    static bool reports(const Company* company);
    static constexpr int32_t STARTUP = 6;
    // The string id of the victory text of a game-over condition.
    static int32_t victoryText(int32_t gameOverWin);

    // ---- State, for the tests --------------------------------------------------------------
    Corporation* getCorp() const { return mCorp; }
    int32_t getSkin() const { return mSkin; }
    int32_t getVictory() const { return mVictory; }

private:
    void close();
    void openLawsuits();
    void playTheme(bool play);

    VCGame* mGame = nullptr;
    QLZState* mQLZState = nullptr;
    WorldLink<Company> mCompany;
    WorldLink<Corporation> mCorp;
    int32_t mSkin = -1;
    int32_t mVictory = 0;
    // The theme this showing plays, stopped when the panel hides or shows another
    // corporation.
    gui::Audible* mTheme = nullptr;
};

}  // namespace vrk::ge::screens
