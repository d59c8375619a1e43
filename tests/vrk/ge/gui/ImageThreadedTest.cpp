#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/ImageTestSupport.h"
#include "vrk/ge/gui/NGraphicImage.h"
#include "vrk/ge/gui/VRKImage.h"

using vrk::ge::Mgr;
using vrk::ge::gui::ImageMgr;
using vrk::ge::gui::NGraphicImage;
using vrk::ge::gui::VRKImage;

namespace {

class ImageThreadedTest : public guitest::ImageFixture {};

}  // namespace

// One thread draws an image of cache 0 over and over while the clock thread ages it, a third
// thread hit-tests it, and the main thread registers more images while the others look ids
// up. Every draw must find the pixels there: the draw pins the picture against the ageing.
TEST_F(ImageThreadedTest, DrawsNeverLoseThePicturesThatAgeingReleases) {
    write("aged(2,1).tga", pattern(16, 8, [](int32_t x, int32_t) { return x < 8 ? 0xffff0000u : 0xff0000ffu; }));
    ImageMgr& mgr = *Mgr::getImageMgr();
    ASSERT_TRUE(mgr.registerImage("aged(2,1).tga", "AGED", 0, false, 0));
    VRKImage* aged = mgr.getImage(0);
    ASSERT_NE(aged, nullptr);

    std::atomic<bool> done{false};
    std::atomic<int> draws{0}, misses{0}, ageings{0};
    std::thread drawer([&] {
        NGraphicImage canvas;
        if (!canvas.init(16, 8)) return;
        const int32_t handle = canvas.getPtr();
        while (!done) {
            canvas.clearRect(0, 0, 16, 8);
            aged->draw(canvas, 0, 0, 0, 1);
            const platform::Picture drawn = guitest::nativePicture(handle);
            if (drawn.getPixel(3, 3) != 0xff0000ffu) ++misses;
            ++draws;
        }
    });
    std::thread clock([&] {
        while (!done) {
            mgr.animate(0);
            ++ageings;
        }
    });
    std::thread hitTester([&] {
        while (!done) {
            if (!aged->contains(2, 2, 0, 0)) ++misses;
            if (mgr.getImageID("AGED") != 0) ++misses;
            (void)mgr.getImage(static_cast<int32_t>(draws % 40));
        }
    });

    for (int32_t id = 1; id < 40; ++id) {
        mgr.registerImage("aged(2,1).tga", "K" + std::to_string(id), id, id % 2 == 0, id % 3 - 1);
        if (mgr.getImageID("K" + std::to_string(id)) != id) ++misses;
    }
    while (draws < 300 || ageings < 300) std::this_thread::yield();
    done = true;
    drawer.join();
    clock.join();
    hitTester.join();

    EXPECT_EQ(misses, 0);
    EXPECT_EQ(mgr.size(), 40);
}
