#pragma once

#include <cstdint>
#include <string>

namespace vrk::ge::gui {

// A native sound: holds its handle from construction until destroy, which frees it once
// (later calls, and the destructor, do nothing more). Every operation forwards to the
// sound native of the same name (platform/NativeAudio.h) with the handle first.
class NSound_NativeMethods {
public:
    NSound_NativeMethods();
    ~NSound_NativeMethods();
    NSound_NativeMethods(const NSound_NativeMethods&) = delete;
    NSound_NativeMethods& operator=(const NSound_NativeMethods&) = delete;

    void destroy();
    int32_t getPtr() const { return mThis; }
    bool doUnload();
    bool doReload();
    void play(float volume, int32_t loops);
    void stop();
    float getDuration();
    bool isPlaying();
    bool loadWAV(const std::string& path);
    bool loadAU(const std::string& path);
    bool saveWAV(const std::string& path);

private:
    int32_t mThis;
};

}  // namespace vrk::ge::gui
