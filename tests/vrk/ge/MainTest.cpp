#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Frame.h"
#include "platform/Streams.h"
#include "platform/Video.h"
#include "support/Eventually.h"
#include "support/Golden.h"
#include "support/TempFolder.h"
#include "support/TestProcess.h"
#include "support/VideoTestSupport.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Main.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VRKFrame.h"
#include "vrk/ge/util/Debug.h"

using vrk::ge::Main;
using vrk::ge::Mgr;

namespace {

// A file's whole text; empty when it cannot be read.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class MainTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("tarvel_main_test_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        Mgr::destroy();
        std::filesystem::remove_all(folder);
    }
    // The arguments that keep the log off the disk, then the test's own.
    std::vector<std::string> args(std::vector<std::string> more) {
        std::vector<std::string> all{"-debug_to_file", "false"};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    std::filesystem::path folder;
};

}  // namespace

TEST_F(MainTest, StartUpReadsTheProgramFolderAndStartsTheRegistry) {
    std::ofstream(folder / "prefs.cfg") << "full_screen false\ntoolkit_graphics true\n";
    Main app;
    app.init(args({"-path", folder.string()}));
    EXPECT_EQ(Main::getMain(), &app);
    EXPECT_EQ(Mgr::getMain(), &app);
    EXPECT_EQ(Main::getPath(), folder.string());
    EXPECT_FALSE(Main::isFullScreen());
    EXPECT_TRUE(app.isToolkitGraphics());
    EXPECT_FALSE(Mgr::getClockMgr()->isRunning());

    app.start();
    EXPECT_NE(Mgr::getGameState(), nullptr);
    EXPECT_TRUE(Mgr::getClockMgr()->isRunning());

    // The application object's reset puts the session back into single-player mode.
    Mgr::getSessionMgr()->putParameter("single_player", false);
    Mgr::reset();
    EXPECT_TRUE(Mgr::getSessionMgr()->getParameterBoolean("single_player"));
}

TEST_F(MainTest, ANativeFullScreenDisplayHasNoDebugWindow) {
    struct Case {
        const char* fullScreen;
        const char* toolkit;
        bool debugWindow;
    } cases[] = {
        {"true", "false", false},
        {"false", "false", true},
        {"true", "true", true},
    };
    for (const auto& c : cases) {
        Main app;
        app.init(args({"-path", folder.string(), "-full_screen", c.fullScreen, "-toolkit_graphics", c.toolkit,
                       "-debug_window", "true"}));
        EXPECT_EQ(Mgr::getSessionMgr()->getParameterBoolean("debug_window"), c.debugWindow)
            << c.fullScreen << " " << c.toolkit;
        Mgr::destroy();
    }
}

// The first path option names the program folder whose files are read; the whole command
// line is applied after them, so the setting ends with the last path while the program
// folder stays the first.
TEST_F(MainTest, TheFirstPathOptionIsTheProgramFolder) {
    const std::filesystem::path other = folder / "other";
    std::filesystem::create_directories(other);
    std::ofstream(folder / "prefs.cfg") << "name FromFirst\n";
    std::ofstream(folder / "system.cfg") << "corp_ticker_pref SYS\n";
    std::ofstream(other / "prefs.cfg") << "name FromSecond\n";
    Main app;
    app.init(args({"-path", folder.string(), "-rounds", "7", "-path", other.string()}));
    vrk::ge::SessionMgr& session = *Mgr::getSessionMgr();
    EXPECT_EQ(Main::getPath(), folder.string());
    EXPECT_EQ(session.getParameterString("path"), other.string());
    EXPECT_EQ(session.getParameterString("name"), "FromFirst");
    EXPECT_EQ(session.getParameterString("corp_ticker_pref"), "SYS");
    EXPECT_EQ(session.getParameterInt("rounds"), 7);

    // A path option without its value counts as none: the program folder stays the
    // working folder.
    Mgr::destroy();
    Main bare;
    bare.init(args({"-path"}));
    EXPECT_EQ(Main::getPath(), std::filesystem::current_path().string());
}

// Without a display the program says so, on the error output and in the log, and ends
// with status 1 (in a child process): under a video driver that does not exist, and where
// no driver finds a display, so that SDL would fall back to drawing offscreen. The child
// runs the test body alone, so its files have a name the parent knows: in the build's folder,
// which no other build's run of the tests shares.
TEST(MainNoDisplay, TheProgramEndsWithAClearMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path folder = test::buildPath("main_no_display");
    const std::string log = (folder / "run.log").string();
    const std::vector<std::string> arguments = {"-path",          folder.string(), "-debug_to_file", "true",
                                                "-debug_out_file", log,            "-full_screen",   "false"};
    struct Case {
        const char* driver;  // null: none asked for
        const char* message;
    } cases[] = {
        {"no_such_driver", "no display: SDL video cannot start: no_such_driver not available"},
        {nullptr, "no display: no video driver finds one"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder);
        EXPECT_EXIT(
            {
                std::filesystem::create_directories(folder);
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
                if (c.driver)
                    setenv("SDL_VIDEODRIVER", c.driver, 1);
                else
                    unsetenv("SDL_VIDEODRIVER");
                std::exit(Main::run(arguments));
            },
            ::testing::ExitedWithCode(1), std::string("tarvel: start-up failed: ") + c.message);
        const std::string text = fileText(log);
        EXPECT_NE(text.find(std::string("Main:") + c.message), std::string::npos) << text;
    }
    std::filesystem::remove_all(folder);
}

// Started with the debug window at a given place, the program checks for a display on its
// main thread, then its display thread opens the main window and the debug window. They open
// on the start that the check found: one made anew may find another driver (an X server
// resetting as its last client left dropped the new connection, and SDL drew offscreen,
// unseen), or here none at all. In a child process, which the display thread ends when it
// cannot open the screen.
TEST(MainStartThreaded, TheMainAndTheDebugWindowOpenOnTheDisplayThatTheCheckFound) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the test body again: its folder is the one the parent knows.
    const std::filesystem::path folder = test::buildPath("main_debug_window");
    EXPECT_EXIT(
        {
            std::filesystem::create_directories(folder);
            test::useVideoDriver();
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            Main app;
            app.init({"-path", folder.string(), "-debug_to_file", "false", "-full_screen", "false", "-intro_movie", "",
                      "-debug_window", "true", "-debug_x", "0", "-debug_y", "0", "-debug_w", "300", "-debug_h", "200"});
            app.start();
            app.prepareGUI();
            test::useVideoDriver("none_such");
            vrk::ge::gui::DisplayBuffer& display = *Mgr::getUIMgr();
            display.start();
            const auto debugFrame = vrk::ge::util::Debug::getInstance()->getFrame();
            // Asks the display thread (the windows are its own) whether both windows are open,
            // and on which driver.
            struct Seen {
                std::atomic<bool> done{false};
                bool shown = false;
                std::string driver;
            };
            std::string driver;
            const auto bothShown = [&] {
                auto seen = std::make_shared<Seen>();
                platform::Video::post(
                    [seen, frame = app.getFrame(), debugFrame] {
                        seen->shown = frame->isShowing() && debugFrame && debugFrame->isShowing();
                        seen->driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
                        seen->done = true;
                    },
                    "test");
                if (!test::eventually([&] { return seen->done.load(); }, std::chrono::seconds(60))) return false;
                driver = seen->driver;
                return seen->shown;
            };
            const bool shown = test::eventually([&] { return display.isInitialized(); }, std::chrono::seconds(60)) &&
                               test::eventually(bothShown, std::chrono::seconds(60));
            std::cerr << "windows " << (shown ? "shown" : "not shown") << " by " << driver << std::endl;
            // The display thread still runs: the process ends without tearing anything down.
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "windows shown by dummy");
    std::filesystem::remove_all(folder);
}

TEST_F(MainTest, AFailedStartUpTearsTheRegistryDown) {
    EXPECT_THROW(Main::main(args({"-path", folder.string(), "-game_states", "vrk.ge.NoSuchState"})), std::exception);
    EXPECT_EQ(Mgr::getSessionMgr(), nullptr);
    EXPECT_EQ(Mgr::getClockMgr(), nullptr);
}

// The main screen is "MAIN" within the root "CONTAINER 0"; without it start-up has nothing
// to show, and says so rather than leave the splash on.
TEST_F(MainTest, TheMainScreenIsAMainMenuWithinTheRoot) {
    struct Case {
        const char* name;
        bool root;
        bool mainMenu;
        bool mainMenuInRoot;
    } cases[] = {
        {"both, the menu within the root", true, true, true},
        {"no root", false, true, false},
        {"no main menu", true, false, false},
        {"the main menu outside the root", true, true, false},
    };
    for (const Case& c : cases) {
        Main app;
        app.init(args({"-path", folder.string()}));
        vrk::ge::gui::ResourceMgr& resources = *Mgr::getResourceMgr();
        ASSERT_TRUE(resources.init());
        const auto made = [&resources](const char* id) {
            auto container = std::make_shared<vrk::ge::gui::VContainer>();
            container->init();
            container->setID(id);
            resources.addResource(id, container);
            return container;
        };
        std::shared_ptr<vrk::ge::gui::VContainer> root = c.root ? made("CONTAINER 0") : nullptr;
        std::shared_ptr<vrk::ge::gui::VContainer> mainMenu = c.mainMenu ? made("MAIN") : nullptr;
        if (c.mainMenuInRoot) root->add(mainMenu);
        const bool shown = c.root && c.mainMenu && c.mainMenuInRoot;
        EXPECT_EQ(app.showFirstScreen(), shown) << c.name;
        EXPECT_EQ(Mgr::getUIMgr()->getRootContainer() != nullptr, shown) << c.name;
        EXPECT_EQ(app.getStartFailure().empty(), shown) << c.name << ": " << app.getStartFailure();
        Mgr::destroy();
    }
}

// The game itself, in processes of its own under SDL's dummy drivers, with a resource file
// that leaves no main screen: each says why and ends with status 1 (it showed the splash for
// ever). With no display to show a message box on, the box's text goes to the error output.
TEST(MainStartUp, AResourceFileThatLeavesNoMainScreenEndsTheProgramWithAMessage) {
    const std::vector<uint8_t> shipped =
        platform::readFile(test::buildPath("tarvel.res"), vrk::ge::gui::ResourceMgr::MAX_FILE_BYTES);
    std::vector<uint8_t> appended = shipped;
    appended.insert(appended.end(), {'m', 'o', 'r', 'e'});
    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> file;  // none: no resource file
        const char* why;
    } cases[] = {
        {"none", std::nullopt, "not found"},
        {"zeros", std::vector<uint8_t>(1 << 20, 0), "could not be loaded"},
        {"half", std::vector<uint8_t>(shipped.begin(), shipped.begin() + shipped.size() / 2), "could not be loaded"},
        {"appended", appended, "could not be loaded"},
        {"tables_only", std::vector<uint8_t>(18, 0), "holds no main menu (\"MAIN\" within \"CONTAINER 0\")"},
    };
    test::TempFolder root("main_start_up");
    std::vector<std::unique_ptr<test::TestProcess>> games;
    for (const Case& c : cases) {
        const std::filesystem::path folder = root.file(c.name);
        std::filesystem::create_directories(folder);
        for (const char* name : {"art", "sound", "system.cfg"})
            std::filesystem::create_symlink(test::buildPath(name), folder / name);
        if (c.file) std::ofstream(folder / "tarvel.res", std::ios::binary).write(
            reinterpret_cast<const char*>(c.file->data()), static_cast<std::streamsize>(c.file->size()));
        games.push_back(std::make_unique<test::TestProcess>(
            test::TestProcess::gameProgram(),
            std::vector<std::string>{"-path", folder.string(), "-debug_to_file", "true", "-debug_out_file",
                                     (folder / "run.log").string(), "-sound_enabled", "false", "-music_enabled",
                                     "false"},
            std::vector<test::TestProcess::Variable>{{"SDL_VIDEODRIVER", "dummy"},
                                                     {"SDL_AUDIODRIVER", "dummy"},
                                                     {"DISPLAY", std::nullopt},
                                                     {"WAYLAND_DISPLAY", std::nullopt}},
            (folder / "output.txt").string()));
    }
    // A start-up takes a fraction of a second; the bound is for a loaded machine.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (size_t i = 0; i < games.size(); ++i) {
        const Case& c = cases[i];
        const std::filesystem::path folder = root.file(c.name);
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(end - std::chrono::steady_clock::now());
        const int status = games[i]->wait(std::max(left, std::chrono::seconds(1)));
        if (status < 0) games[i]->kill();
        EXPECT_EQ(status, 1) << c.name << (status < 0 ? ": still running after 60 s" : "");
        const std::string why = "resource file " + (folder / "tarvel.res").string() + " " + c.why;
        const std::string output = fileText(folder / "output.txt");
        EXPECT_NE(output.find("Sorry, unable to run: " + why + ".\n"), std::string::npos) << c.name << "\n" << output;
        const std::string log = fileText(folder / "run.log");
        EXPECT_NE(log.find("Main:" + why + ": the main screen cannot be built\n"), std::string::npos)
            << c.name << "\n" << log;
    }
}

// A display thread that ends without its screen ends start-up's wait for it: the program
// says why and ends with status 1 (it waited for good, behind no window). Here the toolkit
// screen's window cannot open because SDL video already runs on the test's thread.
TEST(MainStartUp, ADisplayThatCannotOpenItsScreenEndsTheProgramWithAMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the test body again: its folder is the one the parent knows.
    const std::filesystem::path folder = test::buildPath("main_display_start");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string log = (folder / "run.log").string();
    const std::string why = "the display did not start: the screen device did not open";
    EXPECT_EXIT(
        {
            alarm(60);  // a start-up that waits for good fails the test
            test::useVideoDriver();
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            if (!platform::Video::start()) std::exit(2);
            std::exit(Main::run({"-path", folder.string(), "-debug_to_file", "true", "-debug_out_file", log,
                                 "-toolkit_graphics", "true", "-full_screen", "false", "-sound_enabled", "false",
                                 "-music_enabled", "false"}));
        },
        ::testing::ExitedWithCode(1), "Sorry, unable to run: " + why + "\\.");
    const std::string text = fileText(log);
    EXPECT_NE(text.find("Main:" + why + ": the main screen cannot be built\n"), std::string::npos) << text;
    std::filesystem::remove_all(folder);
}

// Under a file-size limit (a shell's `ulimit -f`, a launcher's or a sandbox's) the game starts
// and goes on to its main screen: a log line past the limit fails as on a full disk, and the
// log file keeps what fit. (A write past it raised SIGXFSZ, which ended the game at its first
// log line past the limit, status 153.) The game's output comes through a named pipe, which no
// file-size limit bounds, and shows how far the start-up got.
TEST(MainStartUp, UnderAFileSizeLimitTheGameReachesItsMainScreen) {
    constexpr rlim_t LIMIT = 200;  // the log file's first lines
    test::TempFolder root("main_file_size_limit");
    const std::filesystem::path folder = root.file("game"), output = root.file("output"), log = root.file("run.log");
    std::filesystem::create_directories(folder);
    for (const char* name : {"art", "sound", "system.cfg", "tarvel.res"})
        std::filesystem::create_symlink(test::buildPath(name), folder / name);
    ASSERT_EQ(::mkfifo(output.c_str(), 0600), 0);
    const int pipe = ::open(output.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{pipe};
    test::TestProcess game(test::TestProcess::gameProgram(),
                           {"-path", folder.string(), "-debug_to_file", "true", "-debug_out_file", log.string(),
                            "-sound_enabled", "false", "-music_enabled", "false"},
                           {{"SDL_VIDEODRIVER", "dummy"},
                            {"SDL_AUDIODRIVER", "dummy"},
                            {"DISPLAY", std::nullopt},
                            {"WAYLAND_DISPLAY", std::nullopt}},
                           output.string(), test::TestProcess::fileSizeLimit(LIMIT));
    ASSERT_TRUE(game.started());
    // The screens loaded, then the display left its splash for the main screen.
    const std::string loaded = "ResourceMgr:OUT: loadResources\n", shell = "DisplayBuffer:setGameSegment() IN\n";
    const auto reachedMainScreen = [&](const std::string& text) {
        const size_t at = text.find(loaded);
        return at != std::string::npos && text.find(shell, at) != std::string::npos;
    };
    // A start-up takes a second or two; the bound is for a loaded machine.
    std::string text;
    int status = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!reachedMainScreen(text) && status < 0 && std::chrono::steady_clock::now() < end) {
        pollfd ready{pipe, POLLIN, 0};
        ::poll(&ready, 1, 100);
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipe, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
        if (!reachedMainScreen(text)) status = game.wait(std::chrono::seconds(0));
    }
    EXPECT_TRUE(reachedMainScreen(text)) << "status " << status << "\n" << text;
    EXPECT_EQ(game.wait(std::chrono::seconds(0)), -1) << "the game ended";
    EXPECT_EQ(std::filesystem::file_size(log), LIMIT);
}
