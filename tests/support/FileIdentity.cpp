/*
 * Builds the identity from stat, which follows symbolic links, so different paths to one file give
 * equal identities.
 */
#include "support/FileIdentity.h"

#include <sys/stat.h>

namespace test {

std::optional<FileIdentity> FileIdentity::of(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // Seconds and nanoseconds join in one count: 2 s and 5 ns make 2000000005.
    return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                        static_cast<int64_t>(info.st_size),
                        static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

}  // namespace test
