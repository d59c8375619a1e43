#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// SDL video and its one thread. SDL video is used by one thread, the display thread, which
// alone makes SDL video calls once it has started: it opens and closes the windows,
// presents, and pumps the events. Other threads hand their screen requests to it with post;
// the display thread runs them when it next pumps (a waiting pump is woken), so no SDL video
// call is ever made on two threads.
//
// SDL video is started once for a display: a check that starts it (canStart, canShow)
// keeps it, unused, and the thread that opens the first window takes it over as the
// display thread. The windows thus open on the very driver and display connection that the
// check found. Starting SDL video again instead would disconnect from the display first,
// and an X server that loses its last client resets itself: a connection made during the
// reset is dropped, and SDL would then choose its offscreen driver, unseen.
//
// start and stop are counted (each open window holds one start); the last stop quits SDL
// video and forgets the display thread, dropping any request still queued. The video
// driver comes from SDL's own setting (the SDL_VIDEODRIVER environment variable), so
// tests choose the dummy driver before the first start. SDL's signal handlers are not
// installed: an interrupt ends the program as usual.
//
// Every operation may be called from any thread; those marked "display thread" do nothing
// (logged) elsewhere.
class Video {
public:
    static constexpr const char* CNAME = "Video";

    // True when SDL video runs or is kept, or when it can start: it is then started on the
    // calling thread and kept for the display thread to come.
    static bool canStart();
    // The same; when it cannot, why holds SDL's reason.
    static bool canStart(std::string& why);
    // canStart, and the driver shows its windows to somebody: SDL falls back to its
    // offscreen driver when it finds no display, which counts as none unless the
    // SDL_VIDEODRIVER environment variable asked for it (as the tests do with it and with
    // the dummy driver). When it cannot, why says why, and no start is kept.
    static bool canShow(std::string& why);
    // Makes the calling thread the display thread, with the start a check kept or else a
    // new one, or counts one more start on the display thread. False, logged, when SDL
    // video cannot start or runs on another thread.
    static bool start();
    // Display thread: counts one start off; the last quits SDL video.
    static void stop();
    static bool isRunning();
    // Frees what SDL keeps for the calling thread; a thread that ran SDL video calls it
    // before it ends.
    static void releaseThread();
    static bool isDisplayThread();

    // Runs the task on the display thread: at once when called there, else queued for the
    // next pump. False, with the task dropped and logged, while no display thread exists.
    // A task that throws is logged and the others still run.
    static bool post(std::function<void()> task, const char* caller);

    // Work that the display thread does at every pump, after the queued tasks and the
    // events: a window that draws itself when its content changed (the debug window) checks
    // here, so that whatever other threads change shows at the next pump, and nothing of
    // theirs waits for the display thread. Hooks run in the order added, outside every lock
    // of this class; one that returns false (or throws, logged) is dropped. A hook added
    // while no display thread exists waits for the next one; the last stop keeps them.
    static void addPumpHook(std::function<bool()> hook);

    // Display thread: runs the queued tasks, hands every pending SDL event to the window it
    // belongs to (Window::dispatch), then runs the pump hooks.
    static void pumpEvents();
    // Display thread: waits up to timeoutMs for an event or a posted task, then pumps as
    // pumpEvents. True when anything arrived.
    static bool waitEvents(int32_t timeoutMs);

    // Shows a message box with one button and returns once it is pressed: true then; false
    // at once when no box can be shown here (no display, or SDL video runs on another
    // thread).
    static bool showMessage(const std::string& title, const std::string& message, const std::string& buttonLabel);
};

}  // namespace platform
