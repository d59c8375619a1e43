/*
 * Steps one cel index through several value arrays at once and reports one value per array for
 * each due step. The array given to init fixes the cel count and takes position 0; arrays added
 * afterwards are read at that same index. Attribute codes and arrays sit in two tables of equal
 * length, of which the first mAttributeCount entries are in use. The arrays are shared, so a value
 * the caller changes is seen at the next report.
 */
#include "vrk/ge/gui/IntAnimImpl.h"

#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/gui/AnimListener.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

IntAnimImpl::IntAnimImpl() : mAttribute(DEFAULT_CAPACITY, 0), mState(DEFAULT_CAPACITY) {}

bool IntAnimImpl::init(int32_t attribute, StateArray states) {
    return init(attribute, std::move(states), DEFAULT_LOOPS, DEFAULT_FRAMERATE);
}

bool IntAnimImpl::init(int32_t attribute, StateArray states, int32_t loops) {
    return init(attribute, std::move(states), loops, DEFAULT_FRAMERATE);
}

bool IntAnimImpl::init(int32_t attribute, StateArray states, int32_t loops, int32_t frameRate) {
    try {
        mTotalLoops = loops;
        mLoopCount = loops;
        // The throw is caught below and becomes false. By then both loop fields hold the new
        // value, while the cel count and the tables are still the old ones.
        if (!states) throw platform::NullPointerException("no state array");
        mCelCount = static_cast<int32_t>(states->size());
        mDirection = 1;
        mRunning = false;
        mPaused = false;
        mFinished = false;
        mNextCelTime = 0;
        mDelay = 0;
        // A count of 0 makes the addStateArray below fill position 0; the two assigns release
        // arrays held from an earlier init.
        mAttributeCount = 0;
        mAttributeCapacity = DEFAULT_CAPACITY;
        mAttribute.assign(DEFAULT_CAPACITY, 0);
        mState.assign(DEFAULT_CAPACITY, nullptr);
        setFrameRate(frameRate);
        addStateArray(attribute, std::move(states));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool IntAnimImpl::start() {
    reset();
    mRunning = true;
    return true;
}

void IntAnimImpl::stop() { mRunning = false; }

void IntAnimImpl::pause() { mPaused = true; }

void IntAnimImpl::unpause() { mPaused = false; }

bool IntAnimImpl::nextCel(int64_t now) {
    if (!isDue(now)) return false;
    // The cel moves on even without a listener, so a true result means only that a step was due.
    if (!mFinished && mAnimListener) reportStates(now);
    if (advanceCel()) {
        mFinished = true;
        stop();
    }
    scheduleNextCel(now);
    return true;
}

void IntAnimImpl::reportStates(int64_t now) {
    for (int32_t i = mAttributeCount - 1; i >= 0; --i) {
        // The try is inside the loop so that one failing report doesn't cost the other arrays
        // theirs: at cel 3 an array of 3 values is logged and skipped.
        try {
            const std::vector<int32_t>& states = *mState[static_cast<size_t>(i)];
            if (mCurrentCel < 0 || static_cast<size_t>(mCurrentCel) >= states.size())
                throw platform::IndexOutOfBoundsException("cel " + std::to_string(mCurrentCel) + " of a state array of " +
                                                          std::to_string(states.size()));
            mAnimListener->animUpdate(nullptr, nullptr, mAttribute[static_cast<size_t>(i)],
                                      states[static_cast<size_t>(mCurrentCel)], now);
        } catch (const std::exception& e) {
            if (DB) VRK_DEBUG(CNAME, 0, "nextCel() Exception " + platform::describe(e));
        }
    }
}

void IntAnimImpl::addStateArray(int32_t attribute, StateArray states) {
    if (!states) return;
    try {
        // Both tables grow together, 4 to 8 at the fifth array, so one index fits both.
        if (mAttributeCount >= mAttributeCapacity) {
            mAttributeCapacity *= 2;
            mAttribute.resize(static_cast<size_t>(mAttributeCapacity), 0);
            mState.resize(static_cast<size_t>(mAttributeCapacity));
        }
        mAttribute[static_cast<size_t>(mAttributeCount)] = attribute;
        mState[static_cast<size_t>(mAttributeCount)] = std::move(states);
        ++mAttributeCount;
    } catch (const std::exception& e) {
        if (DB) VRK_DEBUG(CNAME, 0, "Exception in addStateArray: " + platform::describe(e));
    }
}

IntAnim::StateArray IntAnimImpl::getStateArray(int32_t index) {
    try {
        // The bound is the table's size, not the count: with one array added, index 2 gives null
        // quietly, while index 4 is logged first.
        if (index < 0 || static_cast<size_t>(index) >= mState.size())
            throw platform::IndexOutOfBoundsException("state array " + std::to_string(index) + " of a table of " +
                                                      std::to_string(mState.size()));
        return mState[static_cast<size_t>(index)];
    } catch (const std::exception& e) {
        if (DB) VRK_DEBUG(CNAME, 0, "Exception in getStateArray: " + platform::describe(e));
        return nullptr;
    }
}

}  // namespace vrk::ge::gui
