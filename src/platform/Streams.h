#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exceptions.h"

// Byte streams as the original runtime's: a read returns 0..255 or -1 at the end, failures
// are IOException.
namespace platform {

class InputStream {
public:
    virtual ~InputStream() = default;
    // The next byte, 0..255, or -1 at the end of data.
    virtual int read() = 0;
    // Up to len bytes into buf[off..]; the number read, 0 when len is 0, -1 at the end.
    virtual int read(uint8_t* buf, int off, int len);
    virtual int64_t skip(int64_t n);
    virtual int available() { return 0; }
    virtual void close() {}
    virtual void mark(int /*readLimit*/) {}
    virtual void reset() { throw IOException("mark/reset not supported"); }
    virtual bool markSupported() const { return false; }
};

class OutputStream {
public:
    virtual ~OutputStream() = default;
    virtual void write(int b) = 0;
    virtual void write(const uint8_t* buf, int off, int len);
    virtual void flush() {}
    virtual void close() {}
};

// Refuses a path that names anything but a regular file (symbolic links followed), before
// anything opens it: a named pipe or a device could keep a reader waiting for ever or never
// end, a folder holds no bytes. IOException "<path>: not a regular file (a named pipe)", or
// "<path>: <the system's reason>" when the path names nothing.
void requireRegularFile(const std::string& path);

// A regular file opened for reading; IOException when it is anything else (see
// requireRegularFile) or cannot be opened.
class FileInputStream : public InputStream {
public:
    explicit FileInputStream(const std::string& path);
    ~FileInputStream() override;
    int read() override;
    int read(uint8_t* buf, int off, int len) override;
    int64_t skip(int64_t n) override;
    void close() override;

private:
    std::FILE* mFile = nullptr;
};

// A regular file created (or truncated, or appended to) for writing, opened without
// waiting; IOException when the path names anything else (see requireRegularFile) or the
// file cannot be opened.
class FileOutputStream : public OutputStream {
public:
    explicit FileOutputStream(const std::string& path, bool append = false);
    ~FileOutputStream() override;
    void write(int b) override;
    void write(const uint8_t* buf, int off, int len) override;
    void flush() override;
    void close() override;

private:
    std::FILE* mFile = nullptr;
};

// Wraps a stream so that one byte can be pushed back and read again.
class PushbackInputStream : public InputStream {
public:
    explicit PushbackInputStream(std::unique_ptr<InputStream> in);
    explicit PushbackInputStream(InputStream& in);  // not owned
    int read() override;
    int read(uint8_t* buf, int off, int len) override;
    int64_t skip(int64_t n) override;
    int available() override;
    void close() override;
    // IOException when a byte is already pushed back.
    void unread(int b);

private:
    std::unique_ptr<InputStream> mOwned;
    InputStream* mIn;
    int mPushed = -1;
};

// Reads a whole regular file; IOException on failure. maxBytes caps what is accepted.
std::vector<uint8_t> readFile(const std::string& path, size_t maxBytes);
// readFile of a file that must lie below the folder, the path naming it through the folder
// (folder/...): the file is opened by a walk down from the folder that follows a link only
// while what it names stays below the folder and opens nothing outside it, so a name changed
// between a caller's check and the read, or during the walk, cannot bring in a file from
// elsewhere. It needs no /proc. IOException when the path does not name a place below the
// folder, or leads out of it ("<path>: leads out of <folder> through the link ...").
std::vector<uint8_t> readFileBelow(const std::filesystem::path& folder, const std::string& path, size_t maxBytes);
// The first count bytes of a regular file, fewer when it is shorter; IOException on failure.
std::vector<uint8_t> readFileStart(const std::string& path, size_t count);

// Where the path leads: made absolute (an empty path is the working folder) with every link on
// the way followed; the parts that do not exist are taken as they stand. IOException when it
// cannot be told (a loop of links).
std::filesystem::path realPath(const std::filesystem::path& path);
// Whether the path leads below the folder, both as realPath has them.
bool leadsBelow(const std::filesystem::path& folder, const std::filesystem::path& path);

// From the call on, a write that would take a file past the process's file-size limit
// (RLIMIT_FSIZE: a shell's `ulimit -f`, a launcher's or a sandbox's limit) fails with EFBIG,
// as a write to a full disk fails, instead of raising SIGXFSZ, which would end the process
// there and then (killed in the middle of a log line or a save). Process-wide (the signal is
// ignored, in every thread and in programs the process starts); each program calls it first
// thing in main.
void failWritesPastFileSizeLimit();

// Writes bytes to a new temporary file of this call's own beside path (a fresh random name
// made with O_EXCL, so nothing already standing at a name is followed, truncated or waited
// on), forces them to disk, renames the file over path and syncs the folder, so that after a
// power cut path holds the old bytes or the new ones. The new file's mode is 0644 less the
// umask. On any failure before the rename the temporary file is removed, path is untouched
// and IOException is thrown; a folder that cannot be synced after the rename is logged (the
// file is replaced by then).
void writeFileReplacing(const std::string& path, const uint8_t* data, size_t size);

}  // namespace platform
