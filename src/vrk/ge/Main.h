#pragma once

#include <string>
#include <vector>

#include "vrk/ge/ResetListener.h"
#include "vrk/ge/ShutdownListener.h"

namespace vrk::ge {

class SessionMgr;
namespace util {
class Debug;
}

// The application object: owns the start-up on the main thread and is the registry's first
// reset listener and a shut-down listener. Start-up: the registry's create, the session
// configuration (defaults, the program folder's prefs.cfg and system.cfg, the command line),
// the debug log, then the registry's init, which starts the clock thread, and a session
// reset. The program has no windows yet.
class Main : public ShutdownListener, public ResetListener {
public:
    static constexpr const char* CNAME = "Main";
    static constexpr bool DB = false;

    // The program's entry: runs the start-up with the arguments (without the program name)
    // and then keeps the main thread waiting; the process ends in the registry's shutdown.
    // When start-up fails it tears the registry down and throws the failure.
    static void main(const std::vector<std::string>& args);
    // The application object once init has run, else null.
    static Main* getMain() { return mMain; }
    static bool isFullScreen() { return mFullScreen; }
    static const std::string& getPath() { return mPath; }

    Main();
    ~Main() override;
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // Stores the arguments and runs init().
    void init(const std::vector<std::string>& args);
    // Makes the managers, reads the configuration and creates the debug log.
    void init();
    // Initialises the managers (which starts the clock) and resets the session. Throws when
    // the registry cannot be initialised.
    void start();

    bool isToolkitGraphics() const { return mToolkitGraphics; }

    // Shut-down listener: closes the windows (there are none yet).
    void shutdown() override;
    // Reset listener: back to single-player mode.
    void reset() override;

private:
    void initSessionMgr();
    void initDebug();

    static Main* mMain;
    static bool mFullScreen;
    static std::string mPath;

    SessionMgr* mSessionMgr = nullptr;
    util::Debug* mDebugMgr = nullptr;
    bool mToolkitGraphics = false;
    std::vector<std::string> mArgs;
};

}  // namespace vrk::ge
