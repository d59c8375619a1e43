#include "vrk/ge/Mgr.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <utility>

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/Time.h"
#include "vrk/ge/ChatMgr.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/GameObjectImpl.h"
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
#include "vrk/ge/io/LoadStage.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/io/VRKSerialMgr.h"
#include "vrk/ge/net/NetworkMgr.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

// Not owned: create stores the caller's pointer and destroy only sets it to null.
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
// Raw pointers that own nothing: a listener has to outlive its entry, and entries go only when
// create, destroy or a failed init empties the list. The order of registration counts, because the
// walks run from the back.
std::vector<ShutdownListener*> Mgr::mShutdownListeners;
// Lets the shutdown walk run once per set of managers; create and destroy set it back to false.
bool Mgr::mIsShutdown = false;
std::vector<ResetListener*> Mgr::mResetListeners;

namespace {

// Failures that the registry passes over are printed on the error console.
void printFailure(const char* where, const std::exception& e) {
    std::cerr << "Mgr." << where << ": " << platform::describe(e) << "\n";
}

// For exceptions that do not derive from std::exception and so carry no text to print.
void printFailure(const char* where) { std::cerr << "Mgr." << where << ": unknown failure\n"; }

// A new object of the class that the configuration key names, as a T. Throws for a missing
// key, an unknown class or a class of another kind.
template <class T>
std::shared_ptr<T> createFromKey(SessionMgr& session, const char* key) {
    std::optional<std::string> name = session.getParameterString(key);
    // The message names the key, since the caller prints it and goes on with a fallback or without
    // the object.
    if (!name) throw platform::NullPointerException(std::string("no class name under \"") + key + "\"");
    return platform::ClassRegistry::instance().createAs<T>(*name);
}

// The same, giving null after printing the failure.
template <class T>
std::shared_ptr<T> tryCreateFromKey(SessionMgr& session, const char* key) {
    // Turns a configuration mistake into a null result, so that init can decide per object whether
    // a default will do.
    try {
        return createFromKey<T>(session, key);
    } catch (const std::exception& e) {
        printFailure("init()", e);
    }
    return nullptr;
}

// Skips null and a listener already listed. A listener registered twice therefore runs once per
// walk and keeps its first place in the order.
template <class Listener>
void addOnce(std::vector<Listener*>& list, Listener* listener) {
    if (listener && std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

}  // namespace

// Throws where a reference to nothing would otherwise be handed out, which happens before create
// and after destroy.
GameObjMgr& Mgr::gameObjects() {
    if (!mGameObjMgr) throw platform::IllegalStateException("no game-object registry");
    return *mGameObjMgr;
}

// Recursive because reset and shutdown hold it while their listeners run, and a listener may
// register others or call shutdown on the same thread. As a local static it is built at its first
// use, whatever the order of static initialisation.
std::recursive_mutex& Mgr::registryLock() {
    static std::recursive_mutex lock;
    return lock;
}

platform::Monitor& Mgr::getNetworkMutex() {
    static platform::Monitor mutex;
    return mutex;
}

void Mgr::create(Main* main) {
    // A second create replaces the set: the old threads are stopped and the old managers dropped
    // before new ones are made.
    if (mSessionMgr || mClockMgr) destroy();
    // A process that ends without shutting down (tests, tools) tears the managers down in
    // their own order, before the registry's static members go in theirs: managers refer to
    // one another until then. The registry's lock is made first so that it outlives this.
    static const bool kTeardownRegistered = (registryLock(), std::atexit([] { destroy(); }) == 0);
    (void)kTeardownRegistered;
    mMain = main;
    // These two are initialised before the other managers are made, so their init must not reach
    // for any of those through the registry.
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
    // Only managers that need no game rules or state are initialised here. The game, player,
    // phase, network and chat managers wait for Mgr::init, which first makes the configured
    // objects.
    mEventMgr->init();
    mFontMgr->init();
    mImageMgr->init(9, -1, true);
    mSoundMgr->init(5, -1, true);
    mSerialMgr->init();
    // Every create starts with empty listener lists and a cleared shutdown flag; the listeners
    // themselves are registered by init.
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

    // A rules class that is missing or cannot be made is replaced by the plain GameRules, and the
    // phase table below is treated alike. The game state has no such default: null there makes
    // init throw further down.
    mGameRules = tryCreateFromKey<GameRules>(session, "game_rules");
    if (!mGameRules) mGameRules = std::make_shared<GameRules>();
    mGamePhases = tryCreateFromKey<GamePhases>(session, "game_phases");
    if (!mGamePhases) mGamePhases = std::make_shared<GamePhases>();
    mGameState = tryCreateFromKey<GameState>(session, "game_states");
    // The game's own serial manager is optional: a failure is printed and the start goes on. It is
    // added only after its init has returned, so one that fails halfway does not take part in
    // saving or loading.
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

        // Shutdown walks this list backwards: the clock goes first, then the display, then the
        // main object, and the debug log last, so that it is still there for what the others
        // report.
        addShutdownListener(util::Debug::getInstance());
        addShutdownListener(mMain);
        addShutdownListener(mUIMgr.get());
        addShutdownListener(mClockMgr.get());

        // A reset runs in the opposite order: clock, session, game, events, network, display and
        // finally the main object.
        addResetListener(mMain);
        addResetListener(mUIMgr.get());
        addResetListener(mNetworkMgr.get());
        addResetListener(mEventMgr.get());
        addResetListener(mGameMgr.get());
        addResetListener(mSessionMgr.get());
        addResetListener(mClockMgr.get());

        // Started last, once every init and registration above has succeeded, so that no tick
        // meets a half-built game.
        mClockMgr->start();
    } catch (...) {
        // Reached from any point of the block, so the clock may not have been started nor the
        // observer added yet. The clock is joined before the lists are emptied, and the failure is
        // passed on to the caller.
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

// Calls one operation on each listener, the last registered first. A listener that throws is
// reported under the given name and the walk goes on, so one failure does not keep the others from
// being reset or shut down. A listener added during the walk is first called in the next one.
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
    // The clock stands still while the listeners put their state back. The walk catches what
    // listeners throw, so the resume below is reached even when one of them fails.
    if (mClockMgr) mClockMgr->suspend();
    walkBackwards(mResetListeners, &ResetListener::reset, "reset()");
    if (mClockMgr) mClockMgr->resume();
    VRK_DEBUG(CNAME, 0, "reset() OUT --------------------------------");
}

void Mgr::shutdown(bool exit) {
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    if (mIsShutdown) return;
    // Set before the walk: a listener that calls shutdown again passes the recursive lock and
    // returns at the check above instead of starting a second walk.
    mIsShutdown = true;
    VRK_DEBUG(CNAME, 0, "shutdown() IN");
    walkBackwards(mShutdownListeners, &ShutdownListener::shutdown, "shutdown()");
    VRK_DEBUG(CNAME, 0, "shutdown() OUT");
    if (exit) exitProcess(0);
}

// Ends the process with std::_Exit, which runs neither static destructors nor the atexit teardown
// that create registered. Nothing flushes buffers after that, so the debug log is disposed of and
// the standard streams are flushed by hand first.
void Mgr::exitProcess(int status) {
    util::Debug::dispose();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

// Whatever was chosen in the dialog, the program shuts down and exits.
void Mgr::shutdownDialog(int32_t /*choice*/) { shutdown(true); }

// The display stops before the images and resume brings the images back first, so the display runs
// only while the image manager does.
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

// ---- Saved games ------------------------------------------------------------------------------

namespace {

// A phase table of the running table's class, made for a load.
std::shared_ptr<GamePhases> standInPhases() {
    const GamePhases* running = Mgr::getGamePhases();
    const platform::ClassRegistry& classes = platform::ClassRegistry::instance();
    // The running table's class is used so that a game's own phase table reads its own record; a
    // class the registry does not know falls back to the plain GamePhases.
    if (running && classes.contains(running->className()))
        return classes.createAs<GamePhases>(running->className());
    return std::make_shared<GamePhases>();
}

// What a staged load reads a running manager's record into: an object of the running one's
// class, made for the load. A phase manager's stand-in drives a stand-in table, which
// keep holds for the length of the load.
platform::ObjectPtr standInFor(int32_t code, std::vector<platform::ObjectPtr>& keep) {
    switch (code) {
        case io::VRKSerialTypes::GAMEOBJMGR: return std::make_shared<GameObjMgr>();
        case io::VRKSerialTypes::PLAYERMGR: return std::make_shared<PlayerMgr>();
        case io::VRKSerialTypes::PHASEMGR: {
            std::shared_ptr<GamePhases> table = standInPhases();
            // The phase manager made below is given the table by reference, so the table must be
            // owned elsewhere until the load is over.
            keep.push_back(table);
            return std::make_shared<PhaseMgr>(*table);
        }
        case io::VRKSerialTypes::GAMEPHASES: return standInPhases();
        default: return nullptr;
    }
}

// The running registry takes over the table that a staged load read. The running managers
// and game state that took over stand-ins in that table first take their places in it, so
// that the table holds the running objects, under the ids that were read.
const bool kRegistryMove = io::LoadStage::registerMove(
    io::VRKSerialTypes::GAMEOBJMGR, [](platform::Object& running, platform::Object& loaded, const io::LoadStage& stage) {
        auto& registry = dynamic_cast<GameObjMgr&>(running);
        auto& table = dynamic_cast<GameObjMgr&>(loaded);
        for (const auto& [standIn, installed] : stage.installed()) {
            auto* object = dynamic_cast<GameObjectImpl*>(standIn.get());
            auto* runningObject = dynamic_cast<GameObjectImpl*>(installed.get());
            if (!object || !runningObject || table.getObject(object->getID()) != object) continue;
            if (table.replaceObject(runningObject, object->getID()) == GameObjMgr::ERROR_CODE)
                throw platform::IOException("the running " + runningObject->className() + " cannot take id " +
                                            std::to_string(object->getID()));
        }
        registry.takeLoadedContents(table);
    });

// Reads the typed value of a section, which must be an object of class T under the given
// code: a value of another code is refused by its code, before any of its body is read.
template <class T>
std::shared_ptr<T> readSection(io::SerialMgr& serial, io::VRKDataInputStream& in, int32_t code, const char* what) {
    // The code is taken off the stream here and handed on, so readFromStream starts at the body. A
    // market board's code, 1170, found where the registry belongs is refused at this point with
    // its number in the message.
    const int32_t found = in.readShort();
    if (found != code)
        throw platform::IOException("type code " + std::to_string(found) + " in place of the " + what);
    const platform::Value value = serial.readFromStream(in, code);
    // The stream can record a failure without throwing, so a value cut short is caught here rather
    // than passed on as complete.
    if (in.hasFailed()) throw platform::IOException(std::string("the ") + what + " was not read whole");
    std::shared_ptr<T> read = value.tryAs<T>();
    if (!read)
        throw platform::IOException(std::string("a value of type <") + value.typeName() + "> in place of the " + what);
    return read;
}

}  // namespace

// Writes registry, phase manager and session, in that order, each between a begin and an end
// string. loadGameState reads by position, so a section added, dropped or moved here needs the
// same change there. A failure gives false and marks the stream failed, so its owner does not take
// the part already written for a saved game.
bool Mgr::saveGameState(io::VRKDataOutputStream& out) {
    try {
        if (!mSerialMgr || !mGameObjMgr || !mPhaseMgr || !mSessionMgr)
            throw platform::IllegalStateException("no managers to save");
        io::SerialMgr& serial = *mSerialMgr;
        out.writeUTF(std::string(BEGIN_GAME_OBJ_MGR));
        serial.writeToStream(out, *mGameObjMgr);
        out.writeUTF(std::string(END_GAME_OBJ_MGR));
        out.writeUTF(std::string(BEGIN_PHASE_MGR));
        serial.writeToStream(out, *mPhaseMgr);
        out.writeUTF(std::string(END_PHASE_MGR));
        out.writeUTF(std::string(BEGIN_SESSION_MGR));
        if (!mSessionMgr->saveGameState(out)) throw platform::IOException("the session block was not written");
        out.writeUTF(std::string(END_SESSION_MGR));
        out.flush();
        // Asked after the flush, so that write errors which only show once the buffers are emptied
        // still make the save fail.
        if (out.hasFailed()) throw platform::IOException("the saved game was not written whole");
        return true;
    } catch (const std::exception& e) {
        out.markFailed();
        VRK_DEBUG(CNAME, 0, "saveGameState() " + platform::describe(e));
        return false;
    }
}

// Collects the stream to its end before anything is interpreted, so a stream that breaks off
// leaves the running game alone. The collected bytes then go through the same staged load as a
// file.
bool Mgr::loadGameState(io::VRKDataInputStream& in) {
    std::vector<uint8_t> bytes;
    try {
        std::vector<uint8_t> chunk(64 * 1024);
        for (;;) {
            const int n = in.read(chunk.data(), 0, static_cast<int>(chunk.size()));
            if (n < 0) break;
            // Checked before the chunk is appended, so an endless or oversized stream is given up
            // at the limit instead of filling memory.
            if (bytes.size() + static_cast<size_t>(n) > MAX_SAVED_GAME_BYTES)
                throw platform::IOException("a saved game larger than " + std::to_string(MAX_SAVED_GAME_BYTES) + " bytes");
            bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
        }
    } catch (const std::exception& e) {
        in.markFailed();
        VRK_DEBUG(CNAME, 0, "loadGameState() " + platform::describe(e));
        return false;
    }
    return loadGameState(bytes);
}

bool Mgr::loadGameState(const std::vector<uint8_t>& bytes) { return loadGameState(bytes, {}); }

bool Mgr::loadGameState(const std::vector<uint8_t>& bytes, const std::function<bool(const GameObjMgr&)>& accept) {
    try {
        if (!mSerialMgr || !mGameObjMgr || !mPhaseMgr || !mPlayerMgr || !mSessionMgr || !mPhaseMgr->getGamePhases())
            throw platform::IllegalStateException("no managers to load into");
        if (bytes.size() > MAX_SAVED_GAME_BYTES)
            throw platform::IOException("a saved game larger than " + std::to_string(MAX_SAVED_GAME_BYTES) + " bytes");
        io::SerialMgr& serial = *mSerialMgr;
        io::UnsyncByteArrayInputStream source(bytes);
        io::VRKDataInputStream in(source);
        std::vector<platform::ObjectPtr> standInTables;
        io::LoadStage stage(bytes, serial, [&standInTables](int32_t code) { return standInFor(code, standInTables); });
        // The marker strings are only stepped over, one before and one after each section, which
        // is why two reads follow each other between sections. It is readSection that checks, by
        // type code, which object comes next.
        in.readUTF();
        const std::shared_ptr<GameObjMgr> registry =
            readSection<GameObjMgr>(serial, in, io::VRKSerialTypes::GAMEOBJMGR, "game-object registry");
        in.readUTF();
        in.readUTF();
        readSection<PhaseMgr>(serial, in, io::VRKSerialTypes::PHASEMGR, "phase manager");
        in.readUTF();
        in.readUTF();
        const SessionMgr::SavedSession session = SessionMgr::readSavedSession(in);
        in.readUTF();
        // Bytes left over mean that writer and reader disagree about the layout, so the load is
        // refused although every section could be read.
        if (in.remaining() != 0) throw platform::IOException(std::to_string(in.remaining()) + " bytes after the last section");
        if (accept && !accept(*registry)) throw platform::IOException("the registry read does not hold what the game names");
        // Everything was read: the running managers take it over. Installs are moves of
        // what was read whole, so this fails only when the program is broken.
        try {
            stage.commit();
        } catch (const std::exception& e) {
            VRK_DEBUG(CNAME, 0, "loadGameState() *** the running game took the load only in part: " + platform::describe(e));
            return false;
        }
        mSessionMgr->storeSavedSession(session);
        return true;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "loadGameState() " + platform::describe(e));
        return false;
    }
}

bool Mgr::saveGameToFile(const std::string& path) {
    try {
        // The game is written to memory first, so an existing file at the path is replaced only
        // when the save is complete.
        io::UnsyncByteArrayOutputStream bytes;
        io::VRKDataOutputStream out(bytes);
        if (!saveGameState(out)) throw platform::IOException("the game could not be saved");
        platform::writeFileReplacing(path, bytes.data(), static_cast<size_t>(bytes.size()));
        return true;
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "saveGameToFile(" + path + ") " + platform::describe(e));
        return false;
    }
}

bool Mgr::loadGameFromFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    try {
        // The size limit is handed to the read as well, so that an oversized file is refused
        // before it reaches the load.
        bytes = platform::readFile(path, MAX_SAVED_GAME_BYTES);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "loadGameFromFile(" + path + ") " + platform::describe(e));
        return false;
    }
    return loadGameState(bytes);
}

void Mgr::dumpState(const std::string& fileName) {
    std::ofstream file(fileName, std::ios::out | std::ios::trunc);
    if (!file.is_open()) {
        VRK_DEBUG(CNAME, 0, "dumpState(String) Exception: " + fileName + ": " + std::strerror(errno));
        return;
    }
    dumpState(file);
    file.close();
}

void Mgr::dumpState(std::ostream& writer) {
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    VRK_DEBUG(CNAME, 0, "dumpState() IN");
    const std::string stars = "\n" + std::string(47, '*');
    // Tests the stream after each piece, so the dump ends at the first failed write, and the catch
    // below logs the reason once.
    auto put = [&writer](const std::string& text) {
        writer << text;
        if (!writer) throw platform::IOException("the dump could not be written");
    };
    try {
        put(stars);
        put("\n*** dumpState   IN");
        put(stars);
        put("\n");
        // A missing manager ends the dump through the same catch: what was written so far stays,
        // and the closing lines are left out.
        if (!mGameState) throw platform::NullPointerException("no game state");
        put(mGameState->toString());
        if (!mGameObjMgr) throw platform::NullPointerException("no game-object registry");
        put(mGameObjMgr->toString());
        put(stars);
        put("\n*** dumpState   OUT");
        put(stars);
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "dumpState(BuferedWriter) Exception0: " + platform::describe(e));
    }
    writer.flush();
    if (!writer) VRK_DEBUG(CNAME, 0, "dumpState(BuferedWriter) Exception1: the dump could not be flushed");
    VRK_DEBUG(CNAME, 0, "dumpState() OUT");
}

// Swallows whatever the sleep throws, so a caller may wake early and is not told.
void Mgr::sleep(int32_t millis) {
    try {
        platform::sleepMillis(millis);
    } catch (...) {
    }
}

// May be called on a registry that is empty or only partly filled, as the exit handler does after
// an earlier destroy: the managers called here are tested for null first.
void Mgr::destroy() {
    if (mClockMgr) {
        // Stopped and joined before the lock is taken: a clock thread waiting for that lock would
        // never end if it were joined while the lock is held here.
        mClockMgr->stop();
        mClockMgr->join();
    }
    {
        std::lock_guard<std::recursive_mutex> guard(registryLock());
        mShutdownListeners.clear();
        mResetListeners.clear();
        mIsShutdown = false;
    }
    // The network's threads next (the roles, the manager's thread, the LAN game finder's
    // receiving thread): they read managers that are dropped below.
    if (mNetworkMgr) mNetworkMgr->shutdown();
    // The screens first, while the world they show and the display they draw on are still
    // there: a building that goes stops observing its company and leaves the display's frame
    // listeners. Then the rest in the reverse order of their making.
    mResourceMgr.reset();
    mUIMgr.reset();
    // Each reset drops the registry's own reference; an object that something else still shares
    // lives on until that reference goes too.
    mGameState.reset();
    mGamePhases.reset();
    mGameRules.reset();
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
    mClockMgr.reset();
    mSessionMgr.reset();
    mMain = nullptr;
}

// Exchanges the whole registry with another set, without making, initialising or destroying a
// manager; a second call with the same argument puts the first set back. A new static manager must
// be added here, or the two sets would mix, and in destroy as well. The registry lock and the
// network mutex are not exchanged: both sets share them.
void Mgr::swapContents(Contents& other) {
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    std::swap(mMain, other.main);
    mSessionMgr.swap(other.sessionMgr);
    mClockMgr.swap(other.clockMgr);
    mResourceMgr.swap(other.resourceMgr);
    mGameMgr.swap(other.gameMgr);
    mPhaseMgr.swap(other.phaseMgr);
    mPlayerMgr.swap(other.playerMgr);
    mGameObjMgr.swap(other.gameObjMgr);
    mGamePhases.swap(other.gamePhases);
    mGameState.swap(other.gameState);
    mGameRules.swap(other.gameRules);
    mEventMgr.swap(other.eventMgr);
    mNetworkMgr.swap(other.networkMgr);
    mChatMgr.swap(other.chatMgr);
    mImageMgr.swap(other.imageMgr);
    mSoundMgr.swap(other.soundMgr);
    mFontMgr.swap(other.fontMgr);
    mSerialMgr.swap(other.serialMgr);
    mUIMgr.swap(other.uiMgr);
    mShutdownListeners.swap(other.shutdownListeners);
    std::swap(mIsShutdown, other.isShutdown);
    mResetListeners.swap(other.resetListeners);
}

}  // namespace vrk::ge
