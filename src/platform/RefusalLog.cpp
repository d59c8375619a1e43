/*
 * Decides whether a refusal's line is due and appends the count of repeats held back. The
 * limiter's key joins source and message, so the same message from two sources is limited
 * separately.
 */
#include "platform/RefusalLog.h"

#include <chrono>

namespace platform {

std::optional<std::string> RefusalLog::line(const std::string& source, std::string_view message, int64_t now) {
    std::string text(message);
    const SourceLimiter::Verdict verdict = mLimiter.pass(source + "\n" + text, now);
    if (!verdict.passed) return std::nullopt;
    if (verdict.heldBack > 0) {
        text += verdict.pooled ? " [" + std::to_string(verdict.heldBack) + " more refusals held back since the last line]"
                               : " [" + std::to_string(verdict.heldBack) + " more from " + source + " since the last line]";
    }
    return text;
}

std::optional<std::string> RefusalLog::line(const std::string& source, std::string_view message) {
    // A steady clock does not jump when the system time is set, so the interval holds.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return line(source, message, std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace platform
