#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Picture.h"
#include "support/TempFolder.h"

namespace platform {
class Window;
}
namespace vrk::ge {
class Main;
namespace gui {
class DisplayBuffer;
class VComponent;
class VContainer;
}  // namespace gui
}  // namespace vrk::ge

namespace test {

// The whole game, started for a screen test the way a player starts it, and driven the way
// a player drives it: the test reads as a short script of clicks, typing and fake time,
// then a look at the frame.
//
// Start-up. The constructor runs the application's own start-up (vrk::ge::Main: the
// registry, the configuration, the debug log off the disk, the main window, the resource
// file, the root "CONTAINER 0" and the opening VISIBLE_ON to "MAIN") on the test's thread
// under SDL's memory-only video driver (dummy: a window surface that nobody sees),
// windowed at 800 x 600, with sound off and without the automatic save's dialog at each
// round ({"-autosave", "true"} brings it back). The program
// folder is a fresh temporary folder that holds links to the build folder's resource file
// "tarvel.res", its pictures, fonts and sounds (art/, sound/) and its shipped system.cfg, so
// every test sees the game as built and nothing of a player's own preferences; a test adds
// its own settings as command-line arguments ({"-name", "Ann"}). The test's thread is the
// display thread, and nothing runs on its own: the clock thread is stopped after start-up
// and the frame loop never starts, so every frame and every tick happens when the test
// asks for it.
//
// Time. runPass(ms) is one pass of the game: the SDL events that the input calls queued are
// pumped and routed (through the window, the InputTranslator and the display buffer, into
// the widget tree under the graphics lock), the clock's listeners are ticked at the fake
// time (the event manager dispatches the queued game and system events, buttons blink,
// carets flash), the frame listeners are told the frame time, and the dirty regions are
// drawn; then the fake time moves on by ms. run(ms) is passes of 50 ms.
//
// Input. Every input call puts real SDL events on SDL's queue for the main window (or the
// window that setInputWindow names) and pumps
// them at once, so that they reach the widgets exactly as a player's would: clicks by
// widget ID (at the widget's centre) or by point, presses and releases, pointer moves,
// drags in steps, typed text (text-input events) and keys (key down and up). Nothing reaches
// into a widget's fields.
//
// Frames. frame() draws what is dirty and returns what the window shows; visibleScreen()
// names the screen the player sees (the front-most visible container among the root's
// children other than the dialog manager). matchesGolden compares the frame with a golden picture (Golden.h). With
// TARVEL_REVIEW_DIR set, every snapshot (each matchesGolden, and snapshot(name)) is also
// written there as <test>-<name>.png, for review by eye.
//
// A failed start-up fails the test at its construction (ASSERT in the constructor is not
// possible: check startedUp()). One harness at a time per process.
class ScreenHarness {
public:
    static constexpr int32_t PASS_MILLIS = 50;
    // The fake clock's time at the first pass; later when the clock thread ran a pass during
    // start-up (then the time of that pass, so that what it scheduled is due as usual).
    static constexpr int64_t START_TIME = 1000000000;

    // Whether the start-up reads the frame that the splash showed (see splashFrame): a read
    // of the whole window, which few cases look at.
    enum class SplashFrame { SKIPPED, KEPT };

    // args: further command-line settings, applied after the defaults above.
    explicit ScreenHarness(std::vector<std::string> args = {}, SplashFrame splash = SplashFrame::SKIPPED);
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;

    // Whether the start-up ran to the end; otherwise the reason is in failure().
    bool startedUp() const { return mFailure.empty(); }
    const std::string& failure() const { return mFailure; }

    // ---- Time --------------------------------------------------------------------------
    void runPass(int32_t millis = PASS_MILLIS);
    void run(int32_t millis);
    int64_t now() const { return mNow; }

    // ---- Input (SDL events, pumped at once) ----------------------------------------------
    // Move, press and release the left button at the centre of the widget with that ID
    // (anywhere in the tree); false, with a test failure, when there is no such widget.
    bool click(const std::string& id);
    void click(int32_t x, int32_t y);
    void moveTo(int32_t x, int32_t y);
    void press(int32_t x, int32_t y, int32_t button = 1);
    void release(int32_t x, int32_t y, int32_t button = 1);
    // Press at from, move in steps with the button held, release at to.
    void drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t steps = 4);
    // Typed text, as the text-input events of a keyboard (UTF-8).
    void type(const std::string& text);
    // A key (an SDL key code, SDLK_RETURN) going down and up with the modifiers (KMOD_...).
    void key(int32_t keyCode, uint16_t modifiers = 0);
    void keyDown(int32_t keyCode, uint16_t modifiers = 0);
    void keyUp(int32_t keyCode, uint16_t modifiers = 0);
    // A window event (SDL_WINDOWEVENT_FOCUS_LOST, ...).
    void windowEvent(uint8_t sdlWindowEvent);
    // The keyboard moving from one window to another as SDL reports it: the loss of the one
    // and then the gain of the other queued together, and pumped. Null for either stands for
    // another program's window, whose event this program does not see.
    void moveFocus(platform::Window* from, platform::Window* to);
    // The input calls above go to this window of the program (the debug window, say) from
    // now on; null gives them back to the main window.
    void setInputWindow(platform::Window* window) { mInputWindow = window; }

    // ---- What the player sees -----------------------------------------------------------
    // Draws what is dirty (without moving time) and returns the window's picture.
    platform::Picture frame();
    // The part of frame() that the widget covers (its absolute rectangle, within the window).
    platform::Picture frameOf(const vrk::ge::gui::VComponent& widget);
    // The part of frame() in that rectangle (within the window).
    platform::Picture frameOf(int32_t x, int32_t y, int32_t w, int32_t h);
    // The frame as the display showed it while the splash was up, before the resource file
    // loaded; empty unless the harness was made with SplashFrame::KEPT.
    const platform::Picture& splashFrame() const { return mSplashFrame; }
    // The ID of the front-most visible screen; empty when none is visible.
    std::string visibleScreen() const;
    // The widget with that ID anywhere in the tree, or null.
    std::shared_ptr<vrk::ge::gui::VComponent> widget(const std::string& id) const;
    std::shared_ptr<vrk::ge::gui::VContainer> root() const;
    // frame() against the golden picture at the path relative to tests/; the snapshot goes
    // to TARVEL_REVIEW_DIR too.
    ::testing::AssertionResult matchesGolden(const std::string& relativePath);
    // The same for the part of the frame that the widget covers: what else the screen shows
    // may differ from run to run.
    ::testing::AssertionResult matchesGolden(const std::string& relativePath, const vrk::ge::gui::VComponent& widget);
    // Writes the frame to TARVEL_REVIEW_DIR (when set) as <test>-<name>.png.
    void snapshot(const std::string& name);
    static void snapshot(const platform::Picture& picture, const std::string& name);

    vrk::ge::Main& app() { return *mApp; }
    vrk::ge::gui::DisplayBuffer& display();
    platform::Window& window();
    // The window that the input calls go to.
    platform::Window& inputWindow();
    // The program folder of this run.
    const TempFolder& folder() const { return mFolder; }

private:
    ::testing::AssertionResult snapshotAndCompare(const platform::Picture& picture, const std::string& relativePath);
    void push(const void* sdlEvent);
    void pushWindowEvent(platform::Window& window, uint8_t sdlWindowEvent);
    void pump();

    TempFolder mFolder{"screen"};
    std::unique_ptr<vrk::ge::Main> mApp;
    std::string mFailure;
    int64_t mNow = START_TIME;
    int64_t mFrameTime = 0;
    platform::Picture mSplashFrame;
    int32_t mPointerX = 0, mPointerY = 0;
    uint32_t mButtons = 0;
    platform::Window* mInputWindow = nullptr;
};

}  // namespace test
