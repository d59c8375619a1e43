#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/NativeGraphics.h"
#include "platform/NativeHandles.h"
#include "platform/NativeSurface.h"
#include "platform/PictureFiles.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

// The pixels of a native surface, copied.
Picture pixelsOf(int32_t handle) {
    auto surface = NativeHandles::getInstance().get<NativeSurface>(handle, "test");
    if (!surface) return Picture();
    std::lock_guard<std::mutex> guard(surface->getLock());
    return surface->getPicture();
}

// An image of w x h filled with one colour at full opacity.
int32_t filledImage(int32_t w, int32_t h, int32_t r, int32_t g, int32_t b) {
    const int32_t image = n_imageConstructor();
    n_create(image, w, h);
    n_setColor(image, r, g, b);
    n_fillRect(image, 0, 0, w, h);
    return image;
}

}  // namespace

TEST(NativeHandles, EachObjectHasItsOwnHandleUntilDestroyed) {
    const int32_t a = n_imageConstructor(), b = n_imageConstructor();
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(n_create(a, 2, 2));
    EXPECT_EQ(n_getTotalWidth(a), 2);
    EXPECT_TRUE(n_destructor(a));

    // Every native refuses the freed handle and logs it; a handle never given is refused too.
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(n_destructor(a));
    EXPECT_FALSE(n_create(a, 2, 2));
    EXPECT_EQ(n_getTotalWidth(a), 0);
    EXPECT_FALSE(n_contains(a, 0, 0));
    EXPECT_FALSE(n_loadTarga(a, "none.tga"));
    n_fillRect(a, 0, 0, 1, 1);
    n_drawImage(b, a, 0, 0);
    n_setStencil(b, a, 0, 0);
    EXPECT_EQ(n_getTotalHeight(0), 0);
    EXPECT_EQ(n_getTotalHeight(-7), 0);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("destructor: no native object of that kind has handle " + std::to_string(a)), std::string::npos);
    EXPECT_NE(log.find("n_drawImage: no native object"), std::string::npos);
    EXPECT_NE(log.find("has handle -7"), std::string::npos);
    EXPECT_TRUE(n_destructor(b));
}

TEST(NativeImages, CreateChecksTheSizeAndKeepsTheOldPicture) {
    const int32_t image = filledImage(3, 2, 255, 0, 0);
    ::testing::internal::CaptureStdout();
    for (const auto& size : {std::pair{0, 5}, std::pair{5, -1}, std::pair{65536, 65536}})
        EXPECT_FALSE(n_create(image, size.first, size.second)) << size.first << "x" << size.second;
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(n_getTotalWidth(image), 3);
    EXPECT_EQ(n_getTotalHeight(image), 2);
    // A new picture is transparent, and drawing into it starts with the whole clip again.
    n_doClip(image, 0, 0, 0, 0);
    EXPECT_TRUE(n_create(image, 4, 4));
    EXPECT_FALSE(n_contains(image, 1, 1));
    n_fillRect(image, 0, 0, 4, 4);
    EXPECT_TRUE(n_contains(image, 3, 3));
    n_destructor(image);
}

TEST(NativeImages, ContainsFromAlpha128) {
    const int32_t image = n_imageConstructor();
    ASSERT_TRUE(n_create(image, 3, 1));
    n_setColor(image, 1, 2, 3);
    n_setOpacity(image, 50);  // alpha 128
    n_fillRect(image, 0, 0, 1, 1);
    n_setOpacity(image, 49);  // alpha 125
    n_fillRect(image, 1, 0, 1, 1);
    EXPECT_TRUE(n_contains(image, 0, 0));
    EXPECT_FALSE(n_contains(image, 1, 0));
    EXPECT_FALSE(n_contains(image, 2, 0));
    EXPECT_FALSE(n_contains(image, -1, 0));
    EXPECT_FALSE(n_contains(image, 3, 0));
    n_destructor(image);
}

TEST(NativeImages, UnloadKeepsTheObjectAndReloadReadsTheFileAgain) {
    test::TempFolder folder("native_images");
    Picture picture;
    picture.reset(4, 3, 0xff336699u);
    const std::string path = folder.file("p.tga");
    ASSERT_TRUE(savePictureFile(path, PictureFormat::TARGA, picture));

    const int32_t image = n_imageConstructor();
    ASSERT_TRUE(n_loadTarga(image, path));
    EXPECT_EQ(n_getTotalWidth(image), 4);
    EXPECT_EQ(n_getTotalHeight(image), 3);
    n_unload(image);
    EXPECT_EQ(n_getTotalWidth(image), 0);
    EXPECT_FALSE(n_contains(image, 0, 0));

    picture.reset(2, 5, 0xff000000u);  // the file changes while unloaded
    ASSERT_TRUE(savePictureFile(path, PictureFormat::TARGA, picture));
    n_reload(image);
    EXPECT_EQ(pixelsOf(image), picture);

    // A failing load keeps what is there; an R16 written from it reads back alike.
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(n_loadR16(image, folder.file("none.r16")));
    EXPECT_FALSE(n_loadGIF(image, path));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(pixelsOf(image), picture);
    const std::string r16 = folder.file("p.r16");
    EXPECT_TRUE(n_saveR16(image, r16));
    const int32_t copy = n_imageConstructor();
    ASSERT_TRUE(n_loadR16(copy, r16));
    EXPECT_EQ(pixelsOf(copy), picture);

    // A picture made in memory comes back empty at its size.
    const int32_t drawn = filledImage(3, 3, 9, 9, 9);
    n_unload(drawn);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(n_saveR16(drawn, folder.file("empty.r16")));
    ::testing::internal::GetCapturedStdout();
    n_reload(drawn);
    EXPECT_EQ(n_getTotalWidth(drawn), 3);
    EXPECT_FALSE(n_contains(drawn, 1, 1));
    for (int32_t h : {image, copy, drawn}) n_destructor(h);
}

TEST(NativeImages, DrawingBetweenObjectsAndStencilsByHandle) {
    const int32_t target = filledImage(8, 8, 0, 0, 0);
    const int32_t source = filledImage(2, 2, 255, 0, 0);
    n_drawImage(target, source, 1, 1, 5, 5, 0, 0, 2, 2);
    const Picture drawn = pixelsOf(target);
    EXPECT_EQ(drawn.getPixel(1, 1), 0xffff0000u);
    EXPECT_EQ(drawn.getPixel(4, 4), 0xffff0000u);
    EXPECT_EQ(drawn.getPixel(5, 5), 0xff000000u);

    // A stencil's pixels are taken when it is set: freeing the stencil object changes nothing.
    const int32_t stencil = n_imageConstructor();
    n_create(stencil, 2, 1);
    n_fillRect(stencil, 1, 0, 1, 1);
    n_setStencil2(target, stencil, 6, 0, 0, 0, 2, 1);
    n_destructor(stencil);
    n_setColor(target, 0, 255, 0);
    n_fillRect(target, 0, 0, 8, 8);
    const Picture masked = pixelsOf(target);
    EXPECT_EQ(masked.getPixel(7, 0), 0xff00ff00u);
    EXPECT_EQ(masked.getPixel(6, 0), 0xff000000u);
    EXPECT_EQ(masked.getPixel(7, 1), 0xff000000u);
    n_clearStencil(target);
    n_fillRect(target, 0, 0, 1, 1);
    EXPECT_EQ(pixelsOf(target).getPixel(0, 0), 0xff00ff00u);

    // Drawing an object into itself reads its old pixels.
    n_drawImage(target, target, 1, 0, 9, 8, 0, 0, 8, 8);
    EXPECT_EQ(pixelsOf(target).getPixel(1, 0), 0xff00ff00u);
    EXPECT_EQ(pixelsOf(target).getPixel(2, 1), 0xffff0000u);
    for (int32_t h : {target, source}) n_destructor(h);
}

// One thread draws a picture into another while a second unloads, reloads and remakes the
// source and a third makes and frees handles: the locks and the handle table keep every
// call on live pixels.
TEST(NativeImagesThreaded, DrawingWhileTheSourceIsUnloadedAndRemade) {
    const int32_t target = filledImage(64, 64, 0, 0, 0);
    const int32_t source = filledImage(32, 32, 200, 100, 50);
    std::atomic<bool> stop{false};
    std::thread drawer([&] {
        for (int i = 0; !stop; ++i) {
            n_setOpacity(target, i % 101);
            n_drawImage(target, source, i % 40, i % 30);
            n_drawImage(target, source, 0, 0, 64, 64, 0, 0, 32, 32);
            n_setStencil(target, source, 3, 3);
            n_fillPolygon(target, std::vector<int32_t>{0, 60, 30}, std::vector<int32_t>{0, 10, 60}, 3);
            n_clearStencil(target);
        }
    });
    std::thread pictures([&] {
        for (int i = 0; !stop; ++i) {
            n_unload(source);
            n_reload(source);
            n_create(source, 16 + i % 40, 16 + i % 20);
            n_fillRect(source, 0, 0, 100, 100);
        }
    });
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 2000; ++i) {
        const int32_t h = n_imageConstructor();
        n_create(h, 4, 4);
        n_drawImage(target, h, 1, 1);
        n_destructor(h);
        n_drawImage(target, h, 1, 1);  // refused: freed
    }
    stop = true;
    drawer.join();
    pictures.join();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(n_getTotalWidth(target), 64);
    for (int32_t h : {target, source}) n_destructor(h);
}
