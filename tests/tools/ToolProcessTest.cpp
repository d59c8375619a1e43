#include <gtest/gtest.h>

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
