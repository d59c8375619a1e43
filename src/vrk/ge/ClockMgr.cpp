/*
 * Runs listeners and posted tasks on one thread: run repeats runPass and a sleep until mDone is
 * set, and runPass runs the tasks, copies the list and ticks the copy from its end. mLock covers
 * the list and the tasks but is released around every task and animate call, so these may call
 * back into the clock. mThreadLock covers the thread handle, and mSleepLock ties mDone to the
 * wake-up. Entries are shared between list and snapshot, which is how mRemoved reaches a pass
 * already under way.
 */
#include "vrk/ge/ClockMgr.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <typeinfo>

#include "platform/Exceptions.h"
#include "platform/Object.h"
#include "platform/Time.h"

namespace vrk::ge {

namespace {

// The name of a listener's class for the failure report: its dotted name when it is one of
// the system's objects, else the C++ type name.
std::string listenerClassName(ClockListener* listener) {
    if (auto* object = dynamic_cast<platform::Object*>(listener)) return object->className();
    const char* mangled = typeid(*listener).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    // The demangler allocates its result with malloc, so it is freed here, after the copy into
    // name; freeing null is harmless.
    std::free(demangled);
    return name;
}

}  // namespace

ClockMgr::ClockMgr() = default;

ClockMgr::~ClockMgr() {
    stop();
    std::lock_guard<std::mutex> guard(mThreadLock);
    // Destroying a thread object that is still joinable terminates the program, and a thread
    // cannot join itself, hence the detach when the clock is destroyed on its own thread.
    if (mThread.joinable()) {
        if (mThread.get_id() == std::this_thread::get_id())
            mThread.detach();
        else
            mThread.join();
    }
}

bool ClockMgr::init() {
    std::lock_guard<std::mutex> guard(mLock);
    // Clearing the list alone would not stop a running pass, whose snapshot still holds these
    // entries; the mark does.
    for (auto& info : mClockListeners) info->mRemoved = true;
    mClockListeners.clear();
    mClockListeners.reserve(50);
    return true;
}

void ClockMgr::registerListener(ClockListener* listener) { registerListener(listener, mRefreshRate, false); }

void ClockMgr::registerListener(ClockListener* listener, int64_t ms) { registerListener(listener, ms, false); }

void ClockMgr::registerListener(ClockListener* listener, int64_t ms, bool permanent) {
    if (!listener) return;
    try {
        std::lock_guard<std::mutex> guard(mLock);
        // With the last pass at 10000 and a period of 100 the entry is due at 10100. Before the
        // first pass the time is 0, so it is due at 100, long past for a wall-clock pass.
        int64_t due = mCurrentTimeMsec.load() + ms;
        for (auto it = mClockListeners.rbegin(); it != mClockListeners.rend(); ++it) {
            ClockListenerInfo& info = **it;
            // Changing the entry in place lets a pass that already holds it see the new period and
            // due time.
            if (info.mObject == listener) {
                info.mRefreshRate = ms;
                info.mTimeToAnimate = due;
                info.mPermanent = permanent;
                return;
            }
        }
        auto info = std::make_shared<ClockListenerInfo>();
        info->mObject = listener;
        info->mRefreshRate = ms;
        info->mTimeToAnimate = due;
        info->mPermanent = permanent;
        mClockListeners.push_back(std::move(info));
    } catch (const std::exception& e) {
        std::cout << "Exception caught in ClockMgr.register()\n";
        std::cerr << platform::describe(e) << "\n";
    }
}

bool ClockMgr::unregister(ClockListener* listener) {
    if (!listener) return false;
    std::lock_guard<std::mutex> guard(mLock);
    for (auto it = mClockListeners.end(); it != mClockListeners.begin();) {
        --it;
        if ((*it)->mObject == listener) {
            (*it)->mRemoved = true;
            // One erase is enough, because registerListener never adds a second entry for the same
            // listener.
            mClockListeners.erase(it);
            break;
        }
    }
    return true;
}

bool ClockMgr::isRegistered(ClockListener* listener) const {
    std::lock_guard<std::mutex> guard(mLock);
    for (const auto& info : mClockListeners)
        if (info->mObject == listener) return true;
    return false;
}

int ClockMgr::size() const {
    std::lock_guard<std::mutex> guard(mLock);
    return static_cast<int>(mClockListeners.size());
}

void ClockMgr::start() {
    std::lock_guard<std::mutex> guard(mThreadLock);
    if (mThread.joinable()) {
        if (mThread.get_id() == std::this_thread::get_id()) {
            std::cerr << "ClockMgr.start() refused on the clock thread\n";
            return;
        }
        // Past this line the old thread has either been told to stop or has ended by itself, so
        // the join below waits at most for its current pass to finish.
        if (mRunning.load() && !mDone.load()) return;
        mThread.join();
    }
    // Both flags are set before the thread exists: a leftover mDone would end its loop at once,
    // and a second start must already find it running.
    mDone.store(false);
    mRunning.store(true);
    mThread = std::thread(&ClockMgr::run, this);
}

void ClockMgr::stop() {
    {
        std::lock_guard<std::mutex> guard(mSleepLock);
        // Set under mSleepLock so that the change cannot fall between the sleeper's check of mDone
        // and its wait, where the notification would be lost and a full period slept.
        mDone.store(true);
    }
    mWake.notify_all();
}

void ClockMgr::join() {
    std::lock_guard<std::mutex> guard(mThreadLock);
    if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id()) {
        mThread.join();
        // The stop has ended the thread it was meant for.
        mDone.store(false);
    }
}

bool ClockMgr::isRunning() const { return mRunning.load(); }

void ClockMgr::run() {
    while (!mDone.load()) {
        try {
            runPass(platform::currentTimeMillis());
            if (mDone.load()) break;
            sleepBetweenPasses();
        } catch (const std::exception& e) {
            // Only the snapshot's allocation can get here; listeners' failures are caught
            // one by one in the pass.
            std::cerr << platform::describe(e) << " caught in ClockMgr.run()\n";
            // Sleeping here too keeps a repeated failure from turning the loop into a busy one.
            sleepBetweenPasses();
        }
    }
    mRunning.store(false);
}

void ClockMgr::post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard<std::mutex> guard(mLock);
    mTasks.push_back(std::move(task));
}

int ClockMgr::pendingTasks() const {
    std::lock_guard<std::mutex> guard(mLock);
    return static_cast<int>(mTasks.size());
}

void ClockMgr::runTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Taking the whole batch in one swap lets tasks run without the lock. A task posted by one
        // of them lands in the emptied queue and waits for the next pass.
        tasks.swap(mTasks);
    }
    for (auto& task : tasks) {
        try {
            task();
        } catch (const std::exception& e) {
            std::cerr << platform::describe(e) << " caught in ClockMgr.run()\n*** ObjectType: a posted task\n";
        } catch (...) {
            std::cerr << "unknown failure caught in ClockMgr.run()\n*** ObjectType: a posted task\n";
        }
    }
}

void ClockMgr::runPass(int64_t now) {
    // Stored before anything runs, so registrations made by this pass's tasks and listeners count
    // their period from this time.
    mCurrentTimeMsec.store(now);
    if (!mSuspended.load() && !mDone.load()) runTasks();
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Copies the shared pointers, so an entry erased from the list during the pass stays valid
        // until the snapshot is cleared.
        mSnapshot.assign(mClockListeners.begin(), mClockListeners.end());
    }
    for (auto it = mSnapshot.rbegin(); it != mSnapshot.rend(); ++it) {
        if (mSuspended.load() || mDone.load()) break;
        tick(**it, now);
    }
    // Drop the snapshot's shares but keep its capacity.
    mSnapshot.clear();
}

void ClockMgr::tick(ClockListenerInfo& info, int64_t now) {
    ClockListener* listener;
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Checked at the moment of the tick, not when the snapshot was taken, so removals and new
        // due times set by earlier listeners of the pass count.
        if (info.mRemoved || now < info.mTimeToAnimate) return;
        listener = info.mObject;
    }
    try {
        listener->animate(now);
    } catch (const std::exception& e) {
        reportFailure(platform::describe(e), listener);
    } catch (...) {
        reportFailure("unknown failure", listener);
    }
    // Also after a failure: a listener that always fails is then called once per period
    // instead of on every pass, and the listeners after it are still reached.
    std::lock_guard<std::mutex> guard(mLock);
    // Counted from the pass, not from the missed due time: period 100, due at 1000, ticked at 1020
    // gives 1120. The period is read after animate, so one that the listener changed during its
    // call applies here.
    if (!info.mRemoved) info.mTimeToAnimate = now + info.mRefreshRate;
}

void ClockMgr::reportFailure(const std::string& what, ClockListener* listener) {
    std::cerr << what << " caught in ClockMgr.run()\n"
              << "*** ObjectType: " << listenerClassName(listener) << "\n";
}

void ClockMgr::sleepBetweenPasses() {
    std::unique_lock<std::mutex> lock(mSleepLock);
    do {
        // The predicate keeps a spurious wake-up from ending the sleep early. A resume sends no
        // notification, so it is noticed when the current period runs out.
        mWake.wait_for(lock, std::chrono::milliseconds(mRefreshRate), [this] { return mDone.load(); });
    } while (mSuspended.load() && !mDone.load());
}

void ClockMgr::shutdown() { stop(); }

void ClockMgr::reset() {
    // The tasks are let go outside the lock: what they hold may unregister as it goes.
    std::vector<std::function<void()>> dropped;
    std::lock_guard<std::mutex> guard(mLock);
    dropped.swap(mTasks);
    for (auto it = mClockListeners.end(); it != mClockListeners.begin();) {
        --it;
        if (!(*it)->mPermanent) {
            (*it)->mRemoved = true;
            // erase returns the position after the removed entry, and the decrement at the top of
            // the loop then steps to the one before it. Removing B from A, B, C leaves it at C,
            // and A comes next.
            it = mClockListeners.erase(it);
        }
    }
}

}  // namespace vrk::ge
