#pragma once

#include "vrk/ge/gui/NSound_NativeMethods.h"
#include "vrk/ge/gui/VRKSound.h"

namespace vrk::ge::gui {

// A sound of native mode, on a native sound of the library (owned from construction on).
// It plays itself through the native sound rather than through the device, so an animation
// that passes volume 100 is heard at the sound's full gain (see platform/NativeSound.h).
// A sound whose load failed plays nothing. A CD sound is stopped by stopping the CD.
class NSound : public VRKSound {
public:
    static constexpr const char* CNAME = "NSound";
    static constexpr bool DB = false;

    int32_t getPtr() override { return mNative.getPtr(); }
    void destroy() override { mNative.destroy(); }
    void stop(VRKAudio& audio) override;
    bool isPlaying() override { return mNative.isPlaying(); }

    bool loadWAV(const std::string& path) override;
    bool loadAU(const std::string& path) override;
    bool doUnload() override { return mNative.doUnload(); }
    bool doReload() override { return mNative.doReload(); }
    bool saveWAV(const std::string& path) override { return mNative.saveWAV(path); }

protected:
    void playLoaded(VRKAudio& audio, float volume, int32_t loops) override;

private:
    NSound_NativeMethods mNative;
};

}  // namespace vrk::ge::gui
