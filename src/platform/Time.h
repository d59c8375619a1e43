#pragma once

#include <cstdint>

namespace platform {

// Wall-clock time in milliseconds since 1970 (seeds and time stamps, never game state).
int64_t currentTimeMillis();

// Sleeps the calling thread; a non-positive time returns at once.
void sleepMillis(int64_t millis);

}  // namespace platform
