/*
 * Draws a skin's frame over a container from pictures fetched in two steps. init keeps the image
 * registry and the circle, which is the same for every skin; doVisibleSetup loads what depends on
 * mSkinID. drawPostViewable then places the pieces at fixed coordinates.
 */
#include "vrk/ge/gui/SkinContainer.h"

#include "platform/ClassRegistry.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/gui/FramePiece.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/ImageID.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(SkinContainer);

using id::ImageID;

bool SkinContainer::init() {
    if (!VContainer::init()) return false;
    mImageMgr = Mgr::getImageMgr();
    mCircle = mImageMgr ? mImageMgr->getImage(ImageID::CORP_SETUP_CIRCLE) : nullptr;
    return true;
}

void SkinContainer::doVisibleSetup() {
    mImages = SkinImages::load(mImageMgr, mSkinID);
    // Building ids follow one another in skin order: skin 3 uses BLDG_RED_FIRE + 3. isSkin keeps
    // other numbers from reaching unrelated images.
    mBuilding = mImageMgr && SkinImages::isSkin(mSkinID) ? mImageMgr->getImage(ImageID::BLDG_RED_FIRE + mSkinID)
                                                         : nullptr;
}

void SkinContainer::drawPostViewable(VRK2D& g) {
    // Eight pieces 50 apart start at x 313 to 663. Border rows come first so that face, wing and
    // corners cover their ends; the building comes after its circle.
    for (int32_t i = 0; i < 8; ++i) FramePiece::draw(g, mImages.mUB, 313 + 50 * i, 126);
    FramePiece::draw(g, mImages.mLB, 136, 399);
    for (int32_t i = 0; i < 5; ++i) FramePiece::draw(g, mImages.mRB, 761, 200 + 50 * i);
    for (int32_t i = 0; i < 8; ++i) FramePiece::draw(g, mImages.mBB, 228 + 50 * i, 482);
    FramePiece::draw(g, mImages.mFace, X_START, Y_START);
    FramePiece::draw(g, mImages.mWing, 157, 104);
    FramePiece::draw(g, mImages.mUR, 700, 126);
    FramePiece::draw(g, mImages.mLR, 618, 431);
    FramePiece::draw(g, mImages.mLL, 136, 443);
    FramePiece::draw(g, mCircle, 76, 378);
    FramePiece::draw(g, mBuilding, BUILDING_X, BUILDING_Y, BUILDING_CEL);
}

}  // namespace vrk::ge::gui
