/*
 * Builds each diagnostic as one complete text and writes it to standard output under a single
 * process-wide lock. The refusal variants first ask the caller's RefusalLog for the text and print
 * nothing when it gives none.
 */
#include "kqm/veltra/util/Diagnostics.h"

#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Exceptions.h"
#include "platform/RefusalLog.h"

namespace kqm::veltra::util::diagnostics {

namespace {
std::mutex& outputLock() {
    // Made on first use, so printing also works while other static objects are still being
    // constructed.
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
    // Both lines go out in one call; with two calls another thread's line could fall between them.
    printLines(std::string(prefix) + failure.what() + "\n" + platform::describe(failure) + "\n");
}

void printUnknownException(std::string_view prefix) { printLine(std::string(prefix) + "unknown failure"); }

void printRefusal(platform::RefusalLog& refusals, const std::string& source, std::string_view line) {
    if (const std::optional<std::string> text = refusals.line(source, line)) printLine(*text);
}

void printRefusal(platform::RefusalLog& refusals, const std::string& source, std::string_view prefix,
                  const std::exception& failure) {
    // The log sees only the prefix and message; the description is built once the line is let
    // through.
    if (const std::optional<std::string> text = refusals.line(source, std::string(prefix) + failure.what()))
        printLines(*text + "\n" + platform::describe(failure) + "\n");
}

}  // namespace kqm::veltra::util::diagnostics
