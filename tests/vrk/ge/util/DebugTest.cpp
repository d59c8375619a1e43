#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/VRKEvent.h"
#include "vrk/ge/util/Debug.h"

using vrk::ge::util::Debug;

namespace {
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("debugtest_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        file = (dir / "out.log").string();
        session.init();
        session.putParameter("debug_out_file", file);
        debug = &Debug::create();
        debug->init(session);
        session.addObserver(debug);
    }
    void TearDown() override {
        session.deleteObserver(debug);
        Debug::dispose();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::string file;
    vrk::ge::SessionMgr session;
    Debug* debug = nullptr;
};
}  // namespace

TEST_F(DebugTest, ExactLineToFile) {
    vrk::ge::event::VRKEvent::setCreatorEventNumber(7);
    Debug::out("abc");
    Debug::out("Mgr", "hello", 1);
    vrk::ge::event::VRKEvent::setCreatorEventNumber(0);
    EXPECT_EQ(slurp(file), "[7]\t:abc\n[7]\tMgr:hello\n");
}

TEST_F(DebugTest, LevelThresholdFollowsTheSession) {
    struct Case {
        int threshold, level;
        bool written;
    } cases[] = {{0, 0, true}, {0, 999, true}, {0, -1, false}, {1, 1, true}, {1, 0, false}};
    for (const auto& c : cases) {
        session.putParameter("debug_level", c.threshold);
        Debug::reset();
        Debug::out("X", "line", c.level);
        EXPECT_EQ(slurp(file).empty(), !c.written) << c.threshold << "/" << c.level;
        EXPECT_EQ(Debug::isLoggable(c.level), c.written);
    }
}

TEST_F(DebugTest, TagFilterDropsAndDumps) {
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    session.putParameter("debug_use_tags", true);
    Debug::out("X", "dropped", 0);
    Debug::out("X", "code:EventMgr", "kept", 0);
    session.putParameter("debug_dump_tags", true);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(slurp(file), "[0]\tX:kept\n");
    EXPECT_EQ(slurp((dir / Debug::TAG_DUMP_FILENAME).string()), "\n");
}

TEST_F(DebugTest, ClosedFileIsNeverWritten) {
    Debug::dispose();
    EXPECT_FALSE(debug->isFileOpen());
    Debug::out("after close");
    EXPECT_EQ(slurp(file), "");
    Debug::reset();
    EXPECT_FALSE(debug->isFileOpen());
    debug->init(session);  // a new start opens it again
    EXPECT_TRUE(debug->isFileOpen());
}

TEST_F(DebugTest, ALogClosedAtShutdownKeepsWhatItHolds) {
    const std::string both = "[0]\t:before\n[0]\t:after\n", before = "[0]\t:before\n", after = "[0]\t:after\n";
    struct Case {
        bool shutdown;
        const char* change;  // a "debug_" setting changed, Debug::reset, or nothing
        std::string file;
    } cases[] = {
        {false, "", both},
        {false, "debug_level", both},
        {false, "debug_to_file", after},  // switched off and on: a new log, as the window's button does
        {false, "reset", after},
        {true, "", before},
        {true, "debug_level", before},
        {true, "debug_to_file", before},
        {true, "reset", before},
    };
    for (const Case& c : cases) {
        debug->init(session);
        Debug::out("before");
        if (c.shutdown) debug->shutdown();
        const std::string change = c.change;
        if (change == "debug_level") {
            session.putParameter("debug_level", 0);
        } else if (change == "debug_to_file") {
            session.putParameter("debug_to_file", false);
            session.putParameter("debug_to_file", true);
        } else if (change == "reset") {
            Debug::reset();
        }
        Debug::out("after");
        EXPECT_EQ(slurp(file), c.file) << (c.shutdown ? "shut down, " : "running, ") << "change " << change;
        EXPECT_EQ(debug->isFileOpen(), !c.shutdown);
    }
}
