#pragma once

#include <cstdint>
#include <memory>

#include "kqm/veltra/util/TimeSource.h"

namespace kqm::veltra::util {

// The machine's own time: the wall clock for the time, a monotonic clock for the waits (so
// that a wall clock set back does not stretch a wait).
class SystemTimeSource : public TimeSource {
public:
    int64_t currentTimeMillis() override;
    std::unique_ptr<Sleeper> newSleeper() override;
};

}  // namespace kqm::veltra::util
