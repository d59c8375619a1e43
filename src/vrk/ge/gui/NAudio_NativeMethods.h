#pragma once

#include <cstdint>

namespace vrk::ge::gui {

// The native audio device: holds its handle from construction until destroy, which frees
// it once (later calls, and the destructor, do nothing more). Every operation forwards to
// the native of the same name (platform/NativeAudio.h) with the handle first.
class NAudio_NativeMethods {
public:
    NAudio_NativeMethods();
    ~NAudio_NativeMethods();
    NAudio_NativeMethods(const NAudio_NativeMethods&) = delete;
    NAudio_NativeMethods& operator=(const NAudio_NativeMethods&) = delete;

    void destroy();
    bool init(int32_t windowHandle);
    // Does nothing, as there is no CD device to start a track on.
    void playCDTrack(int32_t track, int32_t mode);
    void playRandomCDTrack(int32_t mode);
    void stopCD();
    void setCDTrackFinished();
    int32_t getCDDeviceID();
    bool isPlayingCD();
    void setCDVolume(int32_t volume);
    bool isCDMuted();
    void setCDMuted(bool muted);
    int32_t numCDTracks();
    void setCDTrackOffset(int32_t offset);
    int32_t getCDTrackOffset();

    int32_t getPtr() const { return mThis; }

private:
    int32_t mThis;
};

}  // namespace vrk::ge::gui
