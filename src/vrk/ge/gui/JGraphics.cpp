/*
 * Draws into an off-screen picture and copies it to a window when asked. Drawing calls go to
 * mOffscreen, which is bound to mOffscreenImage, and updateScreen presents that picture, cut to
 * the last clip. Both depend on initBuffers having succeeded; init makes the first attempt and
 * updateScreen repeats it until the container is a showing window. Diamonds and parallelograms
 * share one pair of corner lists, which each such call overwrites.
 */
#include "vrk/ge/gui/JGraphics.h"

#include <exception>
#include <climits>
#include <iostream>
#include <memory>

#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/Window.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

namespace {

void printFailure(const std::exception& e) { std::cerr << util::Debug::getStackTrace(e) << "\n"; }

}  // namespace

JGraphics::JGraphics() = default;

bool JGraphics::init(platform::Container* parent, int32_t queueLength) {
    if (VRKGraphics::init(parent, queueLength)) {
        mXList.fill(0);
        mYList.fill(0);
        mInitialized = false;
        initBuffers();
    }
    return true;
}

bool JGraphics::initBuffers() {
    // The flag is tested under the lock, so a second caller waits and then finds the buffer made
    // instead of resetting it.
    std::lock_guard<std::mutex> guard(mBuffersLock);
    if (mInitialized) return true;
    try {
        auto* window = dynamic_cast<platform::Window*>(mParent);
        // This throw is caught below and printed, so each attempt made before the window shows
        // prints the failure again and leaves mInitialized false.
        if (!window || !window->isShowing())
            throw platform::IllegalStateException("JGraphics.initBuffers(): the container is not showing");
        if (!mOffscreenImage.reset(mWidth, mHeight, 0xff000000u))
            throw platform::IllegalArgumentException("JGraphics.initBuffers(): no back buffer of " +
                                                     std::to_string(mWidth) + "x" + std::to_string(mHeight));
        // A face that does not open leaves the screen without text rather than without a picture.
        auto panelFont = std::make_unique<JFont>();
        if (panelFont->init(PANEL_FONT_FAMILY, 0, PANEL_FONT_SIZE)) {
            // The member takes ownership before setFont, because setFont keeps only a raw pointer
            // to the font.
            mPanelFont = std::move(panelFont);
            setFont(mPanelFont.get());
        } else {
            printFailure(platform::IllegalStateException("JGraphics.initBuffers(): the panel's font does not open"));
        }
        mOffscreen.resetClip();
        // Hands the colour recorded in the base to the draw target, so that drawing starts with
        // the current colour.
        mOffscreen.setColor(mCurrentColor.getRed(), mCurrentColor.getGreen(), mCurrentColor.getBlue());
        mInitialized = true;
    } catch (const std::exception& e) {
        printFailure(e);
    }
    return mInitialized;
}

void JGraphics::setColor(const platform::Color& color) {
    VRKGraphics::setColor(color);
    mOffscreen.setColor(color.getRed(), color.getGreen(), color.getBlue());
}

void JGraphics::setFont(VRKFont* font) {
    // The base is told first, so it receives the font even when the check below refuses it; mFont
    // and mToolkitFont then keep their earlier values.
    VRKGraphics::setFont(font);
    auto* toolkitFont = dynamic_cast<JFont*>(font);
    if (!toolkitFont || !toolkitFont->getToolkitFont()) {
        printFailure(platform::IllegalArgumentException("JGraphics.setFont(): not a toolkit font"));
        return;
    }
    mFont = toolkitFont;
    mToolkitFont = toolkitFont->getToolkitFont();
}

void JGraphics::drawString(std::optional<std::string_view> text, int32_t x, int32_t y) {
    if (!mToolkitFont) return;
    mToolkitFont->draw(mOffscreen, platform::str::toUtf16(text ? *text : std::string_view("<null>")), x, y);
}

void JGraphics::doClip(int32_t x, int32_t y, int32_t w, int32_t h) {
    mOffscreen.setClip(x, y, w, h);
    // From here on updateScreen copies only this rectangle; nothing in this class goes back to
    // copying the whole buffer.
    mOnscreenClipSet = true;
    mOnscreenX = x;
    mOnscreenY = y;
    mOnscreenW = w;
    mOnscreenH = h;
}

void JGraphics::drawImage(VRKImage* image, int32_t x, int32_t y) {
    try {
        if (!image || !image->refresh()) return;
        // The local shared pointer keeps the picture alive until the draw is over, even if the
        // image replaces its own meanwhile.
        if (std::shared_ptr<const platform::Picture> picture = image->getImage()) mOffscreen.drawImage(*picture, x, y);
    } catch (const std::exception& e) {
        printFailure(e);
    }
}

void JGraphics::drawImage(VRKImage* image, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sx1,
                          int32_t sy1, int32_t sx2, int32_t sy2) {
    try {
        if (!image) return;
        // Unlike the unscaled form, a failed refresh doesn't stop the draw: a picture the image
        // still holds is used.
        image->refresh();
        if (std::shared_ptr<const platform::Picture> picture = image->getImage())
            mOffscreen.drawImage(*picture, dx1, dy1, dx2, dy2, sx1, sy1, sx2, sy2);
    } catch (const std::exception& e) {
        printFailure(e);
    }
}

void JGraphics::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { mOffscreen.drawLine(x1, y1, x2, y2); }
void JGraphics::fillRect(int32_t x, int32_t y, int32_t w, int32_t h) { mOffscreen.fillRect(x, y, w, h); }
void JGraphics::drawRect(int32_t x, int32_t y, int32_t w, int32_t h) { mOffscreen.drawRect(x, y, w, h); }
void JGraphics::clearRect(int32_t x, int32_t y, int32_t w, int32_t h) { mOffscreen.clearRect(x, y, w, h); }
void JGraphics::draw3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) {
    mOffscreen.draw3DRect(x, y, w, h, raised);
}
void JGraphics::fill3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) {
    mOffscreen.fill3DRect(x, y, w, h, raised);
}
void JGraphics::drawPolyline(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    mOffscreen.drawPolyline(xs, ys, count);
}
void JGraphics::drawPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    mOffscreen.drawPolygon(xs, ys, count);
}
void JGraphics::fillPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    mOffscreen.fillPolygon(xs, ys, count);
}

// Fills mXList and mYList, then outlines them; the corners stay readable through getXList and
// getYList until the next diamond or parallelogram.
void JGraphics::drawDiamond(int32_t x, int32_t y, int32_t w, int32_t h) {
    loadDiamond(x, y, w, h);
    mOffscreen.drawPolygon(mXList, mYList, CORNER_COUNT);
}

void JGraphics::fillDiamond(int32_t x, int32_t y, int32_t w, int32_t h) {
    loadDiamond(x, y, w, h);
    mOffscreen.fillPolygon(mXList, mYList, CORNER_COUNT);
}

void JGraphics::drawParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    loadParallelogram(x1, y1, x2, y2, x3, y3);
    mOffscreen.drawPolygon(mXList, mYList, CORNER_COUNT);
}

void JGraphics::fillParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    loadParallelogram(x1, y1, x2, y2, x3, y3);
    mOffscreen.fillPolygon(mXList, mYList, CORNER_COUNT);
}

void JGraphics::updateScreen() {
    if (!mInitialized) {
        // Returns without presenting even when this attempt succeeds; the buffer is first copied
        // by a later call, after something could be drawn into it.
        initBuffers();
        return;
    }
    auto* window = dynamic_cast<platform::Window*>(mParent);
    if (!window) return;
    if (mOnscreenClipSet)
        window->present(mOffscreenImage, mOnscreenX, mOnscreenY, mOnscreenW, mOnscreenH);
    else
        window->present(mOffscreenImage, 0, 0, mOffscreenImage.getWidth(), mOffscreenImage.getHeight());
}

void JGraphics::loadDiamond(int32_t x, int32_t y, int32_t w, int32_t h) {
    // For x 10, y 20, w 9, h 5 the halves are 4 and 2, and the corners are (10,22), (14,20),
    // (19,22), (14,25) and (10,22) again.
    const int32_t hw = w >> 1, hh = h >> 1;
    mXList = {x, x + hw, x + w, x + hw, x};
    mYList = {y + hh, y, y + hh, y + h, y + hh};
}

void JGraphics::loadParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    // The first point is the corner joined to the other two. With (0,0), (10,0) and (3,5) the
    // fourth corner is (13,5), and the list runs (10,0), (0,0), (3,5), (13,5), (10,0).
    mXList = {x2, x1, x3, x2 + x3 - x1, x2};
    mYList = {y2, y1, y3, y2 + y3 - y1, y2};
}

}  // namespace vrk::ge::gui
