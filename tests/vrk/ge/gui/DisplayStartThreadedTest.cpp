#include <gtest/gtest.h>
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "WidgetTestSupport.h"
#include "platform/MovieWriter.h"
#include "platform/PictureFiles.h"
#include "platform/Streams.h"
#include "platform/Video.h"
#include "support/Eventually.h"
#include "support/Golden.h"
#include "support/TempFolder.h"
#include "support/VideoTestSupport.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/WindowsEnvironment.h"
#include "vrk/ge/gui/VRKFrame.h"
#include "vrk/ge/util/Debug.h"

namespace guitest {
namespace {

using vrk::ge::Mgr;
using vrk::ge::gui::VRKFrame;

// Waits up to thirty seconds for the condition: the display thread's start takes seconds on a
// loaded machine under the thread sanitizer.
bool eventually(const std::function<bool()>& condition) { return test::eventually(condition, std::chrono::seconds(30)); }

// The display on a windowed main frame under the dummy driver, in a fresh program folder
// that holds the build's pictures (art/), a 200 x 100 splash picture "splash.tga", and fast
// splash and shell frames; start runs the display thread with a splash and an intro movie.
// The debug log writes to the standard output.
class DisplayStart : public ::testing::Test {
protected:
    void SetUp() override {
        test::useVideoDriver();
        // No sound device is looked for: where none opens, SDL waits for its device search,
        // a thread of the lowest priority that a loaded machine leaves for minutes.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Mgr::create();
        auto& session = *Mgr::getSessionMgr();
        session.putParameter("path", folder.file(""));
        session.putParameter("full_screen", false);
        session.putParameter("splash_frame_rate", 100);
        session.putParameter("shell_frame_rate", 100);
        session.putParameter("name", "Ann");
        session.putParameter("debug_to_file", false);
        vrk::ge::util::Debug::create().init(session);
        std::filesystem::create_symlink(test::buildPath("art"), folder.file("art"));
        platform::Picture splash;
        splash.reset(200, 100);
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 200; ++x) splash.row(y)[x] = 0xff000000u | uint32_t(x) << 16 | uint32_t(y * 2) << 8 | 0x60;
        splash.markChanged();
        ASSERT_TRUE(platform::savePictureFile(folder.file("splash.tga"), platform::PictureFormat::TARGA, splash));
        ASSERT_TRUE(vrk::ge::WindowsEnvironment::init(&frame));
    }
    void TearDown() override {
        db.stop();
        db.join();
        Mgr::destroy();
        vrk::ge::util::Debug::dispose();
    }
    void start(const std::string& splash, const std::string& movie) {
        db.setSplashImage(splash);
        db.setIntroVideo(movie);
        ASSERT_TRUE(db.init(&frame));
        db.start();
    }
    bool showsSplash() { return eventually([&] { return db.isInitialized() && db.getGameSegment() == DisplayBuffer::SPLASH; }); }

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

// Started with the test's splash and no intro movie, up to the splash.
class DisplayStartThreaded : public DisplayStart {
protected:
    void SetUp() override {
        DisplayStart::SetUp();
        start("splash.tga", folder.file("no movie.avi"));
        ASSERT_TRUE(showsSplash());
    }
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

// The lines of captured output that speak of the intro movie.
std::vector<std::string> movieLines(const std::string& output) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < output.size();) {
        const size_t end = std::min(output.find('\n', at), output.size());
        const std::string line = output.substr(at, end - at);
        if (line.find("movie") != std::string::npos || line.find("Movie") != std::string::npos) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// Writes what reaches the keep list of the key listeners.
class KeyLog : public platform::KeyListener {
public:
    std::vector<std::string> heard;
    void keyPressed(const platform::KeyEvent& e) override { heard.push_back("pressed " + std::to_string(e.keyCode)); }
    void keyReleased(const platform::KeyEvent& e) override { heard.push_back("released " + std::to_string(e.keyCode)); }
    void keyTyped(const platform::KeyEvent&) override {}
};

// The start-up with an intro movie "logo.avi" in the program folder: 80 x 60 frames, two a
// second, a hundred of them, frame i flat in colour(i); a press (key or mouse, the
// parameter) ends it.
class IntroMovieThreaded : public DisplayStart, public ::testing::WithParamInterface<const char*> {
protected:
    static uint32_t colour(int32_t i) { return 0xff000000u | uint32_t(i + 1) * 0x102030u; }
    void writeMovie() {
        platform::MovieWriter writer(80, 60, 500000);
        for (int32_t i = 0; i < 100; ++i) {
            platform::Picture f;
            f.reset(80, 60, colour(i));
            writer.addFrame(f);
        }
        const std::vector<uint8_t> bytes = writer.finish();
        platform::writeFileReplacing(folder.file("logo.avi"), bytes.data(), bytes.size());
    }
};

TEST_P(IntroMovieThreaded, APressEndsTheMovieUndeliveredAndTheSplashFollows) {
    writeMovie();
    auto keys = std::make_shared<KeyLog>();
    db.addKBListenerKeep(keys);
    testing::internal::CaptureStdout();
    start("splash.tga", "logo.avi");
    ASSERT_TRUE(eventually([&] { return db.getGameSegment() == DisplayBuffer::MOVIE; }));
    EXPECT_FALSE(db.isInitialized());
    EXPECT_TRUE(eventually([&] { return presented().getPixel(40, 30) == colour(0); }));
    if (std::string(GetParam()) == "key") {
        push(test::sdlKey(frame.getWindowId(), true, SDLK_SPACE));
        key(SDLK_SPACE);
    } else {
        button(true, 40, 30);
        button(false, 40, 30);
    }
    EXPECT_TRUE(showsSplash());
    // The splash over the movie's frame: black around the centred splash picture.
    const platform::Picture shown = presented();
    EXPECT_EQ(shown.getPixel(40, 30), 0xff000000u);
    EXPECT_EQ(shown.getPixel(300, 250), 0xff000060u);
    db.stop();
    db.join();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(movieLines(output).empty()) << output;
    // The press only ended the movie; a key's release is routed as usual.
    for (const std::string& heard : keys->heard) EXPECT_EQ(heard.rfind("pressed", 0), std::string::npos) << heard;
}

INSTANTIATE_TEST_SUITE_P(Presses, IntroMovieThreaded, ::testing::Values("key", "mouse"));

// Without the movie's file, or with a file that is no movie, the start-up goes straight to
// the splash, saying so in one line.
class NoIntroMovieThreaded : public DisplayStart, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(NoIntroMovieThreaded, TheSplashComesAtOnceWithOneLine) {
    const auto [contents, line] = GetParam();
    if (*contents) platform::writeFileReplacing(folder.file("logo.avi"), reinterpret_cast<const uint8_t*>(contents), std::strlen(contents));
    testing::internal::CaptureStdout();
    start("splash.tga", "logo.avi");
    EXPECT_TRUE(showsSplash());
    EXPECT_EQ(presented().getPixel(300, 250), 0xff000060u);
    db.stop();
    db.join();
    const std::vector<std::string> lines = movieLines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(line), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("logo.avi"), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Files, NoIntroMovieThreaded,
                         ::testing::Values(std::pair{"", "no intro movie"},
                                           std::pair{"RIFF junk", "MovieReader"}));

// The splash of the game's own picture shows the wait pointer over it until the shell, which
// gives the platform's pointer back.
class SplashPointerThreaded : public DisplayStart {};

TEST_F(SplashPointerThreaded, TheSplashShowsTheWaitPointerUntilTheShell) {
    start("art/image/splash.r16", "no movie.avi");
    ASSERT_TRUE(showsSplash());
    platform::Picture pointer;
    int32_t hotX = -1, hotY = -1;
    bool asked = false;
    ASSERT_TRUE(eventually([&] {
        onDisplay([&] { asked = frame.getCursor(pointer, hotX, hotY); });
        return asked;
    }));
    platform::Picture art;
    ASSERT_TRUE(platform::loadPictureFile(folder.file(DisplayBuffer::WAIT_POINTER_FILE), platform::PictureFormat::R16, art));
    EXPECT_EQ(pointer, art);
    EXPECT_EQ(hotX, DisplayBuffer::WAIT_POINTER_HOT_X);
    EXPECT_EQ(hotY, DisplayBuffer::WAIT_POINTER_HOT_Y);
    // What the player sees: the splash, the pointer's hot spot beside the name.
    platform::Picture seen = presented();
    for (int32_t y = 0; y < pointer.getHeight(); ++y)
        for (int32_t x = 0; x < pointer.getWidth(); ++x)
            if (pointer.getPixel(x, y) >> 24) seen.row(330 - hotY + y)[456 - hotX + x] = pointer.getPixel(x, y);
    seen.markChanged();
    EXPECT_TRUE(test::matchesGolden(seen, "vrk/ge/gui/golden/splash_wait_pointer.png"));

    db.setRootContainer(widget<LogContainer>(log, "ROOT", 0, 0, 800, 600));
    ASSERT_TRUE(eventually([&] { return db.getGameSegment() == DisplayBuffer::SHELL; }));
    EXPECT_TRUE(eventually([&] {
        onDisplay([&] { asked = frame.getCursor(pointer, hotX, hotY); });
        return !asked;
    }));
}

}  // namespace
}  // namespace guitest
