#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "support/TempFolder.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/GraphicsThread.h"
#include "vrk/ge/gui/VDialog.h"

namespace guitest {
namespace {

using vrk::ge::Mgr;
using vrk::ge::event::SystemEvent;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::AnimListener;
using vrk::ge::gui::DialogMgr;
using vrk::ge::gui::GraphicsThread;
using vrk::ge::gui::VDialog;

// A screen device that logs what the redraw asks of it beyond drawing.
class LoggingScreen : public vrk::ge::gui::VRKGraphics {
public:
    explicit LoggingScreen(EventLog& log) : mLog(log) {}
    void updateScreen() override {
        mLog.lines.push_back("present");
        if (failPresent) throw std::runtime_error("screen lost");
    }
    bool failPresent = false;
    void fadeOut() override { mLog.lines.push_back("fadeOut"); }
    void fadeIn() override { mLog.lines.push_back("fadeIn"); }

private:
    EventLog& mLog;
};

// A widget that logs its drawing and can fail or run a callback while it draws.
class DrawnWidget : public LogWidget {
public:
    void drawBody(vrk::ge::gui::VRK2D& g) override {
        if (log) log->lines.push_back(idText() + ":drawn");
        if (onDraw) onDraw();
    }
    std::function<void()> onDraw;
};

// A frame listener that logs its calls and may run a callback in them.
class Listener : public AnimListener {
public:
    Listener(EventLog& log, std::string name) : mLog(log), mName(std::move(name)) {}
    void animUpdate(platform::Object*, const char*, int32_t, int32_t, int64_t time) override {
        mLog.lines.push_back(mName + "@" + std::to_string(time));
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;

private:
    EventLog& mLog;
    std::string mName;
};

// Records the system events the event manager hands on.
class SystemRecorder : public vrk::ge::event::EventProcessor {
public:
    bool processSystemEvent(const std::shared_ptr<SystemEvent>& e) override {
        lines.push_back(std::to_string(e->getID()) + " " + e->getPayloadString().value_or("") +
                        (SystemEvent::isBroadcastAddress(e->getReceiverPlayerMask()) ? " broadcast" : ""));
        return true;
    }
    bool processGameEvent(const std::shared_ptr<vrk::ge::event::GameEvent>&) override { return true; }
    bool processChatEvent(const std::shared_ptr<vrk::ge::event::ChatEvent>&) override { return true; }
    bool processUIEvent(const std::shared_ptr<UIEvent>&) override { return true; }
    bool flushEvents() override { return true; }
    std::vector<std::string> lines;
};

// The registry (for the settings and the event manager), a display buffer with a logging
// screen device, and a screen "ROOT" of three 100 x 100 widgets A, B, C in a row.
class DisplayBufferTest : public WidgetTest {
protected:
    DisplayBufferTest() {
        Mgr::create();
        screen = std::make_shared<LoggingScreen>(log);
        EXPECT_TRUE(screen->init(nullptr, 800, 600, 16, 50));
        db.setGraphics(screen);
        a = widget<DrawnWidget>(log, "A", 0, 0, 100, 100);
        b = widget<DrawnWidget>(log, "B", 100, 0, 100, 100);
        c = widget<DrawnWidget>(log, "C", 200, 0, 100, 100);
        tree = root({a, b, c});
        tree->log = nullptr;
        db.setRootContainer(tree);
        log.take();
    }
    ~DisplayBufferTest() override { Mgr::destroy(); }

    vrk::ge::SessionMgr& session() { return *Mgr::getSessionMgr(); }
    static platform::MouseEvent mouse(int32_t id, int32_t x, int32_t y, int32_t modifiers = 0) {
        return platform::MouseEvent(id, x, y, modifiers);
    }
    static platform::KeyEvent key(int32_t id, int32_t code) {
        return platform::KeyEvent(id, code, platform::KeyEvent::CHAR_UNDEFINED);
    }

    std::shared_ptr<LoggingScreen> screen;
    std::shared_ptr<DrawnWidget> a, b, c;
    std::shared_ptr<LogContainer> tree;
};

TEST_F(DisplayBufferTest, SegmentPeriodsFollowClampedRatesAndKeepRawRates) {
    struct Case {
        int32_t rate;
        int32_t period;
    };
    for (const Case& t : {Case{0, 500}, Case{1, 500}, Case{500, 5}, Case{20, 50}, Case{-7, 500}}) {
        session().putParameter("shell_frame_rate", t.rate);
        ASSERT_TRUE(db.init(nullptr));
        db.setGameSegment(DisplayBuffer::SHELL);
        EXPECT_EQ(db.getMillisecondsPerFrame(), t.period) << t.rate;
        EXPECT_EQ(db.getFrameRate(DisplayBuffer::SHELL), t.rate);
    }
    for (int32_t bad : {4, -1}) {
        db.setGameSegment(bad);
        EXPECT_EQ(db.getGameSegment(), DisplayBuffer::SHELL);
        EXPECT_EQ(db.getMillisecondsPerFrame(), 500);
    }
    // The settings observer: a rate of another segment is only stored; the current one's
    // changes the period; game start and end switch segments.
    session().putParameter("game_frame_rate", 100);
    EXPECT_EQ(db.getFrameRate(DisplayBuffer::GAME), 100);
    EXPECT_EQ(db.getMillisecondsPerFrame(), 500);
    session().putParameter("shell_frame_rate", 40);
    EXPECT_EQ(db.getMillisecondsPerFrame(), 25);
    db.update(session(), "GAME_START");
    EXPECT_EQ(db.getGameSegment(), DisplayBuffer::GAME);
    EXPECT_EQ(db.getMillisecondsPerFrame(), 10);
    db.update(session(), "GAME_END");
    EXPECT_EQ(db.getGameSegment(), DisplayBuffer::SHELL);
    db.update(session(), "no such key");
    EXPECT_EQ(db.getMillisecondsPerFrame(), 25);
}

TEST_F(DisplayBufferTest, PercentDoneIsClampedAndNullRootIsRefused) {
    for (auto [in, out] : {std::pair{-5, 0}, {250, 100}, {50, 50}, {0, 0}}) {
        db.setPercentDone(in);
        EXPECT_EQ(db.getPercentDone(), out) << in;
    }
    db.setRootContainer(nullptr);
    EXPECT_EQ(db.getRootContainer(), tree);
}

TEST_F(DisplayBufferTest, FrameListenersAreToldFromTheLastAndMayRemoveThemselvesOrOthers) {
    auto l1 = std::make_shared<Listener>(log, "one");
    auto l2 = std::make_shared<Listener>(log, "two");
    auto l3 = std::make_shared<Listener>(log, "three");
    for (const auto& l : {l1, l2, l3, l2}) db.addFrameListener(l);
    // "two" removes itself and "one" (not yet told this frame) and then fails: everybody is
    // still told this frame; "one" stays alive while the frame holds it.
    std::weak_ptr<Listener> watchOne = l1;
    l2->onUpdate = [&] {
        db.removeFrameListener(l2.get());
        db.removeFrameListener(l1.get());
        l1.reset();
        throw std::runtime_error("broken listener");
    };
    GraphicsThread loop;
    loop.init(&db, 30);
    loop.runOnce();
    EXPECT_EQ(log.take(), "three@0 two@0 one@0");
    EXPECT_TRUE(watchOne.expired());
    loop.runOnce();
    EXPECT_EQ(log.take(), "three@30");
}

TEST_F(DisplayBufferTest, RedrawDrawsOnlyDirtyRegionsAndServesFades) {
    // No region: nothing drawn or presented, listeners still told.
    auto l = std::make_shared<Listener>(log, "frame");
    db.addFrameListener(l);
    screen->commitUpdateRegions();
    GraphicsThread loop;
    loop.init(&db, 10);
    loop.runOnce();
    EXPECT_EQ(log.take(), "frame@0");

    db.addUpdateRegion(150, 10, 10, 10);
    db.draw();
    EXPECT_EQ(log.take(), "B:drawn present");

    // A redraw asked for while one runs returns at once.
    b->onDraw = [&] { db.draw(); };
    db.addUpdateRegion(150, 10, 10, 10);
    db.draw();
    EXPECT_EQ(log.take(), "B:drawn present");
    b->onDraw = nullptr;

    // Both fades pending: out first, then the whole tree is drawn while the screen is dark
    // and the screen fades into it (not into the picture it faded out of); nothing is left
    // for the next frame.
    db.addUpdateRegion(150, 10, 10, 10);
    db.fadeOut();
    db.fadeIn();
    db.draw();
    EXPECT_EQ(log.take(), "fadeOut A:drawn B:drawn C:drawn present fadeIn");
    EXPECT_FALSE(db.isFadedOut());
    db.draw();
    EXPECT_EQ(log.take(), "");

    // A fade-in while visible: the device's fade-in, and the next frame redraws all.
    db.fadeIn();
    db.draw();
    EXPECT_EQ(log.take(), "fadeIn");
    db.draw();
    EXPECT_EQ(log.take(), "A:drawn B:drawn C:drawn present");

    // Faded out: regions wait for the fade-in.
    db.fadeOut();
    db.draw();
    db.addUpdateRegion(10, 10, 10, 10);
    db.draw();
    EXPECT_EQ(log.take(), "fadeOut");
    EXPECT_TRUE(db.isFadedOut());
}

TEST_F(DisplayBufferTest, FailedRedrawRestoresTheDraggedWidgetAndRequeuesItsRegions) {
    b->setAttribute(VComponent::DRAG_ON_TOP, true);
    DisplayBuffer::storeSelectedObject(b, VComponent::SO_DRAGGED_OBJECT);
    screen->failPresent = true;
    db.addUpdateRegion(10, 10, 10, 10);
    db.addUpdateRegion(150, 10, 10, 10);
    db.draw();
    EXPECT_EQ(log.take(), "A:drawn present");
    EXPECT_TRUE(b->getAttribute(VComponent::VISIBLE));
    EXPECT_FALSE(db.isInDraw());
    screen->failPresent = false;
    db.draw();
    // Both regions again; the dragged widget is hidden in the tree for the first region
    // only and drawn on top of each.
    EXPECT_EQ(log.take(), "A:drawn present B:drawn B:drawn present");
    DisplayBuffer::storeSelectedObject(nullptr, VComponent::SO_DRAGGED_OBJECT);
}

TEST_F(DisplayBufferTest, MouseRoutingFollowsTheMouseTarget) {
    struct Step {
        int32_t id;
        int32_t x;
        int32_t modifiers;
    };
    using M = platform::MouseEvent;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* heard;
        const char* selectedChild;
        const char* keyTarget;
    };
    const std::vector<Case> cases = {
        {"press A, drag to B, release", {{M::MOUSE_PRESSED, 50, 0}, {M::MOUSE_DRAGGED, 150, 0}, {M::MOUSE_RELEASED, 150, 0}},
         "A:pressed B:released", "B", "B"},
        {"release over C with no move", {{M::MOUSE_PRESSED, 50, 0}, {M::MOUSE_RELEASED, 250, 0}}, "A:pressed", "null",
         "C"},
        {"right press", {{M::MOUSE_PRESSED, 150, platform::InputEvent::META_MASK}}, "B:pressed", "null", "null"},
        {"empty space", {{M::MOUSE_MOVED, 150, 0}, {M::MOUSE_MOVED, 900, 0}, {M::MOUSE_RELEASED, 900, 0}}, "", "null",
         "none"},
    };
    for (const Case& t : cases) {
        DisplayBuffer::clearSelectedObjects();
        for (const auto& w : {a, b, c}) w->setAttribute(VComponent::SELECTED, false);
        for (const Step& s : t.steps) {
            const M e = mouse(s.id, s.x, 50, s.modifiers);
            if (s.id == M::MOUSE_PRESSED) db.mousePressed(e);
            if (s.id == M::MOUSE_DRAGGED) db.mouseDragged(e);
            if (s.id == M::MOUSE_RELEASED) db.mouseReleased(e);
            if (s.id == M::MOUSE_MOVED) db.mouseMoved(e);
        }
        EXPECT_EQ(log.take(), t.heard) << t.name;
        EXPECT_EQ(slotID(VComponent::SO_SELECTED_CHILD), t.selectedChild) << t.name;
        EXPECT_EQ(slotID(VComponent::SO_KEY_TARGET), t.keyTarget) << t.name;
        if (std::string(t.name) == "empty space") {
            EXPECT_EQ(slotID(VComponent::SO_MOUSE_TARGET), "none");
        }
    }
    // The right press left B without SELECTED; a left press sets it.
    EXPECT_FALSE(b->getAttribute(VComponent::SELECTED));
    db.mousePressed(mouse(M::MOUSE_PRESSED, 150, 50));
    EXPECT_TRUE(b->getAttribute(VComponent::SELECTED));
    // The wait cursor and the mouse switch hold the mouse back.
    log.take();
    db.setWaitCursor(true);
    db.mousePressed(mouse(M::MOUSE_PRESSED, 50, 50));
    db.setWaitCursor(false);
    db.suspendMouse();
    db.mousePressed(mouse(M::MOUSE_PRESSED, 50, 50));
    db.resumeMouse();
    EXPECT_EQ(log.take(), "");
}

TEST_F(DisplayBufferTest, KeysGoToTheTopAndTheKeepListAndTypedKeysPassSuspension) {
    auto field = widget<KeyField>(log, "FIELD", 0, 0, 1, 1, VComponent::KEY_TARGET | VComponent::ENABLED);
    auto kept = widget<KeyField>(log, "KEPT", 0, 0, 1, 1);
    using K = platform::KeyEvent;
    // Only the display buffer on the stack: the keep list alone hears keys.
    db.addKBListener(db.getHandle());
    db.addKBListenerKeep(kept);
    db.keyPressed(key(K::KEY_PRESSED, 65));
    EXPECT_EQ(log.take(), "KEPT:keyPressed65");
    db.addKBListener(field);
    db.keyReleased(key(K::KEY_RELEASED, 65));
    EXPECT_EQ(log.take(), "FIELD:keyReleased65 KEPT:keyReleased65");
    db.suspendKeys();
    db.keyPressed(key(K::KEY_PRESSED, 66));
    db.keyReleased(key(K::KEY_RELEASED, 66));
    db.keyTyped(K(K::KEY_TYPED, K::VK_UNDEFINED, u'b'));
    EXPECT_EQ(log.take(), "FIELD:typed0 KEPT:typed0");
    db.resumeKeys();
    // Reserved keys are not routed.
    for (int32_t code : {DisplayBuffer::KEY_F5, DisplayBuffer::KEY_F8, DisplayBuffer::KEY_F9, DisplayBuffer::KEY_F10,
                         DisplayBuffer::KEY_F11})
        db.keyReleased(key(K::KEY_RELEASED, code));
    EXPECT_EQ(log.take(), "");
    EXPECT_TRUE(db.isFadeInRequested());
    db.removeKBListener(&db);
}

TEST_F(DisplayBufferTest, ScreenShotNamesSkipExistingFilesAndKeepTheNameSafe) {
    test::TempFolder folder("shots");
    session().putParameter("path", folder.file(""));
    session().putParameter("name", "Ann");
    for (int32_t i = 0; i < 3; ++i) std::ofstream(folder.file("Ann_screenshot_" + std::to_string(i) + ".tga")) << "x";
    DisplayBuffer::setScreenShotCount(0);
    EXPECT_EQ(db.nextScreenShotName(), folder.file("Ann_screenshot_3"));
    EXPECT_EQ(DisplayBuffer::getScreenShotCount(), 4);
    for (auto [name, safe] : {std::pair{"../../x y!", "xy"}, {"", "player"}, {"/..", "player"}, {"a-b_c9", "a-b_c9"}}) {
        session().putParameter("name", name);
        EXPECT_EQ(db.nextScreenShotName(), folder.file(std::string(safe) + "_screenshot_4")) << name;
        DisplayBuffer::setScreenShotCount(4);
    }
    // The numbering gives up rather than run past the counter's range.
    DisplayBuffer::setScreenShotCount(INT32_MAX);
    EXPECT_EQ(db.nextScreenShotName(), folder.file("a-b_c9_screenshot_2147483647"));
    EXPECT_EQ(db.nextScreenShotName(), "");
    DisplayBuffer::setScreenShotCount(0);
}

// A screen with the main menu "MAIN" and a dialog manager holding "ESCAPE MENU" with its
// buttons "ESCAPE MENU:QUIT*" and "ESCAPE MENU:CANCEL*".
class ShellTest : public DisplayBufferTest {
protected:
    ShellTest() {
        mainMenu = widget<LogContainer>(log, "MAIN", 0, 0, 800, 600);
        mgr = widget<Logged<DialogMgr>>(log, "DIALOG MGR", 0, 0, 800, 600);
        mgr->setAttribute(VComponent::VISIBLE | VComponent::OPAQUE, false);
        escape = widget<Logged<VDialog>>(log, "ESCAPE MENU", 300, 200, 200, 100);
        quit = widget(log, "ESCAPE MENU:QUIT*", 0, 0, 50, 20);
        escape->add(quit);
        escape->add(widget(log, "ESCAPE MENU:CANCEL*", 60, 0, 50, 20));
        mgr->add(escape);
        other = widget<LogContainer>(log, "GAME", 0, 0, 800, 600);
        shell = root({mainMenu, other, mgr});
        db.setRootContainer(shell);
        Mgr::getEventMgr()->addSystemEventProcessor(&recorder);
        log.take();
    }

    std::shared_ptr<LogContainer> mainMenu;
    std::shared_ptr<Logged<DialogMgr>> mgr;
    std::shared_ptr<Logged<VDialog>> escape;
    std::shared_ptr<LogWidget> quit;
    std::shared_ptr<LogContainer> other;
    std::shared_ptr<LogContainer> shell;
    SystemRecorder recorder;
};

TEST_F(ShellTest, EscapeOverTheMainMenuOnlyAsksForTheFadeIn) {
    using K = platform::KeyEvent;
    mainMenu->setVisible(true);
    db.keyReleased(key(K::KEY_RELEASED, K::VK_ESCAPE));
    EXPECT_TRUE(db.isFadeInRequested());
    EXPECT_FALSE(escape->getAttribute(VComponent::VISIBLE));
    mainMenu->setVisible(false);
    db.keyReleased(key(K::KEY_RELEASED, K::VK_ESCAPE));
    EXPECT_TRUE(escape->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(mgr->getOpenDialogCount(), 1);
}

TEST_F(ShellTest, QuitSendsClientQuitAndShowsTheMainMenu) {
    other->setVisible(true);
    mainMenu->setVisible(false);
    session().putParameter("name", "Ann");
    auto select = UIEvent::create(quit.get(), UIEvent::COMPONENT_SELECT);
    EXPECT_FALSE(db.processEventFromChild(*select));
    select->destroy();
    Mgr::getEventMgr()->flushSystemEvents();
    ASSERT_EQ(recorder.lines.size(), 1u);
    EXPECT_EQ(recorder.lines[0],
              std::to_string(SystemEvent::CLIENT_QUIT) + " " + session().getMyUniversalName() + " broadcast");
    // The main menu is shown the one way screens are shown: VISIBLE_ON from its child side.
    EXPECT_FALSE(other->getAttribute(VComponent::VISIBLE));
    EXPECT_TRUE(mainMenu->getAttribute(VComponent::VISIBLE));
    EXPECT_NE(log.take().find("MAIN:VISIBLE_ON<"), std::string::npos);

    // CHEAT:OK repaints the screen; other choices do nothing.
    screen->commitUpdateRegions();
    auto cheat = widget(log, "CHEAT:OK", 0, 0, 1, 1);
    auto ok = UIEvent::create(cheat.get(), UIEvent::COMPONENT_SELECT);
    db.processEventFromChild(*ok);
    ok->destroy();
    EXPECT_EQ(regions(), "0,0,800,600");
}

TEST_F(ShellTest, SystemAndGameEventsGoDownTheTree) {
    auto e = SystemEvent::create(SystemEvent::CLIENT_QUIT);
    EXPECT_TRUE(db.processSystemEvent(e));
    EXPECT_NE(log.take().find("MAIN:down" + std::to_string(SystemEvent::CLIENT_QUIT)), std::string::npos);
    DisplayBuffer empty;
    EXPECT_FALSE(empty.processSystemEvent(e));
    e->destroy();
}

}  // namespace
}  // namespace guitest
