/*
 * Holds a list of animations and drives them as one: adding a member records its kind, its taper
 * and its flags, starting the sequence asks the first member to start, and each tick steps the
 * members in order and starts the following one when its predecessor nears its end. Three parallel
 * arrays share one index, and slots from mAnimCount up to the capacity hold no member. init has to
 * run before the first tick or rectangle query, because it creates the bound rectangle they
 * dereference. A tick gathers the changed areas in that rectangle, and the owner then fetches a
 * moved copy.
 */
#include "vrk/ge/gui/AnimSequence.h"

#include <exception>

#include "platform/Exceptions.h"
#include "vrk/ge/gui/IntAnim.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

namespace {

// DB is a compile-time false, so as built a caught failure leaves no trace beyond the caller's
// return value or the skipped member.
void logFailure(const char* what, const std::exception& e) {
    if (AnimSequence::DB) VRK_DEBUG(AnimSequence::CNAME, 0, std::string(what) + platform::describe(e));
}

}  // namespace

AnimSequence::AnimSequence() { resizeArrays(DEFAULT_ANIMCAPACITY); }

// The rectangle is null when init never ran; otherwise it goes back to the pool it came from.
AnimSequence::~AnimSequence() {
    if (mBoundRect) util::VRKRect::recycle(std::move(mBoundRect));
}

bool AnimSequence::init() { return init(DEFAULT_ANIMCAPACITY, DEFAULT_LOOPS); }

bool AnimSequence::init(int32_t capacity) { return init(capacity, DEFAULT_LOOPS); }

bool AnimSequence::init(int32_t capacity, int32_t loops) {
    if (capacity < 0) return false;
    mLoopCount = loops;
    mAnimCapacity = capacity;
    // Assigning, unlike the resize in resizeArrays, also releases the shares of members from an
    // earlier use.
    mAnim.assign(static_cast<size_t>(capacity), nullptr);
    mAnimType.assign(static_cast<size_t>(capacity), 0);
    mTaperCel.assign(static_cast<size_t>(capacity), 0);
    mAnimCount = 0;
    mCurrentAnim = 0;
    mAnimBaseX = 0;
    mAnimBaseY = 0;
    // A repeated init keeps the pooled rectangle it already has and just empties it.
    if (!mBoundRect) mBoundRect = util::VRKRect::create();
    mBoundRect->clear();
    mAutohide = true;
    mPaused = false;
    mRunning = false;
    mUsesStencil = false;
    mIsTriggered = false;
    mFinished = false;
    mAudioEnabled = false;
    mDelay = 0;
    mMSecDelay = 0;
    return true;
}

void AnimSequence::resizeArrays(int32_t capacity) {
    mAnim.resize(static_cast<size_t>(capacity));
    mAnimType.resize(static_cast<size_t>(capacity), 0);
    mTaperCel.resize(static_cast<size_t>(capacity), 0);
    mAnimCapacity = capacity;
}

void AnimSequence::setBasePosition(int32_t x, int32_t y) {
    mAnimBaseX = x;
    mAnimBaseY = y;
}

bool AnimSequence::addAnim(std::shared_ptr<Anim> anim) { return addAnim(std::move(anim), DEFAULT_TAPERLENGTH); }

bool AnimSequence::addAnim(std::shared_ptr<Anim> anim, int32_t taperCels) {
    if (!anim) return false;
    try {
        // Room doubles when full, so with capacity 4 the fifth member grows the arrays to 8; from
        // 0 the steps are 1, 2, 4. Doubling 0 would never make room, hence the special case.
        if (mAnimCount >= mAnimCapacity) resizeArrays(mAnimCapacity > 0 ? mAnimCapacity * 2 : 1);
        int32_t type = Anim::TYPE_OBJECT;
        if (dynamic_cast<IntAnim*>(anim.get())) {
            type = Anim::TYPE_INT;
        } else if (auto* picture = dynamic_cast<ViewableAnim*>(anim.get())) {
            type = Anim::TYPE_VIEWABLE;
            // One member with a stencil or sound is enough to set the flag for the sequence, while
            // autohide survives only if every picture member has it.
            mUsesStencil = mUsesStencil || picture->usesStencil();
            mAudioEnabled = mAudioEnabled || picture->getAudioEnabled();
            mAutohide = mAutohide && picture->isAutohide();
        }
        const auto i = static_cast<size_t>(mAnimCount);
        mAnim[i] = std::move(anim);
        mAnimType[i] = type;
        mTaperCel[i] = taperCels;
        // Counted last, so an exception in the steps above leaves the slot outside the member
        // range.
        ++mAnimCount;
        return true;
    } catch (const std::exception& e) {
        logFailure("Exception in addAnim: ", e);
        return false;
    }
}

ViewableAnim* AnimSequence::viewableAt(int32_t i) const {
    if (i < 0 || i >= mAnimCount || mAnimType[static_cast<size_t>(i)] != Anim::TYPE_VIEWABLE) return nullptr;
    // The static cast holds because addAnim records TYPE_VIEWABLE only after a dynamic cast to
    // ViewableAnim succeeded.
    return static_cast<ViewableAnim*>(mAnim[static_cast<size_t>(i)].get());
}

std::shared_ptr<Anim> AnimSequence::getAnim(int32_t i) const {
    return i >= 0 && i < mAnimCount ? mAnim[static_cast<size_t>(i)] : nullptr;
}

int32_t AnimSequence::getAnimType(int32_t i) const {
    return i >= 0 && i < mAnimCount ? mAnimType[static_cast<size_t>(i)] : -1;
}

int32_t AnimSequence::getTaperCel(int32_t i) const {
    return i >= 0 && i < mAnimCount ? mTaperCel[static_cast<size_t>(i)] : -1;
}

void AnimSequence::draw(VRK2D& g, int32_t x, int32_t y, int32_t attributes, int32_t cel) {
    for (int32_t i = 0; i < mAnimCount; ++i)
        if (ViewableAnim* picture = viewableAt(i)) picture->draw(g, x, y, attributes, cel);
}

// Overlap is not subtracted: members of 4 and 6 cels give 10 even if the second starts early.
int32_t AnimSequence::getCelCount() const {
    int32_t total = 0;
    for (int32_t i = 0; i < mAnimCount; ++i) total += mAnim[static_cast<size_t>(i)]->getCelCount();
    return total;
}

bool AnimSequence::contains(int32_t x, int32_t y, int32_t, int32_t) {
    if (!mRunning) return false;
    for (int32_t i = 0; i < mAnimCount; ++i) {
        ViewableAnim* picture = viewableAt(i);
        if (picture && picture->contains(x, y)) return true;
    }
    return false;
}

void AnimSequence::setStencil(VRKImage* stencil, int32_t x, int32_t y, std::shared_ptr<util::VRKRect> subImage) {
    for (int32_t i = 0; i < mAnimCount; ++i) {
        ViewableAnim* picture = viewableAt(i);
        if (picture && picture->usesStencil()) picture->setStencil(stencil, x, y, subImage);
    }
}

bool AnimSequence::start() {
    // With a delay of 2 the first two calls return false and leave 1 and 0; the third starts the
    // sequence.
    if (mDelay > 0) {
        --mDelay;
        return false;
    }
    mIsTriggered = true;
    mRunning = true;
    // Makes the next tick record its time as the origin of the millisecond delay.
    mInitMSecDelay = true;
    if (mCurrentAnim >= mAnimCount) return false;  // no member to start
    try {
        return mAnim[static_cast<size_t>(mCurrentAnim)]->start();
    } catch (const std::exception& e) {
        logFailure("Exception in start() ", e);
        return false;
    }
}

namespace {

// Calls op on every member, logging a failing one and going on with the next.
template <class Op>
void eachMember(const std::vector<std::shared_ptr<Anim>>& members, int32_t count, const char* what, Op op) {
    for (int32_t i = 0; i < count; ++i) {
        try {
            op(*members[static_cast<size_t>(i)]);
        } catch (const std::exception& e) {
            logFailure(what, e);
        }
    }
}

}  // namespace

void AnimSequence::stop() {
    // Cleared before the members are told, so the sequence counts as stopped even if one of them
    // throws.
    mRunning = false;
    eachMember(mAnim, mAnimCount, "Exception in stop() ", [](Anim& a) { a.stop(); });
}

void AnimSequence::pause() {
    mPaused = true;
    eachMember(mAnim, mAnimCount, "Exception in pause() ", [](Anim& a) { a.pause(); });
}

void AnimSequence::unpause() {
    mPaused = false;
    eachMember(mAnim, mAnimCount, "Exception in unpause() ", [](Anim& a) { a.unpause(); });
}

void AnimSequence::reset() {
    mCurrentAnim = 0;
    stop();
    unpause();
}

bool AnimSequence::nextCel(int64_t now) {
    if (mPaused || !mRunning) return false;
    // This tick steps nothing, even without a delay.
    if (mInitMSecDelay) {
        mInitMSecDelay = false;
        mMSecDelayStart = now;
        return false;
    }
    if (mMSecDelay > 0) {
        // With a delay of 500 and a first tick at 1000, ticks up to 1499 return false and the one
        // at 1500 steps. Time spent paused counts too, since only the difference from the start is
        // compared.
        if (now - mMSecDelayStart < mMSecDelay) return false;
        mMSecDelay = 0;
    }
    // Emptied once per stepping tick, so areas from the previous tick do not linger in the union.
    mBoundRect->clear();
    bool changed = false;
    for (int32_t i = 0; i < mAnimCount; ++i) {
        const auto at = static_cast<size_t>(i);
        try {
            Anim& current = *mAnim[at];
            if (current.nextCel(now)) {
                changed = true;
                if (ViewableAnim* picture = viewableAt(i)) {
                    std::shared_ptr<util::VRKRect> r = picture->getBoundRect();
                    if (r) {
                        mBoundRect->add(*r);
                        util::VRKRect::recycle(std::move(r));
                    }
                }
            }
            if (i + 1 < mAnimCount) {
                Anim& next = *mAnim[at + 1];
                // A member started here is also ticked in this same pass, as the loop reaches it
                // next. The running test keeps it from being started again on each later tick
                // while its predecessor stays in its final cels.
                if (current.inFinalCels(mTaperCel[at]) && !next.isRunning()) next.start();
            } else {
                // Only the last member decides, whatever state the earlier ones are in.
                mFinished = current.isFinished();
            }
        } catch (const std::exception& e) {
            logFailure("Exception in nextCel() ", e);
        }
    }
    return changed;
}

bool AnimSequence::inFinalCels(int32_t cels) const {
    // Answered before the empty check, so a nested sequence without members still lets its
    // successor start when its taper is -1.
    if (cels == -1) return true;
    if (mAnimCount == 0) return false;
    try {
        const int32_t i = mDirection == -1 ? 0 : mAnimCount - 1;
        return mAnim[static_cast<size_t>(i)]->inFinalCels(cels);
    } catch (const std::exception& e) {
        logFailure("inFinalCels() Exception: ", e);
        return false;
    }
}

std::shared_ptr<util::VRKRect> AnimSequence::getBoundRect() {
    // The base offset is applied to a copy; moving mBoundRect itself would shift it again on every
    // call between ticks.
    std::shared_ptr<util::VRKRect> r = util::VRKRect::create(*mBoundRect);
    if (!r->isEmpty()) r->translate(mAnimBaseX, mAnimBaseY);
    return r;
}

std::shared_ptr<util::VRKRect> AnimSequence::getDrawnRect() const {
    std::shared_ptr<util::VRKRect> drawn = util::VRKRect::create();
    drawn->clear();
    // Asks picture members whether or not they changed or run, and leaves mBoundRect untouched.
    for (int32_t i = 0; i < mAnimCount; ++i) {
        ViewableAnim* picture = viewableAt(i);
        if (!picture) continue;
        std::shared_ptr<util::VRKRect> r = picture->getBoundRect();
        if (r) {
            drawn->add(*r);
            util::VRKRect::recycle(std::move(r));
        }
    }
    if (!drawn->isEmpty()) drawn->translate(mAnimBaseX, mAnimBaseY);
    return drawn;
}

void AnimSequence::setAnimListener(AnimListener* listener) {
    eachMember(mAnim, mAnimCount, "Exception in setAnimListener() ", [listener](Anim& a) { a.setAnimListener(listener); });
}

void AnimSequence::startAudio() { eachPlayingPicture("startAudio () Exception: ", true); }

void AnimSequence::stopAudio() { eachPlayingPicture("stopAudio () Exception: ", false); }

void AnimSequence::eachPlayingPicture(const char* what, bool startSound) {
    for (int32_t i = 0; i < mAnimCount; ++i) {
        try {
            ViewableAnim* picture = viewableAt(i);
            // A member still waiting for its turn is not running, so it is passed over.
            if (!picture || !picture->isRunning() || picture->isFinished()) continue;
            if (startSound)
                picture->startAudio();
            else
                picture->stopAudio();
        } catch (const std::exception& e) {
            logFailure(what, e);
        }
    }
}

}  // namespace vrk::ge::gui
