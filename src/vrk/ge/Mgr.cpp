#include "vrk/ge/Mgr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "platform/Time.h"
#include "vrk/ge/ChatMgr.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/GameRules.h"
#include "vrk/ge/GameState.h"
#include "vrk/ge/Main.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKSerialMgr.h"
#include "vrk/ge/net/NetworkMgr.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

Main* Mgr::mMain = nullptr;
std::shared_ptr<SessionMgr> Mgr::mSessionMgr;
std::shared_ptr<ClockMgr> Mgr::mClockMgr;
std::shared_ptr<gui::ResourceMgr> Mgr::mResourceMgr;
std::shared_ptr<GameMgr> Mgr::mGameMgr;
std::shared_ptr<PhaseMgr> Mgr::mPhaseMgr;
std::shared_ptr<PlayerMgr> Mgr::mPlayerMgr;
std::shared_ptr<GameObjMgr> Mgr::mGameObjMgr;
std::shared_ptr<GamePhases> Mgr::mGamePhases;
std::shared_ptr<GameState> Mgr::mGameState;
std::shared_ptr<GameRules> Mgr::mGameRules;
std::shared_ptr<event::EventMgr> Mgr::mEventMgr;
std::shared_ptr<net::NetworkMgr> Mgr::mNetworkMgr;
std::shared_ptr<ChatMgr> Mgr::mChatMgr;
std::shared_ptr<gui::ImageMgr> Mgr::mImageMgr;
std::shared_ptr<gui::SoundMgr> Mgr::mSoundMgr;
std::shared_ptr<gui::FontMgr> Mgr::mFontMgr;
std::shared_ptr<io::SerialMgr> Mgr::mSerialMgr;
std::shared_ptr<gui::DisplayBuffer> Mgr::mUIMgr;
std::vector<ShutdownListener*> Mgr::mShutdownListeners;
bool Mgr::mIsShutdown = false;
std::vector<ResetListener*> Mgr::mResetListeners;

namespace {

// Failures that the registry passes over are printed on the error console.
void printFailure(const char* where, const std::exception& e) {
    std::cerr << "Mgr." << where << ": " << platform::describe(e) << "\n";
}

void printFailure(const char* where) { std::cerr << "Mgr." << where << ": unknown failure\n"; }

// A new object of the class that the configuration key names, as a T. Throws for a missing
// key, an unknown class or a class of another kind.
template <class T>
std::shared_ptr<T> createFromKey(SessionMgr& session, const char* key) {
    std::optional<std::string> name = session.getParameterString(key);
    if (!name) throw platform::NullPointerException(std::string("no class name under \"") + key + "\"");
    return platform::ClassRegistry::instance().createAs<T>(*name);
}

// The same, giving null after printing the failure.
template <class T>
std::shared_ptr<T> tryCreateFromKey(SessionMgr& session, const char* key) {
    try {
        return createFromKey<T>(session, key);
    } catch (const std::exception& e) {
        printFailure("init()", e);
    }
    return nullptr;
}

template <class Listener>
void addOnce(std::vector<Listener*>& list, Listener* listener) {
    if (listener && std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

}  // namespace

std::recursive_mutex& Mgr::registryLock() {
    static std::recursive_mutex lock;
    return lock;
}

platform::Monitor& Mgr::getNetworkMutex() {
    static platform::Monitor mutex;
    return mutex;
}

void Mgr::create(Main* main) {
    if (mSessionMgr || mClockMgr) destroy();
    mMain = main;
    mSessionMgr = std::make_shared<SessionMgr>();
    mClockMgr = std::make_shared<ClockMgr>();
    mClockMgr->init();
    mSessionMgr->init();
    mResourceMgr = std::make_shared<gui::ResourceMgr>();
    mGameMgr = std::make_shared<GameMgr>();
    mPlayerMgr = std::make_shared<PlayerMgr>();
    mGameObjMgr = std::make_shared<GameObjMgr>();
    mPhaseMgr = std::make_shared<PhaseMgr>();
    mEventMgr = std::make_shared<event::EventMgr>();
    mNetworkMgr = std::make_shared<net::NetworkMgr>();
    mChatMgr = std::make_shared<ChatMgr>();
    mImageMgr = std::make_shared<gui::ImageMgr>();
    mSoundMgr = std::make_shared<gui::SoundMgr>();
    mFontMgr = std::make_shared<gui::FontMgr>();
    mSerialMgr = std::make_shared<io::SerialMgr>();
    mUIMgr = std::make_shared<gui::DisplayBuffer>();
    mEventMgr->init();
    mFontMgr->init();
    mImageMgr->init(9, -1, true);
    mSoundMgr->init(5, -1, true);
    mSerialMgr->init();
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    mShutdownListeners.clear();
    mShutdownListeners.reserve(20);
    mIsShutdown = false;
    mResetListeners.clear();
    mResetListeners.reserve(20);
}

void Mgr::init() {
    if (!mSessionMgr) throw platform::IllegalStateException("Mgr.init() before Mgr.create()");
    SessionMgr& session = *mSessionMgr;

    mGameRules = tryCreateFromKey<GameRules>(session, "game_rules");
    if (!mGameRules) mGameRules = std::make_shared<GameRules>();
    mGamePhases = tryCreateFromKey<GamePhases>(session, "game_phases");
    if (!mGamePhases) mGamePhases = std::make_shared<GamePhases>();
    mGameState = tryCreateFromKey<GameState>(session, "game_states");
    try {
        std::shared_ptr<io::VRKSerialMgr> plugin = createFromKey<io::VRKSerialMgr>(session, "game_serial");
        plugin->init();
        mSerialMgr->addSerialMgr(plugin);
    } catch (const std::exception& e) {
        printFailure("init()", e);
    }

    try {
        // Everything from here on needs the game state; without one the registry stays as
        // create left it: no listener registered, the clock not running.
        if (!mGameState)
            throw platform::IllegalStateException("no game state could be made from the class named by \"game_states\"");
        mGameMgr->init();
        mPlayerMgr->init();
        mPhaseMgr->init();
        mGameRules->init();
        mGameState->init();
        mNetworkMgr->init();
        mChatMgr->init();

        mSessionMgr->addObserver(mNetworkMgr.get());

        addShutdownListener(util::Debug::getInstance());
        addShutdownListener(mMain);
        addShutdownListener(mUIMgr.get());
        addShutdownListener(mClockMgr.get());

        addResetListener(mMain);
        addResetListener(mUIMgr.get());
        addResetListener(mNetworkMgr.get());
        addResetListener(mEventMgr.get());
        addResetListener(mGameMgr.get());
        addResetListener(mSessionMgr.get());
        addResetListener(mClockMgr.get());

        mClockMgr->start();
    } catch (...) {
        mClockMgr->stop();
        mClockMgr->join();
        mSessionMgr->deleteObserver(mNetworkMgr.get());
        std::lock_guard<std::recursive_mutex> guard(registryLock());
        mShutdownListeners.clear();
        mResetListeners.clear();
        throw;
    }
}

void Mgr::addShutdownListener(ShutdownListener* listener) {
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    addOnce(mShutdownListeners, listener);
}

void Mgr::addResetListener(ResetListener* listener) {
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    addOnce(mResetListeners, listener);
}

template <class Listener>
void Mgr::walkBackwards(const std::vector<Listener*>& listeners, void (Listener::*operation)(), const char* what) {
    // A copy: a listener may register listeners while the walk runs.
    const std::vector<Listener*> snapshot = listeners;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        try {
            ((*it)->*operation)();
        } catch (const std::exception& e) {
            printFailure(what, e);
        } catch (...) {
            printFailure(what);
        }
    }
}

void Mgr::reset() {
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    VRK_DEBUG(CNAME, 0, "reset() IN --------------------------------");
    if (mClockMgr) mClockMgr->suspend();
    walkBackwards(mResetListeners, &ResetListener::reset, "reset()");
    if (mClockMgr) mClockMgr->resume();
    VRK_DEBUG(CNAME, 0, "reset() OUT --------------------------------");
}

void Mgr::shutdown(bool exit) {
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    if (mIsShutdown) return;
    mIsShutdown = true;
    VRK_DEBUG(CNAME, 0, "shutdown() IN");
    walkBackwards(mShutdownListeners, &ShutdownListener::shutdown, "shutdown()");
    VRK_DEBUG(CNAME, 0, "shutdown() OUT");
    if (exit) {
        // Other threads may still run: end the process without running static destructors
        // under them, after the log and the console are flushed.
        util::Debug::dispose();
        std::cout.flush();
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

void Mgr::shutdownDialog(int32_t /*choice*/) { shutdown(true); }

void Mgr::suspend() {
    VRK_DEBUG(CNAME, 0, "suspend() IN");
    if (mUIMgr) mUIMgr->suspend();
    if (mImageMgr) mImageMgr->suspend();
    VRK_DEBUG(CNAME, 0, "suspend() OUT");
}

void Mgr::resume() {
    VRK_DEBUG(CNAME, 0, "resume() IN");
    if (mImageMgr) mImageMgr->resume();
    VRK_DEBUG(CNAME, 0, "resume() ImageMgr complete");
    if (mUIMgr) mUIMgr->resume();
    VRK_DEBUG(CNAME, 0, "resume() OUT");
}

void Mgr::sleep(int32_t millis) {
    try {
        platform::sleepMillis(millis);
    } catch (...) {
    }
}

void Mgr::destroy() {
    if (mClockMgr) {
        mClockMgr->stop();
        mClockMgr->join();
    }
    {
        std::lock_guard<std::recursive_mutex> guard(registryLock());
        mShutdownListeners.clear();
        mResetListeners.clear();
        mIsShutdown = false;
    }
    // Dropped in the reverse order of their making.
    mGameState.reset();
    mGamePhases.reset();
    mGameRules.reset();
    mUIMgr.reset();
    mSerialMgr.reset();
    mFontMgr.reset();
    mSoundMgr.reset();
    mImageMgr.reset();
    mChatMgr.reset();
    mNetworkMgr.reset();
    mEventMgr.reset();
    mPhaseMgr.reset();
    mGameObjMgr.reset();
    mPlayerMgr.reset();
    mGameMgr.reset();
    mResourceMgr.reset();
    mClockMgr.reset();
    mSessionMgr.reset();
    mMain = nullptr;
}

}  // namespace vrk::ge
