#include "support/PictureFileCache.h"

#include <optional>

namespace test {

bool PictureFileCache::load(const std::string& path, platform::PictureFormat format, platform::Picture& out) {
    const std::optional<FileIdentity> file = FileIdentity::of(path);
    if (!file) return platform::PictureFileSource::load(path, format, out);
    const Key key{*file, format};
    {
        std::lock_guard<std::mutex> held(mLock);
        const auto found = mPictures.find(key);
        if (found != mPictures.end()) {
            out = found->second;
            ++mHits;
            return true;
        }
    }
    platform::Picture loaded;
    if (!platform::PictureFileSource::load(path, format, loaded)) return false;
    // Asked once here, the answer travels with every copy handed out: drawing asks it of
    // each picture it draws, and would scan every pixel again in each case.
    loaded.isOpaque();
    out = loaded;
    const int64_t bytes = int64_t(loaded.getWidth()) * loaded.getHeight() * 4;
    std::lock_guard<std::mutex> held(mLock);
    if (mKeptBytes + bytes <= MAX_KEPT_BYTES && mPictures.emplace(key, std::move(loaded)).second) mKeptBytes += bytes;
    return true;
}

int64_t PictureFileCache::hits() const {
    std::lock_guard<std::mutex> held(mLock);
    return mHits;
}

}  // namespace test
