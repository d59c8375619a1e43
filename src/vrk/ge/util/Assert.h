#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace vrk::ge::util {

// Precondition, assertion and postcondition checks. A false condition logs, at level
// DEBUG_LEVEL, "Precondition [" + message + "] failed at:" (or "Assertion [", or
// "Postcondition [") and then the current call stack as a second line (Debug::dumpStack);
// while mTerminate is set it then ends the process with status 1. A true condition does
// nothing. Nothing in the program calls them.
//
// A namespace rather than a class: a class cannot have an operation named after itself,
// and the checks keep their names (Assert::Assert).
namespace Assert {

inline std::atomic<bool> mTerminate{false};
inline constexpr int32_t DEBUG_LEVEL = 1;

void PreCondition(bool condition, const std::string& message);
void Assert(bool condition, const std::string& message);
void PostCondition(bool condition, const std::string& message);

}  // namespace Assert

}  // namespace vrk::ge::util
