#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "support/TestProcess.h"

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

    // The names in a folder.
    static std::set<std::string> names(const fs::path& folder) {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
        return out;
    }
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void checkReadingBelowAFolder();
    static void replace(const fs::path& path, const std::string& text) {
        platform::writeFileReplacing(path.string(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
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

// A replacing write makes a temporary file of its own: whatever stands at any name it might
// have used (here the old fixed name, path + ".tmp") is not followed, truncated or waited on,
// and stays as it was. The file is replaced whole and is a plain file with the usual mode.
TEST_F(StreamsTest, AReplacingWriteFollowsNothingThatStandsAtATemporaryName) {
    const fs::path folder = mDir / "folder";
    const fs::path outside = mDir / "outside.txt";
    const fs::path notThere = mDir / "not there.txt";
    const struct {
        const char* what;
        std::function<void(const fs::path&)> place;
        fs::file_type stays;
    } cases[] = {
        {"a link to a file outside", [&](const fs::path& at) { fs::create_symlink(outside, at); },
         fs::file_type::symlink},
        {"a link to nothing outside", [&](const fs::path& at) { fs::create_symlink(notThere, at); },
         fs::file_type::symlink},
        {"a named pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, fs::file_type::fifo},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, fs::file_type::directory},
        {"another writer's file", [](const fs::path& at) { std::ofstream(at) << "theirs"; }, fs::file_type::regular},
    };
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const auto& c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(outside) << "outside";
        const fs::path path = folder / "prefs.cfg";
        std::ofstream(path) << "old";
        const fs::path temporary = path.string() + ".tmp";
        c.place(temporary);
        // The pipe has a reader throughout: a write that opened it would not wait there for
        // one (the test would hang), but write into it, and that shows.
        const int reader = c.stays == fs::file_type::fifo ? ::open(temporary.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        EXPECT_NO_THROW(replace(path, "new")) << c.what;
        if (reader >= 0) {
            char got = 0;
            EXPECT_LE(::read(reader, &got, 1), 0) << c.what << ": the write wrote into what stood at its temporary name";
            ::close(reader);
        }
        EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular) << c.what;
        EXPECT_EQ(contents(path), "new") << c.what;
        EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0644 & ~mask)) << c.what;
        EXPECT_EQ(contents(outside), "outside") << c.what;
        EXPECT_FALSE(fs::exists(notThere)) << c.what;
        EXPECT_EQ(fs::symlink_status(temporary).type(), c.stays) << c.what;
        if (c.stays == fs::file_type::regular) EXPECT_EQ(contents(temporary), "theirs") << c.what;
        EXPECT_EQ(names(folder), (std::set<std::string>{"prefs.cfg", "prefs.cfg.tmp"})) << c.what;
    }
}

namespace {

constexpr const char* UNREADABLE_FOLDER_VARIABLE = "TARVEL_UNREADABLE_FOLDER";
// The user that the process below becomes when it is started by the superuser, whom no
// folder's mode keeps out.
constexpr uid_t NOBODY = 65534;
// What the process says when the system will not let it become that user.
constexpr const char* CANNOT_BECOME_NOBODY = "cannot become user 65534";

}  // namespace

// Run by the test below in a process of its own: replaces a file in a folder that the
// process may search and write but not read, so the folder cannot be opened to be synced.
TEST(StreamsProcess, DISABLED_ReplacesAFileInAFolderItCannotRead) {
    const char* folder = std::getenv(UNREADABLE_FOLDER_VARIABLE);
    ASSERT_NE(folder, nullptr);
    if (::geteuid() == 0 && (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)) {
        std::printf("%s\n", CANNOT_BECOME_NOBODY);
        return;
    }
    const std::string text = "new";
    platform::writeFileReplacing(std::string(folder) + "/file", reinterpret_cast<const uint8_t*>(text.data()),
                                 text.size());
}

// The folder is synced after the rename; a folder that cannot be opened for that is logged,
// and the write, done by then, is not failed.
TEST_F(StreamsTest, AFolderThatCannotBeOpenedToSyncIsLoggedAndTheWriteStands) {
    const fs::path folder = mDir / "unreadable";
    fs::create_directories(folder);
    replace(folder / "file", "old");
    if (::geteuid() == 0) ASSERT_EQ(::chown(folder.c_str(), NOBODY, NOBODY), 0);
    fs::permissions(folder, static_cast<fs::perms>(0300));
    const fs::path log = mDir / "child.log";
    test::TestProcess child("StreamsProcess.DISABLED_ReplacesAFileInAFolderItCannotRead", UNREADABLE_FOLDER_VARIABLE,
                            folder.string(), log.string());
    ASSERT_TRUE(child.started());
    const int status = child.wait(std::chrono::seconds(120));
    fs::permissions(folder, static_cast<fs::perms>(0700));
    ASSERT_EQ(status, 0) << contents(log);
    if (contents(log).find(CANNOT_BECOME_NOBODY) != std::string::npos) GTEST_SKIP() << CANNOT_BECOME_NOBODY;
    EXPECT_EQ(contents(folder / "file"), "new");
    EXPECT_EQ(names(folder), std::set<std::string>{"file"});
    EXPECT_NE(contents(log).find("Streams: " + folder.string() + ": cannot be opened to sync a file replaced in it: "
                                 "Permission denied"),
              std::string::npos)
        << contents(log);
}

// The opens of what it watches, as inotify reports them (IN_OPEN on a file, and on a folder
// for the folder and every file in it, whatever name or link led there). The open itself
// queues its event, so what has not been reported when opened() reads happened nowhere.
class OpenWatch {
public:
    explicit OpenWatch(const std::vector<fs::path>& paths) : mFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const fs::path& path : paths) {
            const int watch = mFd < 0 ? -1 : ::inotify_add_watch(mFd, path.c_str(), IN_OPEN);
            if (watch < 0) mFailure = path.string() + ": " + std::strerror(errno);
            mWatched[watch] = path;
        }
    }
    ~OpenWatch() {
        if (mFd >= 0) ::close(mFd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // Why a watch could not be set; empty when every one is.
    const std::string& failure() const { return mFailure; }
    // What was opened since the last call.
    std::set<std::string> opened() {
        std::set<std::string> out;
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        while ((n = ::read(mFd, buf, sizeof buf)) > 0) {
            for (char* at = buf; at < buf + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                const fs::path& watched = mWatched[event->wd];
                out.insert((event->len ? watched / event->name : watched).string());
                at += sizeof(inotify_event) + event->len;
            }
        }
        return out;
    }

private:
    int mFd;
    std::map<int, fs::path> mWatched;
    std::string mFailure;
};

// Reads below a folder of links in and out of it, without a check of the names first: what
// a walk may follow (links that stay inside, relative or absolute, ".." that stays inside) is
// read; what would take it out of the folder is refused, and a watch on the folder outside
// and its file sees that nothing there was opened; what is not a regular file is refused
// before it is opened (a named pipe would keep it waiting).
void StreamsTest::checkReadingBelowAFolder() {
    const fs::path tree = mDir / "tree", elsewhere = mDir / "elsewhere", outside = elsewhere / "outside.txt";
    fs::create_directories(tree / "sub");
    fs::create_directories(elsewhere);
    std::ofstream(tree / "sub" / "note.txt") << "inside";
    std::ofstream(outside) << "outside";
    fs::create_symlink("sub/note.txt", tree / "inner link");
    fs::create_symlink(fs::canonical(tree) / "sub" / "note.txt", tree / "absolute inner link");
    fs::create_symlink("../sub/note.txt", tree / "sub" / "up and down");
    fs::create_symlink(outside, tree / "outer link");
    fs::create_symlink(elsewhere, tree / "outer folder");
    fs::create_symlink("../elsewhere/outside.txt", tree / "climbing link");
    fs::create_symlink("loop", tree / "loop");
    ASSERT_EQ(::mkfifo((tree / "pipe").c_str(), 0600), 0);
    OpenWatch watch({elsewhere, outside});
    ASSERT_EQ(watch.failure(), "");
    const auto outcome = [&](const fs::path& path, const fs::path& folder) -> std::string {
        try {
            const std::vector<uint8_t> bytes = platform::readFileBelow(folder, path.string(), 1024);
            return std::string(bytes.begin(), bytes.end());
        } catch (const platform::IOException& e) {
            return e.what();
        }
    };
    const auto out = [&](const fs::path& path, const std::string& how) {
        return path.string() + ": leads out of " + tree.string() + " through " + how;
    };
    const struct {
        fs::path path;
        std::string outcome;
    } cases[] = {
        {tree / "sub" / "note.txt", "inside"},
        {tree / "inner link", "inside"},
        {tree / "absolute inner link", "inside"},
        {tree / "sub" / "up and down", "inside"},
        {tree / "outer link", out(tree / "outer link", "the link \"outer link\" to " + outside.string())},
        {tree / "outer folder" / "outside.txt",
         out(tree / "outer folder" / "outside.txt", "the link \"outer folder\" to " + elsewhere.string())},
        {tree / "climbing link", out(tree / "climbing link", "\"..\"")},
        {tree / "loop", (tree / "loop").string() + ": Too many levels of symbolic links"},
        {tree / "pipe", (tree / "pipe").string() + ": not a regular file (a named pipe)"},
        {tree / "sub", (tree / "sub").string() + ": not a regular file (a folder)"},
        {tree / "missing.txt", (tree / "missing.txt").string() + ": No such file or directory"},
        {outside, outside.string() + ": not below " + tree.string()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.path, tree), c.outcome) << c.path;
        EXPECT_EQ(watch.opened(), std::set<std::string>{}) << c.path;
    }
    // The watch sees an open there.
    EXPECT_EQ(contents(outside), "outside");
    EXPECT_EQ(watch.opened(), std::set<std::string>{outside.string()});
    // The folder named through a link: an absolute link inside may name a place below it as
    // its real path has it or as it is named.
    const fs::path alias = mDir / "alias";
    fs::create_symlink(tree, alias);
    fs::create_symlink(alias / "sub" / "note.txt", tree / "link through the alias");
    for (const char* link : {"absolute inner link", "link through the alias"})
        EXPECT_EQ(outcome(alias / link, alias), "inside") << link;
}

TEST_F(StreamsTest, ReadingBelowAFolderOpensNothingOutsideIt) { checkReadingBelowAFolder(); }

// Run by the test below in a process of its own, in a mount namespace without /proc.
TEST_F(StreamsTest, DISABLED_ReadingBelowAFolderWithoutProc) {
    ASSERT_NE(::access("/proc/self", F_OK), 0) << "/proc shows";
    checkReadingBelowAFolder();
}

// Reading below a folder needs no /proc, which a build sandbox may lack: the resource
// compiler reads its sources so. (It read where the open file's descriptor led from
// /proc/self/fd, and failed every file there.)
TEST_F(StreamsTest, ReadingBelowAFolderNeedsNoProc) {
    const fs::path log = mDir / "child.log";
    test::TestProcess child("StreamsTest.DISABLED_ReadingBelowAFolderWithoutProc", "TARVEL_WITHOUT_PROC", "1",
                            log.string(), test::TestProcess::withoutProc());
    ASSERT_TRUE(child.started());
    const int status = child.wait(std::chrono::seconds(120));
    if (status == test::TestProcess::SETUP_FAILED) GTEST_SKIP() << contents(log);
    EXPECT_EQ(status, 0) << contents(log);
}
