#pragma once

#include <cstdint>

#include "platform/Numeric.h"
#include "vrk/ge/gui/Anim.h"

namespace vrk::ge::gui {

// The cel counter and its timing, shared by the integer and the picture animation: the
// state of an Anim, its plain accessors, and the three parts of a tick that both kinds
// make in the same way (isDue, advanceCel, scheduleNextCel). Interface is the animation
// contract the kind implements (IntAnim or ViewableAnim). No lock: see Anim.
template <class Interface>
class CelStepper : public Interface {
public:
    bool isRunning() const override { return mRunning; }
    void setAnimListener(AnimListener* listener) override { mAnimListener = listener; }
    AnimListener* getAnimListener() const override { return mAnimListener; }
    // Sets the loops still to run, not the count that reset restores.
    void setLoopCount(int32_t loops) override { mLoopCount = loops; }
    // Back to the first cel, forward, all loops to run, neither running, paused nor
    // finished; the due time and the delay are kept.
    void reset() override {
        mCurrentCel = 0;
        mRunning = false;
        mPaused = false;
        mFinished = false;
        mLoopCount = mTotalLoops;
        mDirection = 1;
    }
    void reverse() override { mDirection = -1; }
    void forward() override { mDirection = 1; }
    // A cel past the last wraps to the first, one before the first to the last.
    void setCel(int32_t cel) override { mCurrentCel = cel >= mCelCount ? 0 : (cel < 0 ? mCelCount - 1 : cel); }
    int32_t getCel() const override { return mCurrentCel; }
    int32_t getCelCount() const override { return mCelCount; }
    // Running, in the last loop, and within `cels` cels of its end in the current
    // direction. Never for LOOPING.
    bool inFinalCels(int32_t cels) const override {
        if (!mRunning || mLoopCount != 1) return false;
        if (mDirection == 1) return cels >= mCelCount - mCurrentCel;
        if (mDirection == -1) return mCurrentCel <= cels;
        return false;
    }
    bool isFinished() const override { return mFinished; }
    int32_t getFrameRate() const override { return mFrameRate; }
    // ArithmeticException for 0, leaving the rate as it was.
    void setFrameRate(int32_t rate) override {
        mMillisecondsPerFrame = platform::num::div<int64_t>(1000, rate);
        mFrameRate = rate;
    }
    void setDelay(int32_t frames) override { mDelay = frames; }
    // The due ticks still to wait, and the loop count given to init.
    int32_t getDelay() const { return mDelay; }
    int32_t getTotalLoops() const { return mTotalLoops; }

protected:
    // The opening of a tick: false when paused, stopped or not yet due, and while a delay
    // is waited out (one frame period per due tick).
    bool isDue(int64_t now) {
        if (mPaused || !mRunning) return false;
        if (mNextCelTime > now) return false;
        if (mDelay > 0) {
            --mDelay;
            scheduleNextCel(now);
            return false;
        }
        return true;
    }

    // Moves one cel on, wrapping at the end of a loop while loops remain. True when the
    // move ended the last loop: the cel then stays on the last one shown.
    bool advanceCel() {
        const int32_t next = mCurrentCel + mDirection;
        const bool loopEnded = (next >= mCelCount && mDirection > 0) || (next < 0 && mDirection < 0);
        if (loopEnded) {
            if (mLoopCount > 0) --mLoopCount;
            if (mLoopCount == 0) return true;
        }
        setCel(next);
        return false;
    }

    void scheduleNextCel(int64_t now) { mNextCelTime = now + mMillisecondsPerFrame; }

    bool mPaused = false;
    bool mRunning = false;
    int32_t mDelay = 0;
    int32_t mCelCount = 0;
    int32_t mDirection = 1;
    int32_t mCurrentCel = 0;
    int32_t mTotalLoops = 0;
    int32_t mLoopCount = 0;
    int32_t mFrameRate = 0;
    int64_t mNextCelTime = 0;
    int64_t mMillisecondsPerFrame = 0;
    bool mFinished = false;
    AnimListener* mAnimListener = nullptr;
};

}  // namespace vrk::ge::gui
