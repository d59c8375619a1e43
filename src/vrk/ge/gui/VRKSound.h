#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "vrk/ge/gui/Audible.h"

namespace vrk::ge::gui {

// One entry of the game's sound table: a WAV or AU file under the program folder, loaded
// on first use (or when registered, with preload), kept in memory for mMaxCacheSeconds after
// its last play and then unloaded by the registry's ageing; or a CD-audio track, which is
// never loaded (it counts as loaded from init on) and never aged.
//
// Loading: the first load reads the file by its kind (lower-cased extension "wav" or "au");
// a first load that fails is never tried again (an unknown kind fails too). Later loads,
// after an unload, use doReload. The back end supplies the file hooks (loadWAV, loadAU,
// doUnload, doReload, saveWAV): this base, used by the resource compiler, loads nothing and
// plays only by handing itself to the device.
//
// Threads: plays come from the toolkit's event thread, the clock thread and the display
// buffer's thread, ageing from the clock thread. load and unload run under the sound's own
// lock with the flags tested before and after taking it; the flags and counters are atomic.
// Playing itself takes no lock.
class VRKSound : public Audible {
public:
    static constexpr const char* CNAME = "VRKSound";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    static constexpr int32_t LOADED_SOUND = 0;
    static constexpr int32_t STREAMED_SOUND = 1;  // handled as LOADED_SOUND
    static constexpr int32_t CD_SOUND = 2;
    static constexpr int32_t UNKNOWN_FORMAT = -1;
    static constexpr int32_t WAV = 0;
    static constexpr int32_t AU = 1;
    static constexpr int32_t SUPPORTED_FORMATS = 2;
    static constexpr std::array<const char*, SUPPORTED_FORMATS> SND_EXTENSION{"wav", "au"};
    static constexpr bool DEFAULT_PRELOAD = true;
    static constexpr int32_t DO_NOT_CACHE = -1;
    static constexpr int32_t DEFAULT_TIME_IN_CACHE = -1;
    static constexpr float DEFAULT_VOLUME = 100.0f;

    VRKSound();
    ~VRKSound() override;
    VRKSound(const VRKSound&) = delete;
    VRKSound& operator=(const VRKSound&) = delete;

    std::string toString() const;
    void setSoundID(int32_t id) { mSoundID = id; }
    int32_t getSoundID() const { return mSoundID; }
    int32_t getSoundType() const { return mSoundType; }
    int32_t getValue() const { return mValue; }
    // The native handle; the base has none (0) and restarts the cache countdown.
    virtual int32_t getPtr();
    // Releases the back end's resources; the sound is not used afterwards.
    virtual void destroy() {}

    // Sets the sound up from a table record; value is the CD track of a CD sound, else the
    // cache time in seconds (-1: never unloaded). Loads at once with preload outside
    // resource-builder mode. False only on an unexpected failure (logged).
    bool init(const std::string& file, int32_t type, int32_t value, float volume, bool preload);

    void setMaxCacheSeconds(int32_t seconds) { mMaxCacheSeconds = seconds; }
    const std::string& getFilename() const { return mFilename; }
    const std::string& getFilenamePath() const { return mFilenamePath; }
    float getVolume() const { return mVolume; }
    bool getPreload() const { return mPreload; }
    int32_t getMaxCacheSeconds() const { return mMaxCacheSeconds; }
    int32_t getSoundFormat() const { return mSoundFormat; }

    // One ageing step: a loaded, non-CD sound with a cache time of 0 or more counts its
    // countdown down and is unloaded once it drops below 0.
    void checkCache(int32_t elapsedSeconds);
    void load();
    void unload();

    // A CD sound restarts the CD at its track with its own volume x 10. Any other sound is
    // loaded when it is not, restarts its cache countdown and plays with its own volume
    // times the volume given (see playLoaded).
    void play(VRKAudio& audio, float volume, int32_t loops) override;
    void play(VRKAudio& audio, float volume, int32_t loops, float, float, float, float) override;
    // The base asks the device to stop the sound.
    void stop(VRKAudio& audio) override;
    float getDuration() override { return mDuration.load(); }
    bool isPlaying() override { return false; }
    bool isLoaded() const { return mLoaded.load(); }
    bool hasLoadFailed() const { return mLoadFailed.load(); }

    // The back end's hooks; the base prints "VRKSound: <hook>()" on the console and fails.
    virtual bool loadWAV(const std::string& path);
    virtual bool loadAU(const std::string& path);
    virtual bool doUnload();
    virtual bool doReload();
    virtual bool saveWAV(const std::string& path);

protected:
    // The last step of a play of a loaded (or failed) sound, with the volume already
    // multiplied: the base hands the sound to the device's playAudible. A device that plays
    // the sound by calling play again (NAudio does) reaches this step once more on the same
    // thread; that inner call does nothing, so the two never recurse.
    virtual void playLoaded(VRKAudio& audio, float volume, int32_t loops);
    // Stops the CD when it plays.
    static void stopCD(VRKAudio& audio);

    std::atomic<float> mDuration{0.0f};

private:
    int32_t mSoundFormat = UNKNOWN_FORMAT;
    std::string mFilename;
    std::string mFilenamePath;
    bool mPreload = false;
    float mVolume = DEFAULT_VOLUME;
    std::atomic<int32_t> mMaxCacheSeconds{DO_NOT_CACHE};
    std::atomic<int32_t> mCacheSecondsLeft{DO_NOT_CACHE};
    std::atomic<bool> mLoaded{false};
    bool mLoading = false;
    std::atomic<bool> mLoadFailed{false};
    std::mutex mLoadMutex;
    int32_t mSoundID = -1;
    int32_t mSoundType = LOADED_SOUND;
    int32_t mValue = 0;
    bool mFirstTime = true;  // guarded by mLoadMutex
};

}  // namespace vrk::ge::gui
