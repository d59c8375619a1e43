/*
 * Turns the drawing, stencil, cursor, movie, fade and colour adjustment calls of a graphics
 * surface into calls on a native screen held through mNative. init creates that wrapper and opens
 * the window, so it has to come before any drawing. Most operations go through call(), which skips
 * them while there is no wrapper; those that return a value or work on an image make the same test
 * themselves. Fonts, images and cursors are passed on as integer handles taken from getPtr.
 */
#include "vrk/ge/gui/ROduzozed.h"

#include <exception>
#include <iostream>

#include "vrk/ge/WindowsEnvironment.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

using Native = ROduzozed_NativeMethods;

ROduzozed::ROduzozed() = default;

ROduzozed::~ROduzozed() = default;

// Called from init and not from the constructor, so that a subclass's override is the one that
// runs.
std::unique_ptr<ROduzozed_NativeMethods> ROduzozed::createNative() { return std::make_unique<Native>(); }

bool ROduzozed::init(platform::Container* parent, int32_t width, int32_t height, int32_t bitsPerPixel,
                     bool fullScreen, int32_t queueLength) {
    // The base surface is set up first; if that fails, no native screen is created and no window
    // opened.
    if (!VRKGraphics::init(parent, width, height, bitsPerPixel, queueLength)) return false;
    try {
        mInitialized = false;
        // A repeated init replaces the wrapper here, and the old wrapper's destructor releases its
        // native screen.
        mNative = createNative();
        const int32_t window =
            mNative->n_init(WindowsEnvironment::getHINSTANCE(), width, height, bitsPerPixel, fullScreen);
        // Zero is the native screen's sign that no window was opened, and the main window handle
        // is then left as it was.
        if (window == 0) return false;
        WindowsEnvironment::setHWND(window);
        return true;
    } catch (const std::exception& e) {
        // Exceptions derived from std::exception, from creating the wrapper or opening the window,
        // end here, so the caller has just the bool to check.
        std::cerr << util::Debug::getStackTrace(e) << "\n";
        return false;
    }
}

bool ROduzozed::init(platform::Container* parent, int32_t width, int32_t height, int32_t bitsPerPixel,
                     int32_t queueLength) {
    // The additional bool selects the six-argument form, which is virtual, so a subclass that
    // overrides that one also changes this one.
    return init(parent, width, height, bitsPerPixel, FULL_SCREEN_MODE, queueLength);
}

bool ROduzozed::init(int32_t instanceHandle, int32_t width, int32_t height, int32_t bitsPerPixel, bool fullScreen,
                     int32_t queueLength) {
    // The null container goes to the base class only. Unlike the other form, this one does not
    // hand the window handle to WindowsEnvironment, and exceptions reach the caller.
    VRKGraphics::init(nullptr, width, height, bitsPerPixel, queueLength);
    mNative = createNative();
    mNative->n_init(instanceHandle, width, height, bitsPerPixel, fullScreen);
    mInitialized = true;
    return true;
}

void ROduzozed::destroy() {
    // The wrapper object stays in mNative and only gives up its native handle, so calling this
    // twice releases the screen once.
    call([](Native& n) { n.destroy(); });
}

// Zero stands for no native screen, the same value the setters below pass for a null font or
// stencil.
int32_t ROduzozed::getPtr() { return mNative ? mNative->getPtr() : 0; }

void ROduzozed::setColor(const platform::Color& color) {
    // Only the three colour components are passed on.
    call([&](Native& n) { n.n_setColor(color.getRed(), color.getGreen(), color.getBlue()); });
}

void ROduzozed::setColor(int32_t r, int32_t g, int32_t b) {
    call([&](Native& n) { n.n_setColor(r, g, b); });
}

void ROduzozed::setOpacity(int32_t percent) {
    call([&](Native& n) { n.n_setOpacity(percent); });
}

void ROduzozed::setFont(VRKFont* font) {
    // A null font becomes handle 0 and is still passed on, so the call is not skipped.
    call([&](Native& n) { n.n_setFont(font ? font->getPtr() : 0); });
}

void ROduzozed::drawString(std::optional<std::string_view> text, int32_t x, int32_t y) {
    // An absent text is drawn as the literal <null>, while an empty one is passed on as an empty
    // string. The view is copied because the wrapper takes a std::string.
    call([&](Native& n) { n.n_drawString(text ? std::string(*text) : std::string("<null>"), x, y); });
}

void ROduzozed::doClip(int32_t x, int32_t y, int32_t w, int32_t h) {
    call([&](Native& n) { n.n_doClip(x, y, w, h); });
}

namespace {

// True when the image can be drawn; otherwise the warning.
bool available(VRKImage* image) {
    if (!image) return false;
    // A refresh that succeeds comes before getPtr in both drawImage forms, so the handle is read
    // only once the image is ready.
    if (image->refresh()) return true;
    VRK_DEBUG(ROduzozed::CNAME, 0,
              "drawImage() WARNING: attempted to draw unavailable image!: " + image->toString());
    return false;
}

}  // namespace

// The image stays pinned from its refresh to the end of the blit, so that the clock's
// ageing cannot drop its pixels in between.
void ROduzozed::drawImage(VRKImage* image, int32_t x, int32_t y) {
    // Both tests come before pin(), which needs an image; without a native screen the image is
    // neither pinned nor refreshed.
    if (!mNative || !image) return;
    const auto pinned = image->pin();
    if (available(image)) mNative->n_drawImage(image->getPtr(), x, y);
}

void ROduzozed::drawImage(VRKImage* image, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sx1,
                          int32_t sy1, int32_t sx2, int32_t sy2) {
    if (!mNative || !image) return;
    const auto pinned = image->pin();
    // The destination and source areas are passed as two corners each, not as a corner and a size.
    if (available(image)) mNative->n_drawImage(image->getPtr(), dx1, dy1, dx2, dy2, sx1, sy1, sx2, sy2);
}

void ROduzozed::enableMovie(bool enable) {
    // The wrapper's method returns a number, which is dropped here.
    call([&](Native& n) { n.n_enableMovie(enable); });
}

int32_t ROduzozed::showMovie(const std::string& file, int32_t x, int32_t y) {
    // call() returns nothing, so the test is written out here, with 0 as the result when there is
    // no native screen.
    return mNative ? mNative->n_showMovie(file, x, y) : 0;
}

void ROduzozed::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    call([&](Native& n) { n.n_drawLine(x1, y1, x2, y2); });
}
void ROduzozed::fillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    call([&](Native& n) { n.n_fillRect(x, y, w, h); });
}
void ROduzozed::drawRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    call([&](Native& n) { n.n_drawRect(x, y, w, h); });
}
void ROduzozed::clearRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    call([&](Native& n) { n.n_clearRect(x, y, w, h); });
}
void ROduzozed::draw3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) {
    call([&](Native& n) { n.n_draw3DRect(x, y, w, h, raised); });
}
void ROduzozed::fill3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) {
    call([&](Native& n) { n.n_fill3DRect(x, y, w, h, raised); });
}
void ROduzozed::drawPolyline(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    // count travels separately from the spans and is not compared with their lengths here, so
    // callers must keep it within both; the same holds for the two polygon calls.
    call([&](Native& n) { n.n_drawPolyline(xs, ys, count); });
}
void ROduzozed::drawPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    call([&](Native& n) { n.n_drawPolygon(xs, ys, count); });
}
void ROduzozed::fillPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    call([&](Native& n) { n.n_fillPolygon(xs, ys, count); });
}
void ROduzozed::drawDiamond(int32_t x, int32_t y, int32_t w, int32_t h) {
    call([&](Native& n) { n.n_drawDiamond(x, y, w, h); });
}
void ROduzozed::fillDiamond(int32_t x, int32_t y, int32_t w, int32_t h) {
    call([&](Native& n) { n.n_fillDiamond(x, y, w, h); });
}
void ROduzozed::drawParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    // Three points are passed; the fourth corner is left to the native screen.
    call([&](Native& n) { n.n_drawParallelogram(x1, y1, x2, y2, x3, y3); });
}
void ROduzozed::fillParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    call([&](Native& n) { n.n_fillParallelogram(x1, y1, x2, y2, x3, y3); });
}

void ROduzozed::setStencil(VRKImage* stencil, int32_t x, int32_t y) {
    // A null stencil is passed on as handle 0; clearStencil is a native call of its own.
    call([&](Native& n) { n.n_setStencil(stencil ? stencil->getPtr() : 0, x, y); });
}
void ROduzozed::setStencil(VRKImage* stencil, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    call([&](Native& n) { n.n_setStencil2(stencil ? stencil->getPtr() : 0, x, y, sx, sy, sw, sh); });
}
void ROduzozed::setStencil(VRKImage* stencil, int32_t x, int32_t y, const util::VRKRect& subImage) {
    // Goes through the virtual form above, so both sub-image forms end in n_setStencil2. The
    // rectangle gives a corner and a size, unlike the corner pairs of drawImage.
    setStencil(stencil, x, y, subImage.x, subImage.y, subImage.w, subImage.h);
}
void ROduzozed::clearStencil() {
    call([](Native& n) { n.n_clearStencil(); });
}

void ROduzozed::updateScreen() {
    call([](Native& n) { n.n_updateScreen(); });
}
void ROduzozed::saveScreenShot(const std::string& file) {
    call([&](Native& n) { n.n_saveScreenShot(file); });
}
void ROduzozed::setCursor(VRK2D* image, int32_t x, int32_t y) {
    // The cursor picture may be any VRK2D surface, since only its handle is used; null becomes 0.
    call([&](Native& n) { n.n_setCursor(image ? image->getPtr() : 0, x, y); });
}
void ROduzozed::drawCursor() {
    call([](Native& n) { n.n_drawCursor(); });
}
void ROduzozed::fadeOut() {
    // Fades, suspend and resume may be called from other threads, and mNative is read without a
    // lock, so init must have returned before they start.
    call([](Native& n) { n.n_fadeOut(); });
}
void ROduzozed::fadeIn() {
    call([](Native& n) { n.n_fadeIn(); });
}
void ROduzozed::suspend() {
    call([](Native& n) { n.n_suspend(); });
}
void ROduzozed::resume() {
    call([](Native& n) { n.n_resume(); });
}
void ROduzozed::setBrightness(int32_t v) {
    // This value and those of the adjustments below go on unchanged, with no range check on this
    // side.
    call([&](Native& n) { n.n_setBrightness(v); });
}
void ROduzozed::setContrast(int32_t v) {
    call([&](Native& n) { n.n_setContrast(v); });
}
void ROduzozed::setHue(int32_t v) {
    call([&](Native& n) { n.n_setHue(v); });
}
void ROduzozed::setSaturation(int32_t v) {
    call([&](Native& n) { n.n_setSaturation(v); });
}
void ROduzozed::setSharpness(int32_t v) {
    call([&](Native& n) { n.n_setSharpness(v); });
}
void ROduzozed::setGamma(int32_t v) {
    call([&](Native& n) { n.n_setGamma(v); });
}
void ROduzozed::compilePlatformUpdate() {
    call([](Native& n) { n.n_compilePlatformUpdate(); });
}

}  // namespace vrk::ge::gui
