#pragma once

#include <atomic>
#include <cstdint>

namespace kqm::veltra::util {

// The framework clock: the machine clock (the installed TimeSource) plus a process-wide
// correction, the slew, which the client's clock synchronisation adjusts so that a client's
// clock follows the server's. Every framework time stamp comes from it. The slew starts at 0,
// is never reset and applies to every session of the process; its reads and updates are
// atomic, so any thread may take the time while another adjusts it.
class Clock {
public:
    Clock() = delete;

    // The machine clock in milliseconds plus the slew.
    static int64_t currentTime();
    // Adds millis to the slew.
    static void updateSlew(int64_t millis) { slew_.fetch_add(millis); }
    static int64_t currentTimeFromMachineClock(int64_t t) { return t + slew_.load(); }
    static int64_t machineClockFromCurrentTime(int64_t t) { return t - slew_.load(); }

private:
    static inline std::atomic<int64_t> slew_{0};
};

}  // namespace kqm::veltra::util
