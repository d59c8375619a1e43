#include "support/PictureFileCache.h"

namespace test {

bool PictureFileCache::load(const std::string& path, platform::PictureFormat format, platform::Picture& out) {
    return mKept.load(
        path, format, out,
        [&](platform::Picture& fresh) {
            if (!platform::PictureFileSource::load(path, format, fresh)) return false;
            // Asked once here, the answer travels with every copy handed out: drawing asks it
            // of each picture it draws, and would scan every pixel again in each case.
            fresh.isOpaque();
            return true;
        },
        [](const platform::Picture& p) { return int64_t(p.getWidth()) * p.getHeight() * 4; });
}

}  // namespace test
