#pragma once

#include <cstdint>

namespace test {

// Whether this program is built with a sanitizer (address and undefined behaviour, or thread).
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARVEL_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARVEL_TEST_SANITIZED 1
#endif
#ifdef TARVEL_TEST_SANITIZED
inline constexpr bool SANITIZED = true;
#else
inline constexpr bool SANITIZED = false;
#endif

// How many times a soak test goes round: seeded whole games, floods of one event. The normal
// build runs the full count, which is what the test's claims (every round alike, a thousand
// rounds without an exception, digests of every seed) are about. A sanitizer build runs the
// smaller count: each round costs several times as much there, and what the sanitizers look
// for (a freed or overrun block, undefined arithmetic, a race) shows on the paths of the first
// rounds as readily as on the later repeats of the same paths.
constexpr int32_t soakDepth(int32_t full, int32_t sanitized) { return SANITIZED ? sanitized : full; }

}  // namespace test
