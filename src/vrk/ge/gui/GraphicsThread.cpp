/*
 * Drives the display from a loop on the calling thread that runs while mIsRunning is set; init
 * must come before start because it supplies the display buffer.
 */
#include "vrk/ge/gui/GraphicsThread.h"

#include <exception>

#include "platform/Exceptions.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

void GraphicsThread::init(DisplayBuffer* displayBuffer, int64_t frameSleep) {
    mIsRunning.store(false);
    // This is what clears an earlier shutdown; start leaves the flag as it is.
    mShutdown.store(false);
    mDisplayBuffer = displayBuffer;
    mFrameSleep = frameSleep;
    mLocalTime.store(0);
}

void GraphicsThread::start() {
    if (!mShutdown.load()) mIsRunning.store(true);
    run();
}

void GraphicsThread::run() {
    while (mIsRunning.load()) runOnce();
}

void GraphicsThread::runOnce() {
    if (!mDisplayBuffer) return;
    try {
        mDisplayBuffer->notifyFrameListeners(mLocalTime.load());
        mDisplayBuffer->draw();
        const int32_t current = mDisplayBuffer->getMillisecondsPerFrame();
        const int64_t period = current > 0 ? current : mFrameSleep;
        mDisplayBuffer->waitFrame(static_cast<int32_t>(period));
        // A pass that throws before this line leaves the time unchanged, so the listeners get the
        // same time again.
        mLocalTime.fetch_add(period);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "run() Exception: " + platform::describe(e));
    }
}

}  // namespace vrk::ge::gui
