/*
 * Forwards each sound operation to the native library with the handle that the constructor
 * obtained. The handle stays the same until destroy frees it and sets it to 0.
 */
#include "vrk/ge/gui/NSound_NativeMethods.h"

#include "platform/NativeAudio.h"
#include "platform/NativeGraphics.h"

namespace vrk::ge::gui {

NSound_NativeMethods::NSound_NativeMethods() : mThis(platform::n_soundConstructor()) {}

NSound_NativeMethods::~NSound_NativeMethods() { destroy(); }

void NSound_NativeMethods::destroy() {
    // The destructor calls destroy too, so after an explicit destroy it arrives here with 0 and
    // must not free the handle again. Test and reset are separate steps on a plain integer, so
    // calls must not overlap.
    if (mThis == 0) return;
    platform::n_destructor(mThis);
    mThis = 0;
}

bool NSound_NativeMethods::doUnload() { return platform::n_soundUnload(mThis); }
bool NSound_NativeMethods::doReload() { return platform::n_soundReload(mThis); }
void NSound_NativeMethods::play(float volume, int32_t loops) { platform::n_play(mThis, volume, loops); }
void NSound_NativeMethods::stop() { platform::n_stop(mThis); }
float NSound_NativeMethods::getDuration() { return platform::n_getDuration(mThis); }
bool NSound_NativeMethods::isPlaying() { return platform::n_isPlaying(mThis); }
bool NSound_NativeMethods::loadWAV(const std::string& path) { return platform::n_loadWAV(mThis, path); }
bool NSound_NativeMethods::loadAU(const std::string& path) { return platform::n_loadAU(mThis, path); }
bool NSound_NativeMethods::saveWAV(const std::string& path) { return platform::n_saveWAV(mThis, path); }

}  // namespace vrk::ge::gui
