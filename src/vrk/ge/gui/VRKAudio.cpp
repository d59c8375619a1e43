/*
 * Keeps the volume and the on/off flag in step with the configuration and tracks one current
 * sound. init registers the device as an observer and reads both settings; update later rereads
 * them and silences what is playing when sound is off. The current sound is swapped under its
 * lock, and the previous one is dealt with after the lock is released.
 */
#include "vrk/ge/gui/VRKAudio.h"

#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/Audible.h"

namespace vrk::ge::gui {

VRKAudio::VRKAudio() = default;

VRKAudio::~VRKAudio() {
    // The registry may have been torn down (and rebuilt) since init: only a configuration
    // that is still the registry's is known to be alive.
    if (mSessionMgr && Mgr::getSessionMgr() == mSessionMgr) mSessionMgr->deleteObserver(this);
}

bool VRKAudio::init(platform::Container* parent) {
    mParent = parent;
    SessionMgr* session = Mgr::getSessionMgr();
    // A repeated init with the same configuration skips the registration but still rereads the
    // settings.
    if (session && session != mSessionMgr) {
        if (mSessionMgr && Mgr::getSessionMgr() == mSessionMgr) mSessionMgr->deleteObserver(this);
        mSessionMgr = session;
        session->addObserver(this);
    }
    if (session) {
        readSettings(*session);
    } else {
        mMasterVolume = 1.0f;
        mAudioEnabled = true;
    }
    return true;
}

// A stored 7 becomes 0.7; a stored 0 disables sound whatever "sound_enabled" says.
void VRKAudio::readSettings(SessionMgr& session) {
    const float volume = static_cast<float>(session.getParameterInt("master_volume") / 10.0);
    mMasterVolume = volume;
    mAudioEnabled = volume != 0.0f && session.getParameterBoolean("sound_enabled");
}

bool VRKAudio::setCurrentAudible(Audible* a) {
    Audible* previous;
    {
        std::lock_guard<std::mutex> guard(mCurrentLock);
        previous = mCurrentAudible;
        mCurrentAudible = a;
    }
    // previous is not null here, so a is not null either and can be dereferenced.
    if (previous && previous == a) return !a->isPlaying();
    if (previous) stopAudible(previous);
    return true;
}

Audible* VRKAudio::getCurrentAudible() {
    std::lock_guard<std::mutex> guard(mCurrentLock);
    return mCurrentAudible;
}

void VRKAudio::update(platform::Observable<std::string>& source, const std::string& key) {
    if (!mSessionMgr || &source != static_cast<platform::Observable<std::string>*>(mSessionMgr)) return;
    if (key == "sound_enabled" || key == "master_volume") readSettings(*mSessionMgr);
    // Reached for any key of the observed configuration, not just the two audio ones.
    if (mAudioEnabled) return;
    stopCD();
    Audible* current;
    {
        std::lock_guard<std::mutex> guard(mCurrentLock);
        current = mCurrentAudible;
        mCurrentAudible = nullptr;
    }
    if (current) current->stop(*this);
}

}  // namespace vrk::ge::gui
