#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace platform {

// A re-entrant lock with wait and notify, as the original's object monitors: the owning
// thread may lock it again; wait releases every hold while it waits and takes them all back
// before it returns. Usable with std::lock_guard and std::unique_lock.
class Monitor {
public:
    Monitor() = default;
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    void lock();
    bool try_lock();
    void unlock();
    bool isHeldByCurrentThread() const;

    // The caller must hold the monitor. Returns when notified (or spuriously, as the
    // original allowed); waitFor also returns after the timeout, with false.
    void wait();
    bool waitFor(int64_t millis);

    void notify();
    void notifyAll();

    // An interrupt is a flag plus a notification: a thread waiting here wakes up and finds
    // interrupted() true; the flag stays until cleared.
    void interrupt();
    bool interrupted() const;
    void clearInterrupt();

private:
    template <class WaitFn>
    bool waitImpl(WaitFn&& waitFn);

    mutable std::mutex mMutex;
    std::condition_variable mLockFree;
    std::condition_variable mSignal;
    std::thread::id mOwner;
    int mHolds = 0;
    uint64_t mNotifications = 0;
    bool mInterrupted = false;
};

}  // namespace platform
