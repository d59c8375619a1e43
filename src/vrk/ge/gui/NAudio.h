#pragma once

#include <memory>

#include "vrk/ge/gui/NAudio_NativeMethods.h"
#include "vrk/ge/gui/VRKAudio.h"

namespace vrk::ge::gui {

// The audio device of native mode, on the native library's audio device (SDL2_mixer). While
// sound is on, plays and stops go to the sound with the master volume (times the caller's
// volume); while it is off they do nothing. The CD operations forward to the native device,
// which has no CD tracks. init is false when the output did not open: the program then
// goes on silent. The native device is released once, by destroy or at the latest by the
// destructor.
class NAudio : public VRKAudio {
public:
    static constexpr const char* CNAME = "NAudio";
    static constexpr bool DB = true;

    NAudio();
    ~NAudio() override;

    bool init(platform::Container* parent) override;
    void destroy() override;

    void playAudible(Audible* a, int32_t loops) override;
    void playAudible(Audible* a, float volume, int32_t loops) override;
    void playAudible(Audible* a, float volume, int32_t loops, float, float, float, float) override;
    void stopAudible(Audible* a) override;

    void playCDTrack(int32_t track, int32_t mode) override;
    void playRandomCDTrack(int32_t mode) override;
    void stopCD() override;
    void setCDTrackFinished() override;
    int32_t getCDDeviceID() override;
    bool isPlayingCD() override;
    void setCDVolume(int32_t volume) override;
    bool isCDMuted() override;
    void setCDMuted(bool muted) override;
    int32_t numCDTracks() override;
    void setCDTrackOffset(int32_t offset) override;
    int32_t getCDTrackOffset() override;

private:
    // Null before init; its handle is 0 once destroyed, and the natives then refuse it.
    std::unique_ptr<NAudio_NativeMethods> mNative;
};

}  // namespace vrk::ge::gui
