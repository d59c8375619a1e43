/*
 * Computes framework time by adding the current slew to the time source's reading.
 */
#include "kqm/veltra/util/Clock.h"

#include "kqm/veltra/util/TimeSource.h"

namespace kqm::veltra::util {

int64_t Clock::currentTime() { return TimeSource::now() + slew_.load(); }

}  // namespace kqm::veltra::util
