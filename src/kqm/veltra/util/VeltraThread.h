#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kqm::veltra::util {

// The framework's thread: runs a runnable once on a thread of its own, with a cooperative
// stop flag, a work counter and a footprint that other threads may read, and a join that is
// safe to call from the thread itself.
//
// Stopping: the owner sets the stop flag (myinterrupt), which wakes nothing, then closes or
// shuts down the socket the thread blocks on; the thread's loop sees the failure, finds the
// flag set and ends. Then the owner joins it, with a limit where it must not wait forever.
//
// A failure that escapes the runnable ends the thread with a line on standard error; it
// never reaches the process. Dropping the object waits for the run to end (unless the thread
// drops it itself), so an owner stops its thread first.
class VeltraThread {
public:
    // The counter runs 0, 1, ..., MODULO - 1, 0.
    static constexpr int64_t MODULO = 1000000;

    // A thread that runs the runnable (nothing when it is empty) once started.
    explicit VeltraThread(std::function<void()> runnable, std::string name = "");
    VeltraThread(const VeltraThread&) = delete;
    VeltraThread& operator=(const VeltraThread&) = delete;
    ~VeltraThread();

    // Starts the run; IllegalStateException when it was started before.
    void start();
    const std::string& getName() const { return name_; }
    // Started and its run has not ended.
    bool isAlive() const;
    // Whether the caller is this thread.
    bool isCurrentThread() const;

    // Sets the counter to 0.
    void init() { Counter_.store(0); }

    // Waits for the run to end: true when it has ended, or the thread was never started, or
    // the caller is the thread itself (which returns at once); false when the limit passed
    // first. A limit of 0 ms and 0 ns waits without limit; a negative limit or nanoseconds
    // outside 0-999999 are an IllegalArgumentException.
    bool safeJoin(int64_t millis, int32_t nanos);
    bool safeJoin(int64_t millis) { return safeJoin(millis, 0); }
    bool safeJoin();

    int64_t getCounter() const { return Counter_.load(); }
    // counter = (counter + 1) % MODULO.
    void incrementCounter();
    // The value widened with its sign.
    void setFootprint(int32_t value) { foot.store(value); }
    int64_t getFootprint() const { return foot.load(); }
    // Sets the stop flag and nothing else: a blocked thread stays blocked.
    void myinterrupt() { myflag.store(true); }
    bool myisInterrupted() const { return myflag.load(); }

private:
    // What the running thread shares with the object; it outlives the object when the
    // thread drops the object itself.
    struct RunState {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
    };
    // Waits for the end of the run until the deadline (none: no limit).
    bool awaitEnd(const std::optional<std::chrono::steady_clock::time_point>& deadline);

    std::function<void()> runnable_;
    std::string name_;
    std::atomic<int64_t> Counter_{0};
    std::atomic<int64_t> foot{0};
    std::atomic<bool> myflag{false};

    std::shared_ptr<RunState> state_ = std::make_shared<RunState>();
    mutable std::mutex threadLock_;  // guards started_ and thread_
    bool started_ = false;
    std::thread thread_;
};

}  // namespace kqm::veltra::util
