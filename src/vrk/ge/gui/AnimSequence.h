#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Object.h"
#include "vrk/ge/gui/Attributes.h"
#include "vrk/ge/gui/ViewableAnim.h"

namespace vrk::ge::gui {

// A few animations (the members) played, drawn and hit-tested as one picture animation at
// one base position. Members run one after another or overlapping: each carries a taper
// cel count, and the next member is started as soon as the previous one has come within
// that many cels of the end of its last loop (-1 starts it at once; after a member that
// loops for ever the next never starts). The sequence is finished when its last member is.
//
// On top of the member rules: setDelay(n) refuses the first n start attempts (the owner
// repeats start() on every frame until isTriggered(), so that is a delay of n frames); the
// first tick after the start only records the time, and setMSecDelay(ms) then holds the
// stepping until ms have passed since that tick (once). getBoundRect is the union of the
// bound rectangles of the picture members that changed in the last tick, moved by the
// base position; it stays empty when none changed.
//
// Members are owned by the sequence (shared, so that a builder may keep a handle) and
// kept in insertion order; a member's flags (stencil, sound, autohide) are folded in when
// it is added, so they must be set before. A failing member is skipped by the operations
// that walk the members; start, inFinalCels and addAnim answer false on a failure.
//
// Ticked and drawn on the display buffer's thread; no lock (see Anim). Ticking allocates
// nothing but pooled rectangles, each given back at once.
class AnimSequence : public platform::Object, public ViewableAnim, public Attributes {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.AnimSequence")
    static constexpr const char* CNAME = "AnimSequence";
    static constexpr bool DB = false;
    static constexpr int32_t DEFAULT_LOOPS = 1;
    static constexpr int32_t DEFAULT_ANIMCAPACITY = 4;
    static constexpr int32_t DEFAULT_TAPERLENGTH = 1;

    AnimSequence();
    ~AnimSequence() override;
    AnimSequence(const AnimSequence&) = delete;
    AnimSequence& operator=(const AnimSequence&) = delete;

    virtual bool init();
    virtual bool init(int32_t capacity);
    // No members, base (0, 0), autohide, every other flag and both delays cleared. The
    // loop count is kept only (a sequence runs once). False for a negative capacity; with
    // capacity 0 the first member added makes room for one.
    virtual bool init(int32_t capacity, int32_t loops);
    virtual void setBasePosition(int32_t x, int32_t y);
    virtual bool addAnim(std::shared_ptr<Anim> anim);
    // False for no member.
    virtual bool addAnim(std::shared_ptr<Anim> anim, int32_t taperCels);

    // Every picture member draws itself with exactly these arguments, in insertion order.
    void draw(VRK2D& g, int32_t x, int32_t y, int32_t attributes, int32_t cel) override;
    void setCelCount(int32_t, int32_t) override {}
    // The members' cel counts summed.
    int32_t getCelCount() const override;
    bool contains(int32_t x, int32_t y) override { return contains(x, y, 0, 0); }
    // False when not running; otherwise whether any picture member holds the point.
    bool contains(int32_t x, int32_t y, int32_t attributes, int32_t cel) override;
    int32_t getWidth() const override { return 0; }
    int32_t getHeight() const override { return 0; }
    // The start delay has run out and the first member was asked to start.
    virtual bool isTriggered() const { return mIsTriggered; }
    bool isFinished() const override { return mFinished; }
    bool isRunning() const override { return mRunning; }
    void setAutohide(bool autohide) override { mAutohide = autohide; }
    bool isAutohide() const override { return mAutohide; }
    void setOffset(int32_t, int32_t) override {}
    void setLoopCount(int32_t loops) override { mLoopCount = loops; }
    void setFrameRate(int32_t) override {}
    // Passed on to the members that use the stencil.
    void setStencil(VRKImage* stencil, int32_t x, int32_t y, std::shared_ptr<util::VRKRect> subImage) override;
    VRKImage* getStencil() const override { return nullptr; }
    void setUsesStencil(bool) override {}
    bool usesStencil() const override { return mUsesStencil; }
    // A refused attempt counts the start delay down; otherwise the sequence is triggered
    // and running (even when the first member refuses) and the first member's answer is
    // returned. A sequence without members answers false.
    bool start() override;
    // Stops the sequence, then every member.
    void stop() override;
    void pause() override;
    void unpause() override;
    // stop and unpause; members are not rewound.
    void reset() override;
    // Only choose which member inFinalCels asks (the first after reverse, else the last).
    void reverse() override { mDirection = -1; }
    void forward() override { mDirection = 1; }
    bool nextCel(int64_t now) override;
    void setCel(int32_t) override {}
    int32_t getCel() const override { return 0; }
    bool inFinalCels(int32_t cels) const override;
    // A pooled rectangle the caller gives back.
    std::shared_ptr<util::VRKRect> getBoundRect() override;
    // Everything the sequence may show: the union of every picture member's rectangle, moved by
    // the base position (a pooled rectangle the caller gives back). An owner that drops the
    // sequence redraws this, since getBoundRect holds only what the last tick changed.
    std::shared_ptr<util::VRKRect> getDrawnRect() const;
    int32_t getFrameRate() const override { return 0; }
    // The number of start attempts to refuse.
    void setDelay(int32_t attempts) override { mDelay = attempts; }
    virtual void setMSecDelay(int32_t ms) { mMSecDelay = ms; }
    // The start attempts still to refuse, and the millisecond delay not yet spent.
    int32_t getDelay() const { return mDelay; }
    int32_t getMSecDelay() const { return mMSecDelay; }
    // Hands the listener to the members already added; the sequence keeps none.
    void setAnimListener(AnimListener* listener) override;
    AnimListener* getAnimListener() const override { return nullptr; }
    void setAudible(Audible*) override {}
    void setAudioEnabled(bool enabled) override { mAudioEnabled = enabled; }
    bool getAudioEnabled() const override { return mAudioEnabled; }
    // To every picture member that runs and is not finished.
    void startAudio() override;
    void stopAudio() override;

    int32_t getAnimCount() const { return mAnimCount; }
    int32_t getAnimCapacity() const { return mAnimCapacity; }
    // Member i (none outside the members), and its kind (Anim::TYPE_...; -1 outside).
    std::shared_ptr<Anim> getAnim(int32_t i) const;
    int32_t getAnimType(int32_t i) const;
    int32_t getTaperCel(int32_t i) const;

protected:
    // Member i as a picture animation, none when it is another kind.
    ViewableAnim* viewableAt(int32_t i) const;
    void resizeArrays(int32_t capacity);
    // startAudio or stopAudio on every picture member that runs and is not finished.
    void eachPlayingPicture(const char* what, bool startSound);

    bool mAutohide = true;
    bool mPaused = false;
    bool mRunning = false;
    bool mUsesStencil = false;
    bool mIsTriggered = false;
    bool mFinished = false;
    int32_t mLoopCount = DEFAULT_LOOPS;
    int32_t mAnimCapacity = DEFAULT_ANIMCAPACITY;
    int32_t mAnimCount = 0;
    int32_t mCurrentAnim = 0;
    std::vector<std::shared_ptr<Anim>> mAnim;
    std::vector<int32_t> mAnimType;
    std::vector<int32_t> mTaperCel;
    std::shared_ptr<util::VRKRect> mBoundRect;
    int32_t mAnimBaseX = 0;
    int32_t mAnimBaseY = 0;
    int32_t mDirection = 0;
    int32_t mDelay = 0;
    bool mAudioEnabled = false;
    int32_t mMSecDelay = 0;
    int64_t mMSecDelayStart = 0;
    bool mInitMSecDelay = false;
};

}  // namespace vrk::ge::gui
