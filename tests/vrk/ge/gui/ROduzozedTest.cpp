#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <utility>
#include <algorithm>
#include <functional>
#include <cmath>
#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/DrawTarget.h"
#include "platform/NativeFont.h"
#include "platform/NativeHandles.h"
#include "platform/NativeSurface.h"
#include "platform/PictureFiles.h"
#include "platform/Video.h"
#include "support/FixtureFont.h"
#include "support/Golden.h"
#include "support/SerialFixture.h"
#include "support/TempFolder.h"
#include "support/TestCard.h"
#include "support/VideoTestSupport.h"
#include "vrk/ge/WindowsEnvironment.h"
#include "vrk/ge/gui/FontTestSupport.h"
#include "vrk/ge/gui/NFont.h"
#include "vrk/ge/gui/ROduzozed.h"
#include "vrk/ge/gui/VRKFrame.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/NImage.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VRKMsgFrame.h"

using namespace vrk::ge;
using namespace vrk::ge::gui;

namespace {

// The back buffer of the native screen, copied.
platform::Picture backBufferOf(ROduzozed& screen) {
    auto surface = platform::NativeHandles::getInstance().get<platform::NativeSurface>(screen.getPtr(), "test");
    if (!surface) return {};
    std::lock_guard<std::mutex> guard(surface->getLock());
    return surface->getPicture();
}

platform::Picture opaque(platform::Picture p) {
    for (int32_t y = 0; y < p.getHeight(); ++y)
        for (int32_t x = 0; x < p.getWidth(); ++x) p.row(y)[x] |= 0xff000000u;
    p.markChanged();
    return p;
}

// The main frame and the native screen opened in it, windowed, under the dummy driver.
class NativeScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        test::useVideoDriver();
        ASSERT_TRUE(WindowsEnvironment::init(&frame));
        ASSERT_TRUE(screen.init(&frame, 800, 600, 16, ROduzozed::WINDOWED_MODE, 50));
    }
    void TearDown() override {
        screen.destroy();
        frame.close();
    }

    VRKFrame frame{"main"};
    ROduzozed screen;
};

// Writes what reaches the library's screen, and opens nothing.
class RecordingNative : public ROduzozed_NativeMethods {
public:
    explicit RecordingNative(std::vector<std::string>& calls) : mCalls(calls) {}
    int32_t n_init(int32_t, int32_t, int32_t, int32_t, bool) override { return 7; }
    void n_setColor(int32_t r, int32_t g, int32_t b) override {
        mCalls.push_back("color " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b));
    }
    void n_setOpacity(int32_t percent) override { mCalls.push_back("opacity " + std::to_string(percent)); }
    void n_drawString(const std::string& text, int32_t x, int32_t y) override {
        mCalls.push_back("text " + text + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void n_drawImage(int32_t, int32_t, int32_t) override { mCalls.push_back("image"); }

private:
    std::vector<std::string>& mCalls;
};

class RecordingScreen : public ROduzozed {
public:
    std::vector<std::string> calls;

protected:
    std::unique_ptr<ROduzozed_NativeMethods> createNative() override {
        return std::make_unique<RecordingNative>(calls);
    }
};

}  // namespace

TEST_F(NativeScreenFixture, OpensTheMainWindowAndKeepsItsHandles) {
    EXPECT_EQ(frame.getTitle(), "zorvanegames");
    EXPECT_TRUE(frame.isShowing());
    EXPECT_EQ(frame.getWidth(), 800);
    EXPECT_EQ(frame.getHeight(), 600);
    EXPECT_EQ(WindowsEnvironment::getHINSTANCE(), frame.getInstance());
    EXPECT_EQ(WindowsEnvironment::getHWND(), static_cast<int32_t>(frame.getWindowId()));
    EXPECT_NE(screen.getPtr(), 0);
}

TEST_F(NativeScreenFixture, PresentsTheTestCardRegionByRegion) {
    screen.clearRect(0, 0, 800, 600);
    test::drawTestCard(screen.getPtr());
    const platform::Picture card = backBufferOf(screen);
    ASSERT_TRUE(test::matchesGolden(card, "platform/golden/test_card.png"));

    // Only the clip area is presented; the rest stays unseen.
    screen.doClip(0, 0, 400, 300);
    screen.updateScreen();
    platform::Picture shown;
    ASSERT_TRUE(frame.readPresented(shown));
    const platform::Picture expected = opaque(card);
    EXPECT_EQ(shown.getPixel(399, 299), expected.getPixel(399, 299));
    EXPECT_EQ(shown.getPixel(20, 20), expected.getPixel(20, 20));
    bool restBlack = true;
    for (int32_t y = 300; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x) restBlack = restBlack && shown.getPixel(x, y) == 0xff000000u;
    EXPECT_TRUE(restBlack);

    screen.doClip(0, 0, 800, 600);
    screen.updateScreen();
    ASSERT_TRUE(frame.readPresented(shown));
    EXPECT_EQ(shown, expected);
}

TEST_F(NativeScreenFixture, ScreenShotIsTheBackBufferAsTarga) {
    screen.setColor(platform::Color(200, 100, 50));
    screen.fillRect(10, 10, 100, 50);
    test::TempFolder folder("screenshot");
    screen.saveScreenShot(folder.file("shot_1"));
    platform::Picture saved;
    ASSERT_TRUE(platform::loadPictureFile(folder.file("shot_1.tga"), platform::PictureFormat::TARGA, saved));
    EXPECT_EQ(saved, backBufferOf(screen));
    EXPECT_EQ(saved.getPixel(10, 10), 0xffc86432u);
}

// Each picture adjustment changes what the screen presents of the test card, at once and
// as documented, and never the back buffer; at its neutral value nothing changes.
TEST_F(NativeScreenFixture, PictureAdjustmentsChangeWhatIsPresented) {
    screen.clearRect(0, 0, 800, 600);
    test::drawTestCard(screen.getPtr());
    screen.doClip(0, 0, 800, 600);
    screen.updateScreen();
    const platform::Picture card = opaque(backBufferOf(screen));
    using Setter = void (ROduzozed::*)(int32_t);
    const auto neutral = [&] {
        for (auto [set, value] : std::vector<std::pair<Setter, int32_t>>{
                 {&ROduzozed::setBrightness, 0}, {&ROduzozed::setContrast, 0}, {&ROduzozed::setHue, 0},
                 {&ROduzozed::setSaturation, 0}, {&ROduzozed::setSharpness, 0}, {&ROduzozed::setGamma, 100}})
            (screen.*set)(value);
    };
    const auto channels = [](uint32_t p) { return std::array<int32_t, 3>{int32_t(p >> 16 & 255), int32_t(p >> 8 & 255), int32_t(p & 255)}; };
    // Each case: the adjustment, and what it makes of a pixel of the card (its channels r, g,
    // b and their grey) or, where a pixel alone does not say, of the whole picture.
    using PixelRule = std::function<std::array<int32_t, 3>(std::array<int32_t, 3>)>;
    struct Case {
        const char* name;
        Setter set;
        int32_t value;
        PixelRule rule;
    };
    const auto each = [](int32_t (*f)(int32_t)) {
        return [f](std::array<int32_t, 3> c) { return std::array<int32_t, 3>{f(c[0]), f(c[1]), f(c[2])}; };
    };
    const std::vector<Case> cases = {
        {"neutral", &ROduzozed::setBrightness, 0, each([](int32_t c) { return c; })},
        {"brighter by a fifth", &ROduzozed::setBrightness, 20, each([](int32_t c) { return std::min(c + 51, 255); })},
        {"brightness beyond its range", &ROduzozed::setBrightness, 300, each([](int32_t) { return 255; })},
        {"no brightness", &ROduzozed::setBrightness, -100, each([](int32_t) { return 0; })},
        {"no contrast", &ROduzozed::setContrast, -100, each([](int32_t) { return 128; })},
        {"double contrast", &ROduzozed::setContrast, 100, each([](int32_t c) { return std::clamp(2 * c - 128, 0, 255); })},
        {"a third of a turn of hue", &ROduzozed::setHue, 120,
         [](std::array<int32_t, 3> c) { return std::array<int32_t, 3>{c[2], c[0], c[1]}; }},
        {"a whole turn of hue", &ROduzozed::setHue, 360, each([](int32_t c) { return c; })},
        {"no saturation", &ROduzozed::setSaturation, -100,
         [](std::array<int32_t, 3> c) {
             const int32_t grey = (77 * c[0] + 150 * c[1] + 29 * c[2] + 128) / 256;
             return std::array<int32_t, 3>{grey, grey, grey};
         }},
        {"gamma 2", &ROduzozed::setGamma, 200,
         each([](int32_t c) { return int32_t(std::lround(255.0 * std::sqrt(c / 255.0))); })},
        {"no sharpness", &ROduzozed::setSharpness, 0, each([](int32_t c) { return c; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        neutral();
        (screen.*c.set)(c.value);
        platform::Picture shown;
        ASSERT_TRUE(frame.readPresented(shown));
        int32_t wrong = 0;
        // The card is runs of one colour: a pixel like the one before it (in the card and
        // on the screen) is as wrong as that one.
        uint32_t lastCard = 0, lastShown = 0;
        int32_t lastWrong = -1;
        for (int32_t y = 0; y < 600; ++y)
            for (int32_t x = 0; x < 800; ++x) {
                const uint32_t from = card.getPixel(x, y), to = shown.getPixel(x, y);
                if (lastWrong < 0 || from != lastCard || to != lastShown) {
                    const auto want = c.rule(channels(from));
                    const auto got = channels(to);
                    // The grey is rounded twice on the way (the matrix, then the channel): one step.
                    lastWrong = 0;
                    for (int k = 0; k < 3; ++k)
                        lastWrong += std::abs(got[size_t(k)] - want[size_t(k)]) > (c.set == &ROduzozed::setSaturation ? 1 : 0);
                    lastCard = from;
                    lastShown = to;
                }
                wrong += lastWrong;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(opaque(backBufferOf(screen)), card);
    }
    // Sharpness: flat areas stay; at an edge (the card's edges are many) each channel moves
    // away from the mean of its neighbours on the card, so every step grows. A channel that
    // moved toward that mean would be a blur.
    neutral();
    screen.setSharpness(100);
    platform::Picture sharp;
    ASSERT_TRUE(frame.readPresented(sharp));
    int32_t flatChanged = 0, sharpened = 0, blurred = 0;
    for (int32_t y = 1; y < 599; ++y)
        for (int32_t x = 1; x < 799; ++x) {
            const uint32_t p = card.getPixel(x, y);
            const uint32_t around[4] = {card.getPixel(x - 1, y), card.getPixel(x + 1, y), card.getPixel(x, y - 1),
                                        card.getPixel(x, y + 1)};
            if (std::all_of(std::begin(around), std::end(around), [p](uint32_t n) { return n == p; })) {
                flatChanged += sharp.getPixel(x, y) != p;
                continue;
            }
            const auto was = channels(p), is = channels(sharp.getPixel(x, y));
            for (size_t k = 0; k < 3; ++k) {
                int32_t fromMean = 4 * was[k];  // four times the distance from the neighbours' mean
                for (uint32_t n : around) fromMean -= channels(n)[k];
                const int32_t moved = is[k] - was[k];
                sharpened += moved * fromMean > 0;
                blurred += moved * fromMean < 0;
            }
        }
    EXPECT_EQ(flatChanged, 0);
    EXPECT_EQ(blurred, 0);
    EXPECT_GT(sharpened, 1000);
    // Back to neutral: the card again, byte for byte; the back buffer never changed.
    neutral();
    platform::Picture shown;
    ASSERT_TRUE(frame.readPresented(shown));
    EXPECT_EQ(shown, card);
    EXPECT_EQ(opaque(backBufferOf(screen)), card);
}

TEST(ROduzozedThreaded, FadesAndSuspendFromOtherThreadsRunOnTheDisplayThread) {
    test::useVideoDriver();
    VRKFrame frame("main");
    ASSERT_TRUE(WindowsEnvironment::init(&frame));
    ROduzozed screen;
    ASSERT_TRUE(screen.init(&frame, 800, 600, 16, false, 50));
    std::thread([&] {
        screen.fadeOut();
        screen.suspend();
    }).join();
    EXPECT_FALSE(frame.isFadedOut());
    platform::Video::pumpEvents();
    EXPECT_TRUE(frame.isFadedOut());
    EXPECT_TRUE(frame.isSuspended());
    std::thread([&] {
        screen.resume();
        screen.fadeIn();
    }).join();
    platform::Video::pumpEvents();
    EXPECT_FALSE(frame.isFadedOut());
    EXPECT_FALSE(frame.isSuspended());
    screen.destroy();
    frame.close();
}

TEST(ROduzozed, ColourOpacityAndFontGoToTheLibraryUnrecorded) {
    RecordingScreen screen;
    ASSERT_TRUE(screen.init(nullptr, 800, 600, 16, false, 50));
    const platform::Color before = screen.getColor();
    const int32_t percentBefore = screen.getOpacityPercent();
    screen.setOpacity(int32_t{150});
    screen.setOpacity(1.5f);
    screen.setColor(platform::Color(1, 2, 3));
    screen.setColor(4, 5, 6);
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"opacity 150", "opacity 150", "color 1,2,3", "color 4,5,6"}));
    EXPECT_EQ(screen.getColor(), before);
    EXPECT_EQ(screen.getOpacityPercent(), percentBefore);
}

TEST(ROduzozed, MissingTextAndUnavailableImages) {
    RecordingScreen screen;
    ASSERT_TRUE(screen.init(nullptr, 800, 600, 16, false, 50));
    screen.drawString(std::nullopt, 5, 9);
    screen.drawString("Hi", 1, 2);
    VRKImage image;  // never loads
    iotest::LogCapture log;
    screen.drawImage(&image, 0, 0);
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"text <null> 5,9", "text Hi 1,2"}));
    EXPECT_EQ(log.count("ROduzozed:drawImage() WARNING: attempted to draw unavailable image!: "), 1);
}

// Text reaches the back buffer through the library's font, as on any surface.
class NativeScreenTextTest : public guitest::FontFixture {};

TEST_F(NativeScreenTextTest, DrawsTextIntoTheBackBufferWithItsFont) {
    writeFont("Fixture-plain-9.r16", test::fixtureFont());
    NFont font;
    ASSERT_TRUE(font.init("Fixture", 0, 9));
    test::useVideoDriver();
    VRKFrame frame{"main"};
    ASSERT_TRUE(WindowsEnvironment::init(&frame));
    ROduzozed screen;
    ASSERT_TRUE(screen.init(&frame, 800, 600, 16, ROduzozed::WINDOWED_MODE, 50));
    screen.setFont(&font);
    screen.setColor(255, 255, 255);
    screen.drawString(std::string("!\"#"), 10, 20);

    platform::Picture expected;
    expected.reset(800, 600, 0xff000000u);
    platform::DrawTarget target(expected);
    target.setColor(255, 255, 255);
    platform::NativeHandles::getInstance().get<platform::NativeFont>(font.getPtr(), "test")->draw(target, u"!\"#", 10, 20);
    EXPECT_NE(expected.getPixel(10, 16), 0xff000000u);
    EXPECT_EQ(backBufferOf(screen), expected);
    screen.destroy();
    frame.close();
}

// The clock ages an image of cache 0 on its own thread while the screen draws it: every
// blit must find the pixels that its refresh brought in.
class NativeScreenThreadedTest : public NativeScreenFixture {};

TEST_F(NativeScreenThreadedTest, AgeingNeverDropsAnImageBetweenRefreshAndBlit) {
    test::TempFolder folder("screen_images");
    platform::Picture red;
    red.reset(8, 8, 0xffff0000u);
    ASSERT_TRUE(platform::savePictureFile(folder.file("red.tga"), platform::PictureFormat::TARGA, red));
    Mgr::create();
    Mgr::getSessionMgr()->putParameter("path", folder.file(""));
    {
        NImage image;
        ASSERT_TRUE(image.init("red.tga", false, 0));
        std::atomic<bool> done{false};
        std::thread clock([&] {
            while (!done) image.checkCache(9);
        });
        auto surface = platform::NativeHandles::getInstance().get<platform::NativeSurface>(screen.getPtr(), "test");
        ASSERT_TRUE(surface);
        int misses = 0;
        for (int i = 0; i < 20000; ++i) {
            screen.setColor(0, 0, 0);
            screen.fillRect(0, 0, 8, 8);
            screen.drawImage(&image, 0, 0);
            std::lock_guard<std::mutex> guard(surface->getLock());
            if (surface->getPicture().getPixel(3, 3) != 0xffff0000u) ++misses;
        }
        done = true;
        clock.join();
        EXPECT_EQ(misses, 0);
    }
    Mgr::destroy();
}

TEST(WindowsEnvironment, FindsNoHandlesWithoutVideo) {
    test::useVideoDriver("none_such");
    VRKFrame frame("main");
    const int32_t instanceBefore = WindowsEnvironment::getHINSTANCE();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(WindowsEnvironment::init(&frame));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(WindowsEnvironment::getHWND(), 0);
    EXPECT_EQ(WindowsEnvironment::getHINSTANCE(), instanceBefore);
    EXPECT_FALSE(WindowsEnvironment::init(nullptr));
    test::useVideoDriver();
}

TEST(VRKMsgFrameDeathTest, ScreenThatCannotOpenEndsTheProgramWithTheMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test::useVideoDriver("none_such");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            VRKFrame frame("main");
            WindowsEnvironment::init(&frame);
            ROduzozed screen;
            if (!screen.init(&frame, 800, 600, 16, true, 50)) {
                VRKMsgFrame message;
                message.init();
                message.notifyQuit("Sorry, unable to run on this system!", "OK");
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "Sorry, unable to run on this system!");
}

// The display thread of the registry's display buffer finds the screen taken (SDL video
// already runs on the test's thread): it shows the message and ends the program with status
// 1, while the registry and its running display thread are still there to be torn down.
TEST(VRKMsgFrameDeathTest, DisplayThreadThatCannotOpenTheScreenEndsWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test::useVideoDriver();
            Mgr::create();
            Mgr::getSessionMgr()->putParameter("full_screen", false);
            static VRKFrame frame("main");
            if (!WindowsEnvironment::init(&frame) || !platform::Video::start()) std::exit(2);
            DisplayBuffer& display = *Mgr::getUIMgr();
            display.setIntroVideo("");
            if (!display.init(&frame)) std::exit(3);
            display.start();
            // The message is handed to the thread that runs SDL video: this one.
            for (;;) platform::Video::waitEvents(100);
        },
        ::testing::ExitedWithCode(1), "Sorry, unable to run on this system!");
}

// A quit called while another thread runs SDL video is shown on that thread, the only one
// where SDL can show a box; when that thread does not take it (it is stuck), the caller
// shows it after the hand-over time. Either way the program ends with status 1.
TEST(VRKMsgFrameDeathTest, AQuitFromAnotherThreadIsShownWhereSdlVideoRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Says on which thread the message is shown.
    class Where : public VRKMsgFrame {
    public:
        void notify(const std::string& message, const std::string& buttonLabel) override {
            std::cerr << (platform::Video::isDisplayThread() ? "on the video thread: " : "on the calling thread: ")
                      << message << std::endl;
            VRKMsgFrame::notify(message, buttonLabel);
        }
    };
    struct Case {
        bool pumping;  // the video thread serves what is handed to it
        const char* shown;
    } cases[] = {{true, "on the video thread: the message"}, {false, "on the calling thread: the message"}};
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                alarm(60);  // a quit that waits for good fails the case
                test::useVideoDriver();
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
                std::atomic<bool> started{false};
                std::thread video([&started, pumping = c.pumping] {
                    if (!platform::Video::start()) std::exit(2);
                    started = true;
                    for (;;) {
                        if (pumping) platform::Video::waitEvents(100);
                        else std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    }
                });
                video.detach();
                while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                Where frame;
                frame.init();
                frame.notifyQuit("the message", "OK");
            },
            ::testing::ExitedWithCode(1), c.shown);
    }
}
