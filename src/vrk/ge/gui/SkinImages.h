#pragma once

#include <cstdint>

namespace vrk::ge::gui {

class ImageMgr;
class VRKImage;

// The ten frame pictures of one skin, taken from the image registry (which owns them): the
// face (the large emblem at the upper left), the wing right of it, the four corners and the
// four border pieces. Piece p of skin s is the image of id base(p) + s, the bases being the
// red pictures (DLG_RED_FACE ... DLG_RED_UL); skin 3 is YELLOW for the face, wing and
// upper-right corner and CLOCK for the rest.
struct SkinImages {
    // Skins 0..7; the tables lie side by side, so another index would reach into the
    // neighbouring table: it loads nothing.
    static constexpr int32_t NUM_SKINS = 8;

    VRKImage* mFace = nullptr;
    VRKImage* mWing = nullptr;
    VRKImage* mUR = nullptr;
    VRKImage* mLR = nullptr;
    VRKImage* mRB = nullptr;
    VRKImage* mBB = nullptr;
    VRKImage* mUB = nullptr;
    VRKImage* mLB = nullptr;
    VRKImage* mLL = nullptr;
    VRKImage* mUL = nullptr;

    static bool isSkin(int32_t skin) { return skin >= 0 && skin < NUM_SKINS; }
    // The pictures of the skin; none without a registry, for a skin outside 0..7, or for an
    // id the registry does not hold.
    static SkinImages load(const ImageMgr* images, int32_t skin);
};

}  // namespace vrk::ge::gui
