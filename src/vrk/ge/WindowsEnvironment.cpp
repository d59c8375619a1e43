/*
 * Finds the main window's two handles by its title, keeps them in atomics for other threads, and
 * passes suspend, resume and monitoring on to the registry and the native layer.
 */
#include "vrk/ge/WindowsEnvironment.h"

#include <exception>
#include <iostream>
#include <string>

#include "platform/NativeScreen.h"
#include "platform/Window.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

bool WindowsEnvironment::init(platform::Window* frame) {
    try {
        if (!frame) return false;
        frame->setTitle(PRODUCT_TITLE);
        // The title must be set first, because the window is looked up by it; a result of 0 is
        // stored too, so an old handle does not survive a failed look-up.
        setHWND(platform::n_getHWND(PRODUCT_TITLE));
        const int32_t handle = getHWND();
        if (handle == 0) return false;
        mHINSTANCE.store(platform::n_getHINSTANCE(handle));
        return getHINSTANCE() != 0;
    } catch (const std::exception& e) {
        std::cerr << util::Debug::getStackTrace(e) << "\n";
        return false;
    }
}

void WindowsEnvironment::monitorSystem() { platform::n_monitorSystem(); }

void WindowsEnvironment::suspend() { Mgr::suspend(); }

void WindowsEnvironment::resume() { Mgr::resume(); }

void WindowsEnvironment::dumpMsg(int32_t message, int32_t wParam, int32_t lParam) {
    VRK_DEBUG(CNAME, 0,
              "dumpMsg() MSG: " + std::to_string(message) + " WPARAM: " + std::to_string(wParam) +
                  " LPARAM: " + std::to_string(lParam));
}

}  // namespace vrk::ge
