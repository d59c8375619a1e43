/*
 * Ties one native audio object to the life of a C++ object. The constructor obtains the handle,
 * the operations pass it on, and destroy gives it back through the general native destructor. Only
 * destroy tests the handle: after it, the other forwarding calls hand 0 to the natives.
 */
#include "vrk/ge/gui/NAudio_NativeMethods.h"

#include "platform/NativeAudio.h"
#include "platform/NativeGraphics.h"

namespace vrk::ge::gui {

NAudio_NativeMethods::NAudio_NativeMethods() : mThis(platform::n_audioConstructor()) {}

NAudio_NativeMethods::~NAudio_NativeMethods() { destroy(); }

void NAudio_NativeMethods::destroy() {
    if (mThis == 0) return;
    platform::n_destructor(mThis);
    // Cleared so that the destructor's own call stops at the test above instead of freeing the
    // same handle twice.
    mThis = 0;
}

// The native's answer goes back unchanged; NAudio keeps it as mInitialized.
bool NAudio_NativeMethods::init(int32_t windowHandle) { return platform::n_audioInit(mThis, windowHandle); }
void NAudio_NativeMethods::playCDTrack(int32_t, int32_t) {}
void NAudio_NativeMethods::playRandomCDTrack(int32_t mode) { platform::n_playRandomCDTrack(mThis, mode); }
void NAudio_NativeMethods::stopCD() { platform::n_stopCD(mThis); }
void NAudio_NativeMethods::setCDTrackFinished() { platform::n_setCDTrackFinished(mThis); }
int32_t NAudio_NativeMethods::getCDDeviceID() { return platform::n_getCDDeviceID(mThis); }
bool NAudio_NativeMethods::isPlayingCD() { return platform::n_isPlayingCD(mThis); }
void NAudio_NativeMethods::setCDVolume(int32_t volume) { platform::n_setCDVolume(mThis, volume); }
bool NAudio_NativeMethods::isCDMuted() { return platform::n_isCDMuted(mThis); }
void NAudio_NativeMethods::setCDMuted(bool muted) { platform::n_setCDMuted(mThis, muted); }
int32_t NAudio_NativeMethods::numCDTracks() { return platform::n_numCDTracks(mThis); }
void NAudio_NativeMethods::setCDTrackOffset(int32_t offset) { platform::n_setCDTrackOffset(mThis, offset); }
int32_t NAudio_NativeMethods::getCDTrackOffset() { return platform::n_getCDTrackOffset(mThis); }

}  // namespace vrk::ge::gui
