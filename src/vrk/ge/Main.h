#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/WindowListener.h"
#include "vrk/ge/ResetListener.h"
#include "vrk/ge/ShutdownListener.h"

namespace platform {
class Container;
}

namespace vrk::ge {

class SessionMgr;
namespace util {
class Debug;
}
namespace gui {
class VRKFrame;
}

// The application object: owns the start-up on the main thread, follows the main window's
// activation and its closing, and is the registry's first reset listener and a shut-down
// listener.
//
// Start-up (main): init makes the registry (Mgr::create), reads the configuration (the
// first "-path" of the command line is the program folder; its prefs.cfg, then its
// system.cfg, then the whole command line) and starts the debug log; start initialises
// the registry (which starts the clock thread) and resets the session; createGUI opens the
// 800 x 600 main window "zorvanegames" and starts the display thread on it, which shows the
// splash; loadResources waits (200 ms steps) for the display and loads the resource file;
// showFirstScreen installs the root "CONTAINER 0" (ending the splash) and shows "MAIN".
// Without a main screen to show (the display thread ended without its screen, the resource
// file is missing or refused, or it holds no "MAIN" within its "CONTAINER 0") the program
// says why in a message box and ends with status 1.
// The registry is initialised before the window opens, so that a configuration whose
// rules cannot be made fails before any window shows.
//
// Window (display thread): closing the main window ends the program in order
// (Mgr::shutdown(true), status 0). The program's focus (platform::Window's focus
// listeners): losing it to another program suspends the display and the images, getting it
// back resumes them unless the main window is minimised; the keyboard moving between the
// program's own windows (the main window and the debug window) does neither.
//
// There is no embedded (applet) start: the program always starts from main.
class Main : public platform::Object,
             public ShutdownListener,
             public ResetListener,
             public platform::WindowListener {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Main")
    static constexpr const char* CNAME = "Main";
    static constexpr bool DB = false;
    static constexpr int32_t mAppWidth = 800;
    static constexpr int32_t mAppHeight = 600;
    static constexpr const char* FRAME_TITLE = "zorvanegames";

    // The program's start-up with the arguments (without the program name); the main
    // thread then waits, and the process ends in the registry's shutdown. A start-up that
    // fails tears the registry down and throws the failure (without a display: "no
    // display: ..." on the error output and in the log first).
    static void main(const std::vector<std::string>& args);
    // The process's entry: main, with a failed start-up reported as one line on the error
    // output ("tarvel: start-up failed: ...") and the status 1. A write past the process's
    // file-size limit fails from here on (platform::failWritesPastFileSizeLimit).
    static int run(const std::vector<std::string>& args);
    // The application object once init has run, else null.
    static Main* getMain() { return mMain; }
    static bool isFullScreen() { return mFullScreen; }
    // The program folder as start-up found it (the first "-path").
    static const std::string& getPath() { return mPath; }
    // The container the display draws into: the main window; null before createGUI.
    static platform::Container* getAWTContainer();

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

    // prepareGUI, then the display thread starts.
    void createGUI();
    // Everything of createGUI but the display thread: the splash image and intro movie from
    // the settings, the display registered with the event manager for system and output
    // game events, the main window (listened to by this object) and the display bound to it.
    // Without a display (SDL video cannot start) it logs and throws "no display: ...".
    void prepareGUI();
    // Waits (200 ms steps) until the display has its screen, then loads the resource file.
    // False when the display thread ended without its screen, or the file is missing or
    // refused: the main screen cannot be built (reported on the error output and in the
    // log, and kept in getStartFailure).
    bool loadResources();
    // Installs the root container "CONTAINER 0", which ends the splash, and shows "MAIN"
    // (VContainer::sendVisible). False, reported as loadResources reports, when the
    // resource files hold no "MAIN" within a "CONTAINER 0".
    bool showFirstScreen();
    // Why the main screen cannot be built ("resource file F not found"); empty while
    // nothing failed.
    const std::string& getStartFailure() const { return mStartFailure; }
    // Stops the display's frame loop.
    void stop();
    // The main window; null before prepareGUI.
    gui::VRKFrame* getFrame() const { return mFrame.get(); }
    bool isIconified() const { return mIsIconified.load(); }
    // Whether one of the program's windows has the keyboard.
    bool isActivated() const { return mIsActivated.load(); }

    // Window listener (the main window's events, on the display thread).
    void windowClosing(const platform::WindowEvent& e) override;
    void windowIconified(const platform::WindowEvent& e) override;
    void windowDeiconified(const platform::WindowEvent& e) override;
    // The program's focus came from another program, or went to one (display thread).
    void programActivated();
    void programDeactivated();

    // Shut-down listener: hides and disposes of the main window (on the display thread).
    void shutdown() override;
    // Reset listener: back to single-player mode.
    void reset() override;

private:
    // Hears the program's focus for its Main (the main window's own activation is not it).
    class ProgramFocus : public platform::WindowListener {
    public:
        explicit ProgramFocus(Main& owner) : mOwner(owner) {}
        void windowActivated(const platform::WindowEvent&) override { mOwner.programActivated(); }
        void windowDeactivated(const platform::WindowEvent&) override { mOwner.programDeactivated(); }

    private:
        Main& mOwner;
    };

    void initSessionMgr();
    void initDebug();
    // The first file of the setting "resource_file" (default "tarvel.res") in the program
    // folder.
    std::filesystem::path resourceFile() const;
    // Keeps and reports why; false.
    bool cannotBuildMainScreen(const std::string& why);
    // Shows getStartFailure in a message box and ends the program with status 1.
    [[noreturn]] void quitWithoutMainScreen();

    static Main* mMain;
    static bool mFullScreen;
    static std::string mPath;

    SessionMgr* mSessionMgr = nullptr;
    util::Debug* mDebugMgr = nullptr;
    bool mToolkitGraphics = false;
    std::vector<std::string> mArgs;
    std::unique_ptr<gui::VRKFrame> mFrame;
    std::string mStartFailure;
    std::atomic<bool> mIsIconified{false};
    std::atomic<bool> mIsActivated{true};
    // Listening while the main window exists.
    ProgramFocus mProgramFocus{*this};
};

}  // namespace vrk::ge
