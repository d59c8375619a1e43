#pragma once

#include <cstdint>
#include <mutex>

#include "platform/Observable.h"
#include "vrk/ge/ClockListener.h"

namespace vrk::ge::util {

// A countdown driven by the registry's clock. While it counts it is registered with the
// clock at REFRESH_RATE (not permanent, so a clock reset drops it). On each tick it may tell
// its observers that a second has passed (argument null), and when the count has run out it
// tells them once with the timer itself as the argument, then clears itself. Expiry is seen
// only on the ticks: a count of length L started at clock time T expires on the first tick
// at or after T + L. Observers are told on the clock thread.
class Timer : public platform::Observable<Timer*>, public ClockListener {
public:
    static constexpr int64_t REFRESH_RATE = 1000;
    static constexpr const char* CNAME = "Timer";
    static constexpr int DEBUG_LEVEL = 1;

    Timer() : Timer(0, true) {}
    explicit Timer(bool notifyOnInterval) : Timer(0, notifyOnInterval) {}
    explicit Timer(int64_t ms) : Timer(ms, true) {}
    // Starts counting at once when the length is greater than 0.
    Timer(int64_t ms, bool notifyOnInterval);
    // Leaves the clock, so that it never ticks a destroyed timer.
    ~Timer() override;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void setNotifyOnInterval(bool flag);
    // Starts, or restarts, a count of the given length from the clock's current time.
    void startCountdown(int64_t ms);
    // Stops the count and forgets it.
    void clearTimer();
    void animate(int64_t now) override;

    // The time left: while counting, the length less the time seen so far; paused, the time
    // that was left; 0 after clearTimer or expiry. Minutes and seconds are of the time left
    // (negative taken as 0), minutes modulo 60.
    int32_t getMinutesLeft() const;
    int32_t getSecondsLeft() const;
    int64_t getMillisecondsLeft() const;
    bool isCounting() const;

    // Pause keeps the time left and the clock registration (ticks while paused change
    // nothing); resume goes on with that time from the clock's current time, so the pause
    // does not count. Neither does anything in the wrong state.
    void pause();
    void resume();

    int32_t getID() const;
    void setID(int32_t id);

private:
    int64_t positiveLeft() const;

    // Guards every field. Observers are told outside it.
    mutable std::recursive_mutex mLock;
    int32_t mObjID = 0;
    int64_t mTimeStart = 0;
    int64_t mTimeNow = 0;
    int64_t mTotalMilliseconds = 0;
    bool mCounting = false;
    bool mNotifyOnInterval = true;
    // Counts the starts, so that an expiry does not clear a count that an observer started
    // while being told of the expiry.
    uint64_t mStarts = 0;
};

}  // namespace vrk::ge::util
