/*
 * Runs a function once on its own thread and lets others wait for its end. start moves the
 * function into the thread along with a shared state; when the run is over, the thread sets done
 * there and wakes the waiters. awaitEnd waits on that state first and joins afterwards, because a
 * std::thread join takes no time limit. threadLock_ guards the handle, the state's own lock guards
 * done.
 */
#include "kqm/veltra/util/VeltraThread.h"

#include <pthread.h>

#include <iostream>

#include "platform/Exceptions.h"

namespace kqm::veltra::util {

VeltraThread::VeltraThread(std::function<void()> runnable, std::string name)
    : runnable_(std::move(runnable)), name_(std::move(name)) {
    init();
}

VeltraThread::~VeltraThread() {
    // Joined outside the lock: the running thread may itself be asking whether it is the
    // thread (safeJoin from inside its run) until its run ends.
    std::thread running;
    {
        const std::lock_guard<std::mutex> held(threadLock_);
        running = std::move(thread_);
    }
    if (!running.joinable()) return;
    // A thread cannot join itself, and destroying a handle that is still joinable would terminate
    // the process, so it is detached.
    if (running.get_id() == std::this_thread::get_id()) running.detach();
    else running.join();
}

void VeltraThread::start() {
    const std::lock_guard<std::mutex> held(threadLock_);
    if (started_) throw platform::IllegalStateException("thread " + name_ + " already started");
    started_ = true;
    // The thread owns its runnable and state, so that it never touches the object after the
    // runnable has returned.
    thread_ = std::thread([runnable = std::move(runnable_), state = state_, name = name_]() {
        // Linux takes at most 15 bytes and the terminator; a longer name would be refused, not
        // cut.
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        try {
            if (runnable) runnable();
        } catch (const std::exception& e) {
            std::cerr << "Exception in thread \"" << name << "\" " << platform::describe(e) << std::endl;
        } catch (...) {
            std::cerr << "Exception in thread \"" << name << "\"" << std::endl;
        }
        // done changes under the lock, so a waiter cannot test it and then miss the wake-up.
        const std::lock_guard<std::mutex> ended(state->lock);
        state->done = true;
        state->ended.notify_all();
    });
}

bool VeltraThread::isAlive() const {
    {
        const std::lock_guard<std::mutex> held(threadLock_);
        if (!thread_.joinable()) return false;
    }
    // A finished thread stays joinable until someone joins it, so done has to decide.
    const std::lock_guard<std::mutex> held(state_->lock);
    return !state_->done;
}

bool VeltraThread::isCurrentThread() const {
    const std::lock_guard<std::mutex> held(threadLock_);
    return thread_.joinable() && thread_.get_id() == std::this_thread::get_id();
}

bool VeltraThread::safeJoin(int64_t millis, int32_t nanos) {
    if (millis < 0 || nanos < 0 || nanos > 999999)
        throw platform::IllegalArgumentException("safeJoin(" + std::to_string(millis) + ", " + std::to_string(nanos) + ")");
    if (millis == 0 && nanos == 0) return safeJoin();
    // The cap of 2^40 ms is about 1.1e18 ns, which still fits a 64-bit nanosecond count (about
    // 9.2e18).
    const auto limit = std::chrono::milliseconds(std::min<int64_t>(millis, int64_t{1} << 40)) + std::chrono::nanoseconds(nanos);
    return awaitEnd(std::chrono::steady_clock::now() + limit);
}

bool VeltraThread::safeJoin() { return awaitEnd(std::nullopt); }

bool VeltraThread::awaitEnd(const std::optional<std::chrono::steady_clock::time_point>& deadline) {
    {
        const std::lock_guard<std::mutex> held(threadLock_);
        if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return true;
    }
    {
        std::unique_lock<std::mutex> held(state_->lock);
        const auto done = [this] { return state_->done; };
        if (deadline) {
            if (!state_->ended.wait_until(held, *deadline, done)) return false;
        } else {
            state_->ended.wait(held, done);
        }
    }
    // The run has ended: the thread is leaving, and the join is immediate.
    const std::lock_guard<std::mutex> held(threadLock_);
    // Two callers may both have waited for the end; the second finds the thread joined already,
    // and joining again would throw.
    if (thread_.joinable()) thread_.join();
    return true;
}

void VeltraThread::incrementCounter() {
    int64_t c = Counter_.load();
    // A failed exchange reloads c, so the next try starts from the current value and no increment
    // is lost; 999999 becomes 0.
    while (!Counter_.compare_exchange_weak(c, (c + 1) % MODULO)) {
    }
}

}  // namespace kqm::veltra::util
