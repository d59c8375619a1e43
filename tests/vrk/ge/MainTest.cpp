#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

TEST_F(MainTest, AFailedStartUpTearsTheRegistryDown) {
    EXPECT_THROW(Main::main(args({"-path", folder.string(), "-game_states", "vrk.ge.NoSuchState"})), std::exception);
    EXPECT_EQ(Mgr::getSessionMgr(), nullptr);
    EXPECT_EQ(Mgr::getClockMgr(), nullptr);
}
