#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace fs = std::filesystem;

namespace {

class StreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = fs::temp_directory_path() / ("tarvel_streams_" + std::to_string(::getpid()));
        fs::create_directories(mDir);
    }
    void TearDown() override { fs::remove_all(mDir); }

    // The message of the IOException that reading path raises, or "read" when it reads.
    static std::string readFailure(const std::string& path) {
        try {
            platform::readFile(path, 1024);
            return "read";
        } catch (const platform::IOException& e) {
            return e.what();
        }
    }

    fs::path mDir;
};

}  // namespace

// Only a regular file (also through a link) is opened for reading; anything else is refused
// before a reader could wait on it, naming what it is.
TEST_F(StreamsTest, OnlyRegularFilesAreOpenedForReading) {
    const std::string file = (mDir / "plain").string();
    std::ofstream(file) << "abc";
    const std::string link = (mDir / "link").string();
    fs::create_symlink(file, link);
    const std::string pipe = (mDir / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string missing = (mDir / "missing").string();

    EXPECT_EQ(platform::readFile(file, 1024), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(platform::readFile(link, 1024).size(), 3u);
    const struct {
        std::string path;
        std::string failure;
    } refused[] = {
        {pipe, pipe + ": not a regular file (a named pipe)"},
        {"/dev/zero", "/dev/zero: not a regular file (a character device)"},
        {mDir.string(), mDir.string() + ": not a regular file (a folder)"},
        {missing, missing + ": No such file or directory"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(readFailure(r.path), r.failure);
        EXPECT_THROW(platform::FileInputStream stream(r.path), platform::IOException) << r.path;
    }
}
