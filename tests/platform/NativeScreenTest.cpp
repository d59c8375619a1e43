#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/MoviePlayer.h"
#include "platform/MovieReader.h"
#include "platform/MovieWriter.h"
#include "platform/NativeGraphics.h"
#include "platform/NativeHandles.h"
#include "platform/NativeScreen.h"
#include "platform/PictureFiles.h"
#include "platform/Streams.h"
#include "platform/Video.h"
#include "platform/Window.h"
#include "support/Golden.h"
#include "support/StdoutCapture.h"
#include "support/TempFolder.h"
#include "support/VideoTestSupport.h"
#include "support/XServer.h"

using namespace platform;

namespace {

// A native screen open on its 800 x 600 window under the dummy driver; the test's thread is
// the display thread.
class NativeScreenTest : public ::testing::Test {
protected:
    void SetUp() override { open("dummy"); }
    void open(const char* driver) {
        test::useVideoDriver(driver);
        screen = n_screenConstructor();
        ASSERT_NE(n_init(screen, window.getInstance(), 800, 600, 32, false), 0);
    }
    void TearDown() override {
        window.close();
        n_destructor(screen);
    }
    std::shared_ptr<NativeScreen> native() { return NativeHandles::getInstance().get<NativeScreen>(screen, "test"); }
    Picture shown() {
        Picture p;
        window.readPresented(p);
        return p;
    }
    // A movie file of 64 x 48 frames, ten a second unless said, frame i flat in colour(i).
    std::string movieFile(int32_t frames, int64_t frameMicros = 100000) {
        MovieWriter writer(64, 48, frameMicros);
        for (int32_t i = 0; i < frames; ++i) {
            Picture f;
            f.reset(64, 48, colour(i));
            writer.addFrame(f);
        }
        const std::vector<uint8_t> bytes = writer.finish();
        writeFileReplacing(folder.file("movie.avi"), bytes.data(), bytes.size());
        return folder.file("movie.avi");
    }
    static uint32_t colour(int32_t i) { return 0xFF000000u | uint32_t(i + 1) * 0x203040u; }

    Window window{"zorvanegames", 800, 600};
    int32_t screen = 0;
    test::TempFolder folder{"native_screen"};
};

// A player on a fake clock: the time moves only when the player waits, to the time it
// waits for (or later, as a test makes it); each wait notes its time and what the window
// shows at (100, 50) as it begins, may run the test's step, and serves the window's events.
class FakeClockPlayer : public MoviePlayer {
public:
    FakeClockPlayer(std::shared_ptr<NativeScreen> screen, Window& window) : MoviePlayer(std::move(screen), window), mWindow(window) {}
    int64_t time = 1000;
    std::vector<int64_t> waits;
    std::vector<uint32_t> shown;
    std::function<void(int64_t)> onWait;

protected:
    int64_t now() override { return time; }
    void waitUntil(int64_t until) override {
        waits.push_back(until);
        Picture p;
        mWindow.readPresented(p);
        shown.push_back(p.getPixel(100, 50));
        time = std::max(time, until);
        if (onWait) onWait(until);
        Video::pumpEvents();
    }

private:
    Window& mWindow;
};

// A player on a fake clock whose decoding takes the test's time: decode n (from 1) runs the
// test's step, then moves the clock by decodeMillis(n). Waits are the player's own, serving
// the window's real events; such a decoder is late for every frame, so a wait passes no
// real time (it moves the fake clock on while playback is on, and cannot hang the test).
class SlowDecodePlayer : public MoviePlayer {
public:
    using MoviePlayer::MoviePlayer;
    int64_t time = 1000;
    int32_t decodes = 0;
    std::function<int64_t(int32_t)> decodeMillis;
    std::function<void(int32_t)> onDecode;

protected:
    int64_t now() override { return time; }
    void waitUntil(int64_t until) override {
        if (screen().isMovieEnabled()) time = std::max(time, until);
        MoviePlayer::waitUntil(until);
    }
    bool decode(MovieReader& movie) override {
        ++decodes;
        if (onDecode) onDecode(decodes);
        time += decodeMillis(decodes);
        return MoviePlayer::decode(movie);
    }
};

// Switches the screen's movie off when a key or a mouse button goes down, as the display
// buffer does, and notes each time whether the movie was playing (1) or not (0).
class SwitchOff : public KeyListener, public MouseListener {
public:
    explicit SwitchOff(int32_t screen) : mScreen(screen) {}
    std::vector<int32_t> heard;
    void keyPressed(const KeyEvent&) override { switchOff(); }
    void keyReleased(const KeyEvent&) override {}
    void keyTyped(const KeyEvent&) override {}
    void mousePressed(const MouseEvent&) override { switchOff(); }
    void mouseReleased(const MouseEvent&) override {}
    void mouseClicked(const MouseEvent&) override {}
    void mouseEntered(const MouseEvent&) override {}
    void mouseExited(const MouseEvent&) override {}

private:
    void switchOff() { heard.push_back(n_enableMovie(mScreen, false)); }
    int32_t mScreen;
};

// The native screen on a real X display (an X server of the test's own, SDL's x11 driver):
// the display hands the window its presses and the keyboard, and SDL reads them from there
// as it does on a player's desktop, which its dummy driver and its own queue skip.
class NativeScreenOnXTest : public NativeScreenTest {
protected:
    void SetUp() override {
        std::string why;
        if (!server.start(why)) GTEST_SKIP() << why;
        // SDL shows the window's pixels itself rather than trying OpenGL for them first, and
        // finds no session bus rather than starting one through the display: the software
        // OpenGL driver and D-Bus's start keep memory that the leak checker reports.
        const std::pair<const char*, std::string> environment[] = {
            {"DISPLAY", server.name()},
            {"SDL_VIDEODRIVER", "x11"},
            {"SDL_FRAMEBUFFER_ACCELERATION", "0"},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"},
        };
        for (const auto& [name, value] : environment) {
            const char* before = getenv(name);
            kept.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
            setenv(name, value.c_str(), 1);
        }
        open("x11");
    }
    void TearDown() override {
        NativeScreenTest::TearDown();
        for (const auto& [name, value] : kept) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    // The window closed and shown again, as at the program's start: the display gives it the
    // keyboard, which SDL has yet to read.
    void reopen() {
        window.close();
        ASSERT_NE(n_init(screen, window.getInstance(), 800, 600, 32, false), 0);
    }

    test::XServer server;
    std::vector<std::pair<const char*, std::optional<std::string>>> kept;
};

// Suspends the screen while the keyboard is with another program and resumes it when it
// comes back, as the program does, and counts the suspensions.
class SuspendsWhileAway : public WindowListener {
public:
    explicit SuspendsWhileAway(int32_t screen) : mScreen(screen) { Window::addFocusListener(this); }
    ~SuspendsWhileAway() override { Window::removeFocusListener(this); }
    int32_t suspensions = 0;
    void windowActivated(const WindowEvent&) override { n_resume(mScreen); }
    void windowDeactivated(const WindowEvent&) override {
        ++suspensions;
        n_suspend(mScreen);
    }

private:
    int32_t mScreen;
};

}  // namespace

TEST_F(NativeScreenTest, MovieFramesShowAtTheMoviesRateWhereTheyArePlaced) {
    const std::string file = movieFile(6);
    EXPECT_EQ(n_enableMovie(screen, true), 0);
    FakeClockPlayer player(native(), window);
    EXPECT_EQ(player.play(file, 100, 50), 6);
    // Frame i shows from 1000 + 100 i ms; the last one holds its period too.
    EXPECT_EQ(player.waits, (std::vector<int64_t>{1000, 1100, 1200, 1300, 1400, 1500, 1600}));
    std::vector<uint32_t> expected = {0xFF000000u};
    for (int32_t i = 0; i < 6; ++i) expected.push_back(colour(i));
    EXPECT_EQ(player.shown, expected);
    // The frame lies at (100, 50) of the back buffer and the window; the rest stays black.
    const Picture now = shown();
    EXPECT_EQ(now.getPixel(163, 97), colour(5));
    EXPECT_EQ(now.getPixel(164, 97), 0xFF000000u);
    EXPECT_EQ(now.getPixel(99, 50), 0xFF000000u);
    {
        std::lock_guard<std::mutex> guard(native()->getLock());
        EXPECT_EQ(native()->getPicture().getPixel(100, 50), colour(5));
    }

    // Placed partly outside the screen, the frame is cut.
    FakeClockPlayer corner(native(), window);
    EXPECT_EQ(corner.play(file, 780, -40), 6);
    EXPECT_EQ(shown().getPixel(799, 0), colour(5));
    EXPECT_EQ(shown().getPixel(779, 0), 0xFF000000u);
}

TEST_F(NativeScreenTest, AFrameWhoseSuccessorIsDueIsSkipped) {
    const std::string file = movieFile(6);
    n_enableMovie(screen, true);
    FakeClockPlayer player(native(), window);
    // The machine stalls while frame 2 waits: the time is 1450 when it shows, so frame 3
    // (due at 1300, its successor at 1400) is passed over.
    player.onWait = [&](int64_t until) {
        if (until == 1200) player.time = 1450;
    };
    EXPECT_EQ(player.play(file, 100, 50), 5);
    EXPECT_EQ(player.waits, (std::vector<int64_t>{1000, 1100, 1200, 1400, 1500, 1600}));
    EXPECT_EQ(player.shown, (std::vector<uint32_t>{0xFF000000u, colour(0), colour(1), colour(2), colour(4), colour(5)}));
}

TEST_F(NativeScreenTest, APressSwitchesTheMovieOffBeforeItsNextFrame) {
    const std::string file = movieFile(6);
    SwitchOff off(screen);
    window.addKeyListener(&off);
    n_enableMovie(screen, true);
    FakeClockPlayer player(native(), window);
    player.onWait = [&](int64_t until) {
        if (until != 1200) return;
        SDL_Event key = test::sdlKey(window.getWindowId(), true, SDLK_SPACE);
        SDL_PushEvent(&key);
    };
    EXPECT_EQ(player.play(file, 100, 50), 2);
    EXPECT_EQ(shown().getPixel(100, 50), colour(1));
    EXPECT_EQ(n_enableMovie(screen, true), 0);
    window.removeKeyListener(&off);

    // A refused file, or playback off: nothing is played.
    const std::vector<uint8_t> junk = {'R', 'I', 'F', 'F'};
    writeFileReplacing(folder.file("junk.avi"), junk.data(), junk.size());
    testing::internal::CaptureStdout();
    EXPECT_EQ(n_showMovie(screen, folder.file("junk.avi"), 0, 0), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("junk.avi: is not an AVI file"), std::string::npos);
    n_enableMovie(screen, false);
    EXPECT_EQ(n_showMovie(screen, file, 0, 0), -1);
    EXPECT_EQ(shown().getPixel(0, 0), 0xFF000000u);
}

// A decoder behind the movie's clock: far behind (every frame passed over) or always just
// late (every frame shown, no wait left). A press during a decode ends the movie after that
// decode: its time is the most the press waits. The press is served once, while the movie
// plays, and nothing of it is left for the window afterwards.
TEST_F(NativeScreenTest, APressEndsAMovieThatDecodesBehindItsClock) {
    struct Case {
        const char* name;
        int64_t firstDecode, laterDecodes;
        int32_t shown;
    };
    const std::string file = movieFile(64, 5000);
    SwitchOff off(screen);
    window.addKeyListener(&off);
    for (const Case& c : {Case{"far behind", 150, 150, 0}, Case{"just late", 1, 5, 4}}) {
        SCOPED_TRACE(c.name);
        off.heard.clear();
        n_enableMovie(screen, true);
        SlowDecodePlayer player(native(), window);
        player.decodeMillis = [&](int32_t n) { return n == 1 ? c.firstDecode : c.laterDecodes; };
        int64_t pressed = -1;
        player.onDecode = [&](int32_t n) {
            if (n != 5) return;
            pressed = player.time;
            SDL_Event key = test::sdlKey(window.getWindowId(), true, SDLK_SPACE);
            SDL_PushEvent(&key);
        };
        EXPECT_EQ(player.play(file, 100, 50), c.shown);
        EXPECT_EQ(player.decodes, 5);
        EXPECT_LE(player.time - pressed, 200);
        Video::pumpEvents();
        EXPECT_EQ(off.heard, std::vector<int32_t>{1});
    }
    window.removeKeyListener(&off);
}

// Every press that the window gets ends the movie after the decode in progress, at every
// stage of the movie's start and playback: with the window just shown and its keyboard not
// yet read, before playback and during the first decode; during playback; and while the
// screen is suspended with the keyboard away, by the press that brings the keyboard back.
// The presses come from the display, as a player's do. The player is far behind its clock,
// so it passes every frame over; without the press it would decode all 64 frames and more.
TEST_F(NativeScreenOnXTest, EveryPressTheWindowGetsEndsTheMovie) {
    struct Stage {
        const char* name;
        // The decode (from 1) during which the press comes; 0: before playback.
        int32_t pressDuring;
        // The decode during which the keyboard leaves for no window, to come back with the
        // press; 0: it stays.
        int32_t awayDuring;
    };
    const Stage stages[] = {
        {"the window shown, before playback", 0, 0},
        {"during the first decode", 1, 0},
        {"during playback", 6, 0},
        {"suspended with the keyboard away, the press bringing it back", 6, 3},
    };
    using Press = test::XServer::Press;
    const std::string file = movieFile(64, 5000);
    SwitchOff off(screen);
    window.addKeyListener(&off);
    window.addMouseListener(&off);
    SuspendsWhileAway suspends(screen);
    for (const Stage& stage : stages) {
        for (const Press what : {Press::BUTTON, Press::KEY}) {
            SCOPED_TRACE(std::string(stage.name) + (what == Press::BUTTON ? ", a mouse button" : ", a key"));
            ASSERT_NO_FATAL_FAILURE(reopen());
            off.heard.clear();
            suspends.suspensions = 0;
            n_enableMovie(screen, true);
            SlowDecodePlayer player(native(), window);
            player.decodeMillis = [](int32_t) { return 20; };
            if (stage.pressDuring == 0) test::XServer::press(window.getWindowId(), what);
            player.onDecode = [&](int32_t n) {
                if (n == stage.awayDuring) test::XServer::moveKeyboard(window.getWindowId(), false);
                if (n != stage.pressDuring) return;
                if (stage.awayDuring != 0) test::XServer::moveKeyboard(window.getWindowId(), true);
                test::XServer::press(window.getWindowId(), what);
            };
            EXPECT_EQ(player.play(file, 100, 50), 0);
            EXPECT_EQ(player.decodes, std::max(stage.pressDuring, 1));
            Video::pumpEvents();
            EXPECT_EQ(off.heard, std::vector<int32_t>{1});
            EXPECT_EQ(suspends.suspensions, stage.awayDuring != 0 ? 1 : 0);
        }
    }
    window.removeMouseListener(&off);
    window.removeKeyListener(&off);
}

// A movie whose decoding falls behind its clock by more than its length (320 ms) and the
// allowance ends on its own with one line; one less far behind plays to its end unlogged.
TEST_F(NativeScreenTest, AMovieFarBehindItsClockEndsOnItsOwnWithOneLine) {
    static_assert(MoviePlayer::LAG_ALLOWANCE_MILLIS == 3000, "the cases' figures");
    struct Case {
        int64_t decodeMillis;
        int32_t shown, decodes;
        std::string line;
    };
    const std::string file = movieFile(64, 5000);
    // Decode n leaves frame n - 1 late by 145 n + 5 ms at 150 ms a decode, by 45 n + 5 ms at
    // 50 ms; the movie that plays out decodes once more to find its end.
    const Case cases[] = {
        {150, 0, 23, "MoviePlayer: " + file + ": frame 22 of 64 decoded 3340 ms behind the movie's clock; the movie ends here\n"},
        {50, 1, 65, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decodeMillis);
        n_enableMovie(screen, true);
        SlowDecodePlayer player(native(), window);
        player.decodeMillis = [&](int32_t) { return c.decodeMillis; };
        test::StdoutCapture capture;
        EXPECT_EQ(player.play(file, 100, 50), c.shown);
        EXPECT_EQ(capture.stop(), c.line);
        EXPECT_EQ(player.decodes, c.decodes);
    }
}

// The project's intro movie as the screen shows it: a frame of the night falling over the
// title, and at the end the splash itself.
TEST_F(NativeScreenTest, TheIntroMovieEndsOnTheSplash) {
    const std::string file = test::buildPath("logo.avi");
    MovieReader movie;
    ASSERT_TRUE(movie.open(file));
    n_enableMovie(screen, true);
    FakeClockPlayer player(native(), window);
    Picture nightfall;
    player.onWait = [&](int64_t) {
        if (player.waits.size() == 63) window.readPresented(nightfall);  // frame 61 shows
    };
    EXPECT_EQ(player.play(file, 0, 0), movie.getFrameCount());
    // Every frame was shown at its time.
    EXPECT_EQ(player.waits.back() - player.waits.front(), movie.getFrameCount() * movie.getFrameMicros() / 1000);
    EXPECT_TRUE(test::matchesGolden(nightfall, "platform/golden/intro_movie_61.png"));
    Picture splash;
    ASSERT_TRUE(loadPictureFile(test::buildPath("art/image/splash.r16"), PictureFormat::R16, splash));
    const Picture last = shown();
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x) ASSERT_EQ(last.getPixel(x, y), splash.getPixel(x, y) | 0xFF000000u) << x << "," << y;
}

TEST_F(NativeScreenTest, ThePointerIsAPictureOrThePlatformsOwn) {
    const int32_t image = n_imageConstructor();
    ASSERT_TRUE(n_create(image, 5, 7));
    n_setColor(image, 200, 100, 0);
    n_fillRect(image, 0, 0, 5, 7);
    // The dummy driver shows no pointer, but the window keeps the one asked for.
    testing::internal::CaptureStdout();
    n_setCursor(screen, image, 2, 3);
    testing::internal::GetCapturedStdout();
    Picture pointer;
    int32_t hotX = 0, hotY = 0;
    ASSERT_TRUE(window.getCursor(pointer, hotX, hotY));
    EXPECT_EQ(pointer.getWidth(), 5);
    EXPECT_EQ(pointer.getPixel(4, 6), 0xFFC86400u);
    EXPECT_EQ(hotX, 2);
    EXPECT_EQ(hotY, 3);
    n_setCursor(screen, 0, 0, 0);
    EXPECT_FALSE(window.getCursor(pointer, hotX, hotY));
    n_destructor(image);
}
