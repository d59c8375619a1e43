#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vrk/ge/ResetListener.h"
#include "vrk/ge/ShutdownListener.h"

namespace vrk::ge {

class SessionMgr;
namespace util {
class Debug;
}
namespace gui {
class VRKFrame;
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

    // The main window "zorvanegames" (800 x 600) and the display buffer on it: splash image
    // and intro movie from the settings, registered with the event manager for system and
    // output game events, its display thread started. A display that cannot open ends the
    // program with a message.
    void createGUI();
    // Waits (200 ms steps) until the display has its screen, then loads the resource file.
    // A missing or unreadable file is reported on the error output and in the log; the
    // shell then starts without the file's screens. False in that case.
    bool loadResources();
    // Installs the root container "CONTAINER 0" (an empty screen until the resource file's
    // screens load) and asks for the fade-in; that ends the splash.
    void showShell();
    // The main window; null before createGUI.
    gui::VRKFrame* getFrame() const { return mFrame.get(); }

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
    std::unique_ptr<gui::VRKFrame> mFrame;
};

}  // namespace vrk::ge
