/*
 * Limits how often a source passes by a sliding window over its last pass times. Under the lock,
 * pass finds or makes the source's entry and take decides on it, or on the shared pool. A new
 * source that meets a full table first triggers forgetOld.
 */
#include "platform/SourceLimiter.h"

#include <algorithm>
#include <iterator>

namespace platform {

// At least 1, since take indexes times and divides by mPerWindow.
SourceLimiter::SourceLimiter(int32_t perWindow, int64_t windowMillis, size_t maxSources, bool poolWhenFull)
    : mPerWindow(static_cast<size_t>(std::max(perWindow, 1))),
      mWindow(windowMillis),
      mMaxSources(maxSources),
      mPoolWhenFull(poolWhenFull) {}

SourceLimiter::Verdict SourceLimiter::pass(const std::string& source, int64_t now) {
    const std::lock_guard<std::mutex> held(mLock);
    auto found = mSources.find(source);
    if (found == mSources.end()) {
        if (mSources.size() >= mMaxSources) forgetOld(now);
        if (mSources.size() >= mMaxSources) {
            if (!mPoolWhenFull) return {};
            Verdict verdict = take(mPool, now);
            verdict.pooled = true;
            return verdict;
        }
        found = mSources.emplace(source, Passes{}).first;
    }
    return take(found->second, now);
}

SourceLimiter::Verdict SourceLimiter::take(Passes& passes, int64_t now) {
    if (!passes.times.empty() && now < passes.last) {
        passes.times.clear();
        passes.next = 0;
    }
    // With perWindow 2 and a window of 1000, passes at 0 and 300 fill times; 900 is refused
    // against 0, while 1000 passes, replaces 0 and moves next to 300.
    if (passes.times.size() < mPerWindow) {
        passes.times.push_back(now);
    } else {
        // The oldest of the last perWindow passes must have left the window.
        if (now - passes.times[passes.next] < mWindow) {
            ++passes.refused;
            return {};
        }
        passes.times[passes.next] = now;
        passes.next = (passes.next + 1) % mPerWindow;
    }
    passes.last = now;
    const Verdict verdict{true, passes.refused, false};
    passes.refused = 0;
    return verdict;
}

void SourceLimiter::forgetOld(int64_t now) {
    for (auto it = mSources.begin(); it != mSources.end();) {
        // Refused tries leave last alone, so they do not keep an entry from ageing out.
        it = now - it->second.last >= mWindow || now < it->second.last ? mSources.erase(it) : std::next(it);
    }
}

}  // namespace platform
