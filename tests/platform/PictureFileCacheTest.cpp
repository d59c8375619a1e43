#include <gtest/gtest.h>

#include <filesystem>

#include "platform/PictureFiles.h"
#include "support/PictureFileCache.h"
#include "support/TempFolder.h"

using platform::Picture;
using platform::PictureFormat;

namespace {

Picture filled(int32_t w, int32_t h, uint32_t colour) {
    Picture p;
    p.reset(w, h, colour);
    return p;
}

}  // namespace

// The cache knows a file by what it is: the same file through a link is a hit, a file
// written since is read afresh, and what failed to load is not kept.
TEST(PictureFileCacheTest, AFileIsKnownByWhatItIsNotByItsPath) {
    test::TempFolder folder("picture_cache");
    const std::string path = folder.file("a.r16");
    const std::string link = folder.file("link.r16");
    ASSERT_TRUE(platform::savePictureFile(path, PictureFormat::R16, filled(4, 3, 0xffff0000u)));
    std::filesystem::create_symlink(path, link);
    test::PictureFileCache cache;

    Picture first, second;
    ASSERT_TRUE(cache.load(path, PictureFormat::R16, first));
    ASSERT_TRUE(cache.load(link, PictureFormat::R16, second));
    EXPECT_EQ(cache.hits(), 1);
    EXPECT_TRUE(second.sharesPixels(first));
    EXPECT_EQ(second.getPixel(3, 2), 0xffff0000u);

    // Replaced (a new file at the same path, as the writer makes it): read afresh.
    ASSERT_TRUE(platform::savePictureFile(path, PictureFormat::R16, filled(2, 2, 0xff0000ffu)));
    Picture third;
    ASSERT_TRUE(cache.load(path, PictureFormat::R16, third));
    EXPECT_EQ(cache.hits(), 1);
    EXPECT_EQ(third.getWidth(), 2);
    EXPECT_EQ(third.getPixel(1, 1), 0xff0000ffu);
    // What a loader got is its own to draw into.
    third.row(0)[0] = 0xff00ff00u;
    Picture fourth;
    ASSERT_TRUE(cache.load(link, PictureFormat::R16, fourth));
    EXPECT_EQ(cache.hits(), 2);
    EXPECT_EQ(fourth.getPixel(0, 0), 0xff0000ffu);

    Picture untouched = filled(1, 1, 0xff123456u);
    EXPECT_FALSE(cache.load(folder.file("missing.r16"), PictureFormat::R16, untouched));
    EXPECT_FALSE(cache.load(path, PictureFormat::TARGA, untouched));
    EXPECT_FALSE(cache.load(path, PictureFormat::TARGA, untouched));
    EXPECT_EQ(cache.hits(), 2);
    EXPECT_EQ(untouched.getPixel(0, 0), 0xff123456u);
}
