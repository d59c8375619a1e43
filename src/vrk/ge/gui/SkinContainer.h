#pragma once

#include <cstdint>

#include "vrk/ge/gui/SkinImages.h"
#include "vrk/ge/gui/VContainer.h"

namespace vrk::ge::gui {

class ImageMgr;
class VRKImage;

// A full-screen container framed in a corporation's skin at fixed places of the 800 x 600
// screen: the face at (X_START, Y_START) with the wing right of it, the upper, right and
// bottom border pieces in rows, one left border piece, three corners, and the set-up circle
// with the skin's building inside it. The frame is drawn over the container's
// background and children. The container draws no upper-left corner: the face stands there.
//
// The pictures come from the image registry when the container is shown (doVisibleSetup,
// on VISIBLE_ON), for the skin in mSkinID (0 for a new container; subclasses set it); a
// subclass that changes the skin while shown loads them again itself. A skin outside 0..7
// loads nothing, and nothing of the frame is drawn.
//
// Threads: loading runs under the graphics lock of the VISIBLE_ON delivery and drawing
// under the frame's; the pictures are not owned.
class SkinContainer : public VContainer {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.SkinContainer")
    static constexpr const char* CNAME = "SkinContainer";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = -1;
    static constexpr int32_t X_START = 70;
    static constexpr int32_t Y_START = 104;
    // The building stands in the circle (80 x 80 at 76, 378): its lowest cel, whose block and
    // shadow (rows 34 to 85 of the 60 x 88 cel) fit the circle's 64-pixel well, centred.
    static constexpr int32_t BUILDING_X = 83, BUILDING_Y = 358, BUILDING_CEL = 0;

    using VContainer::init;
    // The container's init, the image registry kept and the set-up circle taken from it.
    bool init() override;
    // Loads the frame pictures and the building of the skin mSkinID.
    void doVisibleSetup() override;
    void drawPostViewable(VRK2D& g) override;

    int32_t getSkinID() const { return mSkinID; }

protected:
    ImageMgr* mImageMgr = nullptr;
    SkinImages mImages;
    VRKImage* mCircle = nullptr;
    // The skin's building (BLDG_RED_FIRE + skin), loaded with the frame.
    VRKImage* mBuilding = nullptr;
    int32_t mSkinID = 0;
};

}  // namespace vrk::ge::gui
