#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Main.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"

using vrk::ge::Main;
using vrk::ge::Mgr;

namespace {

class MainTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("tarvel_main_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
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
// runs the test body alone, so its files have a name the parent knows.
TEST(MainNoDisplay, TheProgramEndsWithAClearMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarvel_main_no_display";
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
        std::ifstream written(log);
        const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(std::string("Main:") + c.message), std::string::npos) << text;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(MainTest, AFailedStartUpTearsTheRegistryDown) {
    EXPECT_THROW(Main::main(args({"-path", folder.string(), "-game_states", "vrk.ge.NoSuchState"})), std::exception);
    EXPECT_EQ(Mgr::getSessionMgr(), nullptr);
    EXPECT_EQ(Mgr::getClockMgr(), nullptr);
}
