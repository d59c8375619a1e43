#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge {
class Company;
class Corporation;
class Executive;
class QLZState;
}  // namespace vrk::ge

namespace vrk::ge::screens {

class VCGame;

// "BOTTOM", the bar along the game screen's lower edge: the corporation that owns the
// selection (or STARTUP) with six of its figures, the executive nearest the selection, and a
// frame in the owner's skin over the skin's bar picture. Its buttons' clicks all go on to
// the game screen, which switches them itself; the bar only feeds the help line while the
// mouse rests on them.
//
// Who is shown: the owner of the selected square while the square panel ("MFD TILE") is
// shown (a square of nobody counts as the local player's), else the owner of the selected
// company, else the local player; during the initial placement the figures are always the
// local player's. A startup (owner 6) has no corporation: no figures, no info buttons.
//
// The info buttons "INFO0" .. "INFO5" are shown only while a corporation is shown. They
// follow the selection from the event side (followSelection, called by the game screen
// whenever its selection or panel changes), and are told only when that changes: drawing
// sends nothing.
//
// Threads: drawn on the display thread, events under the display buffer's graphics lock;
// every figure is read again at each drawing.
class GameBottom : public gui::VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.screens.GameBottom")
    static constexpr const char* CNAME = "GameBottom";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = -1;
    static constexpr int32_t INFO_BUTTONS = 6;
    // The startup companies' owner.
    static constexpr int32_t STARTUP_OWNER = 6;

    // The frame's open polyline, in screen coordinates.
    static constexpr int32_t mCorpLinePoints = 15;
    static constexpr std::array<int32_t, 15> mCorpLineX = {290, 221, 216, 9,   6,   6,   106, 108,
                                                           108, 109, 110, 111, 111, 113, 321};
    static constexpr std::array<int32_t, 15> mCorpLineY = {493, 493, 498, 498, 501, 593, 593, 591,
                                                           504, 503, 503, 504, 591, 593, 593};

    // Help texts of the buttons under the mouse; everything else the container does, then
    // the game screen (see the class comment).
    bool processEventFromChild(event::VRKEvent& e) override;
    // The shown corporation's texts and figures and the executive's block.
    void drawPostViewable(gui::VRK2D& g) override;
    // Reads who is shown, then the skin's bar, the shades, the frame and its marks.
    void drawDefault(gui::VRK2D& g) override;
    // The container's set-up, then the info buttons follow the selection.
    void doVisibleSetup() override;

    // Reads who is shown and shows or hides the six info buttons when whether a
    // corporation is shown has changed since they were last told.
    virtual void followSelection();

    // The draw cache, for the tests.
    Corporation* getShownCorp() const { return mCorp; }
    int32_t getOwner() const { return mOwner; }
    int32_t getSkin() const { return mSkin; }
    bool drawsInfoBox() const { return mDrawInfoBox; }

private:
    // Refreshes the fields from the game screen, the game state and the phase.
    void readState();
    // The help text of a button's ID, or -1 for none.
    int32_t helpTextFor(const gui::VComponent& source) const;

    WorldLink<Corporation> mCorp;
    WorldLink<Company> mCompany;
    WorldLink<Executive> mExec;
    QLZState* mQLZState = nullptr;
    VCGame* mGame = nullptr;
    int32_t mSkin = 0;
    int32_t mOwner = 0;
    int32_t mPlayer = 0;
    int32_t mPhase = 0;
    bool mDrawInfoBox = false;
    // What the info buttons were last told: shown or hidden (nothing told yet).
    std::optional<bool> mInfoShown;
};

}  // namespace vrk::ge::screens
