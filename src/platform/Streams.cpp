#include "platform/Streams.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>

#include "platform/Log.h"

namespace platform {

int InputStream::read(uint8_t* buf, int off, int len) {
    if (len <= 0) return 0;
    int c = read();
    if (c < 0) return -1;
    buf[off] = static_cast<uint8_t>(c);
    int n = 1;
    while (n < len) {
        c = read();
        if (c < 0) break;
        buf[off + n++] = static_cast<uint8_t>(c);
    }
    return n;
}

int64_t InputStream::skip(int64_t n) {
    int64_t skipped = 0;
    while (skipped < n && read() >= 0) ++skipped;
    return skipped;
}

void OutputStream::write(const uint8_t* buf, int off, int len) {
    for (int i = 0; i < len; ++i) write(buf[off + i]);
}

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISSOCK(mode)) return "a socket";
    return "of no known kind";
}

[[noreturn]] void notRegular(const std::string& path, mode_t mode) {
    throw IOException(path + ": not a regular file (" + kindOf(mode) + ")");
}

// A descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : mFd(fd) {}
    ~Descriptor() {
        if (mFd >= 0) ::close(mFd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return mFd; }
    // Closes it now; false, with errno, when the close failed.
    bool close() {
        const int fd = mFd;
        mFd = -1;
        return ::close(fd) == 0;
    }

private:
    int mFd;
};

}  // namespace

void requireRegularFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw IOException(path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) notRegular(path, info.st_mode);
}

namespace {

// Opens name in the folder (AT_FDCWD: the working folder) with the flags and O_NONBLOCK, so
// that a named pipe put under the name since the caller's check cannot keep it waiting, and
// refuses what was opened unless it is a regular file (where O_NONBLOCK changes nothing). path
// names the file in the failures; size, when given, receives the file's size as it was opened.
int openRegularAt(int folder, const char* name, const std::string& path, int flags, off_t* size) {
    const int fd = ::openat(folder, name, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) throw IOException(path + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw IOException(path + ": " + std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        notRegular(path, info.st_mode);
    }
    if (size) *size = info.st_size;
    return fd;
}

int openRegularDescriptor(const std::string& path, int flags, off_t* size = nullptr) {
    return openRegularAt(AT_FDCWD, path.c_str(), path, flags, size);
}

// openRegularDescriptor, truncating the file when asked, as a blocking stream of the mode.
std::FILE* openRegular(const std::string& path, int flags, bool truncate, const char* mode) {
    const int fd = openRegularDescriptor(path, flags);
    std::FILE* file = nullptr;
    const int status = ::fcntl(fd, F_GETFL);
    if ((truncate && ::ftruncate(fd, 0) != 0) || status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 ||
        !(file = ::fdopen(fd, mode))) {
        const int error = errno;
        ::close(fd);
        throw IOException(path + ": " + std::strerror(error));
    }
    return file;
}

// A regular file opened for reading whole or in part, closed when it goes.
class RegularFileReader {
public:
    RegularFileReader(const std::string& path, off_t* size) {
        requireRegularFile(path);
        mFd = openRegularDescriptor(path, O_RDONLY, size);
    }
    // A regular file opened already, for reading.
    explicit RegularFileReader(int fd) : mFd(fd) {}
    ~RegularFileReader() { ::close(mFd); }
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    // Reads until len bytes are in or the file ends: the number read.
    size_t readUpTo(uint8_t* buf, size_t len) {
        size_t have = 0;
        while (have < len) {
            const ssize_t n = ::read(mFd, buf + have, len - have);
            if (n > 0) have += static_cast<size_t>(n);
            else if (n == 0) break;
            else if (errno != EINTR) throw IOException("read failed");
        }
        return have;
    }

private:
    int mFd = -1;
};

}  // namespace

FileInputStream::FileInputStream(const std::string& path) {
    requireRegularFile(path);
    mFile = openRegular(path, O_RDONLY, false, "rb");
}

FileInputStream::~FileInputStream() { close(); }

int FileInputStream::read() {
    if (!mFile) throw IOException("stream closed");
    int c = std::fgetc(mFile);
    if (c == EOF) {
        if (std::ferror(mFile)) throw IOException("read failed");
        return -1;
    }
    return c;
}

int FileInputStream::read(uint8_t* buf, int off, int len) {
    if (!mFile) throw IOException("stream closed");
    if (len <= 0) return 0;
    size_t n = std::fread(buf + off, 1, static_cast<size_t>(len), mFile);
    if (n == 0) {
        if (std::ferror(mFile)) throw IOException("read failed");
        return -1;
    }
    return static_cast<int>(n);
}

int64_t FileInputStream::skip(int64_t n) {
    if (!mFile) throw IOException("stream closed");
    int64_t skipped = 0;
    while (skipped < n && std::fgetc(mFile) != EOF) ++skipped;
    return skipped;
}

void FileInputStream::close() {
    if (mFile) std::fclose(mFile);
    mFile = nullptr;
}

FileOutputStream::FileOutputStream(const std::string& path, bool append) {
    // Anything but a regular file is refused before it is opened: a named pipe without a
    // reader would keep the writer waiting for ever. A new file is made.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) notRegular(path, info.st_mode);
    mFile = openRegular(path, O_WRONLY | O_CREAT | (append ? O_APPEND : 0), !append, append ? "ab" : "wb");
}

FileOutputStream::~FileOutputStream() {
    try {
        close();
    } catch (...) {
    }
}

void FileOutputStream::write(int b) {
    if (!mFile) throw IOException("stream closed");
    if (std::fputc(b & 0xFF, mFile) == EOF) throw IOException(std::string("write failed: ") + std::strerror(errno));
}

void FileOutputStream::write(const uint8_t* buf, int off, int len) {
    if (!mFile) throw IOException("stream closed");
    if (len > 0 && std::fwrite(buf + off, 1, static_cast<size_t>(len), mFile) != static_cast<size_t>(len))
        throw IOException(std::string("write failed: ") + std::strerror(errno));
}

void FileOutputStream::flush() {
    if (mFile && std::fflush(mFile) != 0) throw IOException(std::string("flush failed: ") + std::strerror(errno));
}

void FileOutputStream::close() {
    if (!mFile) return;
    std::FILE* f = mFile;
    mFile = nullptr;
    if (std::fclose(f) != 0) throw IOException(std::string("close failed: ") + std::strerror(errno));
}

PushbackInputStream::PushbackInputStream(std::unique_ptr<InputStream> in) : mOwned(std::move(in)), mIn(mOwned.get()) {}
PushbackInputStream::PushbackInputStream(InputStream& in) : mIn(&in) {}

int PushbackInputStream::read() {
    if (mPushed >= 0) {
        int c = mPushed;
        mPushed = -1;
        return c;
    }
    return mIn->read();
}

int PushbackInputStream::read(uint8_t* buf, int off, int len) {
    if (len <= 0) return 0;
    if (mPushed >= 0) {
        buf[off] = static_cast<uint8_t>(mPushed);
        mPushed = -1;
        if (len == 1) return 1;
        int n = mIn->read(buf, off + 1, len - 1);
        return n < 0 ? 1 : n + 1;
    }
    return mIn->read(buf, off, len);
}

int64_t PushbackInputStream::skip(int64_t n) {
    if (n <= 0) return 0;
    int64_t skipped = 0;
    if (mPushed >= 0) {
        mPushed = -1;
        skipped = 1;
    }
    return skipped + mIn->skip(n - skipped);
}

int PushbackInputStream::available() { return (mPushed >= 0 ? 1 : 0) + mIn->available(); }

void PushbackInputStream::close() { mIn->close(); }

void PushbackInputStream::unread(int b) {
    if (mPushed >= 0) throw IOException("push-back buffer is full");
    mPushed = b & 0xFF;
}

namespace {

// The rest of the opened file, which held size bytes when it was opened; IOException past
// maxBytes.
std::vector<uint8_t> readWhole(RegularFileReader& file, off_t size, const std::string& path, size_t maxBytes) {
    const auto refuseLarger = [&] { throw IOException(path + ": larger than " + std::to_string(maxBytes) + " bytes"); };
    if (static_cast<uint64_t>(size) > maxBytes) refuseLarger();
    // The size at opening sizes the bytes once, read straight into them; the file may still
    // shrink or grow while it is read, so the end of data decides and the cap holds throughout.
    std::vector<uint8_t> out(static_cast<size_t>(size));
    out.resize(file.readUpTo(out.data(), out.size()));
    if (out.size() < static_cast<size_t>(size)) return out;
    uint8_t buf[8192];
    while (const size_t n = file.readUpTo(buf, sizeof buf)) {
        if (out.size() + n > maxBytes) refuseLarger();
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

// Whether real lies below realFolder, both as realPath has them.
bool isBelow(const std::filesystem::path& realFolder, const std::filesystem::path& real) {
    const std::filesystem::path below = real.lexically_relative(realFolder);
    return !below.empty() && *below.begin() != "..";
}

// The most links that one walk below a folder follows, as many as the system's own lookup of
// a path follows (MAXSYMLINKS).
constexpr int MAX_LINKS_FOLLOWED = 40;

// The parts of a path as they are written: no link is followed and no ".." taken away; the
// root, "." and empty parts are dropped.
std::deque<std::string> partsOf(const std::filesystem::path& path) {
    std::deque<std::string> out;
    for (const std::filesystem::path& part : path)
        if (!part.empty() && part != "." && part != "/") out.push_back(part.string());
    return out;
}

// The parts of path after those of folder, both absolute; none when the folder's parts do not
// begin the path's.
std::optional<std::deque<std::string>> partsBelow(const std::filesystem::path& folder,
                                                  const std::filesystem::path& path) {
    const std::deque<std::string> folderParts = partsOf(folder);
    std::deque<std::string> below = partsOf(path);
    if (below.size() < folderParts.size() || !std::equal(folderParts.begin(), folderParts.end(), below.begin()))
        return std::nullopt;
    below.erase(below.begin(), below.begin() + static_cast<std::ptrdiff_t>(folderParts.size()));
    return below;
}

// The folders that a walk below a folder stands in, the folder first, each held open;
// closed when it goes.
class HeldFolders {
public:
    ~HeldFolders() {
        while (!mFolders.empty()) leave();
    }
    void enter(int fd) { mFolders.push_back(fd); }
    void leave() {
        ::close(mFolders.back());
        mFolders.pop_back();
    }
    // Back to the first folder.
    void leaveAll() {
        while (mFolders.size() > 1) leave();
    }
    int current() const { return mFolders.back(); }
    bool inFirst() const { return mFolders.size() == 1; }

private:
    std::vector<int> mFolders;
};

// The target of the link that name is in the folder; none when name is no link (any more).
std::optional<std::string> linkTarget(int folder, const std::string& name, const std::string& path) {
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(folder, name.c_str(), target, sizeof target);
    if (n < 0 && errno == EINVAL) return std::nullopt;
    if (n < 0) throw IOException(path + ": " + std::strerror(errno));
    if (static_cast<size_t>(n) == sizeof target) throw IOException(path + ": " + std::strerror(ENAMETOOLONG));
    return std::string(target, static_cast<size_t>(n));
}

// Opens path, a regular file below folder, by walking down from the folder a part at a time:
// each part is looked up in the folder that the walk holds and never followed by the system
// (O_NOFOLLOW); a link is read and what it names walked in its place, from the folder that
// holds it (an absolute one from the folder itself, when it names a place below the folder as
// its real path or as it is written); ".." goes back to the folder held before. So nothing
// outside the folder is opened, whatever a name on the way is changed to meanwhile, and no
// name of /proc is needed. A walk that would leave the folder is refused. size receives the
// file's size as it was opened.
int openRegularBelow(const std::filesystem::path& folder, const std::string& path, off_t* size) {
    const auto leadsOut = [&](const std::string& how) {
        throw IOException(path + ": leads out of " + folder.string() + " " + how);
    };
    std::error_code error;
    const std::filesystem::path absoluteFolder = std::filesystem::absolute(folder, error);
    if (error) throw IOException(folder.string() + ": " + error.message());
    const std::filesystem::path absolutePath = std::filesystem::absolute(path, error);
    if (error) throw IOException(path + ": " + error.message());
    std::optional<std::deque<std::string>> parts = partsBelow(absoluteFolder, absolutePath);
    if (!parts) throw IOException(path + ": not below " + folder.string());
    HeldFolders held;
    const int top = ::open(absoluteFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) throw IOException(folder.string() + ": " + std::strerror(errno));
    held.enter(top);
    int links = 0;
    while (!parts->empty()) {
        const std::string part = parts->front();
        parts->pop_front();
        if (part == "..") {
            if (held.inFirst()) leadsOut("through \"..\"");
            held.leave();
            continue;
        }
        struct stat info {};
        if (::fstatat(held.current(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            throw IOException(path + ": " + std::strerror(errno));
        if (S_ISLNK(info.st_mode)) {
            if (++links > MAX_LINKS_FOLLOWED) throw IOException(path + ": " + std::strerror(ELOOP));
            const std::optional<std::string> target = linkTarget(held.current(), part, path);
            if (!target) {
                // No link any more: looked at again, within the count of links.
                parts->push_front(part);
                continue;
            }
            std::optional<std::deque<std::string>> named = partsOf(*target);
            if (std::filesystem::path(*target).is_absolute()) {
                named = partsBelow(realPath(folder), *target);
                if (!named) named = partsBelow(absoluteFolder, *target);
                if (!named) leadsOut("through the link \"" + part + "\" to " + *target);
                held.leaveAll();
            }
            parts->insert(parts->begin(), named->begin(), named->end());
            continue;
        }
        if (!parts->empty()) {
            // A folder on the way (anything else fails the open).
            const int next = ::openat(held.current(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0) throw IOException(path + ": " + std::strerror(errno));
            held.enter(next);
            continue;
        }
        // Anything but a regular file is refused before it is opened; a name changed since to
        // a link fails the open, to anything else the check of what was opened.
        if (!S_ISREG(info.st_mode)) notRegular(path, info.st_mode);
        return openRegularAt(held.current(), part.c_str(), path, O_RDONLY | O_NOFOLLOW, size);
    }
    notRegular(path, S_IFDIR);
}

}  // namespace

std::vector<uint8_t> readFile(const std::string& path, size_t maxBytes) {
    off_t size = 0;
    RegularFileReader file(path, &size);
    return readWhole(file, size, path, maxBytes);
}

std::vector<uint8_t> readFileBelow(const std::filesystem::path& folder, const std::string& path, size_t maxBytes) {
    off_t size = 0;
    RegularFileReader file(openRegularBelow(folder, path, &size));
    return readWhole(file, size, path, maxBytes);
}

std::vector<uint8_t> readFileStart(const std::string& path, size_t count) {
    RegularFileReader file(path, nullptr);
    std::vector<uint8_t> out(count);
    out.resize(file.readUpTo(out.data(), out.size()));
    return out;
}

std::filesystem::path realPath(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path real = std::filesystem::absolute(path.empty() ? std::filesystem::path(".") : path, error);
    if (!error) real = std::filesystem::weakly_canonical(real, error);
    if (error) throw IOException(path.string() + ": " + error.message());
    return real;
}

bool leadsBelow(const std::filesystem::path& folder, const std::filesystem::path& path) {
    return isBelow(realPath(folder), realPath(path));
}

namespace {

// Tries at a fresh temporary name before a replacing write gives up: each name is random, so
// more than one try is needed only when something already stands at the name.
constexpr int MAX_TEMPORARY_NAMES = 16;

// A name for a temporary file beside the file named name: that name (cut so that the whole
// stays within a name's limit), a random part and ".tmp".
std::string temporaryName(const std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint8_t random[10];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        throw IOException(name + ": no random name for a temporary file: " + std::strerror(errno));
    std::string suffix = ".";
    for (const uint8_t r : random) suffix += kLetters[r % (sizeof kLetters - 1)];
    suffix += ".tmp";
    return name.substr(0, NAME_MAX - suffix.size()) + suffix;
}

// Makes the folder's record of its entries lasting, so that a rename in it survives a power
// cut. The file is already in place by then, so a folder that cannot be opened or synced is
// logged rather than failed: the caller would otherwise be told of a failure while its new
// file stands, and the old one is gone.
void syncFolder(int folder, const std::string& folderName) {
    const Descriptor synced(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (synced.get() < 0)
        logLine("Streams", folderName + ": cannot be opened to sync a file replaced in it: " + std::strerror(errno));
    else if (::fsync(synced.get()) != 0)
        logLine("Streams", folderName + ": sync after a file was replaced in it failed: " + std::strerror(errno));
}

}  // namespace

void failWritesPastFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

void writeFileReplacing(const std::string& path, const uint8_t* data, size_t size) {
    const std::filesystem::path target(path);
    const std::string name = target.filename().string();
    const std::string folderName = target.has_parent_path() ? target.parent_path().string() : ".";
    if (name.empty() || name == "." || name == "..") throw IOException(path + ": not a file's name");
    // Every step works in the one folder held here, even when a name on the way to it is
    // changed meanwhile: the temporary file is renamed within its own folder.
    const Descriptor folder(::open(folderName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) throw IOException(path + ": " + std::strerror(errno));
    // A new file of this write's own: O_EXCL creates it or fails, and follows nothing (a link,
    // a named pipe, another writer's file) that already stands at the name.
    std::string temporary;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < MAX_TEMPORARY_NAMES; ++tries) {
        temporary = temporaryName(name);
        fd = ::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    const std::string temporaryPath = (std::filesystem::path(folderName) / temporary).string();
    if (fd < 0) throw IOException(temporaryPath + ": " + std::strerror(errno));
    Descriptor file(fd);
    std::string failure;
    for (size_t done = 0; done < size && failure.empty();) {
        const ssize_t n = ::write(file.get(), data + done, size - done);
        if (n > 0) done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR) continue;
        else failure = std::string("write failed: ") + (n < 0 ? std::strerror(errno) : "no progress");
    }
    if (failure.empty() && ::fsync(file.get()) != 0) failure = std::string("fsync failed: ") + std::strerror(errno);
    if (!file.close() && failure.empty()) failure = std::string("close failed: ") + std::strerror(errno);
    if (failure.empty() && ::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0)
        failure = "rename to " + path + " failed: " + std::strerror(errno);
    if (!failure.empty()) {
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        throw IOException(temporaryPath + ": " + failure);
    }
    syncFolder(folder.get(), folderName);
}

}  // namespace platform
