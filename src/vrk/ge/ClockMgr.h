#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vrk/ge/ClockListener.h"
#include "vrk/ge/ResetListener.h"
#include "vrk/ge/ShutdownListener.h"

namespace vrk::ge {

// The clock thread, on which all game logic runs. Listeners register with a period in
// milliseconds; the thread wakes every mRefreshRate (50) ms and, in each pass, calls
// animate on every listener that is due, the last registered first, all with the same
// time. A late listener is ticked once and is next due a full period after that pass.
//
// Registration, removal and reset may come from any thread, the clock thread included
// (a listener may register or unregister listeners, itself too, from its animate). A pass
// walks a snapshot of the list taken under the lock; an entry removed during the pass is
// not ticked, and one added during the pass is first ticked in the next pass.
//
// The clock holds plain pointers: a listener must unregister before it is destroyed, and
// when it is destroyed on another thread than the clock's, the clock must be stopped or the
// listener must not be inside a pass (unregister does not wait for a tick in progress).
//
// Tasks: work that input asks for but that must run where the game's logic runs (a draw on
// the game's dice, which has no lock and whose sequence the game's outcome depends on) is
// posted from any thread and runs on the clock thread at the start of the next pass that is
// not suspended, before any listener, in the order posted, each once.
class ClockMgr : public ShutdownListener, public ResetListener {
public:
    static constexpr const char* CNAME = "ClockMgr";
    static constexpr bool DB = false;
    static constexpr int32_t DEFAULT_REFRESH_RATE = 50;

    ClockMgr();
    ~ClockMgr() override;
    ClockMgr(const ClockMgr&) = delete;
    ClockMgr& operator=(const ClockMgr&) = delete;

    std::string toString() const { return CNAME; }

    // Empties the listener list.
    bool init();

    // The time of the current or last pass in ms since the epoch; 0 before the first pass.
    int64_t getCurrentTimeMsec() const { return mCurrentTimeMsec.load(); }

    // Registers the listener, or changes the registration it already has (which keeps its
    // place): the period, the permanent flag and the next due time, which is the current
    // pass's time plus the period. A listener registered before the first pass is due at
    // once. A null listener is ignored.
    void registerListener(ClockListener* listener);
    void registerListener(ClockListener* listener, int64_t ms);
    void registerListener(ClockListener* listener, int64_t ms, bool permanent);
    // Removes the registration. False only for a null listener; true also when the listener
    // was not registered.
    bool unregister(ClockListener* listener);
    bool isRegistered(ClockListener* listener) const;
    int size() const;

    // The game's tick, for the whole process: the listeners that carry the game's logic (the
    // game manager, the event manager and the computer players' driver) register at their
    // own period of 100 ms through gameTick. Tests that play a networked game between
    // processes set a shorter tick before the registry makes its managers, so that a round
    // lasts as long as the machines take to play it rather than a hundred ticks of the wall
    // clock; the game never sets it. Periods counted in seconds (timers, the network's ticks
    // and heartbeats) are not the game's tick and keep theirs. 0 or less: the listeners' own
    // periods.
    static void setGameTick(int64_t ms) { kGameTick.store(ms); }
    // The period at which a listener of the game's tick whose own period is `period`
    // registers: that one, unless a tick was set.
    static int64_t gameTick(int64_t period) {
        const int64_t set = kGameTick.load();
        return set > 0 ? set : period;
    }

    // Queues the task for the next pass (see the class comment). A failing task is reported
    // as a failing listener is and does not stop the others; an empty task is ignored.
    void post(std::function<void()> task);
    // Tasks posted and not run yet.
    int pendingTasks() const;

    // Starts the clock thread; does nothing while it is already running. After stop, starts a
    // new thread with the same listeners (waiting first for the old one to end). Refused on
    // the clock thread itself.
    void start();
    // Ends the clock thread as soon as it can: a listener inside its animate finishes it, no
    // other listener is ticked and the thread does not sleep again. Never waits for the
    // thread, so it may be called on the clock thread itself and while holding locks that a
    // listener takes.
    void stop();
    // Waits until the clock thread has ended (after stop). Does nothing on the clock thread.
    // Once the thread has ended, the clock is as one never started: runPass ticks again.
    void join();
    bool isRunning() const;

    // While suspended no listener is ticked; suspending does not wait for a tick in progress,
    // but no further listener of that pass is ticked.
    void suspend() { mSuspended.store(true); }
    void resume() { mSuspended.store(false); }
    bool isSuspended() const { return mSuspended.load(); }

    // One pass of the clock at the given time. The clock thread calls it with the wall-clock
    // time; tests call it on a clock that was not started (or was stopped and joined), to
    // drive listeners without waiting.
    void runPass(int64_t now);

    // Stops the clock thread.
    void shutdown() override;
    // Drops every registration that is not permanent, and every task not run yet (it was
    // asked for in the game that the reset ends).
    void reset() override;

private:
    struct ClockListenerInfo {
        ClockListener* mObject = nullptr;
        int64_t mRefreshRate = 0;
        int64_t mTimeToAnimate = 0;
        bool mPermanent = false;
        bool mRemoved = false;  // set when the entry leaves the list; a pass skips it
    };
    using InfoPtr = std::shared_ptr<ClockListenerInfo>;

    void run();
    void tick(ClockListenerInfo& info, int64_t now);
    void runTasks();
    static void reportFailure(const std::string& what, ClockListener* listener);
    // Sleeps one period, then on as long as the clock is suspended; returns early on stop.
    void sleepBetweenPasses();

    // Guards the list, every field of its entries and the pass snapshot's contents.
    mutable std::mutex mLock;
    std::vector<InfoPtr> mClockListeners;
    // The pass's copy of the list, reused so that a pass allocates nothing once warmed up.
    // Only the thread running a pass touches it.
    std::vector<InfoPtr> mSnapshot;
    // Posted tasks, guarded by mLock.
    std::vector<std::function<void()>> mTasks;

    std::atomic<bool> mDone{false};
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mSuspended{false};
    std::atomic<int64_t> mCurrentTimeMsec{0};
    static inline std::atomic<int64_t> kGameTick{0};
    int32_t mRefreshRate = DEFAULT_REFRESH_RATE;

    // Guards mThread (never held by the clock thread); mWake lets stop cut the sleep short.
    mutable std::mutex mThreadLock;
    std::thread mThread;
    std::mutex mSleepLock;
    std::condition_variable mWake;
};

}  // namespace vrk::ge
