#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Video.h"
#include "platform/Window.h"
#include "support/VideoTestSupport.h"

using namespace platform;

namespace {

// An open 800 x 600 window under the dummy driver with a recorder on every listener list;
// the events SDL makes while opening it are dropped.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        test::useVideoDriver();
        ASSERT_TRUE(window.show(false));
        window.addMouseListener(&recorder);
        window.addMouseMotionListener(&recorder);
        window.addKeyListener(&recorder);
        window.addWindowListener(&recorder);
        Video::pumpEvents();
        recorder.take();
    }
    void TearDown() override { window.close(); }

    std::vector<std::string> deliver(std::vector<SDL_Event> events) {
        for (SDL_Event& e : events) SDL_PushEvent(&e);
        Video::pumpEvents();
        return recorder.take();
    }
    SDL_Event button(bool down, uint8_t which, int32_t x, int32_t y) {
        return test::sdlButton(window.getWindowId(), down, which, x, y);
    }
    SDL_Event motion(int32_t x, int32_t y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window.getWindowId();
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    SDL_Event key(bool down, SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
        return test::sdlKey(window.getWindowId(), down, sym, mod);
    }
    SDL_Event text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window.getWindowId();
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        return e;
    }
    SDL_Event windowEvent(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window.getWindowId();
        e.window.event = what;
        return e;
    }

    Window window{"zorvanegames", 800, 600};
    test::InputRecorder recorder;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(WindowFixture, OpensAtItsClientSizeWithItsTitle) {
    SDL_Window* sdl = SDL_GetWindowFromID(window.getWindowId());
    ASSERT_NE(sdl, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "zorvanegames");
    EXPECT_EQ(Window::findByTitle("zorvanegames"), &window);
    EXPECT_EQ(Window::findById(window.getWindowId()), &window);
    // An open window keeps its size.
    testing::internal::CaptureStdout();
    window.setSize(640, 480);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(window.getWidth(), 800);
}

TEST_F(WindowFixture, ShowsOnlyWhatIsPresented) {
    Picture frame;
    frame.reset(800, 600, 0xff102030u);
    window.present(frame, 100, 50, 20, 10);
    Picture shown;
    ASSERT_TRUE(window.readPresented(shown));
    EXPECT_EQ(shown.getPixel(100, 50), 0xff102030u);
    EXPECT_EQ(shown.getPixel(119, 59), 0xff102030u);
    // Outside the presented rectangle the window is still black.
    EXPECT_EQ(shown.getPixel(120, 59), 0xff000000u);
    EXPECT_EQ(shown.getPixel(100, 60), 0xff000000u);
    EXPECT_EQ(shown.getPixel(99, 50), 0xff000000u);
    // A rectangle reaching outside the window is cut, not refused.
    window.present(frame, -10, 590, 5000, 5000);
    ASSERT_TRUE(window.readPresented(shown));
    EXPECT_EQ(shown.getPixel(0, 599), 0xff102030u);
    EXPECT_EQ(shown.getPixel(799, 590), 0xff102030u);
}

TEST_F(WindowFixture, FadedOutStaysBlackUntilFadedInAndSuspendedHoldsThePicture) {
    Picture frame;
    frame.reset(800, 600, 0xff808080u);
    Picture shown, black;
    black.reset(800, 600, 0xff000000u);
    window.present(frame, 0, 0, 800, 600);
    window.fadeOut();
    ASSERT_TRUE(window.readPresented(shown));
    EXPECT_EQ(shown, black);
    window.present(frame, 0, 0, 800, 600);
    ASSERT_TRUE(window.readPresented(shown));
    EXPECT_EQ(shown, black);
    window.fadeIn();
    ASSERT_TRUE(window.readPresented(shown));
    EXPECT_EQ(shown.getPixel(400, 300), 0xff808080u);

    window.suspend();
    frame.reset(800, 600, 0xff0000ffu);
    window.present(frame, 0, 0, 800, 600);
    ASSERT_TRUE(window.readPresented(shown));
    EXPECT_EQ(shown.getPixel(400, 300), 0xff808080u);
    window.resume();
    ASSERT_TRUE(window.readPresented(shown));
    EXPECT_EQ(shown.getPixel(400, 300), 0xff0000ffu);
}

TEST_F(WindowFixture, MouseEventsBecomeToolkitRecords) {
    // Left: press and release in place give a click; a move with the button held drags.
    EXPECT_EQ(deliver({button(true, SDL_BUTTON_LEFT, 10, 20), button(false, SDL_BUTTON_LEFT, 10, 20)}),
              (Lines{"pressed 10,20 m0 id501", "released 10,20 m0 id502", "clicked 10,20 m0 id500"}));
    EXPECT_EQ(deliver({button(true, SDL_BUTTON_LEFT, 10, 20), motion(15, 25), button(false, SDL_BUTTON_LEFT, 15, 25),
                       motion(16, 26)}),
              (Lines{"pressed 10,20 m0 id501", "dragged 15,25 m0 id506", "released 15,25 m0 id502",
                     "moved 16,26 m0 id503"}));
    // Right: Meta on the press, on every drag while it is held and on the release.
    EXPECT_EQ(deliver({button(true, SDL_BUTTON_RIGHT, 700, 500), motion(701, 502),
                       button(false, SDL_BUTTON_RIGHT, 701, 502)}),
              (Lines{"pressed 700,500 m4 id501", "dragged 701,502 m4 id506", "released 701,502 m4 id502"}));
}

TEST_F(WindowFixture, KeysAndTextBecomeToolkitRecords) {
    // Backspace, Tab, Escape and Enter are typed as well; Enter types 13 and keeps code 10.
    EXPECT_EQ(deliver({key(true, SDLK_ESCAPE), key(false, SDLK_ESCAPE)}),
              (Lines{"pressed code 27", "typed char 27", "released code 27"}));
    EXPECT_EQ(deliver({key(true, SDLK_RETURN), key(false, SDLK_RETURN)}),
              (Lines{"pressed code 10", "typed char 13", "released code 10"}));
    EXPECT_EQ(deliver({key(true, SDLK_TAB), key(true, SDLK_BACKSPACE)}),
              (Lines{"pressed code 9", "typed char 9", "pressed code 8", "typed char 8"}));
    EXPECT_EQ(deliver({key(true, SDLK_F12), key(false, SDLK_F12), key(true, SDLK_F1), key(true, SDLK_LEFT),
                       key(true, SDLK_DOWN)}),
              (Lines{"pressed code 123", "released code 123", "pressed code 112", "pressed code 37", "pressed code 40"}));
    // Shift+a: the letter's code is upper case, the typed character comes from the text.
    EXPECT_EQ(deliver({key(true, SDLK_LSHIFT, KMOD_LSHIFT), key(true, SDLK_a, KMOD_LSHIFT), text("A"),
                       key(false, SDLK_a, KMOD_LSHIFT)}),
              (Lines{"pressed code 16 m1", "pressed code 65 m1", "typed char 65 m1", "released code 65 m1"}));
    // Text arrives as 16-bit units: é is one, a character beyond them two surrogates.
    EXPECT_EQ(deliver({key(false, SDLK_LSHIFT), text("\xC3\xA9"), text("\xF0\x9F\x98\x80")}),
              (Lines{"released code 16", "typed char 233", "typed char 55357", "typed char 56832"}));
}

TEST_F(WindowFixture, FocusAndCloseBecomeWindowEvents) {
    EXPECT_EQ(deliver({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
                       windowEvent(SDL_WINDOWEVENT_CLOSE)}),
              (Lines{"activated", "deactivated", "closing"}));
    // Losing the focus forgets a held button, whose release goes elsewhere.
    EXPECT_EQ(deliver({button(true, SDL_BUTTON_LEFT, 1, 1), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), motion(5, 5)}),
              (Lines{"pressed 1,1 m0 id501", "deactivated", "moved 5,5 m0 id503"}));
    EXPECT_TRUE(window.isShowing());
}

TEST(Window, FullScreenScalesThePictureAndThePointerBack) {
    test::useVideoDriver();
    Window window("zorvanegames", 800, 600);
    ASSERT_TRUE(window.show(true));
    SDL_Window* sdl = SDL_GetWindowFromID(window.getWindowId());
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    test::InputRecorder recorder;
    window.addMouseListener(&recorder);
    Video::pumpEvents();
    recorder.take();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = window.getWindowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = w / 2;
    e.button.y = h / 2;
    SDL_PushEvent(&e);
    Video::pumpEvents();
    EXPECT_EQ(recorder.take(), (Lines{"pressed 400,300 m0 id501"})) << "desktop " << w << "x" << h;

    Picture frame;
    frame.reset(800, 600, 0xff00ff00u);
    window.present(frame, 0, 0, 800, 600);
    Picture shown;
    ASSERT_TRUE(window.readPresented(shown));
    EXPECT_EQ(shown, frame);
    window.close();
    EXPECT_FALSE(Video::isRunning());
}

TEST(WindowThreaded, RequestsFromOtherThreadsRunOnTheDisplayThread) {
    test::useVideoDriver();
    Window window("zorvanegames", 800, 600);
    ASSERT_TRUE(window.show(false));
    bool ranHere = false;
    std::thread other([&] {
        EXPECT_FALSE(Video::isDisplayThread());
        EXPECT_TRUE(Video::post([&] { ranHere = Video::isDisplayThread(); }, "test"));
        // Calls that need the display thread are refused elsewhere.
        testing::internal::CaptureStdout();
        window.fadeOut();
        EXPECT_NE(testing::internal::GetCapturedStdout().find("off the display thread"), std::string::npos);
    });
    other.join();
    EXPECT_FALSE(ranHere);
    EXPECT_FALSE(window.isFadedOut());
    EXPECT_TRUE(Video::waitEvents(1000));
    EXPECT_TRUE(ranHere);
    window.close();
}

// The program checks for a display on its main thread and opens its windows on the display
// thread. A start made anew there could find another driver than the check did (an X
// server that was resetting dropped the new connection, and SDL chose its offscreen driver,
// unseen): here no driver at all is found anew. The windows open on the check's start.
TEST(WindowThreaded, WindowsOpenOnTheStartThatTheDisplayCheckFound) {
    test::useVideoDriver();
    std::string why;
    ASSERT_TRUE(Video::canShow(why)) << why;
    ASSERT_TRUE(Video::canStart());
    test::useVideoDriver("none_such");
    bool opened = false;
    std::string driver;
    std::thread display([&] {
        Window window("zorvanegames", 800, 600);
        opened = window.show(false);
        driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        window.close();
        Video::releaseThread();
    });
    display.join();
    test::useVideoDriver();
    EXPECT_TRUE(opened);
    EXPECT_EQ(driver, "dummy");
    EXPECT_FALSE(Video::isRunning());
}

TEST_F(WindowFixture, SurfaceHoldsThePresentedPixelsAsSdlWouldConvertThemOpaque) {
    // Translucent and transparent pixels too: the screen shows their colour, opaque.
    Picture frame;
    frame.reset(800, 600);
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x) frame.row(y)[x] = uint32_t(x * 2654435761u) ^ uint32_t(y * 40503u);
    frame.markChanged();
    window.present(frame, 3, 5, 797, 7);
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(window.getWindowId()));
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    for (int32_t y = 5; y < 12; ++y) {
        std::vector<uint32_t> opaque(frame.row(y) + 3, frame.row(y) + 800), expected(opaque.size());
        for (uint32_t& p : opaque) p |= 0xff000000u;
        ASSERT_EQ(SDL_ConvertPixels(797, 1, SDL_PIXELFORMAT_ARGB8888, opaque.data(), 797 * 4, surface->format->format,
                                    expected.data(), 797 * 4),
                  0);
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), row + 3)) << "row " << y;
    }
}

TEST_F(WindowFixture, PresentedFramesSurviveFadesSuspendAndSizeChanges) {
    // Frames presented straight into the window surface must still show after everything
    // that repaints the window: a fade, a suspend with frames presented meanwhile, and SDL
    // remaking the surface when the window changes size (scaled twice, then back).
    auto pattern = [](uint32_t seed) {
        Picture p;
        p.reset(800, 600);
        for (int32_t y = 0; y < 600; ++y)
            for (int32_t x = 0; x < 800; ++x) p.row(y)[x] = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * seed);
        p.markChanged();
        return p;
    };
    Picture expected = pattern(40503u);
    const Picture second = pattern(97u), third = pattern(7919u), fourth = pattern(31u);
    auto presentPart = [&](const Picture& frame, int32_t x, int32_t y, int32_t w, int32_t h) {
        window.present(frame, x, y, w, h);
        for (int32_t row = y; row < y + h; ++row) std::copy_n(frame.row(row) + x, w, expected.row(row) + x);
    };
    auto shows = [&](const char* after) {
        Picture shown;
        ASSERT_TRUE(window.readPresented(shown)) << after;
        for (int32_t y = 0; y < 600; ++y)
            for (int32_t x = 0; x < 800; ++x)
                ASSERT_EQ(shown.row(y)[x], expected.row(y)[x] | 0xff000000u) << after << " at " << x << "," << y;
    };
    SDL_Window* sdl = SDL_GetWindowFromID(window.getWindowId());

    window.present(expected, 0, 0, 800, 600);
    presentPart(second, 100, 50, 300, 20);
    window.fadeOut();
    window.fadeIn();
    shows("a fade");

    presentPart(third, 0, 300, 800, 10);
    window.suspend();
    presentPart(second, 10, 10, 10, 10);
    window.resume();
    shows("a suspend");

    presentPart(fourth, 700, 500, 100, 100);
    SDL_SetWindowSize(sdl, 1600, 1200);
    presentPart(third, 5, 5, 50, 50);  // before the window has heard of the new size
    Video::pumpEvents();
    shows("doubling the size");
    SDL_SetWindowSize(sdl, 800, 600);
    Video::pumpEvents();
    shows("the size back");
    presentPart(fourth, 0, 0, 20, 600);
    shows("a frame after the size changes");
}
