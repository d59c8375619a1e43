#include "kqm/veltra/util/Diagnostics.h"

#include <iostream>
#include <mutex>
#include <string>

#include "platform/Exceptions.h"

namespace kqm::veltra::util::diagnostics {

namespace {
std::mutex& outputLock() {
    static std::mutex lock;
    return lock;
}

void printLines(const std::string& text) {
    const std::lock_guard<std::mutex> held(outputLock());
    std::cout << text << std::flush;
}
}  // namespace

void printLine(std::string_view line) { printLines(std::string(line) + "\n"); }

void printException(std::string_view prefix, const std::exception& failure) {
    printLines(std::string(prefix) + failure.what() + "\n" + platform::describe(failure) + "\n");
}

void printUnknownException(std::string_view prefix) { printLine(std::string(prefix) + "unknown failure"); }

}  // namespace kqm::veltra::util::diagnostics
