#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace test {

// What a file is, rather than the path that reaches it: device, inode, size and modification
// time. The caches of the screen tests know files by it (each case reaches the build's files
// through a folder of its own), so a file written since, or another file at the same path,
// is another file.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNanos = 0;

    // The identity of the regular file at path; none when there is no such file.
    static std::optional<FileIdentity> of(const std::string& path);

    auto operator<=>(const FileIdentity&) const = default;
};

}  // namespace test
