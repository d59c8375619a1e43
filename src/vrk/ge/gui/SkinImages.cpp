/*
 * Builds the picture set of one skin by adding the skin number to ten base image ids and looking
 * each sum up in the image registry.
 */
#include "vrk/ge/gui/SkinImages.h"

#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/id/ImageID.h"

namespace vrk::ge::gui {

using id::ImageID;

SkinImages SkinImages::load(const ImageMgr* images, int32_t skin) {
    SkinImages s;
    // Both refusals return the set as constructed, with its ten pointers null.
    if (!images || !isSkin(skin)) return s;
    const auto piece = [&](int32_t base) { return images->getImage(base + skin); };
    s.mFace = piece(ImageID::DLG_RED_FACE);
    s.mWing = piece(ImageID::DLG_RED_WING);
    s.mUR = piece(ImageID::DLG_RED_UR);
    s.mLR = piece(ImageID::DLG_RED_LR);
    s.mRB = piece(ImageID::DLG_RED_RB);
    s.mBB = piece(ImageID::DLG_RED_BB);
    s.mUB = piece(ImageID::DLG_RED_UB);
    s.mLB = piece(ImageID::DLG_RED_LB);
    s.mLL = piece(ImageID::DLG_RED_LL);
    s.mUL = piece(ImageID::DLG_RED_UL);
    return s;
}

}  // namespace vrk::ge::gui
