/*
 * Frames a dialog in the skin given by its value, in one of two layouts chosen by its state.
 * doVisibleSetup loads the pictures and also hands eight of them to VDialog, whose own drawing
 * makes the small form. The large form is laid out here from mImages and adds the face and wing.
 */
#include "vrk/ge/gui/SkinDialog.h"

#include "platform/ClassRegistry.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/gui/FramePiece.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/WidgetClasses.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(SkinDialog);

bool SkinDialog::init() {
    if (!VDialog::init()) return false;
    mImageMgr = Mgr::getImageMgr();
    return true;
}

void SkinDialog::doVisibleSetup() {
    mImages = SkinImages::load(mImageMgr, getValue());
    setUpperLeft(mImages.mUL);
    setUpperRight(mImages.mUR);
    setLowerLeft(mImages.mLL);
    setLowerRight(mImages.mLR);
    setLeftBorder(mImages.mLB);
    setRightBorder(mImages.mRB);
    setBottomBorder(mImages.mBB);
    setTopBorder(mImages.mUB);
}

void SkinDialog::drawViewable(VRK2D& g) {
    if (getState() == LARGE)
        drawLargeDialog(g);
    else
        drawSmallDialog(g);
}

void SkinDialog::drawLargeDialog(VRK2D& g) {
    const SkinImages& s = mImages;
    // The inset is 80 left, 40 above and 25 on the other two sides, hence 105 and 65: a 505 x 465
    // dialog gets a 400 x 400 panel.
    const int32_t ix = mX + 80;
    const int32_t iy = mY + 40;
    const int32_t iw = mW - 105;
    const int32_t ih = mH - 65;
    drawPanel(g, ix, iy, iw, ih);
    // Whole steps only; a remainder gets no border piece.
    const int32_t nx = iw / BORDER_STEP;
    const int32_t ny = ih / BORDER_STEP;
    using P = FramePiece;
    // The piece reaches 8 pixels into the panel: one 20 high runs from iy - 12 to iy + 8.
    for (int32_t i = 0; i < nx; ++i) P::draw(g, s.mUB, ix + BORDER_STEP * i, iy - P::height(s.mUB) + 8);
    for (int32_t i = 0; i < ny; ++i) P::draw(g, s.mLB, ix - P::width(s.mLB) + 8, iy + BORDER_STEP * i);
    for (int32_t i = 0; i < ny; ++i) P::draw(g, s.mRB, ix + iw, iy + BORDER_STEP * i);
    for (int32_t i = 0; i < nx; ++i) P::draw(g, s.mBB, ix + BORDER_STEP * i, iy + ih - 6);
    // Drawn after the borders so that face, wing and corners lie over them.
    P::draw(g, s.mFace, mX, mY);
    P::draw(g, s.mWing, mX + P::width(s.mFace), mY);
    P::draw(g, s.mUR, mX + mW - P::width(s.mUR), mY + 22);
    P::draw(g, s.mLR, mX + mW - P::width(s.mLR), mY + mH - P::height(s.mLR) - 4);
    P::draw(g, s.mLL, mX + 66, mY + mH - P::height(s.mLL) - 4);
}

void SkinDialog::drawSmallDialog(VRK2D& g) { VDialog::drawViewable(g); }

}  // namespace vrk::ge::gui
