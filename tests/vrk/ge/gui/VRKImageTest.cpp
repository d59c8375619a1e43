/*
 * Checks how an image turns its file name into a format, cel grid, scale and path, and how it
 * loads, ages, draws and answers hit tests. CountingImage stands in for file loading and counts
 * loads and unloads, NImage reads real files that the fixture writes, and a plain VRKImage shows
 * the base defaults. The usual path is init with a name, then a load at once or on first use, then
 * countdown steps that may unload it again. The last test feeds the two header readers from memory
 * and needs no fixture.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Bytes.h"
#include "support/RecordingVRK2D.h"
#include "support/SerialFixture.h"
#include "vrk/ge/gui/ImageTestSupport.h"
#include "vrk/ge/gui/NImage.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"

using guitest::CountingImage;
using vrk::ge::gui::NImage;
using vrk::ge::gui::VRKImage;

namespace {

class VRKImageTest : public guitest::ImageFixture {};

// One file name with what init and a later load should make of it. A cel count of 0 goes with cel
// sizes of -1 and means there is no grid.
struct NameCase {
    const char* name;
    bool parses;
    int32_t format;
    int32_t cels;  // getCelCount once loaded (64 x 32)
    int32_t celWidth, celHeight;
    int32_t xScale, yScale;
};

}  // namespace

// Round brackets give columns and rows, square ones the scale, in either order but before the dot.
// On 64 x 32, (2,2) makes four cels of 32 x 16. (1,1) parses but makes no grid, and a scale of 0
// becomes 1.
TEST_F(VRKImageTest, NamesGiveFormatGridAndScale) {
    const NameCase cases[] = {
        {"a(2,2).TGA", true, VRKImage::TARGA, 4, 32, 16, 1, 1},
        {"b(1,1).tga", true, VRKImage::TARGA, 0, -1, -1, 1, 1},
        {"c(4).tga", false, VRKImage::TARGA, 0, -1, -1, 1, 1},
        {"d(x,2).tga", false, VRKImage::TARGA, 0, -1, -1, 1, 1},
        {"f(3, 2).tga", false, VRKImage::TARGA, 0, -1, -1, 1, 1},
        {"e[0,3].bmp", true, VRKImage::BMP, 0, -1, -1, 1, 3},
        {"icon(4,1)[2,2].tga", true, VRKImage::TARGA, 4, 16, 32, 2, 2},
        {"icon[2,2](4,1).tga", true, VRKImage::TARGA, 4, 16, 32, 2, 2},
        {"x.gif", true, VRKImage::GIF, 0, -1, -1, 1, 1},
        {"x.jpg", true, VRKImage::JPEG, 0, -1, -1, 1, 1},
        {"x.r16", true, VRKImage::R16, 0, -1, -1, 1, 1},
        {"nodot", true, VRKImage::UNKNOWN_FORMAT, 0, -1, -1, 1, 1},
        {"g.tga(2,2)", false, VRKImage::UNKNOWN_FORMAT, 0, -1, -1, 1, 1},  // suffix after the dot
        {"h(2,2)", false, VRKImage::UNKNOWN_FORMAT, 0, -1, -1, 1, 1},      // no dot at all
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        CountingImage image;
        ASSERT_EQ(image.init(c.name, false), c.parses);
        // Checked before the early exit on purpose: a name with a bad suffix is refused, yet its
        // format is already set.
        EXPECT_EQ(image.getImageFormat(), c.format);
        if (!c.parses) continue;
        image.load();
        EXPECT_EQ(image.getCelCount(), c.cels);
        EXPECT_EQ(image.getCelWidth(), c.celWidth);
        EXPECT_EQ(image.getCelHeight(), c.celHeight);
        EXPECT_EQ(image.getXScale(), c.xScale);
        EXPECT_EQ(image.getYScale(), c.yScale);
    }
}

TEST_F(VRKImageTest, CelGeometryAndScaledSize) {
    CountingImage grid;
    ASSERT_TRUE(grid.init("a(2,2).TGA", true));
    ASSERT_TRUE(grid.isLoaded());
    // Cel 3 of a grid two columns wide is column 3 % 2 = 1, row 3 / 2 = 1, so it starts at 32,16.
    auto cel3 = grid.getCelRect(3);
    EXPECT_EQ(cel3->toString(), vrk::ge::util::VRKRect(32, 16, 32, 16).toString());
    // With a grid, the image's size is that of one cel; the last check, after the grid is removed,
    // gives the full 64.
    EXPECT_EQ(grid.getWidth(), 32);
    EXPECT_EQ(grid.getHeight(), 16);

    CountingImage strip(64, 16);
    ASSERT_TRUE(strip.init("s(4,1).tga", true));
    // Cel numbers are not range-checked. -1 on a strip of four 16 pixel cels gives column -1, row
    // 0, so the rectangle starts at x = -16.
    EXPECT_EQ(strip.getCelRect(-1)->toString(), vrk::ge::util::VRKRect(-16, 0, 16, 16).toString());

    CountingImage scaled(10, 7);
    ASSERT_TRUE(scaled.init("e[0,3].bmp", true));
    EXPECT_EQ(scaled.getWidth(), 10);
    // The scale applies to the image's size, 7 * 3 = 21, but not to the cel rectangle, which stays
    // in source pixels.
    EXPECT_EQ(scaled.getHeight(), 21);
    EXPECT_EQ(scaled.getCelRect(0)->toString(), vrk::ge::util::VRKRect(0, 0, 10, 7).toString());

    // A zero count on a loaded image leaves no grid; (1, 1) keeps the grid it had.
    grid.setCelCount(1, 1);
    EXPECT_EQ(grid.getCelCount(), 4);
    grid.setCelCount(0, 2);
    EXPECT_EQ(grid.getCelCount(), 0);
    EXPECT_EQ(grid.getCelWidth(), -1);
    EXPECT_EQ(grid.getWidth(), 64);
}

// The long drawImage form takes two corners on the surface and two in the picture. Cel 3 at 5,6
// with scale 2,3 ends at 5 + 32 * 2 = 69 and 6 + 16 * 3 = 54, from source 32,16 to 64,32. With
// neither grid nor scale the short form is used and the cel number 2 has no effect. A scale
// without a grid draws the whole picture, here down to 2 + 7 * 3 = 23.
TEST_F(VRKImageTest, DrawPassesCelsAndScaleToTheSurface) {
    test::RecordingVRK2D g;
    CountingImage grid;
    ASSERT_TRUE(grid.init("a(2,2)[2,3].tga", true));
    grid.draw(g, 5, 6, 0, 3);
    grid.draw(g, 0, 0, 0, -1);
    CountingImage plain;
    ASSERT_TRUE(plain.init("b(1,1).tga", true));
    plain.draw(g, 7, 8, 0, 2);
    CountingImage scaled(10, 7);
    ASSERT_TRUE(scaled.init("e[0,3].bmp", true));
    scaled.draw(g, 1, 2, 0, 0);
    EXPECT_EQ(g.take(),
              "drawImage(a(2,2)[2,3].tga,5,6,69,54,32,16,64,32); "
              "drawImage(a(2,2)[2,3].tga,0,0,64,48,-32,0,0,16); "
              "drawImage(b(1,1).tga,7,8); "
              "drawImage(e[0,3].bmp,1,2,11,23,0,0,10,7)");
}

TEST_F(VRKImageTest, LoadFailureIsFinalAndTheFileIsNeverReopened) {
    CountingImage image;
    image.succeed = false;
    ASSERT_TRUE(image.init("gone.tga", true));  // a failed preload still gives true
    EXPECT_TRUE(image.isLoadFailed());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(image.refresh());
    image.load();
    image.unload();
    // The preload was the one attempt: three refreshes and a load add none. Nothing was ever
    // loaded, so unload() does not reach the hook either.
    EXPECT_EQ(image.loads, 1);
    EXPECT_EQ(image.unloads, 0);

    // The same for a real native image whose file appears after the failure.
    NImage native;
    ASSERT_TRUE(native.init("later.tga", true));
    EXPECT_TRUE(native.isLoadFailed());
    write("later.tga", blocks(4, 4));
    EXPECT_FALSE(native.refresh());
    EXPECT_EQ(native.getWidth(), 0);

    CountingImage unknown;
    ASSERT_TRUE(unknown.init("nodot", true));
    EXPECT_TRUE(unknown.isLoadFailed());
    // An unknown format fails before a loader is called, so the count stays at 0.
    EXPECT_EQ(unknown.loads, 0);
}

// Each check takes 9 off the countdown, and the image goes only when it falls below zero. From 20
// it runs 11, 2, -7, so step 3; from 9 it runs 0, -9, so step 2, because zero still keeps it. -1
// turns ageing off.
TEST_F(VRKImageTest, CacheCountdownUnloadsOnTheRightStep) {
    struct Case {
        int32_t cacheSeconds;
        int unloadedOnStep;  // 0: never within five steps
    };
    for (const Case c : {Case{20, 3}, Case{0, 1}, Case{9, 2}, Case{-1, 0}}) {
        SCOPED_TRACE(c.cacheSeconds);
        CountingImage image;
        ASSERT_TRUE(image.init("t.tga", true, c.cacheSeconds));
        int unloadedOn = 0;
        // Stops at the first unload, so that unloadedOn holds the step on which it happened.
        for (int step = 1; step <= 5 && unloadedOn == 0; ++step) {
            image.checkCache(9);
            if (!image.isLoaded()) unloadedOn = step;
        }
        EXPECT_EQ(unloadedOn, c.unloadedOnStep);
        if (c.unloadedOnStep == 0) continue;
        // The next draw loads it again, and a use restarts the countdown.
        EXPECT_TRUE(image.refresh());
        EXPECT_EQ(image.loads, 2);
        // The countdown is back at its full value, not at what was left when the image was
        // unloaded.
        EXPECT_EQ(image.getCacheSecondsLeft(), c.cacheSeconds);
    }
}

TEST_F(VRKImageTest, MemoryImagesAndHookDefaults) {
    CountingImage made;
    ASSERT_TRUE(made.init(30, 20));
    EXPECT_TRUE(made.isLoaded());
    EXPECT_EQ(made.getWidth(), 30);
    // An image made in memory has no file name to load it from again, and its cache time is set to
    // never expire.
    EXPECT_EQ(made.getMaxCacheSeconds(), VRKImage::DO_NOT_CACHE);
    EXPECT_FALSE(made.getFilename().has_value());

    VRKImage plain;
    // The capture has to start before init, since doCreate() already prints. The exact comparison
    // also shows that setDrawMode prints nothing.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(plain.init(8, 8));  // the plain image makes no picture
    // A failed creation only makes init return false; it is not recorded as a load failure.
    EXPECT_FALSE(plain.isLoadFailed());
    EXPECT_FALSE(plain.loadGIF("x"));
    EXPECT_FALSE(plain.saveR16("x"));
    plain.setDrawMode(VRKImage::DRAW_OUTLINE);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "VRKImage: doCreate()\nVRKImage: loadGIF()\nVRKImage: saveR16()\n");
    EXPECT_EQ(plain.getDrawMode(), VRKImage::DRAW_OUTLINE);
    EXPECT_EQ(plain.getPtr(), 0);
    EXPECT_EQ(made.toString(),
              "    filename = null\n    width = 30    height = 20\n"
              "    cel count = (-1,-1)    cel width = -1    cel height = -1\n");
}

TEST_F(VRKImageTest, ContainsTestsThePixelOfTheCel) {
    // 2 cels of 4 x 2: the left cel is opaque at (1, 0) only, the right one everywhere.
    write("hit(2,1).tga", pattern(8, 2, [](int32_t x, int32_t y) {
              return (x >= 4 || (x == 1 && y == 0)) ? 0xff102030u : 0x00102030u;
          }));
    NImage image;
    ASSERT_TRUE(image.init("hit(2,1).tga", false));
    EXPECT_FALSE(image.isLoaded());
    EXPECT_EQ(image.getWidth(), 4);  // the header gives the size before the load
    EXPECT_FALSE(image.contains(-1, 0));
    // x = 4 is outside a cel 4 pixels wide, although the picture has an opaque pixel there that
    // belongs to the next cel. Coordinates are relative to the cel, not the picture.
    EXPECT_FALSE(image.contains(4, 0, 0, 0));
    EXPECT_TRUE(image.contains(1, 0));
    EXPECT_TRUE(image.isLoaded());  // the hit test loaded it
    EXPECT_FALSE(image.contains(0, 0));
    // The last argument picks cel 1, so 0,1 is pixel 4,1 of the picture. The same point in cel 0
    // would be transparent.
    EXPECT_TRUE(image.contains(0, 1, 0, 1));
}

TEST_F(VRKImageTest, SizesAreKnownBeforeLoadingForTargaAndR16Only) {
    write("t(2,1).tga", blocks(64, 32));
    write("r.r16", blocks(20, 10), platform::PictureFormat::R16);
    writeBytes("b.bmp", {0x42, 0x4d, 0, 0});
    struct Case {
        const char* name;
        int32_t w, h, celW;
    };
    for (const Case c : {Case{"t(2,1).tga", 64, 32, 32}, Case{"r.r16", 20, 10, -1}, Case{"b.bmp", 0, 0, -1},
                         Case{"missing.tga", 0, 0, -1}}) {
        SCOPED_TRACE(c.name);
        NImage image;
        // Even a missing file gives true here: without a preload, init does not report whether the
        // file can be read.
        ASSERT_TRUE(image.init(c.name, false));
        EXPECT_FALSE(image.isLoaded());
        // getWidth() gives the width of one cel, so the case with two columns is doubled to get
        // back to the file's 64; the others have no grid.
        EXPECT_EQ(image.getWidth() * (c.celW > 0 ? 2 : 1), c.w);
        EXPECT_EQ(image.getHeight(), c.h);
        EXPECT_EQ(image.getCelWidth(), c.celW);
    }
}

TEST_F(VRKImageTest, PathsJoinTheProgramFolderWithSlashes) {
    CountingImage image;
    ASSERT_TRUE(image.init("art\\image\\x.tga", false));
    EXPECT_EQ(image.getFilenamePath(), file("art/image/x.tga"));
    // Only the path is converted; the name stays exactly as it was passed in.
    EXPECT_EQ(*image.getFilename(), "art\\image\\x.tga");

    // A name that climbs out of the program folder is refused and never opened.
    for (const char* outside : {"../x.tga", "art\\..\\..\\x.tga"}) {
        CountingImage escaping;
        EXPECT_FALSE(escaping.init(outside, false, 7)) << outside;
        EXPECT_FALSE(escaping.refresh());
        EXPECT_EQ(escaping.loads, 0);
        EXPECT_EQ(escaping.getMaxCacheSeconds(), 7);  // the record is kept as it was given
    }
    CountingImage rooted;
    // A leading slash does not make the path absolute: the name is still joined to the program
    // folder.
    ASSERT_TRUE(rooted.init("/etc/x.tga", false));
    EXPECT_EQ(rooted.getFilenamePath(), file("etc/x.tga"));
}

// The order of the writes matters. While only the .tga exists, both conversions give it; once the
// .r16 is there, it wins over the .tga. The format follows the file chosen, so it changes with the
// path.
TEST_F(VRKImageTest, TwinFilesAreSubstitutedWhenTheyExist) {
    write("pic.tga", blocks(2, 2));
    CountingImage image;
    EXPECT_EQ(image.convertTargaIfNecessary(file("pic.tga")), file("pic.tga"));
    EXPECT_EQ(image.convertR16IfNecessary(file("pic.r16")), file("pic.tga"));
    EXPECT_EQ(image.getImageFormat(), VRKImage::TARGA);
    write("pic.r16", blocks(2, 2), platform::PictureFormat::R16);
    EXPECT_EQ(image.convertTargaIfNecessary(file("pic.tga")), file("pic.r16"));
    EXPECT_EQ(image.getImageFormat(), VRKImage::R16);
    if (::geteuid() != 0) {  // root writes read-only files anyway
        // A read-only .r16 must still be chosen over its .tga twin, which is also present.
        std::filesystem::permissions(file("pic.r16"), std::filesystem::perms::owner_read);
        EXPECT_EQ(image.convertR16IfNecessary(file("pic.r16")), file("pic.r16"));
    }
}

// The header readers, without the registry.
TEST(ImageHeaders, TargaAndR16SizesAndTheirMessages) {
    struct Case {
        bool targa;
        std::vector<uint8_t> bytes;
        int32_t w, h;
        const char* message;  // null: none
    };
    // Width and height are low byte first: 0x20 + 3 * 256 = 800 and 0x58 + 2 * 256 = 600. The 14
    // byte copy ends right after the width, so the width is kept and only the height is 0,
    // whatever the message says. R16 sizes are high byte first and signed, which makes 0xFFFF a
    // width of -1.
    std::vector<uint8_t> targa(18, 0);
    targa[12] = 0x20;
    targa[13] = 0x03;
    targa[14] = 0x58;
    targa[15] = 0x02;
    std::vector<uint8_t> short14(targa.begin(), targa.begin() + 14);
    const Case cases[] = {
        {true, targa, 800, 600, nullptr},
        {true, short14, 800, 0, "VRKImage:Exception reading Targa image size...returning  0, 0"},
        {true, {1, 2, 3}, 0, 0, "VRKImage:Exception reading Targa image size...returning  0, 0"},
        {false, {0x00, 0x40, 0x00, 0x20}, 64, 32, nullptr},
        {false, {0xFF, 0xFF, 0x00, 0x01}, -1, 1, nullptr},
        {false, {0x00, 0x40, 0x00}, 64, 0, "VRKImage:Exception reading R16 image size...returning  0, 0"},
    };
    for (const Case& c : cases) {
        VRKImage image;
        vrk::ge::io::UnsyncByteArrayInputStream source(c.bytes);
        vrk::ge::io::VRKDataInputStream in(source);
        iotest::LogCapture log;
        const VRKImage::Size size = c.targa ? image.readTargaSize(in) : image.readR16Size(in);
        EXPECT_EQ(size.width, c.w);
        EXPECT_EQ(size.height, c.h);
        // A case without a message demands an empty log, so a stray warning on a good header fails
        // too.
        if (c.message)
            EXPECT_EQ(log.count(c.message), 1) << log.text();
        else
            EXPECT_EQ(log.text(), "");
    }
}
