/*
 * Plays the cels of a borrowed viewable over time. After init binds the viewable, start makes the
 * animation visible, and nextCel, called with the current time, steps the cel that draw passes on.
 * The mRunning flag gates both drawing and hit tests, while pausing leaves it set, so a paused
 * picture stays on screen. Draw and contains apply the same offset in opposite directions.
 */
#include "vrk/ge/gui/ViewableAnimImpl.h"

#include "platform/Exceptions.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/gui/AnimListener.h"
#include "vrk/ge/gui/Audible.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VRK2D.h"

namespace vrk::ge::gui {

ViewableAnimImpl::ViewableAnimImpl() = default;

bool ViewableAnimImpl::init(Viewable* viewable) { return init(viewable, DEFAULT_LOOPS, DEFAULT_FRAMERATE); }

bool ViewableAnimImpl::init(Viewable* viewable, int32_t loops) { return init(viewable, loops, DEFAULT_FRAMERATE); }

// Call this before setStencil, setUsesStencil, setAutohide and setAudible, because it puts their
// settings back to the defaults. The offset is kept. An exception from any step becomes false, and
// the fields assigned before it keep their new values.
bool ViewableAnimImpl::init(Viewable* viewable, int32_t loops, int32_t frameRate) {
    // The cast compares the Viewable part of this object. An animation showing itself would call
    // its own draw without end.
    if (viewable == static_cast<Viewable*>(this)) return false;
    try {
        if (!viewable) throw platform::NullPointerException("no viewable");
        mViewable = viewable;
        mTotalLoops = loops;
        mLoopCount = loops;
        mCelCount = viewable->getCelCount();
        mDirection = 1;
        mRunning = false;
        mPaused = false;
        mAutohide = true;
        mNextCelTime = 0;
        mHasStencil = false;
        mUsesStencil = false;
        mFinished = false;
        mDelay = 0;
        setFrameRate(frameRate);
        mAudible = nullptr;
        DisplayBuffer* display = Mgr::getUIMgr();
        mAudio = display ? display->getAudio() : nullptr;
        mAudioEnabled = false;
        mAudioPlaying = false;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void ViewableAnimImpl::draw(VRK2D& g, int32_t x, int32_t y, int32_t attributes, int32_t) {
    if (!mRunning || mDelay > 0) return;
    if (!(mHasStencil && mUsesStencil)) {
        drawCel(g, x, y, attributes);
        return;
    }
    if (mStencilSubImage)
        g.setStencil(mStencil, x + mStencilOffsetX, y + mStencilOffsetY, *mStencilSubImage);
    else
        g.setStencil(mStencil, x + mStencilOffsetX, y + mStencilOffsetY);
    try {
        drawCel(g, x, y, attributes);
    } catch (...) {
        // Needed on this path as well as the normal one, since the exception goes on to the
        // caller.
        g.clearStencil();  // the stencil must not mask what the surface draws next
        throw;
    }
    g.clearStencil();
}

void ViewableAnimImpl::drawCel(VRK2D& g, int32_t x, int32_t y, int32_t attributes) {
    if (mViewable) mViewable->draw(g, x + mOffsetX, y + mOffsetY, attributes, mCurrentCel);
}

void ViewableAnimImpl::setCelCount(int32_t, int32_t) {}

bool ViewableAnimImpl::contains(int32_t x, int32_t y) { return contains(x, y, 0, mCurrentCel); }

bool ViewableAnimImpl::contains(int32_t x, int32_t y, int32_t attributes, int32_t cel) {
    if (!mRunning || !mViewable) return false;
    // The inverse of the shift in drawCel: with an offset of (10, 5), the point (12, 9) is tested
    // as (2, 4) of the cel.
    return mViewable->contains(x - mOffsetX, y - mOffsetY, attributes, cel);
}

int32_t ViewableAnimImpl::getWidth() const {
    try {
        return mViewable ? mViewable->getWidth() : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

int32_t ViewableAnimImpl::getHeight() const {
    try {
        return mViewable ? mViewable->getHeight() : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void ViewableAnimImpl::setOffset(int32_t x, int32_t y) {
    mOffsetX = x;
    mOffsetY = y;
}

void ViewableAnimImpl::setStencil(VRKImage* stencil, int32_t x, int32_t y, std::shared_ptr<util::VRKRect> subImage) {
    mStencil = stencil;
    mStencilOffsetX = x;
    mStencilOffsetY = y;
    mStencilSubImage = std::move(subImage);
    // A null stencil turns masking off whatever mUsesStencil says, so draw never passes a null
    // image to setStencil.
    mHasStencil = stencil != nullptr;
}

bool ViewableAnimImpl::start() {
    if (mFinished) return false;
    bool result = false;
    if (mViewable) {
        reset();
        result = true;
    }
    startAudio();
    mRunning = result;
    // Sent last, so a listener reacting to START already finds the animation running.
    if (result) notifyListener("START");
    return result;
}

void ViewableAnimImpl::stop() {
    mRunning = false;
    stopAudio();
    notifyListener("STOP");
}

void ViewableAnimImpl::pause() {
    mPaused = true;
    stopAudio();
    notifyListener("PAUSE");
}

// The sound that pause stopped stays silent here; startAudio has to be called to play it again.
void ViewableAnimImpl::unpause() {
    mPaused = false;
    notifyListener("UNPAUSE");
}

void ViewableAnimImpl::notifyListener(const char* message) {
    if (mAnimListener) mAnimListener->animUpdate(this, message, 0, 0, 0);
}

// True tells the caller that the picture has changed. A tick that comes too early changes nothing
// and returns false.
bool ViewableAnimImpl::nextCel(int64_t now) {
    if (!isDue(now)) return false;
    if (advanceCel()) {
        // Set before pause or stop calls the listener, so a start made from that callback is
        // refused.
        mFinished = true;
        if (!mAutohide) {
            // mRunning stays true, so draw goes on showing the last cel, and no further cel is
            // scheduled.
            pause();
            return false;
        }
        stop();
    }
    scheduleNextCel(now);
    return true;
}

bool ViewableAnimImpl::inFinalCels(int32_t cels) const {
    return cels == -1 || CelStepper<ViewableAnim>::inFinalCels(cels);
}

std::shared_ptr<util::VRKRect> ViewableAnimImpl::getBoundRect() {
    return util::VRKRect::create(mOffsetX, mOffsetY, getWidth(), getHeight());
}

void ViewableAnimImpl::setAudible(Audible* audible) {
    mAudible = audible;
    mAudioEnabled = audible != nullptr;
}

void ViewableAnimImpl::startAudio() {
    // The playing flag keeps a repeated call from starting the sound twice.
    if (mAudioPlaying || !mAudio || !mAudible || !mAudioEnabled) return;
    mAudioPlaying = true;
    mAudible->play(*mAudio, 100.0f, mLoopCount == LOOPING ? 0 : mLoopCount);
}

void ViewableAnimImpl::stopAudio() {
    if (!mAudioPlaying) return;
    mAudioPlaying = false;
    if (mAudio && mAudible && mAudioEnabled) mAudible->stop(*mAudio);
}

}  // namespace vrk::ge::gui
