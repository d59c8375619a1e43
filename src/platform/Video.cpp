/*
 * Runs SDL video on one display thread and lets other threads hand work to it. The thread whose
 * start succeeds first becomes the display thread; it then calls pumpEvents or waitEvents, which
 * run posted tasks, pass events to Window and call the pump hooks, until its last stop. All of
 * this shares one VideoState behind a non-recursive lock, so tasks, hooks and window events are
 * run with the lock released and may call Video themselves. canStart and canShow may start SDL
 * early, and start then takes that over.
 */
#include "platform/Video.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Log.h"
#include "platform/Window.h"

namespace platform {

namespace {

struct VideoState {
    std::mutex lock;
    std::thread::id displayThread;
    // Nested starts of the display thread; 0 means that video is not running and displayThread
    // names no thread.
    int32_t starts = 0;
    // SDL video started by a check (canStart, canShow) and kept for the thread that opens the
    // first window, which takes it over instead of starting SDL video anew.
    bool kept = false;
    std::deque<std::function<void()>> tasks;
    std::vector<std::pair<uint64_t, std::function<bool()>>> hooks;
    // Ids are not reused, so a finished hook is removed by id even if the list has grown
    // meanwhile.
    uint64_t nextHook = 1;
    // The SDL event type that wakes a waiting pump when a task is queued.
    uint32_t wakeEvent = 0;
};

// Built at the first call, so it is ready even for callers that run during static initialization.
VideoState& state() {
    static VideoState s;
    return s;
}

// Starts SDL video on the calling thread; false with SDL's reason. SDL's own handlers would
// turn an interrupt into a quit event that nothing waits for.
bool startSdl(std::string& why) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    why = SDL_GetError();
    return false;
}

// Takes the whole queue under the lock and runs it without, so a task may post or query Video.
// Tasks that other threads queue meanwhile wait for the next round. A failing task is logged and
// the rest still run.
void runTasks() {
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> guard(state().lock);
        tasks.swap(state().tasks);
    }
    for (auto& task : tasks) {
        try {
            task();
        } catch (const std::exception& e) {
            logLine(Video::CNAME, "a display request failed: " + describe(e));
        }
    }
}

// Takes the lock through isDisplayThread, so callers must ask before they lock.
bool onDisplayThread(const char* caller) {
    if (Video::isDisplayThread()) return true;
    logLine(Video::CNAME, std::string(caller) + " called off the display thread; ignored");
    return false;
}

void dispatch(const SDL_Event& event) {
    // The wake event carries nothing; its work is done once it has ended the wait.
    if (event.type != state().wakeEvent) Window::dispatch(event);
}

// Calls copies of the hooks without the lock, so a hook may add another, which first runs in the
// next round. As each round copies afresh, state that a hook changes must sit behind a pointer or
// reference to last. A hook that returns false or throws is removed.
void runHooks() {
    std::vector<std::pair<uint64_t, std::function<bool()>>> hooks;
    {
        std::lock_guard<std::mutex> guard(state().lock);
        hooks = state().hooks;
    }
    std::vector<uint64_t> done;
    for (auto& [id, hook] : hooks) {
        bool keep = false;
        try {
            keep = hook();
        } catch (const std::exception& e) {
            logLine(Video::CNAME, "a pump hook failed and is dropped: " + describe(e));
        }
        if (!keep) done.push_back(id);
    }
    if (done.empty()) return;
    std::lock_guard<std::mutex> guard(state().lock);
    std::erase_if(state().hooks, [&](const auto& h) { return std::find(done.begin(), done.end(), h.first) != done.end(); });
}

}  // namespace

bool Video::canStart() {
    std::string why;
    return canStart(why);
}

bool Video::canStart(std::string& why) {
    std::lock_guard<std::mutex> guard(state().lock);
    VideoState& s = state();
    if (s.starts > 0 || s.kept) return true;
    if (!startSdl(why)) {
        logLine(CNAME, "SDL video cannot start: " + why);
        return false;
    }
    s.kept = true;
    return true;
}

bool Video::canShow(std::string& why) {
    std::lock_guard<std::mutex> guard(state().lock);
    VideoState& s = state();
    if (s.starts == 0 && !s.kept) {
        if (!startSdl(why)) {
            why = "SDL video cannot start: " + why;
            logLine(CNAME, why);
            return false;
        }
        s.kept = true;
    }
    const char* current = SDL_GetCurrentVideoDriver();
    const std::string driver = current ? current : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // SDL falls back to these drivers when it finds no display, and nothing would be seen. They
    // count as showing if SDL_VIDEODRIVER names the driver, in either case: with "DUMMY" set, the
    // dummy driver passes; with nothing set, it does not.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && SDL_strcasecmp(asked, driver.c_str()) == 0)) {
        // Undoes a start made by a check; one that start has taken over belongs to the display
        // thread and stays.
        if (s.kept) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            s.kept = false;
        }
        why = "no video driver finds one (SDL falls back to drawing " + driver + ", unseen)";
        logLine(CNAME, why);
        return false;
    }
    return true;
}

bool Video::start() {
    std::lock_guard<std::mutex> guard(state().lock);
    VideoState& s = state();
    if (s.starts > 0) {
        if (s.displayThread != std::this_thread::get_id()) {
            logLine(CNAME, "SDL video already runs on another thread");
            return false;
        }
        ++s.starts;
        return true;
    }
    std::string why;
    // The kept start becomes this one without a second SDL_InitSubSystem, so the single quit in
    // stop balances it.
    if (s.kept) {
        s.kept = false;
    } else if (!startSdl(why)) {
        logLine(CNAME, "SDL video cannot start: " + why);
        return false;
    }
    if (s.wakeEvent == 0) {
        // SDL returns -1 as unsigned when no event numbers are left; the first user event then
        // serves instead. The number is kept over later stops and starts.
        const uint32_t type = SDL_RegisterEvents(1);
        s.wakeEvent = type == static_cast<uint32_t>(-1) ? static_cast<uint32_t>(SDL_USEREVENT) : type;
    }
    s.displayThread = std::this_thread::get_id();
    s.starts = 1;
    return true;
}

void Video::stop() {
    if (!onDisplayThread("stop")) return;
    std::lock_guard<std::mutex> guard(state().lock);
    VideoState& s = state();
    // Two starts need two stops; only the last one drops the queue and shuts SDL video down.
    if (--s.starts > 0) return;
    if (!s.tasks.empty())
        logLine(CNAME, std::to_string(s.tasks.size()) + " display requests dropped as SDL video stops");
    s.tasks.clear();
    s.displayThread = std::thread::id();
    s.starts = 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Video::isRunning() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().starts > 0;
}

bool Video::isDisplayThread() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().starts > 0 && state().displayThread == std::this_thread::get_id();
}

// On the display thread the task runs at once, ahead of those queued; from other threads it is
// queued. True means that the request was accepted, even if the task then failed.
bool Video::post(std::function<void()> task, const char* caller) {
    {
        std::lock_guard<std::mutex> guard(state().lock);
        VideoState& s = state();
        if (s.starts == 0) {
            logLine(CNAME, std::string(caller) + ": no display thread; request dropped");
            return false;
        }
        if (s.displayThread != std::this_thread::get_id()) {
            // Queued before the wake event is pushed, so a pump woken by it finds the task. If the
            // push fails, the task still waits for the next pump.
            s.tasks.push_back(std::move(task));
            SDL_Event wake{};
            wake.type = s.wakeEvent;
            SDL_PushEvent(&wake);
            return true;
        }
    }
    // The lock's block has ended here, so the task may call Video again.
    try {
        task();
    } catch (const std::exception& e) {
        logLine(CNAME, std::string(caller) + " failed: " + describe(e));
    }
    return true;
}

void Video::pumpEvents() {
    if (!onDisplayThread("pumpEvents")) return;
    runTasks();
    SDL_Event event;
    while (SDL_PollEvent(&event)) dispatch(event);
    runHooks();
}

void Video::addPumpHook(std::function<bool()> hook) {
    std::lock_guard<std::mutex> guard(state().lock);
    VideoState& s = state();
    s.hooks.emplace_back(s.nextHook++, std::move(hook));
}

// A negative timeout counts as 0. After a timeout pumpEvents still runs, so hooks get their turn
// at least once per wait. The result is also true when just a wake event arrived.
bool Video::waitEvents(int32_t timeoutMs) {
    if (!onDisplayThread("waitEvents")) return false;
    SDL_Event event;
    const bool arrived = SDL_WaitEventTimeout(&event, timeoutMs < 0 ? 0 : timeoutMs) == 1;
    if (arrived) {
        // Tasks already queued run before the event that ended the wait is handled.
        runTasks();
        dispatch(event);
    }
    pumpEvents();
    return arrived;
}

// Works without running video, since SDL allows message boxes before it is initialised; while
// video runs, other threads are refused. The call blocks until the box closes, which keeps the
// c_str pointers valid.
bool Video::showMessage(const std::string& title, const std::string& message, const std::string& buttonLabel) {
    if (isRunning() && !isDisplayThread()) return false;
    const SDL_MessageBoxButtonData button{
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, buttonLabel.c_str()};
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_ERROR, nullptr, title.c_str(), message.c_str(), 1, &button, nullptr};
    int pressed = -1;
    return SDL_ShowMessageBox(&box, &pressed) == 0;
}

// Frees SDL's thread-local data for the calling thread, which SDL does by itself just for threads
// it created.
void Video::releaseThread() { SDL_TLSCleanup(); }

}  // namespace platform
