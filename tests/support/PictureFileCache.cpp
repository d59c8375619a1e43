#include "support/PictureFileCache.h"

#include <sys/stat.h>

namespace test {

bool PictureFileCache::load(const std::string& path, platform::PictureFormat format, platform::Picture& out) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return platform::PictureFileSource::load(path, format, out);
    const Key key{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                  static_cast<int64_t>(info.st_size),
                  static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                  static_cast<int32_t>(format)};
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
