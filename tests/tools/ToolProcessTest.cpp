#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/Golden.h"
#include "support/TempFolder.h"
#include "support/TestProcess.h"

namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every tool that writes files, under a file-size limit that its log fits in and its output
// does not: each fails as on a full disk, with its message and status 1, keeping the file that
// stood where it writes. (A write past the limit raised SIGXFSZ, which ended each tool there,
// status 153, with no word of why.) The tools write into a program folder of the test's own,
// where what they read of the build's (fonts, pictures, resource file, templates) is linked.
TEST(ToolsUnderAFileSizeLimit, EachFailsWithItsMessageAndKeepsTheOldFile) {
    constexpr uintmax_t LIMIT = 16 * 1024;  // above each tool's log, below its first output
    const std::string assets = test::testsPath("../assets");
    test::TempFolder root("tools_file_size_limit");
    struct Case {
        const char* tool;
        std::vector<std::string> arguments;  // with PROGRAM for the tool's program folder
        std::vector<std::string> read;       // what the tool reads of the build's program folder
        std::optional<std::string> kept;     // a file of the program folder that must stay as it was
    } cases[] = {
        {"resource_compiler", {assets + "/resources", "PROGRAM/tarvel.res", test::buildPath("")}, {}, "tarvel.res"},
        {"placement_templates", {assets + "/placement/templates.txt", "PROGRAM"}, {}, "plcmnt.dat"},
        {"tutorial_game",
         {"PROGRAM"},
         {"art/font", "art/image", "sound", "system.cfg", "tarvel.res", "plcmnt.dat"},
         "tutorial/tutorial.sav"},
        {"make_fonts", {"PROGRAM"}, {}, std::nullopt},
        {"make_art", {assets, "PROGRAM"}, {"art/font"}, std::nullopt},
        {"make_sounds", {assets, "PROGRAM"}, {"art/font"}, std::nullopt},
    };
    const std::string old = "the file that stood here";
    std::vector<std::unique_ptr<test::TestProcess>> tools;
    for (const Case& c : cases) {
        const fs::path program = root.file(c.tool);
        fs::create_directories(program / "art");
        fs::create_directories(program / "tutorial");
        for (const std::string& name : c.read) fs::create_symlink(test::buildPath(name), program / name);
        if (c.kept) std::ofstream(program / *c.kept) << old;
        std::vector<std::string> arguments = c.arguments;
        for (std::string& a : arguments)
            if (a.rfind("PROGRAM", 0) == 0) a = program.string() + a.substr(7);
        tools.push_back(std::make_unique<test::TestProcess>(
            test::TestProcess::toolProgram(c.tool), arguments,
            std::vector<test::TestProcess::Variable>{{"ASAN_OPTIONS", "detect_leaks=0"}},
            root.file(std::string(c.tool) + ".log"), test::TestProcess::fileSizeLimit(LIMIT)));
    }
    // The slowest, make_art, takes some seconds to its first write; the bound is for a loaded
    // machine.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (size_t i = 0; i < tools.size(); ++i) {
        const Case& c = cases[i];
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(end - std::chrono::steady_clock::now());
        const int status = tools[i]->wait(std::max(left, std::chrono::seconds(1)));
        const std::string log = fileText(root.file(std::string(c.tool) + ".log"));
        EXPECT_EQ(status, 1) << c.tool << "\n" << log;
        EXPECT_NE(log.find(std::string(c.tool) + ": "), std::string::npos) << c.tool << "\n" << log;
        if (c.kept) EXPECT_EQ(fileText(fs::path(root.file(c.tool)) / *c.kept), old) << c.tool;
    }
}

}  // namespace

namespace {

// In a mount namespace without /proc (a build sandbox's) the resource compiler builds the
// resource file byte for byte as the build made it. (It told where each source file it opened
// lay from /proc/self/fd, and failed at the first ".include".)
TEST(ToolsWithoutProc, TheResourceCompilerBuildsTheSameFile) {
    test::TempFolder root("tools_without_proc");
    const std::string made = root.file("tarvel.res"), log = root.file("compiler.log");
    test::TestProcess compiler(test::TestProcess::toolProgram("resource_compiler"),
                               {test::testsPath("../assets/resources"), made, test::buildPath("")},
                               {}, log, test::TestProcess::withoutProc());
    ASSERT_TRUE(compiler.started());
    const int status = compiler.wait(std::chrono::seconds(120));
    if (status == test::TestProcess::SETUP_FAILED) GTEST_SKIP() << fileText(log);
    ASSERT_EQ(status, 0) << fileText(log);
    const std::string built = fileText(test::buildPath("tarvel.res"));
    ASSERT_FALSE(built.empty());
    EXPECT_TRUE(fileText(made) == built) << "the resource file differs from the build's";
}

}  // namespace

namespace {

// The resource compiler reads the folder's own files (tree.txt, each kind's <kind>.txt and the
// files of <kind>/) as it reads the files that the tree names: regular files reached without
// leaving the folder. Each case puts one thing at one name of a small tree that builds as it
// is (a table read through a link that stays inside, the tables of other kinds left out, as
// they may be); the compiler ends with status 1 and names it. (A link out was read and
// embedded; a named pipe, a folder or a link to nothing at a table's name was skipped without
// a word: status 0.)
TEST(TheResourceCompiler, RefusesAFileOfItsFolderThatIsNoRegularFileBelowIt) {
    test::TempFolder root("compiler_own_files");
    const fs::path outside = root.file("outside"), program = root.file("program");
    fs::create_directories(outside / "strings");
    fs::create_directories(program);
    // A tree and a table that read as any kind, so that reading them is no error of its own.
    std::ofstream(outside / "tree.txt") << "vrk.ge.gui.VComponent {\n  OUTSIDE 0 0 1 1\n}\n";
    std::ofstream(outside / "table.txt") << "// no entries\n";
    std::ofstream(outside / "strings" / "a.txt") << "// no entries\n";
    const auto makeTree = [](const fs::path& tree) {
        fs::create_directories(tree / "screens");
        fs::create_directories(tree / "strings");
        fs::create_directories(tree / "shared");
        std::ofstream(tree / "tree.txt") << "vrk.ge.gui.VContainer {\n  ROOT 0 0 8 8\n  .include screens/main.txt\n}\n";
        std::ofstream(tree / "screens" / "main.txt") << "vrk.ge.gui.VComponent {\n  MAIN 0 0 8 8\n}\n";
        std::ofstream(tree / "strings.txt") << ".table string\nROUND inside\n";
        std::ofstream(tree / "strings" / "b.txt") << ".table Shell\nCANCEL inside\n";
        std::ofstream(tree / "shared" / "sounds.txt") << "// no sounds\n";
        fs::create_symlink("shared/sounds.txt", tree / "sounds.txt");
    };
    enum What { NOTHING, LINK_OUT, PIPE, FOLDER, LINK_TO_NOTHING };
    static constexpr const char* kWhat[] = {"nothing", "a link out", "a named pipe", "a folder", "a link to nothing"};
    const struct Case {
        const char* name;
        What what;
    } cases[] = {
        {"", NOTHING},  // the tree as it is builds
        {"tree.txt", LINK_OUT},         {"images.txt", LINK_OUT},     {"sounds.txt", LINK_OUT},
        {"fonts.txt", LINK_OUT},        {"strings.txt", LINK_OUT},    {"images/a.txt", LINK_OUT},
        {"sounds/a.txt", LINK_OUT},     {"fonts/a.txt", LINK_OUT},    {"strings/a.txt", LINK_OUT},
        {"screens/main.txt", LINK_OUT}, {"strings", LINK_OUT},
        {"tree.txt", PIPE},             {"strings.txt", PIPE},        {"fonts/a.txt", PIPE},
        {"tree.txt", FOLDER},           {"images.txt", FOLDER},       {"strings/a.txt", FOLDER},
        {"fonts.txt", LINK_TO_NOTHING},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const fs::path tree = root.file("tree" + std::to_string(i)), at = tree / c.name;
        makeTree(tree);
        if (c.what != NOTHING) {
            fs::remove_all(at);
            fs::create_directories(at.parent_path());
        }
        const std::string name = fs::path(c.name).filename().string();
        switch (c.what) {
            case NOTHING: break;
            case LINK_OUT:
                fs::create_symlink(name == "tree.txt" || name == "strings" ? outside / name : outside / "table.txt", at);
                break;
            case PIPE: ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0) << at; break;
            case FOLDER: fs::create_directory(at); break;
            case LINK_TO_NOTHING: fs::create_symlink("missing.txt", at); break;
        }
        const std::string log = root.file("compiler" + std::to_string(i) + ".log");
        test::TestProcess compiler(test::TestProcess::toolProgram("resource_compiler"),
                                   {tree.string(), root.file("tarvel" + std::to_string(i) + ".res"), program.string()},
                                   {}, log);
        const int status = compiler.wait(std::chrono::seconds(60));
        const std::string said = fileText(log);
        const std::string error = said.substr(std::min(said.find("resource_compiler: "), said.size()));
        if (c.what == NOTHING) {
            EXPECT_EQ(status, 0) << said;
            continue;
        }
        EXPECT_EQ(status, 1) << kWhat[c.what] << " at " << c.name << "\n" << said;
        EXPECT_NE(error.find(c.name), std::string::npos) << kWhat[c.what] << " at " << c.name << "\n" << said;
    }
}

}  // namespace
