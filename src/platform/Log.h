#pragma once

#include <string_view>

namespace platform {

// The platform layer's failure log: one line "cname: message" on the standard output, where
// the program's own log writes too. The layer sits below that log and cannot reach it, so
// it reports refusals (bad files, unknown handles) here. Lines written by several threads
// do not interleave.
void logLine(std::string_view cname, std::string_view message);

}  // namespace platform
