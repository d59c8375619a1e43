/*
 * Plays, stops and loads a sound through its own native sound, turning to the audio device only to
 * stop a CD sound. A successful load also copies the native duration into mDuration.
 */
#include "vrk/ge/gui/NSound.h"

#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

void NSound::stop(VRKAudio& audio) {
    if (getSoundType() == CD_SOUND) stopCD(audio);
    else mNative.stop();
}

bool NSound::loadWAV(const std::string& path) {
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "loadWAV()  IN");
    const bool loaded = mNative.loadWAV(path);
    // Asked for only after a successful load; a failed one leaves the earlier mDuration in place.
    if (loaded) mDuration = mNative.getDuration();
    if (DB && loaded) VRK_DEBUG(CNAME, DEBUG_LEVEL, "mNative.loadWAV() returned true");
    if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "loadWAV()  OUT");
    return loaded;
}

bool NSound::loadAU(const std::string& path) {
    const bool loaded = mNative.loadAU(path);
    if (loaded) mDuration = mNative.getDuration();
    return loaded;
}

void NSound::playLoaded(VRKAudio&, float volume, int32_t loops) {
    // A sound whose load failed has nothing to play.
    if (hasLoadFailed()) return;
    mNative.play(volume, loops);
}

}  // namespace vrk::ge::gui
