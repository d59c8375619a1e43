#include "support/ScreenHarness.h"

#include <SDL.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/Exceptions.h"
#include "platform/FontFileSource.h"
#include "platform/PictureFileSource.h"
#include "platform/PictureFiles.h"
#include "platform/Video.h"
#include "platform/Window.h"
#include "support/FontFileCache.h"
#include "support/Golden.h"
#include "support/HeldAudioDevice.h"
#include "support/PictureFileCache.h"
#include "support/VideoTestSupport.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Main.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VRKFrame.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/StrMgr.h"

namespace test {

namespace {

namespace fs = std::filesystem;
using vrk::ge::Mgr;

// The name of the running test, for snapshot files: "Suite.Name" with '/' made '_'.
std::string testName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "screen";
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

// Each case starts a game of its own; what is the same in all of them is made once for
// the program: the decoded pictures and fonts and the open audio device.
void shareAcrossCases() {
    static const bool cached = [] {
        platform::PictureFileSource::install(std::make_shared<PictureFileCache>());
        platform::FontFileSource::install(std::make_shared<FontFileCache>());
        return true;
    }();
    (void)cached;
    HeldAudioDevice::hold();
}

}  // namespace

ScreenHarness::ScreenHarness(std::vector<std::string> extra, SplashFrame splash) {
    // SDL's dummy driver: it gives the window the same surface as the offscreen driver
    // without loading an EGL library, whose allocations outlive the test.
    useVideoDriver("dummy");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The window's framebuffer in plain memory: an accelerated one loads the GL stack, whose
    // allocations outlive the run and fail the sanitizer build's leak check.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    // The program folder: the build's products, and no preferences of anybody's. A missing
    // product fails the start-up: the game would run on without it (the computer players
    // without their placement templates, say) and play another game than the tests expect.
    for (const char* name : {"tarvel.res", "plcmnt.dat", "art", "sound", "system.cfg"}) {
        const fs::path target = buildPath(name);
        std::error_code ignored;
        if (fs::exists(target, ignored)) fs::create_symlink(target, mFolder.file(name));
        else if (mFailure.empty()) mFailure = "the build folder lacks " + target.string();
    }
    if (!mFailure.empty()) ADD_FAILURE() << mFailure;
    shareAcrossCases();
    std::vector<std::string> args = {"-path",          mFolder.file(""), "-full_screen",   "false",
                                     "-sound_enabled", "false",          "-music_enabled", "false",
                                     "-debug_to_file", "false",        "-autosave",     "false"};
    args.insert(args.end(), extra.begin(), extra.end());
    mApp = std::make_unique<vrk::ge::Main>();
    try {
        mApp->init(args);
        mApp->start();
        // Nothing ticks but the passes the test asks for.
        Mgr::getClockMgr()->stop();
        Mgr::getClockMgr()->join();
        // A pass the clock thread ran before it stopped scheduled its listeners from the
        // wall clock: the fake time starts no earlier, or they would never be due again.
        mNow = std::max(mNow, Mgr::getClockMgr()->getCurrentTimeMsec());
        mApp->prepareGUI();
        // The frames come when the test asks for them: fades do not wait on the wall clock.
        window().setFadeStepMillis(0);
        display().openScreen();
        display().drawSplashImage();
        if (splash == SplashFrame::KEPT) window().readPresented(mSplashFrame);
        if (!mApp->loadResources() || !mApp->showFirstScreen()) throw platform::IOException(mApp->getStartFailure());
        display().enterShell();
        runPass(0);
    } catch (const std::exception& e) {
        mFailure = platform::describe(e);
        ADD_FAILURE() << "the game did not start: " << mFailure;
    }
}

ScreenHarness::~ScreenHarness() {
    // The window belongs to this thread, the display thread: it closes here, before the
    // display that draws into it goes.
    if (mApp && mApp->getFrame()) mApp->getFrame()->close();
    Mgr::destroy();
    mApp.reset();
    vrk::ge::util::StrMgr::clear();
    vrk::ge::util::Debug::dispose();
    // A debug window closes at the display thread's next pump.
    if (platform::Video::isDisplayThread()) platform::Video::pumpEvents();
    platform::Video::releaseThread();
}

vrk::ge::gui::DisplayBuffer& ScreenHarness::display() {
    vrk::ge::gui::DisplayBuffer* display = Mgr::getUIMgr();
    if (!display) throw platform::IllegalStateException("no display buffer");
    return *display;
}

platform::Window& ScreenHarness::window() {
    if (!mApp->getFrame()) throw platform::IllegalStateException("no main window");
    return *mApp->getFrame();
}

platform::Window& ScreenHarness::inputWindow() { return mInputWindow ? *mInputWindow : window(); }

void ScreenHarness::runPass(int32_t millis) {
    pump();
    Mgr::getClockMgr()->runPass(mNow);
    display().notifyFrameListeners(mFrameTime);
    display().draw();
    mNow += millis;
    mFrameTime += millis;
}

void ScreenHarness::run(int32_t millis) {
    for (int32_t left = millis; left > 0; left -= PASS_MILLIS) runPass(std::min(left, PASS_MILLIS));
}

void ScreenHarness::pump() { platform::Video::pumpEvents(); }

void ScreenHarness::push(const void* sdlEvent) {
    SDL_Event e;
    std::memcpy(&e, sdlEvent, sizeof e);
    if (SDL_PushEvent(&e) < 0) ADD_FAILURE() << "SDL_PushEvent: " << SDL_GetError();
}

bool ScreenHarness::click(const std::string& id) {
    auto w = widget(id);
    if (!w) {
        ADD_FAILURE() << "no widget " << id << " to click";
        return false;
    }
    click(w->getX() + w->getWidth() / 2, w->getY() + w->getHeight() / 2);
    return true;
}

void ScreenHarness::click(int32_t x, int32_t y) {
    moveTo(x, y);
    press(x, y);
    release(x, y);
}

void ScreenHarness::moveTo(int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = inputWindow().getWindowId();
    e.motion.state = mButtons;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = x - mPointerX;
    e.motion.yrel = y - mPointerY;
    mPointerX = x;
    mPointerY = y;
    push(&e);
    pump();
}

void ScreenHarness::press(int32_t x, int32_t y, int32_t button) {
    mButtons |= SDL_BUTTON(button);
    const SDL_Event e = sdlButton(inputWindow().getWindowId(), true, static_cast<uint8_t>(button), x, y);
    push(&e);
    pump();
}

void ScreenHarness::release(int32_t x, int32_t y, int32_t button) {
    mButtons &= ~SDL_BUTTON(button);
    const SDL_Event e = sdlButton(inputWindow().getWindowId(), false, static_cast<uint8_t>(button), x, y);
    push(&e);
    pump();
}

void ScreenHarness::drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t steps) {
    moveTo(fromX, fromY);
    press(fromX, fromY);
    for (int32_t i = 1; i <= steps; ++i)
        moveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    release(toX, toY);
}

void ScreenHarness::type(const std::string& text) {
    // One event per character, as a keyboard gives them.
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0) n = 4;
        else if (lead >= 0xE0) n = 3;
        else if (lead >= 0xC0) n = 2;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = inputWindow().getWindowId();
        std::memcpy(e.text.text, text.data() + i, std::min(n, text.size() - i));
        push(&e);
        i += n;
    }
    pump();
}

void ScreenHarness::key(int32_t keyCode, uint16_t modifiers) {
    keyDown(keyCode, modifiers);
    keyUp(keyCode, modifiers);
}

void ScreenHarness::keyDown(int32_t keyCode, uint16_t modifiers) {
    const SDL_Event e = sdlKey(inputWindow().getWindowId(), true, keyCode, modifiers);
    push(&e);
    pump();
}

void ScreenHarness::keyUp(int32_t keyCode, uint16_t modifiers) {
    const SDL_Event e = sdlKey(inputWindow().getWindowId(), false, keyCode, modifiers);
    push(&e);
    pump();
}

void ScreenHarness::windowEvent(uint8_t sdlWindowEvent) {
    pushWindowEvent(inputWindow(), sdlWindowEvent);
    pump();
}

void ScreenHarness::moveFocus(platform::Window* from, platform::Window* to) {
    if (from) pushWindowEvent(*from, SDL_WINDOWEVENT_FOCUS_LOST);
    if (to) pushWindowEvent(*to, SDL_WINDOWEVENT_FOCUS_GAINED);
    pump();
}

void ScreenHarness::pushWindowEvent(platform::Window& window, uint8_t sdlWindowEvent) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window.getWindowId();
    e.window.event = sdlWindowEvent;
    push(&e);
}

platform::Picture ScreenHarness::frame() {
    display().draw();
    platform::Picture p;
    window().readPresented(p);
    return p;
}

platform::Picture ScreenHarness::frameOf(const vrk::ge::gui::VComponent& widget) {
    return frameOf(widget.getX(), widget.getY(), widget.getWidth(), widget.getHeight());
}

platform::Picture ScreenHarness::frameOf(int32_t x, int32_t y, int32_t w, int32_t h) {
    const platform::Picture whole = frame();
    const int32_t x0 = std::clamp(x, 0, whole.getWidth());
    const int32_t y0 = std::clamp(y, 0, whole.getHeight());
    const int32_t x1 = std::clamp(x + w, x0, whole.getWidth());
    const int32_t y1 = std::clamp(y + h, y0, whole.getHeight());
    platform::Picture part;
    if (x1 == x0 || y1 == y0 || !part.reset(x1 - x0, y1 - y0)) return part;
    for (int32_t r = y0; r < y1; ++r) std::copy(whole.row(r) + x0, whole.row(r) + x1, part.row(r - y0));
    part.markChanged();
    return part;
}

std::shared_ptr<vrk::ge::gui::VContainer> ScreenHarness::root() const {
    vrk::ge::gui::DisplayBuffer* display = Mgr::getUIMgr();
    return display ? display->getRootContainer() : nullptr;
}

std::string ScreenHarness::visibleScreen() const {
    const auto top = root();
    if (!top) return {};
    const auto children = top->getChildren();
    for (int32_t i = children->count - 1; i >= 0; --i) {
        const auto& child = children->drawnAt(i);
        const std::optional<std::string> id = child->getID();
        // Screens are containers; the root's overlays (the timer, the status squares) are not.
        const bool screen = dynamic_cast<const vrk::ge::gui::VContainer*>(child.get()) != nullptr;
        if (screen && child->getAttribute(vrk::ge::gui::VComponent::VISIBLE) && id != "DIALOG MGR")
            return id.value_or("");
    }
    return {};
}

std::shared_ptr<vrk::ge::gui::VComponent> ScreenHarness::widget(const std::string& id) const {
    vrk::ge::gui::DisplayBuffer* display = Mgr::getUIMgr();
    return display ? display->findWidget(id) : nullptr;
}

::testing::AssertionResult ScreenHarness::matchesGolden(const std::string& relativePath) {
    return snapshotAndCompare(frame(), relativePath);
}

::testing::AssertionResult ScreenHarness::matchesGolden(const std::string& relativePath,
                                                       const vrk::ge::gui::VComponent& widget) {
    return snapshotAndCompare(frameOf(widget), relativePath);
}

::testing::AssertionResult ScreenHarness::snapshotAndCompare(const platform::Picture& picture,
                                                            const std::string& relativePath) {
    snapshot(picture, fs::path(relativePath).stem().string());
    return test::matchesGolden(picture, relativePath);
}

void ScreenHarness::snapshot(const std::string& name) { snapshot(frame(), name); }

void ScreenHarness::snapshot(const platform::Picture& picture, const std::string& name) {
    const char* folder = std::getenv("TARVEL_REVIEW_DIR");
    if (!folder || !*folder) return;
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    const std::string path = (fs::path(folder) / (testName() + "-" + name + ".png")).string();
    if (!platform::savePngFile(path, picture)) ADD_FAILURE() << "the snapshot " << path << " was not written";
}

}  // namespace test
