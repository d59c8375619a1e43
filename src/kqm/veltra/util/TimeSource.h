#pragma once

#include <cstdint>
#include <memory>

namespace kqm::veltra::util {

// One thread's repeated waits on a time source, which another thread may cut short for good
// (the way a framework thread is stopped while it waits for its next turn).
class Sleeper {
public:
    virtual ~Sleeper() = default;
    // Waits until the source's time has moved on by millis (not at all for 0 or less): true
    // then; false when wake() cut the wait short, at once when wake() came before.
    virtual bool sleep(int64_t millis) = 0;
    // Cuts the wait in progress short, and every later one. Any thread.
    virtual void wake() = 0;
};

// Where the framework takes the machine's time and its timed waits from: the machine clock
// under the framework clock (Clock) and the heartbeat's wait. The process has one installed
// source, the system's (SystemTimeSource) until another is installed; tests install a fake
// whose time they move themselves (tests/support/FakeTime.h).
class TimeSource {
public:
    virtual ~TimeSource() = default;

    // Milliseconds since 1970. Any thread.
    virtual int64_t currentTimeMillis() = 0;
    // A sleeper for one thread's waits on this source. Make it only for a thread that will
    // wait on it, and drop it when the thread has stopped waiting for good: a fake source
    // counts on every live sleeper going back to sleep.
    virtual std::unique_ptr<Sleeper> newSleeper() = 0;

    // The installed source.
    static std::shared_ptr<TimeSource> current();
    // Installs a source for the whole process (null: the system's again) and returns the one
    // it replaces. Sleepers already made keep the source they came from.
    static std::shared_ptr<TimeSource> install(std::shared_ptr<TimeSource> source);
    // The installed source's time.
    static int64_t now() { return current()->currentTimeMillis(); }
};

}  // namespace kqm::veltra::util
