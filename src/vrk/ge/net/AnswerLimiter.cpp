/*
 * Keeps a ring of answer times for each source and grants another answer only while the ring has
 * room or once its oldest entry has aged out of the window.
 */
#include "vrk/ge/net/AnswerLimiter.h"

#include <iterator>

namespace vrk::ge::net {

bool AnswerLimiter::allow(const std::string& source, int64_t now) {
    auto found = mSources.find(source);
    if (found == mSources.end()) {
        if (mSources.size() >= MAX_SOURCES) forgetOld(now);
        if (mSources.size() >= MAX_SOURCES) return false;
        found = mSources.emplace(source, Answers{}).first;
    }
    Answers& answers = found->second;
    // Until the ring is full, next equals count; afterwards it marks the oldest slot. Answers at
    // 0, 10, 20 and 30 refuse 999 and allow 1000.
    if (answers.count == MAX_ANSWERS) {
        // The oldest of the last MAX_ANSWERS answers must have left the window.
        if (now - answers.times[static_cast<size_t>(answers.next)] < WINDOW_MSEC) return false;
    } else {
        ++answers.count;
    }
    answers.times[static_cast<size_t>(answers.next)] = now;
    answers.next = (answers.next + 1) % MAX_ANSWERS;
    answers.last = now;
    return true;
}

void AnswerLimiter::forgetOld(int64_t now) {
    for (auto it = mSources.begin(); it != mSources.end();) {
        it = now - it->second.last >= WINDOW_MSEC ? mSources.erase(it) : std::next(it);
    }
}

}  // namespace vrk::ge::net
