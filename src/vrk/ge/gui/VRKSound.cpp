/*
 * Carries a table sound from its record to the audio device. init sorts a record into a CD track,
 * ready at once, or a file whose path and kind are worked out for a later load. play loads a file
 * sound on demand, restarts its countdown and passes it to the device, while checkCache runs the
 * countdown and unloads. The loaded and failed flags steer these steps, and init has to come first
 * because it sets the path and clears the failure. The base hooks only print a line and report
 * failure, so real loading depends on overrides.
 */
#include "vrk/ge/gui/VRKSound.h"

#include <exception>
#include <iostream>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/ProgramFiles.h"
#include "vrk/ge/gui/VRKAudio.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

namespace {

// The sound that this thread is handing to a device (or asking a device to stop); a device
// that answers by calling the sound back must not be handed the sound again.
thread_local const VRKSound* tHandingOver = nullptr;

// Marks a sound as being handed over for the length of a scope. A nested scope for the same sound
// is inactive and leaves the mark alone; one for a different sound takes the mark and puts the
// previous one back when it ends.
class HandOver {
public:
    explicit HandOver(const VRKSound* sound) : mActive(tHandingOver != sound), mPrevious(tHandingOver) {
        if (mActive) tHandingOver = sound;
    }
    ~HandOver() {
        if (mActive) tHandingOver = mPrevious;
    }
    bool active() const { return mActive; }

private:
    bool mActive;
    const VRKSound* mPrevious;
};

// False as well when there is no session manager yet.
bool isResourceBuilder() {
    SessionMgr* session = Mgr::getSessionMgr();
    return session && session->getParameterBoolean("resource_builder");
}

void printLine(const std::string& line) { std::cout << line << std::endl; }

}  // namespace

VRKSound::VRKSound() = default;

VRKSound::~VRKSound() = default;

std::string VRKSound::toString() const { return "    filename = " + mFilename + "\n"; }

int32_t VRKSound::getPtr() {
    mCacheSecondsLeft = mMaxCacheSeconds.load();
    return 0;
}

bool VRKSound::init(const std::string& file, int32_t type, int32_t value, float volume, bool preload) {
    try {
        mSoundType = type;
        mVolume = volume;
        mValue = value;
        {
            std::lock_guard<std::mutex> guard(mLoadMutex);
            mFirstTime = true;
        }
        // A CD track needs no path, format or countdown, so it returns before the file name is
        // resolved.
        if (type == CD_SOUND) {
            mLoaded = true;
            mFilename = file;
            return true;
        }
        mFilename = file;
        // Until the name proves to lie in the program folder the sound counts as failed, so
        // that a refused name is never loaded.
        mLoaded = false;
        mLoadFailed = true;
        mFilenamePath = programFile(file);
        const bool builder = isResourceBuilder();
        if (builder) {
            // Checked without opening: a pipe in its place would keep the build waiting.
            try {
                // A file that fails this check is only reported; init carries on and still returns
                // true.
                platform::requireRegularFile(mFilenamePath);
            } catch (const std::exception& e) {
                printLine(platform::describe(e));
            }
        }
        mSoundFormat = UNKNOWN_FORMAT;
        mDuration = 0.0f;
        mPreload = preload;
        mMaxCacheSeconds = value;
        mCacheSecondsLeft = value;
        mLoaded = false;
        mLoading = false;
        mLoadFailed = false;
        const size_t dot = file.rfind('.');
        // "fx/Boom.WAV" gives "wav"; a name without a dot is compared whole.
        const std::string extension =
            platform::str::toLowerAscii(dot == std::string::npos ? file : file.substr(dot + 1));
        for (int32_t kind = 0; kind < SUPPORTED_FORMATS; ++kind) {
            if (extension == SND_EXTENSION[kind]) {
                // The index doubles as the format constant, so SND_EXTENSION must keep the order
                // of WAV and AU.
                mSoundFormat = kind;
                break;
            }
        }
        // The outcome is not passed on: after a failed preload init still returns true, and
        // hasLoadFailed tells the difference.
        if (preload && !builder) load();
        return true;
    } catch (const std::exception& e) {
        printLine("VRKSound.init(): " + platform::describe(e));
        return false;
    }
}

void VRKSound::checkCache(int32_t elapsedSeconds) {
    if (mSoundType == CD_SOUND || !mLoaded || mMaxCacheSeconds < 0) return;
    // fetch_sub returns the old count, so the step is subtracted again to get the new one. With 5
    // seconds left and steps of 3, the first leaves 2 and the second -1, which unloads; a count of
    // exactly 0 keeps the sound.
    if (mCacheSecondsLeft.fetch_sub(elapsedSeconds) - elapsedSeconds < 0) unload();
}

void VRKSound::load() {
    if (mLoaded || mLoadFailed) return;
    try {
        std::lock_guard<std::mutex> guard(mLoadMutex);
        // Another thread may have finished the load while this one waited for the lock.
        if (mLoaded || mLoadFailed) return;
        if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "load() IN: " + mFilenamePath);
        bool success;
        if (!mFirstTime) {
            if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "load() ---> reload(): " + mFilenamePath);
            success = doReload();
        } else {
            if (mSoundFormat == WAV) {
                success = loadWAV(mFilenamePath);
            } else if (mSoundFormat == AU) {
                success = loadAU(mFilenamePath);
            } else {
                if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "Unsupported sound format");
                success = false;
            }
            // Cleared by the first success only, and from then on loads go through doReload until
            // init sets it again.
            mFirstTime = !success;
        }
        mLoaded = success;
        // A failed reload is as final as a failed first load: both entry tests then turn load away
        // until init runs again.
        mLoadFailed = !success;
        if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, std::string("load() OUT: ") + (success ? "success " : "failure ") + mFilenamePath);
    } catch (const std::exception& e) {
        if (isResourceBuilder()) printLine(platform::describe(e));
        else if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, platform::describe(e));
    }
}

void VRKSound::unload() {
    if (!mLoaded || mLoadFailed) return;
    try {
        std::lock_guard<std::mutex> guard(mLoadMutex);
        if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "unload() IN: " + mFilenamePath);
        if (mLoaded) {
            // When the hook reports failure the sound stays loaded, so a later ageing step tries
            // again.
            mLoaded = !doUnload();
            if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, mLoaded ? "unload() UNSUCCESSFUL" : "unload() SUCCESSFUL");
        }
        if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "unload() OUT: " + mFilenamePath);
    } catch (const std::exception& e) {
        if (DB) VRK_DEBUG(CNAME, DEBUG_LEVEL, "unload() Exception: " + platform::describe(e));
    }
}

void VRKSound::play(VRKAudio& audio, float volume, int32_t loops) {
    if (mSoundType == CD_SOUND) {
        // The caller's volume and loop count play no part for a CD track.
        stopCD(audio);
        audio.setCDVolume(platform::num::f2i(mVolume * 10.0f));
        audio.playCDTrack(mValue, VRKAudio::CD_PLAY_SINGLE);
        return;
    }
    if (!mLoaded) load();
    // Restarted after the load, so the time spent loading is not taken from the countdown.
    mCacheSecondsLeft = mMaxCacheSeconds.load();
    playLoaded(audio, mVolume * volume, loops);
}

// The four extra values are ignored here.
void VRKSound::play(VRKAudio& audio, float volume, int32_t loops, float, float, float, float) {
    play(audio, volume, loops);
}

void VRKSound::playLoaded(VRKAudio& audio, float volume, int32_t loops) {
    HandOver handOver(this);
    if (handOver.active()) audio.playAudible(this, volume, loops);
}

void VRKSound::stop(VRKAudio& audio) {
    // Shares the mark with playLoaded, so a device that calls play or stop on this sound from
    // within stopAudible gets no second request.
    HandOver handOver(this);
    if (handOver.active()) audio.stopAudible(this);
}

void VRKSound::stopCD(VRKAudio& audio) {
    if (audio.isPlayingCD()) audio.stopCD();
}

// Returning false makes load mark the sound as failed; play still hands it to the device.
bool VRKSound::loadWAV(const std::string&) {
    printLine("VRKSound: loadWAV()");
    return false;
}

bool VRKSound::loadAU(const std::string&) {
    printLine("VRKSound: loadAU()");
    return false;
}

bool VRKSound::doUnload() {
    printLine("VRKSound: doUnload()");
    return false;
}

bool VRKSound::doReload() {
    printLine("VRKSound: doReload()");
    return false;
}

bool VRKSound::saveWAV(const std::string&) {
    printLine("VRKSound: saveWAV()");
    return false;
}

}  // namespace vrk::ge::gui
