#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Monitor.h"
#include "platform/Object.h"
#include "vrk/ge/ResetListener.h"
#include "vrk/ge/ShutdownListener.h"

namespace vrk::ge {

class Main;
class SessionMgr;
class ClockMgr;
class GameMgr;
class PhaseMgr;
class PlayerMgr;
class GameObjMgr;
class GamePhases;
class GameState;
class GameRules;
class ChatMgr;
namespace event {
class EventMgr;
}
namespace io {
class SerialMgr;
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace io
namespace net {
class NetworkMgr;
}
namespace gui {
class ResourceMgr;
class ImageMgr;
class SoundMgr;
class FontMgr;
class DisplayBuffer;
}  // namespace gui

// The registry of the program's singleton managers; static members only.
//
// create() builds the managers in a fixed order, init() makes the rules, phase table, game
// state and serializer plug-in from the class names in the configuration, initialises and
// wires the managers and starts the clock thread. reset() and shutdown() walk the listeners
// registered with the registry, the last registered first.
//
// Ownership: the registry owns every manager through a std::shared_ptr, so that a manager
// that is also a system object (the game-object registry, the phase manager) can be handed
// out as a shared value with shared_from_this(). Every getter returns a plain, non-owning
// pointer, null before the manager exists. The application object is not owned.
//
// The manager members are written only by create, init and destroy, on the main thread,
// before the clock thread starts or after it has ended; the getters are plain reads.
class Mgr {
public:
    static constexpr const char* CNAME = "Mgr";
    static constexpr bool DB = true;

    Mgr() = delete;

    static void create(Main* main);
    static void create() { create(nullptr); }
    // Throws when no game state could be made: then no listener is registered with the
    // registry and the clock is not running.
    static void init();

    static Main* getMain() { return mMain; }
    static SessionMgr* getSessionMgr() { return mSessionMgr.get(); }
    static ClockMgr* getClockMgr() { return mClockMgr.get(); }
    static gui::ResourceMgr* getResourceMgr() { return mResourceMgr.get(); }
    static GameMgr* getGameMgr() { return mGameMgr.get(); }
    static PhaseMgr* getPhaseMgr() { return mPhaseMgr.get(); }
    static PlayerMgr* getPlayerMgr() { return mPlayerMgr.get(); }
    static GameObjMgr* getGameObjMgr() { return mGameObjMgr.get(); }
    // The game-object registry; IllegalStateException when there is none.
    static GameObjMgr& gameObjects();
    static GamePhases* getGamePhases() { return mGamePhases.get(); }
    static GameState* getGameState() { return mGameState.get(); }
    static GameRules* getGameRules() { return mGameRules.get(); }
    static event::EventMgr* getEventMgr() { return mEventMgr.get(); }
    static net::NetworkMgr* getNetworkMgr() { return mNetworkMgr.get(); }
    static ChatMgr* getChatMgr() { return mChatMgr.get(); }
    static gui::ImageMgr* getImageMgr() { return mImageMgr.get(); }
    static gui::SoundMgr* getSoundMgr() { return mSoundMgr.get(); }
    static gui::FontMgr* getFontMgr() { return mFontMgr.get(); }
    static io::SerialMgr* getSerialMgr() { return mSerialMgr.get(); }
    static gui::DisplayBuffer* getUIMgr() { return mUIMgr.get(); }
    // A share of a running manager that is a system object, for handing it out as a value
    // (the serializer returns the running manager it refilled); null for null.
    static platform::ObjectPtr share(platform::Object* manager) {
        return manager ? manager->shared_from_this() : platform::ObjectPtr();
    }
    // A lock for the network layer's own use.
    static platform::Monitor& getNetworkMutex();

    // A listener already in the list keeps its first place. The lists hold plain pointers:
    // a listener stays alive until shut-down, or until destroy.
    static void addShutdownListener(ShutdownListener* listener);
    static void addResetListener(ResetListener* listener);

    // Suspends the clock, resets every reset listener (last registered first; a failure of
    // one is printed and the walk goes on), resumes the clock.
    static void reset();
    // Once only: shuts down every shut-down listener (last registered first, failures
    // printed and passed over); with exit true it then flushes the output and ends the
    // process with status 0, without waiting for any other thread.
    static void shutdown(bool exit);
    static void shutdown() { shutdown(true); }
    static void shutdownDialog(int32_t choice);
    // Ends the process at once with the status, once the log and the console are flushed.
    // Other threads may still run (the display thread may be the caller), so no static
    // destructor runs: the managers are not torn down under them.
    [[noreturn]] static void exitProcess(int status);

    // Pass the main window's deactivation and activation on to the display and the images.
    static void suspend();
    static void resume();

    // ---- Saved games -------------------------------------------------------------------
    // The envelope of a saved game: the game-object registry, the phase manager (each one
    // typed value) and the session block, each between two marker texts. Markers are read
    // and never compared.
    static constexpr const char* BEGIN_GAME_OBJ_MGR = "[begin GameObjMgr]";
    static constexpr const char* END_GAME_OBJ_MGR = "[end GameObjMgr]";
    static constexpr const char* BEGIN_PHASE_MGR = "[begin PhaseMgr]";
    static constexpr const char* END_PHASE_MGR = "[end PhaseMgr]";
    static constexpr const char* BEGIN_SESSION_MGR = "[begin SessionMgr]";
    static constexpr const char* END_SESSION_MGR = "[end SessionMgr]";
    // The largest saved game that a load reads.
    static constexpr size_t MAX_SAVED_GAME_BYTES = size_t{32} << 20;

    // Writes the envelope; false when any part failed (what was written stays written, and
    // the stream is marked failed).
    static bool saveGameState(io::VRKDataOutputStream& out);
    // Reads the rest of the stream (at most MAX_SAVED_GAME_BYTES) and loads it as below.
    static bool loadGameState(io::VRKDataInputStream& in);
    // Loads an envelope, all or nothing: everything is read into objects made for the load
    // (a registry, a phase manager and every running manager or game state inside them,
    // and a copy of the session values), and only when every part was read do the running
    // managers take over what was read; they keep their identity. False (logged) when the
    // bytes do not hold a whole envelope or hold more, the first value is not a game-object
    // registry or the second not a phase manager (told by their codes), or a value of the
    // engine's own records lies outside its range: the running game is then as it was.
    static bool loadGameState(const std::vector<uint8_t>& bytes);
    // As above; accept, when given, is asked about the registry read before the running game
    // takes anything over (the objects other parts of a saved game name must be in it): its
    // false refuses the load, logged, with the running game as it was.
    static bool loadGameState(const std::vector<uint8_t>& bytes, const std::function<bool(const GameObjMgr&)>& accept);
    // Writes the envelope to a new temporary file beside path and, once every byte is on
    // disk, renames it over path (platform::writeFileReplacing); false, with the old file
    // kept, otherwise.
    static bool saveGameToFile(const std::string& path);
    // Reads the whole file (at most MAX_SAVED_GAME_BYTES) and loads it as above.
    static bool loadGameFromFile(const std::string& path);

    // The state dump for debugging: the game state's and the registry's text forms between
    // banner lines, into a new file of that name or onto the writer (flushed, not closed).
    // Failures are logged, never passed on. Holds the registry lock.
    static void dumpState(const std::string& fileName);
    static void dumpState(std::ostream& writer);

    // Sleeps the calling thread; never fails.
    static void sleep(int32_t millis);

    // Tears the registry down without ending the process, for tests and for a failed
    // start-up: stops the clock and waits for its thread, empties both listener lists, stops
    // the network manager's threads, drops every manager (the screens and the display first, while the world they show is still
    // there) and forgets the application object. create may follow.
    static void destroy();

    // Everything the registry holds: the application object, every manager, both listener
    // lists and the shut-down flag. A process that keeps two worlds side by side (a host and
    // a client in one test) holds the world it is not serving in a Contents, empty at first,
    // and swaps it in to serve it: create and init then fill the registry for that world.
    // Swap only while no clock thread runs.
    struct Contents {
        Main* main = nullptr;
        std::shared_ptr<SessionMgr> sessionMgr;
        std::shared_ptr<ClockMgr> clockMgr;
        std::shared_ptr<gui::ResourceMgr> resourceMgr;
        std::shared_ptr<GameMgr> gameMgr;
        std::shared_ptr<PhaseMgr> phaseMgr;
        std::shared_ptr<PlayerMgr> playerMgr;
        std::shared_ptr<GameObjMgr> gameObjMgr;
        std::shared_ptr<GamePhases> gamePhases;
        std::shared_ptr<GameState> gameState;
        std::shared_ptr<GameRules> gameRules;
        std::shared_ptr<event::EventMgr> eventMgr;
        std::shared_ptr<net::NetworkMgr> networkMgr;
        std::shared_ptr<ChatMgr> chatMgr;
        std::shared_ptr<gui::ImageMgr> imageMgr;
        std::shared_ptr<gui::SoundMgr> soundMgr;
        std::shared_ptr<gui::FontMgr> fontMgr;
        std::shared_ptr<io::SerialMgr> serialMgr;
        std::shared_ptr<gui::DisplayBuffer> uiMgr;
        std::vector<ShutdownListener*> shutdownListeners;
        bool isShutdown = false;
        std::vector<ResetListener*> resetListeners;
    };
    static void swapContents(Contents& other);

private:
    template <class Listener>
    static void walkBackwards(const std::vector<Listener*>& listeners, void (Listener::*operation)(),
                              const char* what);
    static std::recursive_mutex& registryLock();

    static Main* mMain;
    static std::shared_ptr<SessionMgr> mSessionMgr;
    static std::shared_ptr<ClockMgr> mClockMgr;
    static std::shared_ptr<gui::ResourceMgr> mResourceMgr;
    static std::shared_ptr<GameMgr> mGameMgr;
    static std::shared_ptr<PhaseMgr> mPhaseMgr;
    static std::shared_ptr<PlayerMgr> mPlayerMgr;
    static std::shared_ptr<GameObjMgr> mGameObjMgr;
    static std::shared_ptr<GamePhases> mGamePhases;
    static std::shared_ptr<GameState> mGameState;
    static std::shared_ptr<GameRules> mGameRules;
    static std::shared_ptr<event::EventMgr> mEventMgr;
    static std::shared_ptr<net::NetworkMgr> mNetworkMgr;
    static std::shared_ptr<ChatMgr> mChatMgr;
    static std::shared_ptr<gui::ImageMgr> mImageMgr;
    static std::shared_ptr<gui::SoundMgr> mSoundMgr;
    static std::shared_ptr<gui::FontMgr> mFontMgr;
    static std::shared_ptr<io::SerialMgr> mSerialMgr;
    static std::shared_ptr<gui::DisplayBuffer> mUIMgr;
    // Guarded by the registry lock.
    static std::vector<ShutdownListener*> mShutdownListeners;
    static bool mIsShutdown;
    static std::vector<ResetListener*> mResetListeners;
};

}  // namespace vrk::ge
