#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FontFile.h"
#include "platform/Streams.h"
#include "support/FixtureFont.h"
#include "support/FontFileCache.h"
#include "support/TempFolder.h"

using platform::FontFile;

namespace {

void write(const std::string& path, const std::vector<uint8_t>& bytes) {
    platform::writeFileReplacing(path, bytes.data(), bytes.size());
}

}  // namespace

// As the picture cache: a file is known by what it is, so the same file through a link is a
// hit and a file written since is read afresh; a read of the metrics only is kept apart from
// one with the glyph sheet; what failed to load is not kept and is refused as the plain
// source refuses it.
TEST(FontFileCacheTest, AFileIsKnownByWhatItIsAndFailuresAreNotKept) {
    test::TempFolder folder("font_cache");
    const std::string path = folder.file("f.r16"), link = folder.file("link.r16");
    const FontFile fixture = test::fixtureFont(), monospace = test::fixtureMonospaceFont();
    write(path, platform::encodeFontFile(fixture));
    std::filesystem::create_symlink(path, link);
    test::FontFileCache cache;

    FontFile first, second, metrics;
    ASSERT_TRUE(cache.load(path, first, true, nullptr));
    ASSERT_TRUE(cache.load(link, second, true, nullptr));
    EXPECT_EQ(cache.hits(), 1);
    EXPECT_EQ(platform::encodeFontFile(second), platform::encodeFontFile(fixture));
    ASSERT_TRUE(cache.load(path, metrics, false, nullptr));
    EXPECT_EQ(cache.hits(), 1);
    EXPECT_TRUE(metrics.sheet.empty());
    EXPECT_EQ(metrics.widths, fixture.widths);

    write(path, platform::encodeFontFile(monospace));
    FontFile replaced;
    ASSERT_TRUE(cache.load(link, replaced, true, nullptr));
    EXPECT_EQ(cache.hits(), 1);
    EXPECT_EQ(platform::encodeFontFile(replaced), platform::encodeFontFile(monospace));

    write(path, {1, 2, 3});
    for (const std::string& file : {path, folder.file("missing.r16"), path}) {
        FontFile untouched = fixture;
        std::string cached, plain;
        EXPECT_FALSE(cache.load(file, untouched, true, &cached)) << file;
        EXPECT_FALSE(platform::readFontFile(file, untouched, true, &plain)) << file;
        EXPECT_EQ(cached, plain);
        EXPECT_EQ(platform::encodeFontFile(untouched), platform::encodeFontFile(fixture));
    }
    EXPECT_EQ(cache.hits(), 1);
}
