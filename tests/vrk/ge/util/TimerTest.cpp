/*
 * Drives Timer through the passes of the clock it registers with, mostly at times chosen by the
 * test so that each notice is predictable. A running count tells its observers on every later
 * pass: a null argument is a tick, the timer itself means the count expired. Watch turns these
 * into strings that the tests compare. Mgr has to be created before a Timer starts counting, since
 * the clock comes from it. The last test uses the clock's own running thread instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/util/Timer.h"

using vrk::ge::ClockMgr;
using vrk::ge::Mgr;
using vrk::ge::util::Timer;

namespace {

// Records each notice as "tick m:ss" or "expired m:ss@time" with the time left as the
// timer shows it while being told.
struct Watch : platform::Observer<Timer*> {
    // Runs inside the clock's pass, before the timer has closed an expired count, which is why
    // isCounting still holds here. The notice is recorded before onExpiry runs, so a restart made
    // there cannot alter the text.
    void update(platform::Observable<Timer*>& source, Timer* const& arg) override {
        Timer& timer = static_cast<Timer&>(source);
        std::string left = std::to_string(timer.getMinutesLeft()) + ":" + std::to_string(timer.getSecondsLeft());
        if (arg) {
            EXPECT_EQ(arg, &timer);
            EXPECT_TRUE(timer.isCounting());
            notices.push_back("expired " + left + "@" + std::to_string(clock->getCurrentTimeMsec()));
            if (onExpiry) onExpiry(timer);
        } else {
            notices.push_back("tick " + left);
        }
    }
    ClockMgr* clock = nullptr;
    std::vector<std::string> notices;
    std::function<void(Timer&)> onExpiry;
};

// The registry's clock, never started: the tests run its passes at chosen times.
class TimerTest : public ::testing::Test {
protected:
    // Tests also call this directly after Mgr::destroy to get a clock that has made no pass;
    // watch.clock must be renewed along with it, or it would point at the destroyed one.
    void SetUp() override {
        Mgr::create();
        clock = Mgr::getClockMgr();
        watch.clock = clock;
    }
    void TearDown() override { Mgr::destroy(); }
    // Passes every second from `from` to `to`, both included.
    void passes(int64_t from, int64_t to) {
        for (int64_t t = from; t <= to; t += 1000) clock->runPass(t);
    }
    ClockMgr* clock = nullptr;
    Watch watch;
};

using Notices = std::vector<std::string>;

}  // namespace

TEST_F(TimerTest, ExpiresOnTheFirstTickAtOrAfterTheEnd) {
    struct Case {
        const char* name;
        int64_t startAt;  // the clock's time when the count starts; 0: before its first pass
        int64_t length;
        bool notifyOnInterval;
        Notices expected;
    } cases[] = {
        {"between ticks", 10000, 2500, true, {"tick 0:1", "tick 0:0", "expired 0:0@13000"}},
        {"on a tick", 10000, 3000, true, {"tick 0:2", "tick 0:1", "expired 0:0@13000"}},
        {"zero length", 10000, 0, true, {"expired 0:0@11000"}},
        {"negative length", 10000, -5, true, {"expired 0:0@11000"}},
        {"only the expiry", 10000, 2500, false, {"expired 0:0@13000"}},
        {"before the first pass", 0, 2500, true, {"expired 0:0@10000"}},
    };
    // Take 2500 started at 10000: it ends at 12500. The pass at 11000 shows 1500 left, 12000 shows
    // 500, and 13000 is the first at or after the end. Even a length of zero waits for a later
    // pass, 11000. A count started before the first pass runs from time 0, so the pass at 10000 is
    // already beyond its end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Timer timer(c.notifyOnInterval);
        timer.addObserver(&watch);
        watch.notices.clear();
        if (c.startAt > 0) clock->runPass(c.startAt);
        timer.startCountdown(c.length);
        EXPECT_TRUE(clock->isRegistered(&timer));
        // The first of these repeats the time the count started at and tells nothing; those after
        // the expiry show that it is told once.
        passes(10000, 16000);
        EXPECT_EQ(watch.notices, c.expected);
        EXPECT_FALSE(timer.isCounting());
        EXPECT_EQ(timer.getMillisecondsLeft(), 0);
        EXPECT_FALSE(clock->isRegistered(&timer));
        timer.deleteObserver(&watch);
        // The next case needs a clock without a pass. The timer has already left this one, as
        // checked above.
        Mgr::destroy();
        SetUp();
    }
}

TEST_F(TimerTest, APauseDelaysTheExpiryByItsLength) {
    auto expiryTime = [&](bool withPause) {
        // The int64_t selects the constructor that takes a length, not the one that takes the
        // notify flag.
        Timer timer(int64_t{60000});  // starts at once, before the clock's first pass
        clock->runPass(0);
        timer.addObserver(&watch);
        watch.notices.clear();
        passes(1000, 30000);
        if (withPause) {
            timer.pause();
            EXPECT_EQ(timer.getMillisecondsLeft(), 30000);
            passes(31000, 40000);  // ticks while paused tell nothing
            // One tick for each pass from 1000 to 30000, and none from the ten made while paused.
            EXPECT_EQ(watch.notices.size(), 30u);
            timer.resume();
        }
        passes(withPause ? 41000 : 31000, 100000);
        timer.deleteObserver(&watch);
        return watch.notices.back();
    };
    // Without a pause the count ends at 60000. Paused at 30000 and resumed at 40000, it still has
    // 30000 to run and ends at 70000.
    EXPECT_EQ(expiryTime(false), "expired 0:0@60000");
    Mgr::destroy();
    SetUp();
    EXPECT_EQ(expiryTime(true), "expired 0:0@70000");
}

TEST_F(TimerTest, TellsEverySecondWithTheTimeLeft) {
    clock->runPass(5000);
    Timer timer(int64_t{62500});
    timer.addObserver(&watch);
    passes(6000, 9000);
    // The count ends at 67500, so 61500 is left at 6000 and 59500 at 8000; fractions of a second
    // are cut, not rounded.
    EXPECT_EQ(watch.notices, (Notices{"tick 1:1", "tick 1:0", "tick 0:59", "tick 0:58"}));
    timer.deleteObserver(&watch);
}

TEST_F(TimerTest, MinutesAndSecondsOfTheTimeLeft) {
    struct Case {
        int64_t left;
        int32_t minutes, seconds;
    } cases[] = {
        {150000, 2, 30}, {3661000, 1, 1}, {59999, 0, 59}, {1000, 0, 1}, {999, 0, 0},
    };
    // 3661000 is 61 minutes and 1 second but shows 1 minute, because whole hours are left out of
    // the minutes.
    for (const auto& c : cases) {
        // A paused count shows the time that was left.
        Timer timer(c.left);
        timer.pause();
        EXPECT_EQ(timer.getMillisecondsLeft(), c.left);
        EXPECT_EQ(timer.getMinutesLeft(), c.minutes) << c.left;
        EXPECT_EQ(timer.getSecondsLeft(), c.seconds) << c.left;
    }
}

TEST_F(TimerTest, PauseResumeAndRestartInEveryState) {
    clock->runPass(1000);
    Timer timer;
    timer.addObserver(&watch);
    timer.pause();  // not counting: nothing
    timer.resume();
    EXPECT_FALSE(timer.isCounting());
    EXPECT_EQ(timer.getMillisecondsLeft(), 0);

    timer.startCountdown(5000);
    passes(2000, 3000);
    timer.startCountdown(10000);  // restarts from the clock's time with the new length
    EXPECT_EQ(timer.getMillisecondsLeft(), 10000);
    // These passes cross 6000, where the first count would have ended, without an expiry; the new
    // one runs from 3000 to 13000.
    passes(4000, 12000);
    EXPECT_TRUE(timer.isCounting());
    passes(13000, 13000);
    EXPECT_EQ(watch.notices.back(), "expired 0:0@13000");

    timer.resume();  // after expiry: nothing
    EXPECT_FALSE(timer.isCounting());
    timer.startCountdown(5000);
    // Clearing differs from pausing: nothing is kept for resume to continue, and the timer leaves
    // the clock.
    timer.clearTimer();
    timer.resume();
    EXPECT_FALSE(timer.isCounting());
    EXPECT_FALSE(clock->isRegistered(&timer));
    timer.deleteObserver(&watch);
}

TEST_F(TimerTest, AnObserverMayStartANewCountWhenToldOfTheExpiry) {
    clock->runPass(1000);
    Timer timer(int64_t{2000});
    timer.addObserver(&watch);
    int restarts = 0;
    // Restarts on the first expiry only, so the second ends the count. The new count begins at
    // 3000, the time of the pass still being told, and must survive the closing of the old one.
    watch.onExpiry = [&](Timer& t) {
        if (restarts++ == 0) t.startCountdown(3000);
    };
    passes(2000, 10000);
    EXPECT_EQ(watch.notices,
              (Notices{"tick 0:1", "expired 0:0@3000", "tick 0:2", "tick 0:1", "expired 0:0@6000"}));
    EXPECT_FALSE(timer.isCounting());
    timer.deleteObserver(&watch);
}

TEST_F(TimerTest, AClockResetDropsARunningCount) {
    clock->runPass(1000);
    Timer timer(int64_t{3000});
    timer.addObserver(&watch);
    passes(2000, 2000);
    // The clock forgets the timer, but the timer is not told: it still reports counting, with the
    // 2000 left at its last tick.
    clock->reset();
    passes(3000, 10000);
    EXPECT_EQ(watch.notices, (Notices{"tick 0:2"}));
    EXPECT_TRUE(timer.isCounting());
    EXPECT_EQ(timer.getMillisecondsLeft(), 2000);
    timer.deleteObserver(&watch);
}

TEST(TimerThreadedTest, ExpiresOnTheRunningClock) {
    Mgr::create();
    Mgr::init();
    struct Expiry : platform::Observer<Timer*> {
        void update(platform::Observable<Timer*>&, Timer* const& arg) override {
            if (arg) expired = true;
        }
        // Atomic because the clock's thread sets it while the test's thread polls it.
        std::atomic<bool> expired{false};
    } expiry;
    {
        Timer timer(int64_t{1});
        timer.addObserver(&expiry);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!expiry.expired && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(expiry.expired);
        // The flag is set while observers are being told, and the count closes only after that, so
        // isCounting can still be true for a moment.
        auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (timer.isCounting() && std::chrono::steady_clock::now() < settle)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(timer.isCounting());
        // Stopping and joining first ensures that no pass is still using the timer or the observer
        // when they go away.
        Mgr::getClockMgr()->stop();
        Mgr::getClockMgr()->join();
        timer.deleteObserver(&expiry);
    }
    Mgr::destroy();
}
