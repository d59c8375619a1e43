#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

#include "kqm/veltra/util/TimeSource.h"

namespace test {

// A time source whose time moves only when a test moves it, for framework threads that wait
// on it (the heartbeat and what runs on its beats). Install it with ScopedTimeSource before
// making what waits on it.
//
// advance(ms) moves the time on and returns only once everything that waits on the source
// has done what falls due: the time stops at each sleeper's deadline on the way, the
// sleepers due there wake, and advance waits until each live sleeper is asleep again with a
// later deadline (or was woken for good, or was dropped). So advance(60000) over a heartbeat
// made at 0 runs all twelve beats, in order, before it returns. A sleeper that does not go
// back to sleep within 10 seconds of real time fails advance with std::runtime_error.
class FakeTimeSource : public kqm::veltra::util::TimeSource {
public:
    explicit FakeTimeSource(int64_t start = 0);

    int64_t currentTimeMillis() override;
    std::unique_ptr<kqm::veltra::util::Sleeper> newSleeper() override;

    void advance(int64_t millis);
    // Waits until every live sleeper is asleep (see advance), without moving the time.
    void settle();

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Installs a time source while it lives and puts the earlier one back.
class ScopedTimeSource {
public:
    explicit ScopedTimeSource(std::shared_ptr<kqm::veltra::util::TimeSource> source)
        : previous_(kqm::veltra::util::TimeSource::install(std::move(source))) {}
    ~ScopedTimeSource() { kqm::veltra::util::TimeSource::install(previous_); }
    ScopedTimeSource(const ScopedTimeSource&) = delete;
    ScopedTimeSource& operator=(const ScopedTimeSource&) = delete;

private:
    std::shared_ptr<kqm::veltra::util::TimeSource> previous_;
};

}  // namespace test
