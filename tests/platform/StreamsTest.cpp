#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    EXPECT_EQ(platform::readFileStart(file, 2), (std::vector<uint8_t>{'a', 'b'}));
    EXPECT_EQ(platform::readFileStart(link, 10), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_TRUE(platform::readFileStart(file, 0).empty());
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
        EXPECT_THROW(platform::readFileStart(r.path, 4), platform::IOException) << r.path;
    }
}

// Writing creates a file or replaces (or appends to) a regular one; anything else is
// refused without waiting, even a named pipe that a reader holds open, which would take
// the bytes.
TEST_F(StreamsTest, OnlyRegularFilesAreOpenedForWriting) {
    auto write = [](const std::string& path, bool append, const std::string& text) {
        platform::FileOutputStream out(path, append);
        out.write(reinterpret_cast<const uint8_t*>(text.data()), 0, static_cast<int>(text.size()));
        out.close();
    };
    auto contents = [](const std::string& path) {
        const std::vector<uint8_t> bytes = platform::readFile(path, 1024);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string file = (mDir / "plain").string();
    const std::string link = (mDir / "link").string();
    write(file, false, "abcdef");
    fs::create_symlink(file, link);
    write(link, false, "xy");
    EXPECT_EQ(contents(file), "xy");
    write(file, true, "z");
    EXPECT_EQ(contents(file), "xyz");

    const std::string pipe = (mDir / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const struct {
        std::string path;
        std::string failure;
    } refused[] = {
        {pipe, pipe + ": not a regular file (a named pipe)"},
        {"/dev/null", "/dev/null: not a regular file (a character device)"},
        {mDir.string(), mDir.string() + ": not a regular file (a folder)"},
        {(mDir / "missing" / "file").string(), (mDir / "missing" / "file").string() + ": No such file or directory"},
    };
    for (const auto& r : refused) {
        for (bool append : {false, true}) {
            try {
                platform::FileOutputStream out(r.path, append);
                ADD_FAILURE() << r.path << " opened for writing";
            } catch (const platform::IOException& e) {
                EXPECT_EQ(std::string(e.what()), r.failure);
            }
        }
    }
    char byte = 0;
    EXPECT_EQ(::read(reader, &byte, 1), 0);  // nothing came through, and no writer is left
    ::close(reader);
}

// A whole file is read up to the cap and refused past it, also when the file holds more
// than its size said when it was opened (the kernel's own files say 0).
TEST_F(StreamsTest, ReadingAWholeFileHoldsToTheCap) {
    const std::string file = (mDir / "plain").string();
    const std::string text(20000, 'q');
    std::ofstream(file) << text;
    const std::string empty = (mDir / "empty").string();
    std::ofstream{empty};
    const std::string kernel = "/proc/self/status";
    std::error_code ec;
    ASSERT_EQ(fs::file_size(kernel, ec), 0u) << "the test needs a file that holds more than it says";
    const auto larger = [](const std::string& path, size_t cap) {
        return path + ": larger than " + std::to_string(cap) + " bytes";
    };
    // What reading gives: its first bytes, or the failure.
    const auto outcome = [](const std::string& path, size_t cap) -> std::string {
        try {
            const std::vector<uint8_t> bytes = platform::readFile(path, cap);
            return "read " + std::string(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 5));
        } catch (const platform::IOException& e) {
            return e.what();
        }
    };
    const struct {
        std::string path;
        size_t cap;
        std::string outcome;
    } cases[] = {
        {file, text.size(), "read qqqqq"},
        {file, text.size() - 1, larger(file, text.size() - 1)},
        {file, 0, larger(file, 0)},
        {empty, 0, "read "},
        {kernel, 1 << 20, "read Name:"},
        {kernel, 10, larger(kernel, 10)},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.path, c.cap), c.outcome) << c.path << " cap " << c.cap;
    EXPECT_EQ(platform::readFile(file, text.size()), std::vector<uint8_t>(text.begin(), text.end()));
}
