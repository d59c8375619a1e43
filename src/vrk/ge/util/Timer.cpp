/*
 * Runs a countdown from ticks of the registry's clock, keeping a start time, the time of the last
 * tick and a length. Starting registers the timer with the clock, whose calls to animate then move
 * the time on and notify observers. The time left is derived from those three fields, so between
 * ticks it stands still. Methods call one another while holding the lock, which is why the mutex
 * is recursive.
 */
#include "vrk/ge/util/Timer.h"

#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::util {

Timer::Timer(int64_t ms, bool notifyOnInterval) : mNotifyOnInterval(notifyOnInterval) {
    if (ms > 0) startCountdown(ms);
}

Timer::~Timer() {
    if (ClockMgr* clock = Mgr::getClockMgr()) clock->unregister(this);
}

void Timer::setNotifyOnInterval(bool flag) {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    mNotifyOnInterval = flag;
}

void Timer::startCountdown(int64_t ms) {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "Entering startCountdown()");
    ClockMgr* clock = Mgr::getClockMgr();
    // Without a clock the count starts at 0 and nothing is registered.
    mTimeStart = clock ? clock->getCurrentTimeMsec() : 0;
    mTimeNow = mTimeStart;
    mTotalMilliseconds = ms;
    mCounting = true;
    ++mStarts;
    if (clock) clock->registerListener(this, REFRESH_RATE, false);
}

void Timer::clearTimer() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (ClockMgr* clock = Mgr::getClockMgr()) clock->unregister(this);
    mCounting = false;
    mTimeStart = 0;
    mTimeNow = 0;
    mTotalMilliseconds = 0;
}

void Timer::animate(int64_t now) {
    bool expired;
    bool tellTick;
    uint64_t starts;
    {
        std::lock_guard<std::recursive_mutex> guard(mLock);
        if (!mCounting) return;
        mTimeNow = now;
        expired = now - mTimeStart >= mTotalMilliseconds;
        tellTick = mNotifyOnInterval;
        // The state is copied under the lock and used after its release, so observers can call
        // back into the timer, even from another thread they wait for.
        starts = mStarts;
    }
    if (expired) {
        setChanged();
        notifyObservers(this);
        clearChanged();
        std::lock_guard<std::recursive_mutex> guard(mLock);
        // An observer that called startCountdown has raised mStarts, so its new count survives;
        // otherwise the finished one is cleared.
        if (mStarts == starts) clearTimer();
    } else if (tellTick) {
        setChanged();
        notifyObservers(nullptr);
        clearChanged();
    }
}

int64_t Timer::getMillisecondsLeft() const {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    return mCounting ? mTotalMilliseconds - (mTimeNow - mTimeStart) : mTotalMilliseconds;
}

int64_t Timer::positiveLeft() const {
    int64_t left = getMillisecondsLeft();
    return left < 0 ? 0 : left;
}

// Whole hours drop out: 3,725,000 ms is 62 minutes, giving 2 here and 5 from getSecondsLeft.
int32_t Timer::getMinutesLeft() const { return static_cast<int32_t>((positiveLeft() / 60000) % 60); }

int32_t Timer::getSecondsLeft() const { return static_cast<int32_t>((positiveLeft() / 1000) % 60); }

bool Timer::isCounting() const {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    return mCounting;
}

void Timer::pause() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (!mCounting) return;
    // Must come before mCounting is cleared, because getMillisecondsLeft subtracts elapsed time
    // only while counting. A 10000 ms count last ticked at 3000 ms keeps 7000 as its new length.
    mTotalMilliseconds = getMillisecondsLeft();
    mCounting = false;
}

void Timer::resume() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (mCounting || mTotalMilliseconds <= 0) return;
    ClockMgr* clock = Mgr::getClockMgr();
    mTimeStart = clock ? clock->getCurrentTimeMsec() : 0;
    mTimeNow = mTimeStart;
    mCounting = true;
}

int32_t Timer::getID() const {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    return mObjID;
}

void Timer::setID(int32_t id) {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    mObjID = id;
}

}  // namespace vrk::ge::util
