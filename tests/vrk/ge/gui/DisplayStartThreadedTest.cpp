#include <gtest/gtest.h>
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "WidgetTestSupport.h"
#include "platform/PictureFiles.h"
#include "platform/Video.h"
#include "support/Eventually.h"
#include "support/Golden.h"
#include "support/TempFolder.h"
#include "support/VideoTestSupport.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/WindowsEnvironment.h"
#include "vrk/ge/gui/VRKFrame.h"

namespace guitest {
namespace {

using vrk::ge::Mgr;
using vrk::ge::gui::VRKFrame;

// Waits up to thirty seconds for the condition: opening the audio device alone can take
// seconds on a loaded machine under the thread sanitizer.
bool eventually(const std::function<bool()>& condition) { return test::eventually(condition, std::chrono::seconds(30)); }

// The display thread started on a windowed main frame under the dummy driver, with a
// 200 x 100 splash picture in a fresh program folder and fast splash and shell frames.
class DisplayStartThreaded : public ::testing::Test {
protected:
    void SetUp() override {
        test::useVideoDriver();
        Mgr::create();
        auto& session = *Mgr::getSessionMgr();
        session.putParameter("path", folder.file(""));
        session.putParameter("full_screen", false);
        session.putParameter("splash_frame_rate", 100);
        session.putParameter("shell_frame_rate", 100);
        session.putParameter("name", "Ann");
        platform::Picture splash;
        splash.reset(200, 100);
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 200; ++x) splash.row(y)[x] = 0xff000000u | uint32_t(x) << 16 | uint32_t(y * 2) << 8 | 0x60;
        splash.markChanged();
        ASSERT_TRUE(platform::savePictureFile(folder.file("splash.tga"), platform::PictureFormat::TARGA, splash));
        ASSERT_TRUE(vrk::ge::WindowsEnvironment::init(&frame));
        db.setSplashImage("splash.tga");
        db.setIntroVideo(folder.file("no movie.avi"));
        ASSERT_TRUE(db.init(&frame));
        db.start();
        ASSERT_TRUE(eventually([&] { return db.isInitialized() && db.getGameSegment() == DisplayBuffer::SPLASH; }));
    }
    void TearDown() override {
        db.stop();
        db.join();
        Mgr::destroy();
    }

    // Runs f on the display thread and waits for it.
    void onDisplay(const std::function<void()>& f) {
        std::atomic<bool> done{false};
        ASSERT_TRUE(platform::Video::post(
            [&] {
                f();
                done = true;
            },
            "test"));
        ASSERT_TRUE(eventually([&] { return done.load(); }));
    }
    platform::Picture presented() {
        platform::Picture p;
        onDisplay([&] { frame.readPresented(p); });
        return p;
    }
    // The bar's lit pixels in the track's row.
    int32_t barWidth() {
        const platform::Picture p = presented();
        int32_t n = 0;
        for (int32_t x = 0; x < 800; ++x) n += (p.getPixel(x, 592) & 0xffffffu) == 0xdd4224u;
        return n;
    }
    void push(SDL_Event e) { SDL_PushEvent(&e); }
    void key(int32_t sym) { push(test::sdlKey(frame.getWindowId(), false, sym)); }
    void button(bool down, int32_t x, int32_t y) { push(test::sdlButton(frame.getWindowId(), down, SDL_BUTTON_LEFT, x, y)); }

    test::TempFolder folder{"display_start"};
    VRKFrame frame{"zorvanegames"};
    DisplayBuffer db;
    EventLog log;
};

TEST_F(DisplayStartThreaded, SplashShowsProgressThenACodeRootRunsTheShell) {
    EXPECT_TRUE(db.isWaitCursor());
    db.setPercentDone(1);
    EXPECT_TRUE(eventually([&] { return barWidth() == 7; }));
    db.setPercentDone(50);
    EXPECT_TRUE(eventually([&] { return barWidth() == 394; }));
    EXPECT_TRUE(test::matchesGolden(presented(), "vrk/ge/gui/golden/splash_50.png"));

    // A root set from code ends the splash; a click reaches its button as a selection.
    auto button1 = widget(log, "BUTTON", 100, 100, 80, 40, VComponent::CLICKABLE);
    auto screen = widget<LogContainer>(log, "ROOT", 0, 0, 800, 600);
    screen->add(button1);
    db.setRootContainer(screen);
    ASSERT_TRUE(eventually([&] { return db.getGameSegment() == DisplayBuffer::SHELL; }));
    EXPECT_FALSE(db.isWaitCursor());
    EXPECT_TRUE(eventually([&] { return db.isFadedOut(); }));
    button(true, 120, 110);
    button(false, 120, 110);
    std::string heard;
    EXPECT_TRUE(eventually([&] {
        onDisplay([&] { heard = test::takeJoined(log.lines, " "); });
        return heard.find("ROOT:SELECT<BUTTON") != std::string::npos;
    })) << heard;

    // F11 fades in; F12 saves exactly what is shown.
    key(SDLK_F11);
    EXPECT_TRUE(eventually([&] { return !db.isFadedOut(); }));
    vrk::ge::gui::DisplayBuffer::setScreenShotCount(0);
    key(SDLK_F12);
    const std::string shot = folder.file("Ann_screenshot_0.tga");
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(shot); }));
    platform::Picture saved;
    ASSERT_TRUE(platform::loadPictureFile(shot, platform::PictureFormat::TARGA, saved));
    for (int32_t y = 0; y < saved.getHeight(); ++y)
        for (int32_t x = 0; x < saved.getWidth(); ++x) saved.row(y)[x] |= 0xff000000u;
    saved.markChanged();
    EXPECT_EQ(saved, presented());
}

}  // namespace
}  // namespace guitest
