#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace platform {
class RefusalLog;
}

// The session framework writes its diagnostics straight to standard output, not to the game's
// debug log: a line naming where a failure was caught followed by its message, then the
// failure itself on a line of its own (the kind and the message; C++ keeps no stack trace).
// Lines written by several threads do not interleave.
namespace kqm::veltra::util::diagnostics {

// One line.
void printLine(std::string_view line);
// prefix + the failure's message, then the failure's kind and message.
void printException(std::string_view prefix, const std::exception& failure);
// For a failure of no known kind (caught by catch (...)): prefix + "unknown failure".
void printUnknownException(std::string_view prefix);

// The same for outside input refused from the source (an address, a sender's name), through
// the refusing place's own log of refusals: the same line for the same source at most once
// a second, its next printing counting those held back (platform::RefusalLog).
void printRefusal(platform::RefusalLog& refusals, const std::string& source, std::string_view line);
void printRefusal(platform::RefusalLog& refusals, const std::string& source, std::string_view prefix,
                  const std::exception& failure);

}  // namespace kqm::veltra::util::diagnostics
