#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// How often one source (an address, a peer's name) gets something done: at most perWindow
// times in any windowMillis. It bounds the answers that datagrams with a forged source could
// aim at a third machine, and the lines that a flood of refused input would write.
//
// A source's tries that are refused are counted, and its next pass reports how many there
// were since the one before. The table keeps at most maxSources sources; a source that has
// not passed within the window may be forgotten (with its count) to make room. While the
// table is full of sources that passed within the window, a new source is refused without
// being counted or, when pooling is on, counted under one entry that all such sources share.
// A time earlier than the source's last pass (the clock was set back) starts its window
// afresh. Locked: any thread may use it.
class SourceLimiter {
public:
    struct Verdict {
        bool passed = false;
        int64_t heldBack = 0;  // on a pass: the refused tries since the previous pass
        bool pooled = false;   // counted under the shared entry of new sources
    };

    SourceLimiter(int32_t perWindow, int64_t windowMillis, size_t maxSources, bool poolWhenFull = false);
    SourceLimiter(const SourceLimiter&) = delete;
    SourceLimiter& operator=(const SourceLimiter&) = delete;

    // Whether the source may pass at the time (ms); a pass counts toward its window.
    Verdict pass(const std::string& source, int64_t now);
    bool allow(const std::string& source, int64_t now) { return pass(source, now).passed; }

private:
    // The times of a source's last passes, the oldest at next once perWindow are held.
    struct Passes {
        std::vector<int64_t> times;
        size_t next = 0;
        int64_t last = 0;
        int64_t refused = 0;
    };
    Verdict take(Passes& passes, int64_t now);
    void forgetOld(int64_t now);

    const size_t mPerWindow;
    const int64_t mWindow;
    const size_t mMaxSources;
    const bool mPoolWhenFull;
    std::mutex mLock;  // guards the tables
    std::map<std::string, Passes> mSources;
    Passes mPool;
};

}  // namespace platform
