#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/Container.h"
#include "platform/Observable.h"

namespace vrk::ge {
class SessionMgr;
}

namespace vrk::ge::gui {

class Audible;

// The audio device: the one object through which the program makes sound. The display
// buffer makes it (NAudio, or the silent JAudio in toolkit mode), inits it with the main
// container and hands it out (DisplayBuffer::getAudio); sounds (Audible) play on it.
//
// It applies the master volume ("master_volume" / 10.0) and the on/off setting, keeps one
// current sound so that a screen's next sound replaces the previous one, follows changes of
// both settings as an observer of the configuration, and controls CD audio (which has no
// device here: see platform/NativeAudio.h). The base device plays nothing and answers the
// CD queries with 0 or false.
//
// Threads: sounds are played from the toolkit's event thread, the clock thread and the
// display buffer's thread, and the settings change on the thread that stores them. The
// enabled flag and the master volume are atomic; the current sound is guarded by its own
// lock, which is never held while a sound is told to stop. A device registered as an
// observer removes itself when it is destroyed; neither the device nor a sound owns the
// other.
class VRKAudio : public platform::Observer<std::string> {
public:
    static constexpr const char* CNAME = "VRKAudio";
    static constexpr bool DB = false;
    static constexpr int32_t CD_PLAY_NONE = 0;
    static constexpr int32_t CD_PLAY_SINGLE = 1;
    static constexpr int32_t CD_PLAY_REPEAT = 2;

    VRKAudio();
    ~VRKAudio() override;
    VRKAudio(const VRKAudio&) = delete;
    VRKAudio& operator=(const VRKAudio&) = delete;

    // Keeps the container, observes the registry's configuration and reads the volume and
    // the on/off setting from it (without a configuration: volume 1.0, sound on). True.
    virtual bool init(platform::Container* parent);
    virtual void destroy() {}

    // Makes a the current sound (null forgets it) and says whether a should be (re)started:
    // false only when a is already current and still playing; a different current sound is
    // stopped first.
    bool setCurrentAudible(Audible* a);

    virtual void playAudible(Audible* a, int32_t loops) {}
    virtual void playAudible(Audible* a, float volume, int32_t loops) {}
    virtual void playAudible(Audible* a, float volume, int32_t loops, float, float, float, float) {}
    virtual void stopAudible(Audible* a) {}
    virtual void playSystemBeep() {}
    virtual void playSystemBeep(int32_t) {}

    virtual void playCDTrack(int32_t track, int32_t mode) {}
    virtual void playRandomCDTrack(int32_t mode) {}
    virtual void stopCD() {}
    virtual void setCDTrackFinished() {}
    virtual int32_t getCDDeviceID() { return 0; }
    virtual bool isPlayingCD() { return false; }
    virtual void setCDVolume(int32_t volume) {}
    virtual bool isCDMuted() { return false; }
    virtual void setCDMuted(bool muted) {}
    virtual int32_t numCDTracks() { return 0; }
    virtual void setCDTrackOffset(int32_t offset) {}
    virtual int32_t getCDTrackOffset() { return 0; }

    // The configuration's changes: "sound_enabled" sets the on/off flag; "master_volume"
    // sets the volume and turns sound off at 0, on otherwise only while "sound_enabled" is
    // true. After any change, while sound is off, the CD and the current sound are stopped
    // and the current sound is forgotten.
    void update(platform::Observable<std::string>& source, const std::string& key) override;

    bool isInitialized() const { return mInitialized.load(); }
    bool isAudioEnabled() const { return mAudioEnabled.load(); }
    float getMasterVolume() const { return mMasterVolume.load(); }
    Audible* getCurrentAudible();

protected:
    platform::Container* mParent = nullptr;
    std::atomic<bool> mInitialized{false};
    std::atomic<bool> mAudioEnabled{false};
    std::atomic<float> mMasterVolume{1.0f};

private:
    // Reads both settings and applies the enabled rule.
    void readSettings(SessionMgr& session);

    std::mutex mCurrentLock;
    Audible* mCurrentAudible = nullptr;
    SessionMgr* mSessionMgr = nullptr;  // observed since init
};

}  // namespace vrk::ge::gui
