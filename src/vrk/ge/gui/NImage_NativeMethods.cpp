/*
 * Passes each image operation to the native library with the handle in mThis as first argument.
 * The constructor obtains the handle and destroy gives it back, leaving 0 to mark a freed object.
 * No other method changes the handle, and none of the forwarders tests it for 0 before the call.
 */
#include "vrk/ge/gui/NImage_NativeMethods.h"

#include "platform/NativeGraphics.h"

namespace vrk::ge::gui {

NImage_NativeMethods::NImage_NativeMethods() : mThis(platform::n_imageConstructor()) {}

NImage_NativeMethods::~NImage_NativeMethods() { destroy(); }

void NImage_NativeMethods::destroy() {
    // Reading and clearing are one atomic step, so only one caller can receive the handle, even if
    // an explicit destroy and another run together. With handle 7, the first call gets 7 and frees
    // it; a second, or the destructor, gets 0 and frees nothing.
    const int32_t handle = mThis.exchange(0);
    if (handle != 0) platform::n_destructor(handle);
}

bool NImage_NativeMethods::doCreate(int32_t w, int32_t h) { return platform::n_create(mThis, w, h); }

void NImage_NativeMethods::setDrawMode(int32_t mode) { platform::n_setDrawMode(mThis, mode); }

void NImage_NativeMethods::setAntiAliased(bool on) { platform::n_setAntiAliased(mThis, on); }

void NImage_NativeMethods::doUnload() { platform::n_unload(mThis); }

void NImage_NativeMethods::doReload() { platform::n_reload(mThis); }

int32_t NImage_NativeMethods::getTotalWidth() { return platform::n_getTotalWidth(mThis); }

int32_t NImage_NativeMethods::getTotalHeight() { return platform::n_getTotalHeight(mThis); }

bool NImage_NativeMethods::contains(int32_t x, int32_t y) { return platform::n_contains(mThis, x, y); }

bool NImage_NativeMethods::loadTarga(const std::string& path) { return platform::n_loadTarga(mThis, path); }

bool NImage_NativeMethods::loadGIF(const std::string& path) { return platform::n_loadGIF(mThis, path); }

bool NImage_NativeMethods::loadJPEG(const std::string& path) { return platform::n_loadJPEG(mThis, path); }

bool NImage_NativeMethods::loadBMP(const std::string& path) { return platform::n_loadBMP(mThis, path); }

bool NImage_NativeMethods::loadR16(const std::string& path) { return platform::n_loadR16(mThis, path); }

bool NImage_NativeMethods::saveR16(const std::string& path) { return platform::n_saveR16(mThis, path); }

}  // namespace vrk::ge::gui
