#pragma once

#include <cstdint>

namespace vrk::ge::gui {

class AnimListener;

// The animation contract: an object that holds a cel counter and advances it when ticked
// with the time. Animations never tick themselves: their owners call nextCel(now) from the
// display buffer's frame loop, so all stepping runs on that thread, and an animation has no
// lock of its own.
//
// A step is due once per frame period (1000 / frame rate ms, scheduled from the time of the
// last step, so a late tick causes no catch-up). setDelay(n) makes the first n due ticks
// wait. The cel runs forward (or backward after reverse) through the loop count's passes;
// LOOPING repeats for ever. nextCel returns true when the cel changed (or the animation
// ended and disappeared), which tells the owner to redraw. inFinalCels(n) tells an
// animation sequence when the last n cels of the last loop are reached.
class Anim {
public:
    // Kind codes, recorded by animation sequences for their members.
    static constexpr int32_t TYPE_VIEWABLE = 0;
    static constexpr int32_t TYPE_INT = 1;
    static constexpr int32_t TYPE_OBJECT = 2;
    static constexpr int32_t LOOPING = -1;
    static constexpr int32_t DEFAULT_FRAMERATE = 10;
    static constexpr int32_t DEFAULT_LOOPS = 1;
    static constexpr int32_t DEFAULT_CAPACITY = 4;

    virtual ~Anim() = default;

    virtual bool isRunning() const = 0;
    // The listener is not owned.
    virtual void setAnimListener(AnimListener* listener) = 0;
    virtual AnimListener* getAnimListener() const = 0;
    virtual void setLoopCount(int32_t loops) = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void unpause() = 0;
    virtual void reset() = 0;
    virtual void reverse() = 0;
    virtual void forward() = 0;
    virtual bool nextCel(int64_t now) = 0;
    virtual void setCel(int32_t cel) = 0;
    virtual int32_t getCel() const = 0;
    virtual int32_t getCelCount() const = 0;
    virtual bool inFinalCels(int32_t cels) const = 0;
    virtual bool isFinished() const = 0;
    virtual int32_t getFrameRate() const = 0;
    // ArithmeticException for a rate of 0.
    virtual void setFrameRate(int32_t rate) = 0;
    virtual void setDelay(int32_t frames) = 0;
};

}  // namespace vrk::ge::gui
