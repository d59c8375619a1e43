#pragma once

#include <atomic>
#include <cstdint>

namespace vrk::ge::gui {

class DisplayBuffer;

// The frame loop. start runs it on the calling thread (the display thread) until shutdown:
// each pass tells the frame listeners the frame time, redraws, waits one frame period for
// window events and advances the frame time by that period. The period is the display
// buffer's current one, read each pass, so segment changes take effect at the next frame;
// the period given to init serves until the display buffer has one. A failing pass is
// logged and the loop goes on.
//
// Threads: shutdown may come from any thread; the pass in progress completes.
class GraphicsThread {
public:
    static constexpr const char* CNAME = "GraphicsThread";
    static constexpr bool DB = true;

    void init(DisplayBuffer* displayBuffer, int64_t frameSleep);
    void start();
    void run();
    // Ends the loop; a shutdown between init and start keeps start from looping.
    void shutdown() {
        mShutdown.store(true);
        mIsRunning.store(false);
    }
    bool isRunning() const { return mIsRunning.load(); }
    int64_t getLocalTime() const { return mLocalTime.load(); }
    // One pass of the loop.
    void runOnce();

private:
    DisplayBuffer* mDisplayBuffer = nullptr;
    int64_t mFrameSleep = 0;
    std::atomic<int64_t> mLocalTime{0};
    std::atomic<bool> mIsRunning{false};
    std::atomic<bool> mShutdown{false};
};

}  // namespace vrk::ge::gui
