#include "support/FontFileCache.h"

#include <optional>

namespace test {

bool FontFileCache::load(const std::string& path, platform::FontFile& out, bool withSheet, std::string* why) {
    const std::optional<FileIdentity> file = FileIdentity::of(path);
    if (!file) return platform::FontFileSource::load(path, out, withSheet, why);
    const Key key{*file, withSheet};
    {
        std::lock_guard<std::mutex> held(mLock);
        const auto found = mFonts.find(key);
        if (found != mFonts.end()) {
            out = found->second;
            ++mHits;
            return true;
        }
    }
    platform::FontFile loaded;
    if (!platform::FontFileSource::load(path, loaded, withSheet, why)) return false;
    out = loaded;
    const auto bytes = static_cast<int64_t>(loaded.sheet.size());
    std::lock_guard<std::mutex> held(mLock);
    if (mKeptBytes + bytes <= MAX_KEPT_BYTES && mFonts.emplace(key, std::move(loaded)).second) mKeptBytes += bytes;
    return true;
}

int64_t FontFileCache::hits() const {
    std::lock_guard<std::mutex> held(mLock);
    return mHits;
}

}  // namespace test
