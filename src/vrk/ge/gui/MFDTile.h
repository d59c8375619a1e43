#pragma once

#include <cstdint>
#include <memory>

#include "vrk/ge/WorldLink.h"
#include "vrk/ge/gui/MFD.h"

namespace vrk::ge {
class Corporation;
class Tile;
}  // namespace vrk::ge

namespace vrk::ge::gui {

// The panel "MFD TILE": the market square the player clicked. Its picture in the owner's
// colour (the colour-blind picture with "color_blind_tiles" on, the empty square when
// nobody owns it) with the patent mark, the owning corporation's name (the start-up text
// for a start-up's square), the square's state or quality, and the other corporations
// whose products touch it, each in its colour. No help texts: every UI event of its
// children goes to the parent.
//
// The square, its owner and the game state are taken when the panel is shown (the skin
// follows the square's owner). Without a square it draws the frame only.
class MFDTile : public MFD {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.MFDTile")
    static constexpr const char* CNAME = "MFDTile";
    static constexpr bool DB = true;
    static constexpr int32_t DEBUG_LEVEL = -1;
    // The owner of a start-up's square.
    static constexpr int32_t STARTUP = 6;

    MFDTile();
    ~MFDTile() override;

    // The container's handling first; any other UI event goes to the parent.
    bool processEventFromChild(event::VRKEvent& e) override;
    // The frame.
    void drawPreViewable(VRK2D& g) override;
    // The description.
    void drawDefault(VRK2D& g) override;
    // The selection, the square and its owner, the game state and the skin.
    void doVisibleSetup() override;

    int32_t getOwner() const { return mOwner; }

private:
    WorldLink<Tile> mTile;
    WorldLink<Corporation> mCorp;
    int32_t mOwner = -1;
};

}  // namespace vrk::ge::gui
