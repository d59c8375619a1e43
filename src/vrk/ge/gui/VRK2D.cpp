/*
 * Implements the state handling behind a drawing surface and leaves the drawing itself to
 * overrides. State setters store their values in fields, while clip changes first update the clip
 * fields and then go through the no-argument doClip to the virtual four-argument one, which is
 * where an override sees them. Saved clips are pooled rectangles that move between the stack and
 * the pool, so every path that drops one recycles it. The colour model is the exception to
 * per-surface state: it is shared by all surfaces and has its own lock.
 */
#include "vrk/ge/gui/VRK2D.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/VRKColorModel.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

namespace {

// Room for the usual nesting of widget containers without growing during a frame.
constexpr size_t INITIAL_CLIP_DEPTH = 16;

// The lock and the slot below are function-local statics, so they are constructed on first use and
// work even when called during another file's static initialisation.
std::mutex& colorModelLock() {
    static std::mutex lock;
    return lock;
}

// Returns a reference to the shared slot itself, so the caller must hold colorModelLock for as
// long as it uses that reference.
std::shared_ptr<VRKColorModel>& colorModel() {
    static std::shared_ptr<VRKColorModel> mColorModel;
    return mColorModel;
}

}  // namespace

VRK2D::VRK2D() = default;

VRK2D::~VRK2D() { releaseClipStack(); }

void VRK2D::setColorModel(std::shared_ptr<VRKColorModel> model) {
    std::lock_guard<std::mutex> guard(colorModelLock());
    colorModel() = std::move(model);
}

// The pointer is copied while the lock is held, so the caller's model stays alive even if another
// thread replaces it right afterwards.
std::shared_ptr<VRKColorModel> VRK2D::getColorModel() {
    std::lock_guard<std::mutex> guard(colorModelLock());
    return colorModel();
}

// May be called again on a used surface: the flag is cleared before anything that can throw, so a
// failed repeat leaves the surface marked uninitialised.
bool VRK2D::init() {
    try {
        mInitialized = false;
        mImageMgr = Mgr::getImageMgr();
        releaseClipStack();
        mClipStack.reserve(INITIAL_CLIP_DEPTH);
        return true;
    } catch (const std::exception& e) {
        std::cerr << util::Debug::getStackTrace(e) << "\n";
        return false;
    }
}

// clear keeps the vector's capacity, so the reserve in init has nothing to allocate on a repeated
// call.
void VRK2D::releaseClipStack() {
    for (auto& r : mClipStack) util::VRKRect::recycle(std::move(r));
    mClipStack.clear();
}

// Neither dispose nor destroy touches the clip stack; its rectangles go back to the pool in init
// or the destructor.
void VRK2D::dispose() {}

void VRK2D::destroy() {}

int32_t VRK2D::getWidth() const { return mWidth; }

int32_t VRK2D::getHeight() const { return mHeight; }

int32_t VRK2D::getPtr() { return 0; }

std::optional<std::vector<int8_t>> VRK2D::getBytes() { return std::nullopt; }

std::optional<std::vector<int8_t>> VRK2D::getBytes(int32_t, int32_t, int32_t, int32_t) { return std::nullopt; }

void VRK2D::setBytes() {}

void VRK2D::setBytes(int32_t, int32_t, int32_t, int32_t, std::span<const int8_t>) {}

std::optional<std::vector<int32_t>> VRK2D::getPixels() { return std::nullopt; }

std::optional<std::vector<int32_t>> VRK2D::getPixels(int32_t, int32_t, int32_t, int32_t) { return std::nullopt; }

void VRK2D::setPixels() {}

void VRK2D::setPixels(int32_t, int32_t, int32_t, int32_t, std::span<const int8_t>) {}

void VRK2D::setColor(const platform::Color& color) { mCurrentColor = color; }

void VRK2D::setColor(int32_t packed) { mCurrentColorInt = packed; }

// Calls the virtual colour form, so a kind that overrides only that one also receives colours
// given as components.
void VRK2D::setColor(int32_t r, int32_t g, int32_t b) { setColor(platform::Color(r, g, b)); }

void VRK2D::setTransparentColor(const platform::Color& color) { mTransparentColor = color; }

void VRK2D::setTransparentColorInt(int32_t packed) { mTransparentColorInt = packed; }

bool VRK2D::isTransparentPixel(int32_t, int32_t) { return false; }

void VRK2D::setLinewidth(int32_t width) { mCurrentLinewidth = width; }

void VRK2D::resetOpacity() { setOpacity(int32_t{100}); }

// For example, 0.125 gives 12.5 + 0.5 = 13 percent, and 1.5 gives 150, which the percent form then
// clamps to 100.
void VRK2D::setOpacity(float fraction) { setOpacity(platform::num::d2i(std::floor(100.0 * fraction + 0.5))); }

// The fraction and the flag are derived from the clamped value, so the three fields agree: 140 is
// stored as 100 and inactive, 37 as 0.37 and active.
void VRK2D::setOpacity(int32_t percent) {
    mOpacityPercent = std::clamp(percent, 0, 100);
    mOpacity = 0.01f * static_cast<float>(mOpacityPercent);
    mOpacityActive = mOpacityPercent != 100;
}

void VRK2D::setFont(VRKFont* font) { mCurrentFont = font; }

void VRK2D::drawString(std::optional<std::string_view>, int32_t, int32_t) {}

// The sums are widened to 64 bits so that a huge rectangle cannot wrap round and appear to miss.
// The comparisons are inclusive: with a clip from 0 to 100, a rectangle starting at x = 100 still
// counts, one at 101 does not.
bool VRK2D::intersectsUpdateRegion(int32_t x, int32_t y, int32_t w, int32_t h) {
    return x <= int64_t{mXClip} + mWClip && y <= int64_t{mYClip} + mHClip && int64_t{x} + w >= mXClip &&
           int64_t{y} + h >= mYClip;
}

// For example, the clip (10, 10, 100, 50) narrowed by (50, 0, 100, 30) has its right edge at
// min(110, 150) = 110 and its bottom at min(60, 30) = 30, which gives (50, 10, 60, 20).
void VRK2D::clipAgain(int32_t x, int32_t y, int32_t w, int32_t h) {
    storeClip();
    // The old right and bottom edges must be taken before the left and top move, since they are
    // computed from them.
    mRClip = mXClip + mWClip;
    mBClip = mYClip + mHClip;
    mXClip = std::max(mXClip, x);
    mYClip = std::max(mYClip, y);
    mRClip = std::min(mRClip, x + w);
    mBClip = std::min(mBClip, y + h);
    mWClip = mRClip - mXClip;
    mHClip = mBClip - mYClip;
    doClip();
}

void VRK2D::clip(int32_t x, int32_t y, int32_t w, int32_t h) {
    mXClip = x;
    mYClip = y;
    mWClip = w;
    mHClip = h;
    doClip();
}

void VRK2D::undoClip() {
    if (mClipStack.empty()) throw platform::EmptyStackException("undoClip() without a saved clip");
    // The pointer is moved out before pop_back destroys its slot, and the fields are copied before
    // recycle, after which the pool may hand the rectangle to someone else.
    std::shared_ptr<util::VRKRect> saved = std::move(mClipStack.back());
    mClipStack.pop_back();
    mXClip = saved->x;
    mYClip = saved->y;
    mWClip = saved->w;
    mHClip = saved->h;
    util::VRKRect::recycle(std::move(saved));
    doClip();
}

void VRK2D::storeClip() { mClipStack.push_back(util::VRKRect::create(mXClip, mYClip, mWClip, mHClip)); }

void VRK2D::doClip() { doClip(mXClip, mYClip, mWClip, mHClip); }

void VRK2D::doClip(int32_t, int32_t, int32_t, int32_t) {}

// The conditional has the type of an image pointer even when it yields null, so this resolves to
// the virtual image form and not back to the id form.
void VRK2D::drawImage(int32_t imageId, int32_t x, int32_t y) {
    drawImage(mImageMgr ? mImageMgr->getImage(imageId) : nullptr, x, y);
}

void VRK2D::drawImage(VRKImage* image, int32_t, int32_t) {
    if (image) image->refresh();
}

void VRK2D::drawImage(int32_t imageId, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sx1, int32_t sy1,
                      int32_t sx2, int32_t sy2) {
    drawImage(mImageMgr ? mImageMgr->getImage(imageId) : nullptr, dx1, dy1, dx2, dy2, sx1, sy1, sx2, sy2);
}

// Unlike the three-argument form, this one does not refresh the image.
void VRK2D::drawImage(VRKImage*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    VRK_DEBUG(CNAME, 0, "drawImage() was called");
}

void VRK2D::enableMovie(bool) {}

int32_t VRK2D::showMovie(const std::string&, int32_t, int32_t) { return 0; }

// The primitives have empty bodies instead of being pure virtual, so a kind overrides just those
// it can draw and calls to the rest are ignored.
void VRK2D::drawLine(int32_t, int32_t, int32_t, int32_t) {}

void VRK2D::fillRect(int32_t, int32_t, int32_t, int32_t) {}

void VRK2D::drawRect(int32_t, int32_t, int32_t, int32_t) {}

void VRK2D::clearRect(int32_t, int32_t, int32_t, int32_t) {}

void VRK2D::draw3DRect(int32_t, int32_t, int32_t, int32_t, bool) {}

void VRK2D::fill3DRect(int32_t, int32_t, int32_t, int32_t, bool) {}

void VRK2D::drawPolyline(std::span<const int32_t>, std::span<const int32_t>, int32_t) {}

void VRK2D::drawPolygon(std::span<const int32_t>, std::span<const int32_t>, int32_t) {}

void VRK2D::fillPolygon(std::span<const int32_t>, std::span<const int32_t>, int32_t) {}

void VRK2D::drawDiamond(int32_t, int32_t, int32_t, int32_t) {}

void VRK2D::fillDiamond(int32_t, int32_t, int32_t, int32_t) {}

void VRK2D::drawParallelogram(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void VRK2D::fillParallelogram(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

// None of the three forms forwards to another, so a kind that supports stencils has to override
// each form its callers use.
void VRK2D::setStencil(VRKImage*, int32_t, int32_t) {}

void VRK2D::setStencil(VRKImage*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void VRK2D::setStencil(VRKImage*, int32_t, int32_t, const util::VRKRect&) {}

void VRK2D::clearStencil() {}

}  // namespace vrk::ge::gui
