#pragma once

#include <exception>
#include <string_view>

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

}  // namespace kqm::veltra::util::diagnostics
