#pragma once

#include <atomic>
#include <cstdint>

namespace platform {
class Window;
}

namespace vrk::ge {

// The main window's handles, which the native screen needs to open the display: the
// window handle (the layer's instance number of the main window until the screen opens it,
// then its SDL window id) and the instance handle (the instance number that the screen
// opens). Both are 0 until known. Everything is static; the handles may be read and
// written from any thread.
class WindowsEnvironment {
public:
    static constexpr const char* CNAME = "WindowsEnvironment";
    static constexpr bool DB = true;
    static constexpr const char* PRODUCT_TITLE = "zorvanegames";

    WindowsEnvironment() = delete;

    // Gives the frame the product title and finds its handles by that title. True when
    // both are found, which needs SDL video to be able to start; false, with the window
    // handle 0 and the instance handle unchanged, otherwise. A failure prints its stack
    // trace on the error output and gives false.
    static bool init(platform::Window* frame);
    static int32_t getHWND() { return mHWND.load(); }
    static void setHWND(int32_t handle) { mHWND.store(handle); }
    static int32_t getHINSTANCE() { return mHINSTANCE.load(); }

    static void monitorSystem();
    // The registry's suspend and resume.
    static void suspend();
    static void resume();
    // Logs "dumpMsg() MSG: <message> WPARAM: <wParam> LPARAM: <lParam>" at level 0.
    static void dumpMsg(int32_t message, int32_t wParam, int32_t lParam);

private:
    static inline std::atomic<int32_t> mHWND{0};
    static inline std::atomic<int32_t> mHINSTANCE{0};
};

}  // namespace vrk::ge
