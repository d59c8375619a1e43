#include "vrk/ge/gui/SkinDialog.h"

#include "platform/ClassRegistry.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/gui/VRK2D.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(SkinDialog);

namespace {

void drawAt(VRK2D& g, VRKImage* image, int32_t x, int32_t y) {
    if (image) image->draw(g, x, y, 0, 0);
}
int32_t widthOf(const VRKImage* image) { return image ? image->getWidth() : 0; }
int32_t heightOf(const VRKImage* image) { return image ? image->getHeight() : 0; }

}  // namespace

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
    const int32_t ix = mX + 80;
    const int32_t iy = mY + 40;
    const int32_t iw = mW - 105;
    const int32_t ih = mH - 65;
    g.setColor(id::GameColor::get(id::GameColorID::BLACK));
    g.setOpacity(PANEL_OPACITY);
    g.fillRect(ix, iy, iw, ih);
    g.setOpacity(100);
    const int32_t nx = iw / BORDER_STEP;
    const int32_t ny = ih / BORDER_STEP;
    for (int32_t i = 0; i < nx; ++i) drawAt(g, s.mUB, ix + BORDER_STEP * i, iy - heightOf(s.mUB) + 8);
    for (int32_t i = 0; i < ny; ++i) drawAt(g, s.mLB, ix - widthOf(s.mLB) + 8, iy + BORDER_STEP * i);
    for (int32_t i = 0; i < ny; ++i) drawAt(g, s.mRB, ix + iw, iy + BORDER_STEP * i);
    for (int32_t i = 0; i < nx; ++i) drawAt(g, s.mBB, ix + BORDER_STEP * i, iy + ih - 6);
    drawAt(g, s.mFace, mX, mY);
    drawAt(g, s.mWing, mX + widthOf(s.mFace), mY);
    drawAt(g, s.mUR, mX + mW - widthOf(s.mUR), mY + 22);
    drawAt(g, s.mLR, mX + mW - widthOf(s.mLR), mY + mH - heightOf(s.mLR) - 4);
    drawAt(g, s.mLL, mX + 66, mY + mH - heightOf(s.mLL) - 4);
}

void SkinDialog::drawSmallDialog(VRK2D& g) { VDialog::drawViewable(g); }

}  // namespace vrk::ge::gui
