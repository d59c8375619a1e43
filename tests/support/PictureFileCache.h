#pragma once

#include <cstdint>
#include <string>

#include "platform/PictureFileSource.h"
#include "support/KeptFiles.h"

namespace test {

// A picture file source that keeps what it decoded (KeptFiles): every screen case starts a
// game that loads all of the game's pictures, and each is decoded once per test program
// instead. Cached pictures share their pixels with the copies handed out (Picture copies on
// write).
class PictureFileCache : public platform::PictureFileSource {
public:
    bool load(const std::string& path, platform::PictureFormat format, platform::Picture& out) override;

    // Loads answered from the cache, for tests of the cache itself.
    int64_t hits() const { return mKept.hits(); }

private:
    // Pictures beyond this many bytes in all are loaded but no longer kept.
    KeptFiles<platform::PictureFormat, platform::Picture> mKept{int64_t(512) * 1024 * 1024};
};

}  // namespace test
