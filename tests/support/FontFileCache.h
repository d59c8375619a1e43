#pragma once

#include <cstdint>
#include <string>

#include "platform/FontFileSource.h"
#include "support/KeptFiles.h"

namespace test {

// A font file source that keeps what it decoded (KeptFiles), as PictureFileCache does for
// pictures: every screen case starts a game that loads all of the game's fonts, and each is
// read once per test program instead. A load that is not kept reads and logs as the plain
// source does.
class FontFileCache : public platform::FontFileSource {
public:
    bool load(const std::string& path, platform::FontFile& out, bool withSheet, std::string* why) override;

    // Loads answered from the cache, for tests of the cache itself.
    int64_t hits() const { return mKept.hits(); }

private:
    // Kept by whether the glyph sheet was read; fonts beyond this many bytes of glyph sheet
    // in all are loaded but no longer kept.
    KeptFiles<bool, platform::FontFile> mKept{int64_t(64) * 1024 * 1024};
};

}  // namespace test
