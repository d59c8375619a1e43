/*
 * mMutex guards only the bookkeeping and is not kept while a thread owns the monitor; ownership
 * itself is mOwner with mHolds. Threads that want ownership sleep on mLockFree, threads that wait
 * for a notification on mSignal.
 */
#include "platform/Monitor.h"

#include "platform/Exceptions.h"

namespace platform {

void Monitor::lock() {
    std::unique_lock<std::mutex> l(mMutex);
    auto me = std::this_thread::get_id();
    if (mHolds > 0 && mOwner == me) {
        ++mHolds;
        return;
    }
    mLockFree.wait(l, [&] { return mHolds == 0; });
    mOwner = me;
    mHolds = 1;
}

bool Monitor::try_lock() {
    std::unique_lock<std::mutex> l(mMutex);
    auto me = std::this_thread::get_id();
    // A free monitor and one already owned by the caller both pass; the count goes from 0 to 1 or
    // up by one.
    if (mHolds > 0 && mOwner != me) return false;
    mOwner = me;
    ++mHolds;
    return true;
}

void Monitor::unlock() {
    std::unique_lock<std::mutex> l(mMutex);
    if (mHolds == 0 || mOwner != std::this_thread::get_id())
        throw IllegalStateException("Monitor unlocked by a thread that does not hold it");
    if (--mHolds == 0) {
        mOwner = std::thread::id();
        // One thread is enough to wake, as only one can take the monitor.
        mLockFree.notify_one();
    }
}

bool Monitor::isHeldByCurrentThread() const {
    std::unique_lock<std::mutex> l(mMutex);
    return mHolds > 0 && mOwner == std::this_thread::get_id();
}

template <class WaitFn>
bool Monitor::waitImpl(WaitFn&& waitFn) {
    std::unique_lock<std::mutex> l(mMutex);
    auto me = std::this_thread::get_id();
    if (mHolds == 0 || mOwner != me) throw IllegalStateException("Monitor waited on by a thread that does not hold it");
    int holds = mHolds;
    // All holds go at once, however deep, or no other thread could get in to notify; a caller with
    // 3 holds gets 3 back below.
    mHolds = 0;
    mOwner = std::thread::id();
    mLockFree.notify_one();
    // Read while mMutex is still held, so a notification that comes after the release changes the
    // count and cannot be missed.
    uint64_t seen = mNotifications;
    // An interrupt already pending skips the wait.
    bool signalled = mInterrupted || waitFn(l, [&] { return mNotifications != seen || mInterrupted; });
    // Taking the monitor back has no time limit, so waitFor can return later than its timeout.
    mLockFree.wait(l, [&] { return mHolds == 0; });
    mOwner = me;
    mHolds = holds;
    return signalled;
}

void Monitor::wait() {
    waitImpl([this](std::unique_lock<std::mutex>& l, auto pred) {
        mSignal.wait(l, pred);
        return true;
    });
}

bool Monitor::waitFor(int64_t millis) {
    return waitImpl([this, millis](std::unique_lock<std::mutex>& l, auto pred) {
        // A negative time counts as 0.
        return mSignal.wait_for(l, std::chrono::milliseconds(millis < 0 ? 0 : millis), pred);
    });
}

void Monitor::notify() {
    std::unique_lock<std::mutex> l(mMutex);
    // Nothing is stored for later: a thread that starts waiting afterwards takes the new count as
    // its starting point.
    ++mNotifications;
    mSignal.notify_one();
}

void Monitor::notifyAll() {
    std::unique_lock<std::mutex> l(mMutex);
    ++mNotifications;
    mSignal.notify_all();
}

void Monitor::interrupt() {
    std::unique_lock<std::mutex> l(mMutex);
    mInterrupted = true;
    // The flag belongs to the monitor and not to one thread, so every waiter is woken.
    mSignal.notify_all();
}

bool Monitor::interrupted() const {
    std::unique_lock<std::mutex> l(mMutex);
    return mInterrupted;
}

void Monitor::clearInterrupt() {
    std::unique_lock<std::mutex> l(mMutex);
    mInterrupted = false;
}

}  // namespace platform
