/*
 * Passes each load to the kept files, with the plain source as the reader and the sheet's bytes as
 * the size.
 */
#include "support/FontFileCache.h"

namespace test {

bool FontFileCache::load(const std::string& path, platform::FontFile& out, bool withSheet, std::string* why) {
    return mKept.load(
        path, withSheet, out,
        [&](platform::FontFile& fresh) { return platform::FontFileSource::load(path, fresh, withSheet, why); },
        [](const platform::FontFile& font) { return static_cast<int64_t>(font.sheet.size()); });
}

}  // namespace test
