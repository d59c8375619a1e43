#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge {
class Company;
class Executive;
class QLZState;
}  // namespace vrk::ge

namespace vrk::ge::util {
class StrTbl;
}

namespace vrk::ge::gui {

class BoardTile;
class Building;
class GameScreenLink;
class VRKFont;
class VTextComponent;

// An information panel of the game screen's bottom bar, and the plain holder "MFD" of the
// five panels (which draws nothing itself). It keeps what the panels share: the selection
// (company, building, board square, executive), the game state, the skin of the panel (the
// colour scheme 0..7 of a corporation; -1 for none), the board layer and the local player;
// it draws the panel frame at fixed screen coordinates of the 800 x 600 display, and gives
// the three small drawing operations that the game screen's bars and dialogs use too.
//
// The game screen is the installed GameScreenLink, asked again at each use. Without one, or
// with nothing selected, a panel draws its frame (in the local player's skin) and nothing
// else.
//
// Show and hide: a panel is shown by a VISIBLE_ON through its processEventFromChild (its
// doVisibleSetup runs first) and hidden by VISIBLE_OFF; these stay with the panel and are
// not passed on to the holder, which would otherwise be hidden with it.
//
// Threads: drawn on the display thread, its events dispatched under the display buffer's
// graphics lock; the panel reads the world without locks of its own while the clock thread
// may change it, and every figure is read again at each drawing.
class MFD : public VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.MFD")
    static constexpr const char* CNAME = "MFD";
    static constexpr bool DB = true;
    static constexpr int32_t DEBUG_LEVEL = -1;

    // The holder and its panels lie over the bottom bar's buttons: only their own children
    // take a click, and a click on their empty area goes on to the bar beneath.
    std::shared_ptr<VComponent> componentAt(int32_t x, int32_t y) override;

    // The three five-point polylines of the frame, in screen coordinates.
    static constexpr int32_t mBoxLinePoints = 5;
    static constexpr std::array<int32_t, 5> mBoxLineX = {438, 438, 500, 500, 441};
    static constexpr std::array<int32_t, 5> mBoxLineY = {496, 593, 593, 493, 493};
    static constexpr int32_t mInfoLinePoints = 5;
    static constexpr std::array<int32_t, 5> mInfoLineX = {736, 736, 739, 739, 501};
    static constexpr std::array<int32_t, 5> mInfoLineY = {484, 491, 494, 590, 590};
    static constexpr int32_t mInfoLine2Points = 5;
    static constexpr std::array<int32_t, 5> mInfoLine2X = {504, 504, 736, 736, 507};
    static constexpr std::array<int32_t, 5> mInfoLine2Y = {496, 593, 593, 493, 493};

    // Layout shared by the panels, relative to the panel's position.
    static constexpr int32_t TEXT_COLUMN = 78;
    static constexpr int32_t TITLE_BASELINE = 11;
    static constexpr int32_t FIRST_ROW_BASELINE = 27;
    static constexpr int32_t ROW_STEP = 14;
    static constexpr int32_t ROW_BAR_LEFT = 69;
    // The first trait label's help text in the "Traits" table is entry trait + this.
    static constexpr int32_t TRAIT_HELP_OFFSET = 40;
    // Trait labels a panel fills.
    static constexpr int32_t TRAIT_LABELS = 7;

    MFD();
    ~MFD() override;

    // Nothing: a panel has no image of its own; its parts draw in the other hooks.
    void drawDefault(VRK2D& g) override {}
    // Fills the shared state from the game screen (see the class comment for its absence):
    // the selection, the game state, the local player, the skin and the layer. The panel's
    // executive is left as it is.
    void doVisibleSetup() override;
    // Keeps the game screen's new layer for the next drawing.
    virtual void setLayer(int32_t layer) { mLayer = layer; }
    // The frame: a translucent box and three polylines with their marks, in the dark and
    // the plain colour of the skin. Nothing for skin -1.
    virtual void drawBeforeStuff(VRK2D& g);

    // In the surface's current colour, one-pixel lines with both ends included: a square
    // of side s at (x, y) without its four corner pixels; an exclamation mark (a 3 x 9 bar
    // and a 3-pixel dot line two rows below it); and a rectangle outline whose corners are
    // cut by 45-degree lines of size c (corner 0: the plain outline).
    static void drawSmallCircle(VRK2D& g, int32_t x, int32_t y, int32_t size);
    static void drawBang(VRK2D& g, int32_t x, int32_t y);
    static void drawRoundRect(VRK2D& g, int32_t x, int32_t y, int32_t w, int32_t h, int32_t corner);
    // The translucent black (opacity 50) under the panels' rows and marks; the opacity is
    // 100 afterwards.
    static void drawShade(VRK2D& g, int32_t x, int32_t y, int32_t w, int32_t h);

    int32_t getSkin() const { return mSkin; }
    int32_t getLayer() const { return mLayer; }
    Company* getCompany() const { return mCompany; }
    Executive* getExec() const { return mExec; }

    // Text helpers of the in-game screens' own drawing.
    // The colour of a GameColorID.
    static const platform::Color& color(int32_t gameColorId);
    // The registered font of a FontID, or null.
    static VRKFont* font(int32_t fontId);
    // An entry of the default string table; empty when it has none.
    static std::string text(int32_t stringId);
    // The width of the text in the font; 0 without a font.
    static int32_t widthOf(VRKFont* font, const std::string& s);
    // Sets the font on the surface and draws the text with its right edge at `right`.
    static void drawRight(VRK2D& g, VRKFont* font, const std::string& s, int32_t right, int32_t baseline);
    // Sets the font and draws the text in GameColorID BLACK at (x + dx, y + dy), then in
    // the colour at (x, y).
    static void drawShadowed(VRK2D& g, VRKFont* font, const std::string& s, int32_t x, int32_t y,
                             const platform::Color& colour, int32_t dx = 1, int32_t dy = 1);

protected:
    // The installed game screen, or null.
    static GameScreenLink* game();
    // The game screen's selected building, company and board square into the shared
    // state (none of them without a game screen); the game screen, or null.
    GameScreenLink* readSelection();
    // The local player's index (0 without a player registry).
    static int32_t localPlayer();
    // The current phase, or -1 without a phase manager.
    static int32_t currentPhase();
    // The skin of the player slot, or -1 (logged) when there is none.
    static int32_t skinOf(int32_t player);

    // The trait labels: the panel's first TRAIT_LABELS children that are text components
    // with an ID beginning with "TRAIT", in child order.
    std::vector<std::shared_ptr<VTextComponent>> traitLabels() const;
    // Each trait of the executive that the local player has discovered gets the next
    // label, its name as text and its number as value, up to the last label; the labels
    // left get the empty text and the value -1. Without an executive every label is spare.
    void fillTraitLabels(const util::StrTbl* traits);
    // The help of a trait label under the mouse: the trait's help with the executive's own
    // value of the trait for "%0"; a spare label or no executive gives no help.
    void showTraitHelp(const util::StrTbl* traits, const VComponent& label) const;
    // The help texts of the executive panels: MOUSE_OVER of a trait label sets its help,
    // MOUSE_OFF the empty help; other UI events go to the parent (except the panel's own
    // VISIBLE_ON and VISIBLE_OFF). The container's own handling comes first.
    bool processTraitEvent(event::VRKEvent& e, const util::StrTbl* traits);
    // The parent's processEventFromChild for a UI event that the panel does not handle;
    // false for the panel's own show and hide and without a parent.
    bool passToParent(event::VRKEvent& e);

    WorldLink<Company> mCompany;
    std::shared_ptr<Building> mBuilding;
    std::shared_ptr<BoardTile> mBoardTile;
    WorldLink<Executive> mExec;
    QLZState* mQLZState = nullptr;
    int32_t mSkin = -1;
    int32_t mLayer = 0;
    int32_t mPlayer = 0;
};

}  // namespace vrk::ge::gui
