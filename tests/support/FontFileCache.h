#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/FontFileSource.h"
#include "support/FileIdentity.h"

namespace test {

// A font file source that keeps what it decoded, as PictureFileCache does for pictures: every
// screen case starts a game that loads all of the game's fonts, and each is read once per test
// program instead. A file is known by its FileIdentity; what failed to load is not kept, and a
// load that is not kept reads and logs as the plain source does.
class FontFileCache : public platform::FontFileSource {
public:
    bool load(const std::string& path, platform::FontFile& out, bool withSheet, std::string* why) override;

    // Loads answered from the cache, for tests of the cache itself.
    int64_t hits() const;

private:
    using Key = std::pair<FileIdentity, bool>;  // and whether the glyph sheet was read
    // Fonts beyond this many bytes of glyph sheet in all are loaded but no longer kept.
    static constexpr int64_t MAX_KEPT_BYTES = int64_t(64) * 1024 * 1024;

    mutable std::mutex mLock;
    std::map<Key, platform::FontFile> mFonts;
    int64_t mKeptBytes = 0;
    int64_t mHits = 0;
};

}  // namespace test
