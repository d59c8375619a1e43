/*
 * Tracks the dirty parts of the screen and hands them to the drawing code one region at a time.
 * Marked rectangles gather on the input side; a commit swaps them to the output side, where
 * nextUpdateRegion walks them and sets the current region that clipping and intersection tests
 * use. On both sides a length counts the regions and a pointer holds a position: the last filled
 * slot on input, the read position on output. init has to run first, because it sizes the arrays
 * that the other methods index.
 */
#include "vrk/ge/gui/VRKGraphics.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "platform/Random.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

namespace {

// A colour component of 0.0 to 1.0 as 0 to 255, rounded half up.
int32_t component(float f) { return platform::num::d2i(f * 255.0 + 0.5); }

}  // namespace

VRKGraphics::VRKGraphics() = default;

bool VRKGraphics::init(platform::Container* parent) { return init(parent, DEFAULT_UPDATE_QUEUE_LENGTH); }

bool VRKGraphics::init(platform::Container* parent, int32_t queueLength) {
    try {
        const int32_t width = parent ? parent->getInnerWidth() : 0;
        const int32_t height = parent ? parent->getInnerHeight() : 0;
        // The five-argument init is virtual, so a back end that overrides it is reached from here
        // too.
        return init(parent, width, height, DEFAULT_BITS_PER_PIXEL, queueLength);
    } catch (const std::exception& e) {
        std::cerr << util::Debug::getStackTrace(e) << "\n";
        return false;
    }
}

bool VRKGraphics::init(platform::Container* parent, int32_t width, int32_t height, int32_t bitsPerPixel,
                       int32_t queueLength) {
    if (!VRK2D::init()) return false;
    try {
        // The throw is caught at the end of this same method, so the caller sees false, and the
        // queues still have their former size and content.
        if (queueLength < 1)
            throw platform::IllegalArgumentException("update queue length " + std::to_string(queueLength));
        // Taken before the arrays are resized, since another thread may be marking rectangles in
        // them.
        std::lock_guard<std::mutex> guard(mUpdateQueueMutex);
        mParent = parent;
        mWidth = width;
        mHeight = height;
        mBitsPerPixel = bitsPerPixel;
        mUpdateQueueSize = queueLength;
        mInputQueueLength = 0;
        mInputQueuePtr = -1;
        // All six arrays get the same length, so one index below mUpdateQueueSize is valid in each
        // of them.
        for (auto* side : {&mInputX, &mInputY, &mInputW, &mInputH, &mInputR, &mInputB}) side->assign(queueLength, 0);
        mInputUpdateAll = false;
        mOutputUpdateAll = false;
        mOutputQueueLength = 0;
        mOutputQueuePtr = -1;
        for (auto* side : {&mOutputX, &mOutputY, &mOutputW, &mOutputH, &mOutputR, &mOutputB})
            side->assign(queueLength, 0);
        mCurrentOutputX = mCurrentOutputY = mCurrentOutputW = mCurrentOutputH = 0;
        mCurrentOutputR = mCurrentOutputB = 0;
        initColors();
        return true;
    } catch (const std::exception& e) {
        std::cerr << util::Debug::getStackTrace(e) << "\n";
        return false;
    }
}

void VRKGraphics::dispose() { VRK2D::dispose(); }

void VRKGraphics::initColors() {
    mColorPtr = 0;
    // The fixed seed makes each call produce the same palette. Red, green and blue have to be
    // drawn in this order to keep it; a draw of 0 gives 0.29 * 255 = 73.95, stored as 74.
    platform::Random random(PALETTE_SEED);
    for (auto& color : mColor) {
        const float r = random.nextFloat() * 0.7f + 0.29f;
        const float g = random.nextFloat() * 0.7f + 0.29f;
        const float b = random.nextFloat() * 0.7f + 0.29f;
        color = platform::Color(component(r), component(g), component(b));
    }
}

bool VRKGraphics::initBuffers() { return false; }

void VRKGraphics::updateAll() {
    std::lock_guard<std::mutex> guard(mUpdateQueueMutex);
    updateAllNoSynch();
}

// Separate from updateAll because addUpdateRegion needs it while it already holds the mutex, and a
// std::mutex cannot be locked twice by one thread.
void VRKGraphics::updateAllNoSynch() {
    if (mUpdateQueueSize < 1) return;  // not initialised
    // From here until a commit or a clear, addUpdateRegion returns at once. Slot 0 is overwritten
    // and the length set to 1, which drops whatever was queued.
    mInputUpdateAll = true;
    mInputX[0] = 0;
    mInputY[0] = 0;
    mInputW[0] = mWidth;
    mInputH[0] = mHeight;
    mInputR[0] = mWidth;
    mInputB[0] = mHeight;
    mInputQueuePtr = 0;
    mInputQueueLength = 1;
}

void VRKGraphics::clearUpdateRegions() {
    std::lock_guard<std::mutex> guard(mUpdateQueueMutex);
    clearUpdateRegionsNoSynch();
}

void VRKGraphics::clearUpdateRegionsNoSynch() {
    mInputUpdateAll = false;
    mInputQueuePtr = -1;
    mInputQueueLength = 0;
}

void VRKGraphics::addUpdateRegion(int32_t x, int32_t y, int32_t w, int32_t h) {
    std::lock_guard<std::mutex> guard(mUpdateQueueMutex);
    if (mInputUpdateAll || mUpdateQueueSize < 1) return;
    const int32_t r = x + w;
    const int32_t b = y + h;
    // Tested before the merge loop, so a full queue turns into the whole screen even for a
    // rectangle that one of its regions could absorb. It also keeps the append below inside the
    // arrays.
    if (mInputQueueLength >= mUpdateQueueSize) {
        updateAllNoSynch();
        return;
    }
    for (int32_t i = 0; i < mInputQueueLength; ++i) {
        // The comparisons are strict, so a shared edge counts as touching. With (0,0,10,10)
        // queued, a rectangle (10,0,5,5) merges and the region becomes 15 by 10; one starting at x
        // = 11 is appended instead.
        if (x > mInputR[i] || y > mInputB[i] || r < mInputX[i] || b < mInputY[i]) continue;
        mInputX[i] = std::min(mInputX[i], x);
        mInputY[i] = std::min(mInputY[i], y);
        mInputR[i] = std::max(mInputR[i], r);
        mInputB[i] = std::max(mInputB[i], b);
        mInputW[i] = mInputR[i] - mInputX[i];
        mInputH[i] = mInputB[i] - mInputY[i];
        return;
    }
    // The pointer is one less than the length on the input side, so the incremented pointer is the
    // first free slot.
    const int32_t at = ++mInputQueuePtr;
    ++mInputQueueLength;
    mInputX[at] = x;
    mInputY[at] = y;
    mInputW[at] = w;
    mInputH[at] = h;
    mInputR[at] = r;
    mInputB[at] = b;
}

bool VRKGraphics::commitUpdateRegions() {
    std::lock_guard<std::mutex> guard(mUpdateQueueMutex);
    if (mInputQueueLength == 0) return false;
    // The swap leaves the previous frame's regions on the input side. The resets that follow make
    // them unreachable by setting the length to 0, without clearing the arrays.
    compileUpdate();
    mInputUpdateAll = false;
    mInputQueuePtr = -1;
    mInputQueueLength = 0;
    mOutputQueuePtr = -1;
    return true;
}

// Swapping vectors exchanges their buffers. Both sides were given the same length by init, so the
// index limits still hold afterwards. Length and whole-screen flag have to travel with the arrays
// they describe.
void VRKGraphics::compileUpdate() {
    std::swap(mInputQueueLength, mOutputQueueLength);
    std::swap(mInputUpdateAll, mOutputUpdateAll);
    std::swap(mInputX, mOutputX);
    std::swap(mInputY, mOutputY);
    std::swap(mInputW, mOutputW);
    std::swap(mInputH, mOutputH);
    std::swap(mInputR, mOutputR);
    std::swap(mInputB, mOutputB);
}

void VRKGraphics::resetOutputList() { mOutputQueuePtr = -1; }

void VRKGraphics::addRegionToOutputList(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t at = mOutputQueuePtr + 1;
    // Checked before anything is changed, so a refused region leaves the position and the length
    // as they were.
    if (at < 0 || at >= static_cast<int32_t>(mOutputX.size()))
        throw platform::IndexOutOfBoundsException("output region " + std::to_string(at) + " of " +
                                                  std::to_string(mOutputX.size()));
    mOutputQueuePtr = at;
    ++mOutputQueueLength;
    mOutputX[at] = x;
    mOutputY[at] = y;
    mOutputW[at] = w;
    mOutputH[at] = h;
    mOutputR[at] = x + w;
    mOutputB[at] = y + h;
}

bool VRKGraphics::nextUpdateRegion() {
    // The position stops one past the end, where every further call finds nothing.
    if (mOutputQueuePtr < mOutputQueueLength) ++mOutputQueuePtr;
    // With two regions the position goes from -1 to 0 and 1, each true, then to 2, which is false.
    // The current region keeps its last values at the end.
    if (mOutputQueuePtr >= mOutputQueueLength) return false;
    const auto at = static_cast<size_t>(mOutputQueuePtr);
    mCurrentOutputX = mOutputX[at];
    mCurrentOutputY = mOutputY[at];
    mCurrentOutputW = mOutputW[at];
    mCurrentOutputH = mOutputH[at];
    mCurrentOutputR = mCurrentOutputX + mCurrentOutputW;
    mCurrentOutputB = mCurrentOutputY + mCurrentOutputH;
    return true;
}

// Takes no lock itself, because updateAll and addUpdateRegion each take the queue mutex.
void VRKGraphics::requeueUndrawnRegions() {
    // Sets the input flag, which makes the addUpdateRegion calls in the loop return without
    // effect.
    if (mOutputUpdateAll) updateAll();
    // Starts at the current region, as its drawing may be incomplete: position 1 of 3 queues
    // regions 1 and 2 again. The lower limit of 0 covers a position of -1, before the first region
    // was fetched.
    for (int32_t i = std::max(mOutputQueuePtr, 0); i < mOutputQueueLength; ++i) {
        const auto at = static_cast<size_t>(i);
        addUpdateRegion(mOutputX[at], mOutputY[at], mOutputW[at], mOutputH[at]);
    }
    mOutputQueuePtr = mOutputQueueLength;
}

void VRKGraphics::clipToUpdateRegion() { clip(mCurrentOutputX, mCurrentOutputY, mCurrentOutputW, mCurrentOutputH); }

bool VRKGraphics::intersectsUpdateRegion(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (mOutputUpdateAll) return true;
    // The sums are made in 64 bits because a far-off widget could overflow 32: 2147483000 + 1000
    // would turn negative and the widget would be skipped.
    return x <= mCurrentOutputR && y <= mCurrentOutputB && mCurrentOutputX <= int64_t{x} + w &&
           mCurrentOutputY <= int64_t{y} + h;
}

void VRKGraphics::highlightClipArea(bool) {
    setColor(mColor[static_cast<size_t>(mColorPtr)]);
    // Keeps the index between 0 and 63; after 63 comes 0.
    mColorPtr = (mColorPtr + 1) % COLOR_LIST_LENGTH;
    drawRect(mXClip, mYClip, mWClip, mHClip);
}

void VRKGraphics::updateScreen() {}

void VRKGraphics::saveScreenShot(const std::string&) {}

void VRKGraphics::setCursor(VRK2D*, int32_t, int32_t) {}

void VRKGraphics::drawCursor() {}

void VRKGraphics::fadeOut() {}

void VRKGraphics::fadeIn() {}

void VRKGraphics::suspend() {}

void VRKGraphics::resume() {}

void VRKGraphics::setBrightness(int32_t) {}

void VRKGraphics::setContrast(int32_t) {}

void VRKGraphics::setHue(int32_t) {}

void VRKGraphics::setSaturation(int32_t) {}

void VRKGraphics::setSharpness(int32_t) {}

void VRKGraphics::setGamma(int32_t) {}

}  // namespace vrk::ge::gui
