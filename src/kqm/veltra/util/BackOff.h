#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace kqm::veltra::util {

// The pause of a framework loop after its n-th failure in a row (n from 1), so that a lasting
// failure (a socket that keeps failing) costs a line a second instead of a spinning thread:
// 10 ms, doubling, at most 1 second.
inline std::chrono::milliseconds backOffPause(int32_t failures) {
    return std::chrono::milliseconds(std::min(1000, 10 << std::clamp(failures - 1, 0, 7)));
}

}  // namespace kqm::veltra::util
