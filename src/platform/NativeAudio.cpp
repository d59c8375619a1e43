/*
 * Hands out handles for audio devices and sounds and turns each native call into a call on the
 * object behind its handle. A lookup goes through device() or sound(), whose shared pointer is
 * empty when the handle is refused; the native then gives its neutral answer. Devices hold one
 * share of the mixer each, taken by open() and given back by the destructor. The CD settings are
 * plain values under the device's lock, while the sound calls take no lock here and go straight to
 * NativeSound.
 */
#include "platform/NativeAudio.h"

#include <memory>
#include <mutex>

#include "platform/Log.h"
#include "platform/Mixer.h"
#include "platform/NativeHandles.h"
#include "platform/NativeSound.h"

namespace platform {

namespace {

constexpr const char* CNAME = "NativeAudio";

// The audio device: its share of the mixer, and the CD settings it was given.
class AudioDevice : public NativeObject {
public:
    // Gives back the mixer share only if open() got one, so opens and closes stay paired and other
    // devices keep their output. No lock is needed: the last reference is already gone.
    ~AudioDevice() override {
        if (mOpened) Mixer::getInstance().close();
    }
    // Takes at most one mixer share per device, however often it is called. A failed attempt
    // leaves mOpened false, so the next call tries again.
    bool open() {
        std::lock_guard<std::mutex> guard(mLock);
        if (!mOpened) mOpened = Mixer::getInstance().open();
        return mOpened;
    }

    // Guards the fields below once the device can be reached by handle.
    std::mutex mLock;
    bool mOpened = false;
    int32_t mCDVolume = 0;
    bool mCDMuted = false;
    int32_t mCDTrackOffset = 0;
};

// The returned pointer keeps the device alive for the whole call, even if another thread frees the
// handle meanwhile.
std::shared_ptr<AudioDevice> device(int32_t self, const char* caller) {
    return NativeHandles::getInstance().get<AudioDevice>(self, caller);
}

std::shared_ptr<NativeSound> sound(int32_t self, const char* caller) {
    return NativeHandles::getInstance().get<NativeSound>(self, caller);
}

// The flag is shared by all devices, so the message appears once per run, not once per device.
void noCDDevice() {
    static std::once_flag told;
    std::call_once(told, [] { logLine(CNAME, "there is no CD-audio device: CD tracks are not played"); });
}

}  // namespace

int32_t n_audioConstructor() { return NativeHandles::getInstance().add(std::make_shared<AudioDevice>()); }

bool n_audioInit(int32_t self, int32_t /*windowHandle*/) {
    auto d = device(self, "n_init");
    return d && d->open();
}

void n_playCDTrack(int32_t self, int32_t /*track*/, int32_t /*mode*/) {
    if (device(self, "n_playCDTrack")) noCDDevice();
}

void n_playRandomCDTrack(int32_t self, int32_t /*mode*/) {
    if (device(self, "n_playRandomCDTrack")) noCDDevice();
}

// The lookup result is dropped on purpose: the call is made only so that a bad handle is refused
// and logged.
void n_stopCD(int32_t self) { device(self, "n_stopCD"); }

void n_setCDTrackFinished(int32_t self) { device(self, "n_setCDTrackFinished"); }

int32_t n_getCDDeviceID(int32_t self) {
    device(self, "n_getCDDeviceID");
    return 0;
}

bool n_isPlayingCD(int32_t self) {
    device(self, "n_isPlayingCD");
    return false;
}

void n_setCDVolume(int32_t self, int32_t volume) {
    if (auto d = device(self, "n_setCDVolume")) {
        std::lock_guard<std::mutex> guard(d->mLock);
        d->mCDVolume = volume;
    }
}

bool n_isCDMuted(int32_t self) {
    auto d = device(self, "n_isCDMuted");
    if (!d) return false;
    std::lock_guard<std::mutex> guard(d->mLock);
    return d->mCDMuted;
}

void n_setCDMuted(int32_t self, bool muted) {
    if (auto d = device(self, "n_setCDMuted")) {
        std::lock_guard<std::mutex> guard(d->mLock);
        d->mCDMuted = muted;
    }
}

int32_t n_numCDTracks(int32_t self) {
    device(self, "n_numCDTracks");
    return 0;
}

void n_setCDTrackOffset(int32_t self, int32_t offset) {
    if (auto d = device(self, "n_setCDTrackOffset")) {
        std::lock_guard<std::mutex> guard(d->mLock);
        d->mCDTrackOffset = offset;
    }
}

int32_t n_getCDTrackOffset(int32_t self) {
    auto d = device(self, "n_getCDTrackOffset");
    if (!d) return 0;
    std::lock_guard<std::mutex> guard(d->mLock);
    return d->mCDTrackOffset;
}

int32_t n_soundConstructor() { return NativeHandles::getInstance().add(std::make_shared<NativeSound>()); }

// The && keeps load from being reached through an empty pointer; the natives below that return
// bool use the same form.
bool n_loadWAV(int32_t self, const std::string& path) {
    auto s = sound(self, "n_loadWAV");
    return s && s->load(path, SoundFormat::WAV);
}

bool n_loadAU(int32_t self, const std::string& path) {
    auto s = sound(self, "n_loadAU");
    return s && s->load(path, SoundFormat::AU);
}

bool n_soundUnload(int32_t self) {
    auto s = sound(self, "n_unload");
    return s && s->unload();
}

bool n_soundReload(int32_t self) {
    auto s = sound(self, "n_reload");
    return s && s->reload();
}

void n_play(int32_t self, float volume, int32_t loops) {
    if (auto s = sound(self, "n_play")) s->play(volume, loops);
}

void n_stop(int32_t self) {
    if (auto s = sound(self, "n_stop")) s->stop();
}

bool n_isPlaying(int32_t self) {
    auto s = sound(self, "n_isPlaying");
    return s && s->isPlaying();
}

float n_getDuration(int32_t self) {
    auto s = sound(self, "n_getDuration");
    return s ? s->getDuration() : 0.0f;
}

bool n_saveWAV(int32_t self, const std::string& path) {
    auto s = sound(self, "n_saveWAV");
    return s && s->saveWAV(path);
}

}  // namespace platform
