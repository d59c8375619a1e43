#include "vrk/ge/util/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "vrk/ge/util/Debug.h"

namespace vrk::ge::util::Assert {

namespace {

void check(bool condition, const char* kind, const std::string& message) {
    if (condition) return;
    Debug::out(std::string(kind) + " [" + message + "] failed at:", DEBUG_LEVEL);
    Debug::out(Debug::dumpStack(), DEBUG_LEVEL);
    if (!mTerminate.load()) return;
    // Other threads may still run: the process ends without running static destructors
    // under them, after the log and the console are flushed.
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

void PreCondition(bool condition, const std::string& message) { check(condition, "Precondition", message); }
void Assert(bool condition, const std::string& message) { check(condition, "Assertion", message); }
void PostCondition(bool condition, const std::string& message) { check(condition, "Postcondition", message); }

}  // namespace vrk::ge::util::Assert
