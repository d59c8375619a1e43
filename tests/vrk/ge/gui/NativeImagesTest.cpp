/*
 * Tests three image classes against the native graphics library and files on disk. NImage and
 * NGraphicImage hold a library object reached by the integer handle from getPtr, so the tests act
 * on the wrapper and then read the pixels behind the handle with nativePicture; JImage reports
 * handle 0 and holds its picture itself. The file tests write a small Targa, load it, then rewrite
 * the file and unload, so that new pixels prove a second read. The primitives test makes the same
 * calls through the wrapper and on the library, then compares the two pictures.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/NativeGraphics.h"
#include "platform/NativeHandles.h"
#include "platform/NativeImage.h"
#include "support/SerialFixture.h"
#include "vrk/ge/gui/ImageTestSupport.h"
#include "vrk/ge/gui/JImage.h"
#include "vrk/ge/gui/NGraphicImage.h"
#include "vrk/ge/gui/NImage.h"
#include "vrk/ge/util/VRKRect.h"

using guitest::nativePicture;
using vrk::ge::gui::JImage;
using vrk::ge::gui::NGraphicImage;
using vrk::ge::gui::NImage;
using vrk::ge::gui::VRKImage;

namespace {

class NativeImagesTest : public guitest::ImageFixture {
protected:
    // A handle counts as alive while the handle table still gives a NativeImage for it; after the
    // object is freed the lookup gives null.
    bool handleAlive(int32_t handle) {
        return platform::NativeHandles::getInstance().get<platform::NativeImage>(handle, "test") != nullptr;
    }
};

}  // namespace

TEST_F(NativeImagesTest, FileImageLoadsThroughTheLibrary) {
    // The top byte is alpha: columns 0 to 2 are opaque green, columns 3 to 5 have the same green
    // with alpha 0. Pixels (2,1) and (3,1) below sit on either side of that border.
    write("p.tga", pattern(6, 4, [](int32_t x, int32_t) { return x < 3 ? 0xff00ff00u : 0x0000ff00u; }));
    NImage image;
    // With false, init only records the file; the library object exists at once, but its size
    // stays 0 until refresh reads the file.
    ASSERT_TRUE(image.init("p.tga", false));
    const int32_t handle = image.getPtr();
    ASSERT_NE(handle, 0);
    EXPECT_EQ(platform::n_getTotalWidth(handle), 0);  // not loaded yet
    ASSERT_TRUE(image.refresh());
    EXPECT_EQ(image.getWidth(), 6);
    EXPECT_EQ(image.getHeight(), 4);
    EXPECT_EQ(nativePicture(handle).getPixel(0, 0), 0xff00ff00u);
    EXPECT_FALSE(image.isTransparentPixel(2, 1));
    EXPECT_TRUE(image.isTransparentPixel(3, 1));

    // Unloading drops the pixels and keeps the object; the next use reads the file again.
    write("p.tga", pattern(6, 4, [](int32_t, int32_t) { return 0xffff0000u; }));
    // The file already holds the new colour at this point, so red after the refresh can only come
    // from a second read, not from kept pixels.
    image.unload();
    EXPECT_TRUE(nativePicture(handle).isEmpty());
    EXPECT_EQ(image.getPtr(), handle);
    ASSERT_TRUE(image.refresh());
    EXPECT_EQ(nativePicture(handle).getPixel(5, 0), 0xffff0000u);

    // Draw mode and anti-aliasing go to the library, not to the image's fields.
    image.setDrawMode(VRKImage::DRAW_SILHOUETTE);
    // The getter reads the wrapper's own field, which setDrawMode leaves alone, so it still
    // answers with the normal mode.
    EXPECT_EQ(image.getDrawMode(), VRKImage::DRAW_NORMAL);

    // create is not for file images.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(image.create(4, 4));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "VRKImage: doCreate()\n");
}

TEST_F(NativeImagesTest, MissingFileFailsAndKeepsTheHeaderSize) {
    NImage image;
    // init returns true even though the load it was asked for fails; callers learn of the failure
    // from isLoadFailed.
    ASSERT_TRUE(image.init("none.r16", true));
    EXPECT_TRUE(image.isLoadFailed());
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getHeight(), 0);
}

TEST_F(NativeImagesTest, LibraryObjectsAreFreedOnceWithTheImage) {
    // The handles are copied out of the block so that they can still be looked up after both
    // images are gone.
    int32_t fileHandle = 0, drawableHandle = 0;
    {
        NImage file;
        NGraphicImage drawable;
        fileHandle = file.getPtr();
        drawableHandle = drawable.getPtr();
        EXPECT_TRUE(handleAlive(fileHandle));
        drawable.destroy();  // the drawable image keeps its object until it goes
        EXPECT_TRUE(handleAlive(drawableHandle));
        // For the file image destroy frees the library object at once, and its destructor still
        // runs at the end of the block with the handle already dead.
        file.destroy();
        EXPECT_FALSE(handleAlive(fileHandle));
        EXPECT_FALSE(file.refresh());  // a use after destroy is refused by the library
    }
    EXPECT_FALSE(handleAlive(drawableHandle));
}

TEST_F(NativeImagesTest, DrawableImageIsAPictureInMemory) {
    NGraphicImage strip;
    ASSERT_TRUE(strip.init(800, 20));
    EXPECT_TRUE(strip.isLoaded());
    EXPECT_EQ(strip.getWidth(), 800);
    EXPECT_EQ(strip.getHeight(), 20);
    EXPECT_EQ(strip.getCelCount(), 0);
    // Repeated cache checks must not unload this image: it was made by size and has no file to
    // read its pixels back from.
    for (int i = 0; i < 3; ++i) strip.checkCache(9);
    EXPECT_TRUE(strip.isLoaded());

    // Colour and opacity go straight to the library.
    const int32_t opacityBefore = strip.getOpacityPercent();
    strip.setColor(platform::Color(255, 0, 0));
    strip.setOpacity(50);
    // The wrapper's colour and opacity fields stay as they were; only the drawn pixel below shows
    // that the library received the values.
    EXPECT_EQ(strip.getColor().getRed(), 0);
    EXPECT_EQ(strip.getOpacityPercent(), opacityBefore);
    strip.fillRect(0, 0, 1, 1);
    const uint32_t pixel = nativePicture(strip.getPtr()).getPixel(0, 0);
    EXPECT_GT(pixel >> 16 & 0xff, 0u);
    EXPECT_LT(pixel >> 24, 255u);  // half opaque
}

// Every primitive drawn through the drawable image gives the pixels of the same calls made
// on the library directly.
TEST_F(NativeImagesTest, PrimitivesReachTheLibraryWithTheirArguments) {
    write("src(2,1).tga", blocks(32, 16));
    NImage source;
    // The source is left unloaded on purpose, so that the first drawImage has to load it.
    ASSERT_TRUE(source.init("src(2,1).tga", false));
    NGraphicImage stencil;
    ASSERT_TRUE(stencil.init(40, 40));
    stencil.setColor(255, 255, 255);
    stencil.fillDiamond(0, 0, 40, 40);

    NGraphicImage image;
    ASSERT_TRUE(image.init(96, 64));
    // The points are (2,3), (40,5), (30,30) and (4,25). drawPolygon gets a count of 3 and so
    // leaves the last one out, which shows that the count is passed on and not taken from the
    // array.
    const std::array<int32_t, 4> xs{2, 40, 30, 4};
    const std::array<int32_t, 4> ys{3, 5, 30, 25};
    image.setColor(10, 200, 30);
    image.setOpacity(80);
    image.drawLine(0, 0, 95, 63);
    image.fillRect(5, 40, 20, 10);
    image.drawRect(30, 40, 15, 12);
    image.draw3DRect(50, 40, 10, 10, true);
    image.fill3DRect(62, 40, 10, 10, false);
    image.drawPolyline(xs, ys, 4);
    image.drawPolygon(xs, ys, 3);
    image.fillPolygon(xs, ys, 4);
    image.drawDiamond(60, 2, 20, 12);
    image.drawParallelogram(70, 20, 90, 20, 80, 35);
    image.fillParallelogram(0, 55, 10, 55, 5, 63);
    image.clearRect(1, 1, 3, 3);
    image.doClip(0, 0, 90, 60);
    // The form with a rectangle has to reach n_setStencil2 with the four numbers spread out, the
    // form without one n_setStencil.
    image.setStencil(&stencil, 40, 10, *vrk::ge::util::VRKRect::create(5, 6, 30, 20));
    image.drawImage(&source, 40, 10);  // the unloaded source is loaded first
    image.clearStencil();
    image.drawImage(&source, 0, 20, 32, 36, 16, 0, 32, 16);
    image.setStencil(&stencil, 70, 40);
    image.fillRect(60, 30, 30, 30);
    image.clearStencil();
    EXPECT_TRUE(source.isLoaded());

    using namespace platform;
    // This half must repeat the calls above in the same order, because colour, opacity, clip and
    // stencil affect whatever is drawn after them. It also uses the source's handle, whose pixels
    // were loaded by the wrapper's drawImage.
    const int32_t h = n_imageConstructor();
    ASSERT_TRUE(n_create(h, 96, 64));
    n_setColor(h, 10, 200, 30);
    n_setOpacity(h, 80);
    n_drawLine(h, 0, 0, 95, 63);
    n_fillRect(h, 5, 40, 20, 10);
    n_drawRect(h, 30, 40, 15, 12);
    n_draw3DRect(h, 50, 40, 10, 10, true);
    n_fill3DRect(h, 62, 40, 10, 10, false);
    n_drawPolyline(h, xs, ys, 4);
    n_drawPolygon(h, xs, ys, 3);
    n_fillPolygon(h, xs, ys, 4);
    n_drawDiamond(h, 60, 2, 20, 12);
    n_drawParallelogram(h, 70, 20, 90, 20, 80, 35);
    n_fillParallelogram(h, 0, 55, 10, 55, 5, 63);
    n_clearRect(h, 1, 1, 3, 3);
    n_doClip(h, 0, 0, 90, 60);
    n_setStencil2(h, stencil.getPtr(), 40, 10, 5, 6, 30, 20);
    n_drawImage(h, source.getPtr(), 40, 10);
    n_clearStencil(h);
    n_drawImage(h, source.getPtr(), 0, 20, 32, 36, 16, 0, 32, 16);
    n_setStencil(h, stencil.getPtr(), 70, 40);
    n_fillRect(h, 60, 30, 30, 30);
    n_clearStencil(h);
    // The picture is copied before n_destructor frees the object it came from.
    const Picture expected = nativePicture(h);
    n_destructor(h);
    EXPECT_TRUE(nativePicture(image.getPtr()) == expected);
    // Two blank pictures would be equal as well, so one pixel is checked to be drawn.
    EXPECT_NE(expected.getPixel(45, 15), 0u);  // something was drawn where the source went
}

TEST_F(NativeImagesTest, ToolkitImageReadsTargaOnly) {
    // File rows: A (bottom, red) then B (top, blue).
    write("t.tga", pattern(3, 2, [](int32_t, int32_t y) { return y == 0 ? 0xff0000ffu : 0x00ff0000u; }));
    JImage image;
    ASSERT_TRUE(image.init("t.tga", true));
    ASSERT_TRUE(image.isLoaded());
    auto picture = image.getImage();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->getPixel(0, 0), 0xff0000ffu);
    EXPECT_EQ(picture->getPixel(2, 1), 0x00ff0000u);
    EXPECT_TRUE(image.contains(1, 1));  // alpha 0, still inside: no pixel is transparent
    EXPECT_EQ(image.getPtr(), 0);

    // Unloading keeps the picture; the next use reads the file again.
    write("t.tga", pattern(3, 2, [](int32_t, int32_t) { return 0xff00ff00u; }));
    image.unload();
    EXPECT_FALSE(image.isLoaded());
    // The same picture object is still held after unload; only the loaded flag changes, and that
    // makes refresh read the file.
    EXPECT_EQ(image.getImage(), picture);
    ASSERT_TRUE(image.refresh());
    EXPECT_EQ(image.getImage()->getPixel(0, 0), 0xff00ff00u);

    // GIF and JPEG fail silently, BMP and R16 with the defaults' lines; a bad Targa is logged.
    writeBytes("g.gif", {'G', 'I', 'F'});
    // Three bytes are too short for a Targa header, which takes 18.
    writeBytes("bad.tga", {0, 0, 2});
    struct Case {
        const char* name;
        const char* printed;
    };
    // An empty expected text means that nothing may be printed; otherwise it is only searched for,
    // since the log may hold more around it.
    for (const Case c : {Case{"g.gif", ""}, Case{"x.jpg", ""}, Case{"x.bmp", "VRKImage: loadBMP()\n"},
                         Case{"x.r16", "VRKImage: loadR16()\n"}, Case{"bad.tga", "JImage:Exception reading targa image "}}) {
        SCOPED_TRACE(c.name);
        JImage failing;
        iotest::LogCapture log;
        // As with NImage, init answers true for a failed load, so the failure is checked
        // separately.
        ASSERT_TRUE(failing.init(c.name, true));
        const std::string printed = log.text();
        EXPECT_TRUE(failing.isLoadFailed());
        if (*c.printed == 0)
            EXPECT_EQ(printed, "");
        else
            EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
    }

    JImage made;
    ASSERT_TRUE(made.init(5, 4));
    ASSERT_TRUE(made.getImage());
    EXPECT_EQ(made.getImage()->getWidth(), 5);
}
