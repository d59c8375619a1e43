#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SourceLimiter.h"

namespace platform {

// The lines about refused outside input (junk datagrams, lengths past a cap, forged senders)
// that one place of refusal writes: the same line for the same source (an address, a peer's
// name) at most once a second. A repeat within the second after its last writing is only
// counted, and its next writing ends with the count. Lines beyond the table's room share one
// writing a second, so that a flood of varied lines or forged addresses writes no more. A
// count whose line is not repeated later is not written. The caller writes the line to its
// own log. Locked: any thread may use it.
class RefusalLog {
public:
    static constexpr int64_t INTERVAL_MSEC = 1000;
    static constexpr size_t MAX_LINES = 16;

    RefusalLog() = default;
    RefusalLog(const RefusalLog&) = delete;
    RefusalLog& operator=(const RefusalLog&) = delete;

    // The line to write for a refusal from the source at now (milliseconds): the message,
    // followed by " [N more from <source> since the last line]" when repeats were held back
    // (" [N more refusals held back since the last line]" for the shared writing). None while
    // the same message from the source was written within the interval.
    std::optional<std::string> line(const std::string& source, std::string_view message, int64_t now);
    // The same at the time of the machine's steady clock.
    std::optional<std::string> line(const std::string& source, std::string_view message);

private:
    SourceLimiter mLimiter{1, INTERVAL_MSEC, MAX_LINES, true};
};

}  // namespace platform
