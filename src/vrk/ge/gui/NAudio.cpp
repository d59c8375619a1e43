/*
 * Gates sound requests and passes them on. A play or stop goes to the sound object itself, which
 * is handed this device and calls back into it, while the CD calls go to the native wrapper that
 * init makes. Until init has run there is no wrapper, so CD commands do nothing and CD queries
 * answer 0 or false.
 */
#include "vrk/ge/gui/NAudio.h"

#include "vrk/ge/gui/Audible.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

NAudio::NAudio() = default;

NAudio::~NAudio() = default;

bool NAudio::init(platform::Container* parent) {
    mInitialized = false;
    VRKAudio::init(parent);
    // Made on the first init and kept: a later init uses the same wrapper, and one that destroy
    // has released still has handle 0.
    if (!mNative) mNative = std::make_unique<NAudio_NativeMethods>();
    // The output needs no window, so no window handle is passed.
    mInitialized = mNative->init(0);
    if (!mInitialized) VRK_DEBUG(CNAME, 0, "init(): no audio output; the game goes on silent");
    return mInitialized;
}

void NAudio::destroy() {
    if (mNative) mNative->destroy();
}

void NAudio::playAudible(Audible* a, int32_t loops) {
    if (mAudioEnabled && a) a->play(*this, mMasterVolume, loops);
}

// The volumes multiply: master 0.5 and volume 0.5 play at 0.25.
void NAudio::playAudible(Audible* a, float volume, int32_t loops) {
    if (mAudioEnabled && a) a->play(*this, mMasterVolume * volume, loops);
}

// The four trailing floats are ignored, so this plays exactly as the three-argument form does.
void NAudio::playAudible(Audible* a, float volume, int32_t loops, float, float, float, float) {
    playAudible(a, volume, loops);
}

void NAudio::stopAudible(Audible* a) {
    if (mAudioEnabled && a) a->stop(*this);
}

void NAudio::playCDTrack(int32_t track, int32_t mode) {
    if (mNative) mNative->playCDTrack(track, mode);
}
void NAudio::playRandomCDTrack(int32_t mode) {
    if (mNative) mNative->playRandomCDTrack(mode);
}
void NAudio::stopCD() {
    if (mNative) mNative->stopCD();
}
void NAudio::setCDTrackFinished() {
    if (mNative) mNative->setCDTrackFinished();
}
int32_t NAudio::getCDDeviceID() { return mNative ? mNative->getCDDeviceID() : 0; }
bool NAudio::isPlayingCD() { return mNative && mNative->isPlayingCD(); }
void NAudio::setCDVolume(int32_t volume) {
    if (mNative) mNative->setCDVolume(volume);
}
bool NAudio::isCDMuted() { return mNative && mNative->isCDMuted(); }
void NAudio::setCDMuted(bool muted) {
    if (mNative) mNative->setCDMuted(muted);
}
int32_t NAudio::numCDTracks() { return mNative ? mNative->numCDTracks() : 0; }
void NAudio::setCDTrackOffset(int32_t offset) {
    if (mNative) mNative->setCDTrackOffset(offset);
}
int32_t NAudio::getCDTrackOffset() { return mNative ? mNative->getCDTrackOffset() : 0; }

}  // namespace vrk::ge::gui
