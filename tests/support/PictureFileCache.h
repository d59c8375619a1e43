#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/PictureFileSource.h"
#include "support/FileIdentity.h"

namespace test {

// A picture file source that keeps what it decoded: every screen case starts a game that
// loads all of the game's pictures, and each is decoded once per test program instead.
// A file is known by what it is, not by its path (FileIdentity): a file written since, or
// another file at the same path, is read afresh. What failed to load is not kept.
// Cached pictures share their pixels with the copies handed out (Picture copies on write).
class PictureFileCache : public platform::PictureFileSource {
public:
    bool load(const std::string& path, platform::PictureFormat format, platform::Picture& out) override;

    // Loads answered from the cache, for tests of the cache itself.
    int64_t hits() const;

private:
    using Key = std::pair<FileIdentity, platform::PictureFormat>;
    // Pictures beyond this many bytes in all are loaded but no longer kept.
    static constexpr int64_t MAX_KEPT_BYTES = int64_t(512) * 1024 * 1024;

    mutable std::mutex mLock;
    std::map<Key, platform::Picture> mPictures;
    int64_t mKeptBytes = 0;
    int64_t mHits = 0;
};

}  // namespace test
