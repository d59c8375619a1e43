#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "vrk/ge/SessionMgr.h"

namespace fs = std::filesystem;
using platform::Value;
using vrk::ge::SessionMgr;

namespace {

// A session with its defaults, a scratch folder, and the standard output and error output
// captured (the configuration reader echoes every line and warns on the error output).
class SessionMgrConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOldOut = std::cout.rdbuf(mOut.rdbuf());
        mOldErr = std::cerr.rdbuf(mErr.rdbuf());
        session.init();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(::testing::TempDir()) /
              ("util_cfg_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::cout.rdbuf(mOldOut);
        std::cerr.rdbuf(mOldErr);
        fs::remove_all(dir);
    }

    fs::path write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    bool parseText(const std::string& text) {
        std::istringstream in(text);
        return session.parse(in, "test");
    }
    std::string errors() const { return mErr.str(); }
    // The files and streams read so far: the reader echoes a line as it begins each.
    size_t readsEchoed() const {
        const std::string out = mOut.str();
        const std::string begun = "SessionMgr.parse(String) int\n";
        size_t n = 0;
        for (size_t at = out.find(begun); at != std::string::npos; at = out.find(begun, at + begun.size())) ++n;
        return n;
    }

    SessionMgr session;
    fs::path dir;

private:
    std::ostringstream mOut, mErr;
    std::streambuf* mOldOut = nullptr;
    std::streambuf* mOldErr = nullptr;
};

// Runs with another working folder and restores the old one.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const fs::path& p) : mOld(fs::current_path()) { fs::current_path(p); }
    ~ScopedWorkingFolder() { fs::current_path(mOld); }

private:
    fs::path mOld;
};

}  // namespace

TEST_F(SessionMgrConfigTest, FilesAndCommandLineApplyInOrder) {
    const fs::path first = dir / "first", second = dir / "second";
    // A path line inside prefs.cfg is an ordinary text: system.cfg is still read from the
    // folder that the first -path argument named.
    write(first / "prefs.cfg", "// Preferences\nname\t\"Prefs Name\"\ndifficulty\t2\nrounds\t20\npath\t\"" +
                                   (dir / "elsewhere").string() + "\"\n");
    write(first / "system.cfg", "rounds 30\nscenario 3\n");
    write(second / "readme_d.txt", "");
    fs::create_directories(dir / "elsewhere");

    const std::vector<std::string> args = {"-path", first.string(), "-rounds", "40", "-path", second.string()};
    EXPECT_EQ(session.readStartupConfiguration(args), first.string());

    EXPECT_EQ(session.getParameterObject("name"), Value("Prefs Name"));
    EXPECT_EQ(session.getParameterObject("difficulty"), Value::integer(2));
    EXPECT_EQ(session.getParameterObject("scenario"), Value::integer(3));  // system.cfg only
    EXPECT_EQ(session.getParameterObject("rounds"), Value::integer(40));   // command line over both files
    EXPECT_EQ(session.getAllowedInCurrentScenario(), 4);
    EXPECT_EQ(session.getPath(), second.string());  // the last path pair wins in the end
    EXPECT_EQ(SessionMgr::getLocale(), SessionMgr::Locale::GERMAN);
}

TEST_F(SessionMgrConfigTest, StartupWithoutArgumentsReadsTheWorkingFolder) {
    write(dir / "system.cfg", "difficulty 4\n");
    ScopedWorkingFolder cwd(dir);
    session.init();  // path = the working folder
    EXPECT_EQ(fs::path(session.readStartupConfiguration({})), fs::current_path());
    EXPECT_EQ(session.getParameterInt("difficulty"), 4);
}

TEST_F(SessionMgrConfigTest, LineGrammar) {
    struct Case {
        const char* line;
        const char* key;
        Value expected;
    } cases[] = {
        {"name \"three word name\"", "name", Value("three word name")},
        {"name\t\"tab separated\"", "name", Value("tab separated")},
        {"name word // trailing comment", "name", Value("word")},
        {"name word extra tokens", "name", Value("word")},
        {"   name    spaced   ", "name", Value("spaced")},
        {"// name commented", "name", Value("start")},
        {"name // commented", "name", Value("start")},
        {"name \"//quoted value\"", "name", Value("//quoted value")},  // quoted: a value, not a comment
        {"name", "name", Value("start")},
        {"", "name", Value("start")},
        {"name \"a \\\"quoted\\\" b\"", "name", Value("a \"quoted\" b")},
        {"name C:\\games\\tarvel", "name", Value("C:\\games\\tarvel")},
        {"name \"C:\\games\\tarvel\"", "name", Value("C:gamestarvel")},
        {"name \"C:\\\\games\"", "name", Value("C:\\games")},
        {"name \"\"", "name", Value("")},
        {"name \"runs to the end", "name", Value("runs to the end")},
        {"name a\"b", "name", Value("a\"b")},
        {"name \"a\"b", "name", Value("a")},
        {"Name other", "name", Value("start")},  // keys are case-sensitive
        {"difficulty 3", "difficulty", Value::integer(3)},
        {"full_screen false", "full_screen", Value::boolean(false)},
    };
    for (const auto& c : cases) {
        session.putParameter("name", "start");
        ASSERT_TRUE(parseText(c.line)) << c.line;
        EXPECT_EQ(session.getParameterObject(c.key), c.expected) << c.line;
    }
    EXPECT_EQ(session.getParameterObject("Name"), Value("other"));
}

TEST_F(SessionMgrConfigTest, AnyLineEndAndListsAndTags) {
    ASSERT_TRUE(parseText("a 1\rb 2\r\n\r\nc 3\n\nd 4\r"
                          "resource_file more.res\ndebug_tag mine:\ne 5"));
    for (const char* key : {"a", "b", "c", "d", "e"}) EXPECT_TRUE(session.hasParameter(key)) << key;
    EXPECT_EQ(session.getParameterObject("b"), Value("2"));
    EXPECT_EQ(session.getParameterVector("resource_file")->size(), 2);
    EXPECT_TRUE(session.getParameterHashtable("debug_tag")->containsKey(Value("mine:")));
}

TEST_F(SessionMgrConfigTest, RefusedValueIsLoggedAndTheFileGoesOn) {
    ASSERT_TRUE(parseText("difficulty hard\nrounds 12\nfull_screen TRUE\n"));
    EXPECT_EQ(session.getParameterObject("difficulty"), Value::integer(1));
    EXPECT_EQ(session.getParameterObject("full_screen"), Value::boolean(true));
    EXPECT_EQ(session.getParameterObject("rounds"), Value::integer(12));
    EXPECT_NE(errors().find("test line 1: value \"hard\" refused for difficulty"), std::string::npos) << errors();
    EXPECT_NE(errors().find("test line 3: value \"TRUE\" refused for full_screen"), std::string::npos) << errors();
}

TEST_F(SessionMgrConfigTest, IncludesAreReadFromTheProgramFolderAndTheCommandLineFromTheWorkingFolder) {
    session.putParameter("path", dir.string());
    write(dir / "extra.cfg", "rounds 11\n");
    write(dir / "sub" / "other.cfg", "difficulty 5\n");
    ASSERT_TRUE(parseText("config extra.cfg\nconfig /sub/other.cfg\nconfig missing.cfg\nscenario 2\n"));
    EXPECT_EQ(session.getParameterInt("rounds"), 11);
    EXPECT_EQ(session.getParameterInt("difficulty"), 5);  // a leading slash stays inside the folder
    EXPECT_EQ(session.getParameterInt("scenario"), 2);     // a missing include changes nothing else

    // Nothing outside the program folder is read, however the name climbs out of it or a
    // link inside the folder leads out of it; a link that stays inside is followed.
    const std::string outsideName = dir.filename().string() + "_outside.cfg";
    const fs::path outsideFile = write(dir.parent_path() / outsideName, "rounds 99\n");
    fs::create_symlink(outsideFile, dir / "link.cfg");
    fs::create_directory_symlink(dir.parent_path(), dir / "sub" / "up");
    fs::create_symlink("extra.cfg", dir / "inside_link.cfg");
    const std::string outside = "../" + outsideName;
    const struct {
        std::string value;
        bool read;
    } includes[] = {
        {"sub/../extra.cfg", true},
        {outside, false},
        {"sub/../" + outside, false},
        {"/.." + outside.substr(2), false},
        {"link.cfg", false},
        {"sub/up/" + outsideName, false},
        {"inside_link.cfg", true},
    };
    for (const auto& c : includes) {
        session.putParameter("rounds", 1);
        ASSERT_TRUE(parseText("config " + c.value + "\n"));
        EXPECT_EQ(session.getParameterInt("rounds"), c.read ? 11 : 1) << c.value;
        const std::string refusal =
            "test line 1 skipped: IllegalArgumentException: the file " + c.value + " is outside the program folder";
        EXPECT_EQ(errors().find(refusal) != std::string::npos, !c.read) << c.value << "\n" << errors();
    }
    fs::remove(outsideFile);
    // A link that leads nowhere but to itself is refused with a line of its own.
    fs::create_symlink("loop.cfg", dir / "loop.cfg");
    ASSERT_TRUE(parseText("config loop.cfg\n"));
    EXPECT_NE(errors().find("test line 1 skipped: IllegalArgumentException: where the file loop.cfg leads cannot be told"),
              std::string::npos)
        << errors();

    write(dir / "cwd" / "cmd.cfg", "rounds 13\n");
    ScopedWorkingFolder cwd(dir / "cwd");
    session.parse(std::vector<std::string>{"-config", "cmd.cfg"});
    EXPECT_EQ(session.getParameterInt("rounds"), 13);
}

TEST_F(SessionMgrConfigTest, SelfIncludingFilesStop) {
    session.putParameter("path", dir.string());
    write(dir / "self.cfg", "config self.cfg\nresource_file again.res\n");
    write(dir / "a.cfg", "config b.cfg\n");
    write(dir / "b.cfg", "config a.cfg\n");
    // Every line includes the file again: without a limit on the files read in all, the work
    // would grow as 3 to the power of the depth, 3280 files for the eight levels.
    write(dir / "fan.cfg", "config fan.cfg\nconfig fan.cfg\nconfig fan.cfg\n");

    EXPECT_TRUE(session.parse((dir / "self.cfg").string()));
    // Each nesting level appended once after its include returned.
    EXPECT_EQ(session.getParameterVector("resource_file")->size(), 1 + SessionMgr::MAX_INCLUDE_DEPTH);
    EXPECT_NE(errors().find("nested deeper than"), std::string::npos) << errors();

    EXPECT_TRUE(session.parse((dir / "a.cfg").string()));

    // The work is counted in the files read (each is echoed as it is read), not timed.
    const size_t echoed = readsEchoed();
    EXPECT_TRUE(session.parse((dir / "fan.cfg").string()));
    EXPECT_EQ(readsEchoed() - echoed, static_cast<size_t>(SessionMgr::MAX_INCLUDED_FILES));
    EXPECT_NE(errors().find("files included"), std::string::npos) << errors();
}

TEST_F(SessionMgrConfigTest, CommandLinePairing) {
    struct Case {
        std::vector<std::string> args;
        const char* key;
        Value expected;
    } cases[] = {
        {{"-name", "Ann"}, "name", Value("Ann")},
        {{"stray", "-name", "Bo"}, "name", Value("Bo")},
        {{"", "-name", "Cy"}, "name", Value("Cy")},
        {{"-name"}, "name", Value("start")},                           // a key at the end
        {{"-name", "-difficulty", "3"}, "name", Value("start")},       // a key followed by a key
        {{"-name", "-difficulty", "3"}, "difficulty", Value::integer(3)},
        {{"-difficulty", "-5"}, "difficulty", Value::integer(1)},      // no value begins with a dash
        {{"-rounds", "5", "-rounds", "7"}, "rounds", Value::integer(7)},
        {{"-difficulty", "hard"}, "difficulty", Value::integer(1)},    // refused
        {{"-new_key", "x y"}, "new_key", Value("x y")},
    };
    for (const auto& c : cases) {
        session.putParameter("name", "start");
        session.putParameter("difficulty", 1);
        session.parse(c.args);
        EXPECT_EQ(session.getParameterObject(c.key), c.expected) << ::testing::PrintToString(c.args);
    }
    EXPECT_NE(errors().find("command line argument -difficulty: value \"hard\" refused for difficulty"),
              std::string::npos)
        << errors();
}

TEST_F(SessionMgrConfigTest, ReadsAreBounded) {
    // A line over the limit is skipped, the next one applies.
    ASSERT_TRUE(parseText("name " + std::string(SessionMgr::MAX_CONFIG_LINE, 'x') + "\nrounds 14\n"));
    EXPECT_EQ(session.getParameterObject("name"), Value("ZorvanePlayer"));
    EXPECT_EQ(session.getParameterInt("rounds"), 14);
    EXPECT_NE(errors().find("test line 1 skipped: longer than"), std::string::npos) << errors();

    // A stream stops at the byte limit, keeping what came before.
    std::string big = "rounds 15\n";
    while (big.size() <= SessionMgr::MAX_CONFIG_BYTES) big += "// filler filler filler filler\n";
    big += "rounds 16\n";
    EXPECT_FALSE(parseText(big));
    EXPECT_EQ(session.getParameterInt("rounds"), 15);

    // A file over the limit is refused whole.
    write(dir / "big.cfg", "rounds 17\n" + big);
    EXPECT_FALSE(session.parse((dir / "big.cfg").string()));
    EXPECT_EQ(session.getParameterInt("rounds"), 15);
    EXPECT_NE(errors().find("refused " + (dir / "big.cfg").string() + ": larger than"), std::string::npos) << errors();

    // Only regular files are read: anything else is refused with a line before it is opened
    // (a pipe would keep the reader waiting for ever); a missing file is skipped without one.
    const std::string pipe = (dir / "pipe.cfg").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* kind;
    } others[] = {{"/dev/zero", "a character device"}, {dir.string(), "a folder"}, {pipe, "a named pipe"}};
    for (const auto& other : others) {
        EXPECT_FALSE(session.parse(other.path));
        EXPECT_NE(errors().find("refused " + other.path + ": not a regular file (" + other.kind + ")"), std::string::npos)
            << errors();
    }
    const size_t said = errors().size();
    EXPECT_FALSE(session.parse((dir / "missing.cfg").string()));
    EXPECT_EQ(errors().size(), said);
}

TEST_F(SessionMgrConfigTest, Accessors) {
    session.putParameter("sound_enabled", "false");
    EXPECT_FALSE(session.isSoundEnabled());
    EXPECT_EQ(session.checkForValidParameter("rounds"), Value::integer(10));
    EXPECT_TRUE(session.checkForValidParameter("missing").isNull());
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    SessionMgr::usage();
    std::cout.rdbuf(old);
    EXPECT_EQ(out.str(), "Usage: tarvel\n");
}
