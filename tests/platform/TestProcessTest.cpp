#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/TempFolder.h"
#include "support/TestProcess.h"

namespace {

constexpr const char* FILE_VARIABLE = "TARVEL_TEST_PROCESS_FILE";

// Sets an environment variable while it lives and puts the earlier value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : mName(name) {
        if (const char* earlier = std::getenv(name)) mEarlier = earlier;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (mEarlier) ::setenv(mName, mEarlier->c_str(), 1);
        else ::unsetenv(mName);
    }

private:
    const char* mName;
    std::optional<std::string> mEarlier;
};

}  // namespace

// Writes the file its variable names (disabled: the test below runs it in a process of its own).
TEST(TestProcess, DISABLED_Child) {
    const char* file = std::getenv(FILE_VARIABLE);
    ASSERT_NE(file, nullptr);
    std::ofstream(file) << "ran\n";
}

// The child runs its test whatever part of the program's cases this process runs: ctest may
// run a program in parts (GoogleTest's sharding), and the child's only case is the first.
TEST(TestProcess, TheChildRunsItsTestWhicheverPartOfTheProgramThisIs) {
    test::TempFolder folder("test_process");
    const std::string file = folder.file("ran");
    const ScopedVariable shards("GTEST_TOTAL_SHARDS", "2");
    const ScopedVariable shard("GTEST_SHARD_INDEX", "1");
    test::TestProcess child("TestProcess.DISABLED_Child", FILE_VARIABLE, file, folder.file("child.log"));
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.wait(std::chrono::seconds(60)), 0);
    EXPECT_TRUE(std::filesystem::exists(file));
}
