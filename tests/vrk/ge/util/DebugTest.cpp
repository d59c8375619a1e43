#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Streams.h"
#include "support/FileSizeLimit.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/VRKEvent.h"
#include "vrk/ge/util/Assert.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/DebugPrintStream.h"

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

// A named pipe (or anything else but a regular file) under the log's name is refused
// without waiting, even while a reader holds it open; lines go on to standard output.
TEST_F(DebugTest, TheLogFileIsOnlyARegularFile) {
    const std::string pipe = (dir / "pipe.log").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    session.putParameter("debug_out_file", pipe);
    debug->init(session);
    EXPECT_FALSE(debug->isFileOpen());
    Debug::out("line");
    char byte = 0;
    EXPECT_EQ(::read(reader, &byte, 1), 0);
    ::close(reader);
    // Without a reader the start does not wait for one either.
    debug->init(session);
    EXPECT_FALSE(debug->isFileOpen());
    session.putParameter("debug_out_file", file);
    Debug::reset();
    Debug::out("line");
    EXPECT_EQ(slurp(file), "[0]\t:line\n");
}

// However much is logged, the file stays under its cap: a line that would pass it moves the
// file to the earlier name (replacing the one there) and starts it afresh. Lines are never
// split between the two, and a single line longer than the cap keeps its start.
TEST_F(DebugTest, TheLogFileRollsOverAtItsCap) {
    const std::string earlier = file + Debug::PREVIOUS_FILE_SUFFIX;
    const std::string message(99, 'x');  // a line of 104 bytes with "[0]\t:" and "\n"
    const size_t line = message.size() + 6;
    const size_t perFile = Debug::MAX_FILE_BYTES / line;
    for (size_t i = 0; i < 2 * perFile + 10; ++i) Debug::out(message);
    EXPECT_EQ(std::filesystem::file_size(file), 10 * line);
    EXPECT_EQ(std::filesystem::file_size(earlier), perFile * line);
    EXPECT_EQ(slurp(file).substr(0, line), "[0]\t:" + message + "\n");

    Debug::out(std::string(Debug::MAX_FILE_BYTES + 10, 'y'));
    const std::string cut = slurp(file);
    EXPECT_EQ(cut.size(), Debug::MAX_FILE_BYTES);
    EXPECT_EQ(cut.substr(0, 6), "[0]\t:y");
    EXPECT_EQ(cut.back(), '\n');
    EXPECT_EQ(std::filesystem::file_size(earlier), 10 * line);

    // When the earlier name cannot take the file, the file starts afresh all the same.
    std::filesystem::remove(earlier);
    std::filesystem::create_directory(earlier);
    Debug::out(message);
    EXPECT_EQ(slurp(file), "[0]\t:" + message + "\n");
}

// A log file that stops taking lines (a full disk; here a file-size limit at the file's
// size) is told on standard error once, however many lines it loses, and once more when it
// takes a line again; and so at each failure after that.
TEST_F(DebugTest, AFailingLogFileIsToldOnceAndOnceMoreWhenItWritesAgain) {
    // Standard error in memory, where the limit does not reach.
    struct ErrorsTold {
        std::ostringstream text;
        std::streambuf* const earlier = std::cerr.rdbuf(text.rdbuf());
        ~ErrorsTold() { std::cerr.rdbuf(earlier); }
    } errors;
    Debug::out("kept");
    std::string expected = "[0]\t:kept\n";
    for (int failure = 1; failure <= 2; ++failure) {
        SCOPED_TRACE("failure " + std::to_string(failure));
        {
            const test::FileSizeLimit full(std::filesystem::file_size(file));
            for (int i = 0; i < 40; ++i) Debug::out("lost");
        }
        Debug::out("written again");
        expected += "[0]\t:written again\n";
        EXPECT_EQ(slurp(file), expected);
        std::vector<std::string> lines;
        std::istringstream told(errors.text.str());
        for (std::string line; std::getline(told, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 2u * failure) << errors.text.str();
        EXPECT_EQ(lines[2 * failure - 2], "Debug.doOut(): IOException: flush failed: " + std::string(std::strerror(EFBIG)));
        EXPECT_EQ(lines[2 * failure - 1], "Debug.doOut(): the log file takes lines again; it lost the 40 lines before this one");
    }
}

// A stack dump names the functions that called it; a failure's trace adds where it was
// handled to its description.
TEST_F(DebugTest, StackDumpsNameTheirCallers) {
    const std::string dump = Debug::dumpStack();
    EXPECT_EQ(dump.rfind("Stack trace\n\tat ", 0), 0u) << dump;
    EXPECT_NE(dump.find("StackDumpsNameTheirCallers"), std::string::npos) << dump;
    const std::string trace = Debug::getStackTrace(std::runtime_error("broken"));
    EXPECT_NE(trace.find("broken"), std::string::npos) << trace;
    EXPECT_NE(trace.find("StackDumpsNameTheirCallers"), std::string::npos) << trace;
}

TEST_F(DebugTest, FailedChecksLogTheirMessageAndTheStack) {
    namespace Assert = vrk::ge::util::Assert;
    session.putParameter("debug_level", 1);
    struct Case {
        void (*check)(bool, const std::string&);
        const char* line;
    } cases[] = {
        {Assert::PreCondition, "[0]\t:Precondition [m] failed at:\n"},
        {Assert::Assert, "[0]\t:Assertion [m] failed at:\n"},
        {Assert::PostCondition, "[0]\t:Postcondition [m] failed at:\n"},
    };
    for (const Case& c : cases) {
        Debug::reset();
        c.check(true, "m");
        EXPECT_EQ(slurp(file), "");
        c.check(false, "m");
        const std::string logged = slurp(file);
        EXPECT_EQ(logged.rfind(std::string(c.line) + "[0]\t:Stack trace\n\tat ", 0), 0u) << logged;
        EXPECT_NE(logged.find("FailedChecksLogTheirMessageAndTheStack"), std::string::npos) << logged;
    }
}

TEST_F(DebugTest, AFailedCheckEndsTheProgramWhenAskedTo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vrk::ge::util::Assert::mTerminate = true;
            vrk::ge::util::Assert::Assert(false, "m");
            std::exit(3);
        },
        ::testing::ExitedWithCode(1), "");
}

namespace {

class Bytes : public platform::OutputStream {
public:
    std::string text;
    int flushes = 0;
    void write(int b) override { text.push_back(static_cast<char>(b)); }
    void flush() override { ++flushes; }
};

class Named : public platform::Object {
public:
    std::string className() const override { return "test.Named"; }
    std::string toString() const override { return "named"; }
};

}  // namespace

// The stream gets what a plain print stream writes; texts, objects and the bare println
// are mirrored into the log.
TEST_F(DebugTest, DebugPrintStreamMirrorsTextsIntoTheLog) {
    Bytes bytes;
    vrk::ge::util::DebugPrintStream out(bytes, true);
    const Named named;
    out.print(true);
    out.print(u'\u00e9');
    out.print(int32_t{-5});
    out.print(int64_t{1} << 40);
    out.print(1.0f);
    out.print(0.001);
    out.print(std::u16string_view(u"ch"));
    out.print("text");
    out.print(&named);
    out.print(static_cast<const platform::Object*>(nullptr));
    out.println(int32_t{7});
    out.println("line");
    out.println();
    EXPECT_EQ(bytes.text, "true\u00e9-510995116277761.00.001chtextnamednull7\nline\n\n");
    EXPECT_EQ(bytes.flushes, 3);
    EXPECT_EQ(slurp(file), "[0]\tConsole:text\n[0]\tConsole:named\n[0]\tConsole:null\n[0]\tConsole:line\n[0]\tConsole:\n\n");
    EXPECT_FALSE(out.checkError());
}
