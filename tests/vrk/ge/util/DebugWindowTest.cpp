/*
 * Starts the program with its debug window open, drives that window with real SDL clicks and keys,
 * and checks its text, the session settings it changes and the log files it writes. The fixture
 * runs one pass, takes the window's frame from the Debug instance and gathers its widgets by
 * walking the component tree. The tests then act through the harness, which sends input to
 * whichever window was set last. A line logged on the display thread shows at once, while one from
 * another thread needs a further pass. Expected texts assume creator event number 7, which has to
 * be set before the lines are logged.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Button.h"
#include "platform/Frame.h"
#include "platform/KeyEvent.h"
#include "platform/Label.h"
#include "platform/MouseListener.h"
#include "platform/Panel.h"
#include "platform/TextArea.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "support/Golden.h"
#include "support/ScreenHarness.h"
#include "vrk/ge/Main.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/VRKEvent.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/util/Debug.h"

namespace {

using vrk::ge::Mgr;
using vrk::ge::util::Debug;

// A file that cannot be opened gives an empty string, so a missing log and an empty one look the
// same to the caller.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every component of the tree under c, depth first.
void collect(platform::Component& c, std::vector<platform::Component*>& out) {
    // A component goes in ahead of its children and siblings keep their panel's order. The fixture
    // relies on this order when it picks text fields by index.
    out.push_back(&c);
    if (auto* panel = dynamic_cast<platform::Panel*>(&c))
        for (platform::Component* child : panel->getComponents()) collect(*child, out);
}

// Notes the keys and mouse presses that reach a window.
class InputCounter : public platform::KeyListener, public platform::MouseListener {
public:
    // One total for key and mouse events. A plain click adds two, its press and its release,
    // because the clicked, entered and exited handlers add nothing; moving the pointer alone
    // therefore leaves the count unchanged.
    int count = 0;
    void keyTyped(const platform::KeyEvent&) override { ++count; }
    void keyPressed(const platform::KeyEvent&) override { ++count; }
    void keyReleased(const platform::KeyEvent&) override { ++count; }
    void mouseClicked(const platform::MouseEvent&) override {}
    void mousePressed(const platform::MouseEvent&) override { ++count; }
    void mouseReleased(const platform::MouseEvent&) override { ++count; }
    void mouseEntered(const platform::MouseEvent&) override {}
    void mouseExited(const platform::MouseEvent&) override {}
};

// The game started with "debug_window true", its debug window driven by real SDL events.
class DebugWindowTest : public ::testing::Test {
protected:
    // The program starts while h is being constructed, so its arguments must be complete before
    // SetUp runs. Extra arguments from a derived fixture go after the defaults.
    explicit DebugWindowTest(std::vector<std::string> args = {})
        : h([&] {
              std::vector<std::string> all = {"-debug_window", "true", "-debug_x", "30", "-debug_y", "40"};
              all.insert(all.end(), args.begin(), args.end());
              return all;
          }()) {}

    void SetUp() override {
        ASSERT_TRUE(h.startedUp());
        h.runPass();
        frame = Debug::getInstance()->getFrame();
        ASSERT_TRUE(frame);
        ASSERT_TRUE(frame->isShowing());
        // From here on the harness's clicks and keys go to the debug window. A test that wants the
        // main window passes nullptr instead.
        h.setInputWindow(frame->getWindow());
        std::vector<platform::Component*> all;
        collect(frame->getContentPane(), all);
        for (platform::Component* c : all) {
            // Text fields and buttons pile up in tree order, while for the text area the last one
            // found is kept.
            if (auto* a = dynamic_cast<platform::TextArea*>(c)) area = a;
            if (auto* f = dynamic_cast<platform::TextField*>(c)) fields.push_back(f);
            if (auto* b = dynamic_cast<platform::Button*>(c)) buttons.push_back(b);
        }
        ASSERT_TRUE(area);
        // The accessors below index these vectors without a bounds check. A fatal failure in SetUp
        // keeps the test body from running, so no test gets that far with fewer widgets.
        ASSERT_EQ(fields.size(), 4u);
        ASSERT_EQ(buttons.size(), 4u);
    }

    platform::TextField& fileField() { return *fields[0]; }
    platform::TextField& commentField() { return *fields[1]; }
    platform::TextField& paramField() { return *fields[2]; }
    platform::TextField& valueField() { return *fields[3]; }
    // Looks the label up at each call, because the first button changes between "Open" and
    // "Close". With no match it records a failure and returns the first button, so that the caller
    // still holds a valid reference and the test goes on.
    platform::Button& button(const std::string& label) {
        for (platform::Button* b : buttons)
            if (b->getLabel() == label) return *b;
        ADD_FAILURE() << "no button " << label;
        return *buttons.front();
    }

    // Aims at the component's centre, using its own x and y as window coordinates with no parent
    // offset added.
    void clickOn(const platform::Component& c) { h.click(c.getX() + c.getWidth() / 2, c.getY() + c.getHeight() / 2); }
    // Clicks into the field, empties it from the keyboard and types the text.
    void enter(platform::TextField& field, const std::string& text) {
        // The click gives the field the keyboard, and End puts the caret behind the last character
        // so that each Backspace removes one. The length is read once, before the deleting starts;
        // an empty field gets no Backspace at all.
        clickOn(field);
        h.key(SDLK_END);
        for (size_t i = field.getText().size(); i > 0; --i) h.key(SDLK_BACKSPACE);
        h.type(text);
    }
    // Empties the window (its Clear button) and logs lines "line 0" ... at creator event 7.
    void clearAndLog(int count) {
        // Clearing first removes whatever the program logged while starting. The event number
        // stays 7 afterwards, so lines a test logs later still match lines(). A count of 0 leaves
        // the window empty.
        clickOn(button("Clear"));
        vrk::ge::event::VRKEvent::setCreatorEventNumber(7);
        for (int i = 0; i < count; ++i) Debug::out("Test", "line " + std::to_string(i), 0);
        h.runPass();
    }
    // The text the window shows for lines first..last.
    static std::string lines(int first, int last) {
        std::string text;
        for (int i = first; i <= last; ++i) text += "[7]\tTest:line " + std::to_string(i) + "\n";
        return text;
    }
    platform::Picture picture() {
        // The pass lets pending changes be drawn and presented before the pixels are read back.
        h.runPass();
        platform::Picture p;
        frame->getWindow()->readPresented(p);
        return p;
    }
    vrk::ge::SessionMgr& session() { return *Mgr::getSessionMgr(); }

    // Declared before frame, so it is built first and destroyed last: the fixture's share of the
    // frame is released while the harness still exists.
    test::ScreenHarness h;
    std::shared_ptr<platform::Frame> frame;
    platform::TextArea* area = nullptr;
    std::vector<platform::TextField*> fields;
    std::vector<platform::Button*> buttons;
};

// The position 30, 40 comes from the fixture's arguments, while the size 500 by 200 comes from
// settings the fixture does not pass. The height appears a second time as the value shown for
// "debug_h".
TEST_F(DebugWindowTest, OpensAsTheSettingsSayWithTheNewestLines) {
    platform::Window& w = *frame->getWindow();
    EXPECT_EQ(w.getTitle(), "Debug");
    EXPECT_EQ(w.getWidth(), 500);
    EXPECT_EQ(w.getHeight(), 200);
    int32_t x = 0, y = 0;
    EXPECT_TRUE(w.getLocation(x, y));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(fileField().getText(), "log/zorvane.log");
    EXPECT_EQ(commentField().getText(), "comment");
    EXPECT_EQ(paramField().getText(), "debug_h");
    EXPECT_EQ(valueField().getText(), "200");
    EXPECT_EQ(button("Open").getLabel(), "Open");

    clearAndLog(3);
    EXPECT_EQ(area->getText(), lines(0, 2));
    EXPECT_TRUE(test::matchesGolden(picture(), "vrk/ge/util/golden/debug_window.png"));
    // A line from another thread shows at the display thread's next pump.
    std::thread([] { Debug::out("Test", "line 3", 0); }).join();
    h.runPass();
    EXPECT_EQ(area->getText(), lines(0, 3));
    Debug::out("Test", "line 4", 0);
    EXPECT_EQ(area->getText(), lines(1, 4));
}

TEST_F(DebugWindowTest, KeysPageThroughTheKeptLines) {
    clearAndLog(10);
    struct Step {
        int key;
        int first, last;  // the lines shown afterwards
    } steps[] = {
        {SDLK_UP, 5, 8},       {SDLK_UP, 4, 7},        {SDLK_PAGEUP, 1, 4},    {SDLK_PAGEUP, 0, 1},
        {SDLK_PAGEUP, 0, 0},   {SDLK_PAGEUP, 0, 0},    {SDLK_DOWN, 0, 1},      {SDLK_PAGEDOWN, 1, 4},
        {SDLK_PAGEDOWN, 4, 7}, {SDLK_END, 6, 9},       {SDLK_UP, 5, 8},
    };
    for (const Step& s : steps) {
        h.key(s.key);
        EXPECT_EQ(area->getText(), lines(s.first, s.last)) << "key " << s.key;
    }
    // In review mode a new line does not move the view.
    Debug::out("Test", "line 10", 0);
    EXPECT_EQ(area->getText(), lines(5, 8));
    EXPECT_TRUE(test::matchesGolden(picture(), "vrk/ge/util/golden/debug_window_review.png"));
    // Down past the newest line leaves review mode without redrawing; the next line shows
    // the newest four.
    h.key(SDLK_PAGEDOWN);
    EXPECT_EQ(area->getText(), lines(5, 8));
    Debug::out("Test", "line 11", 0);
    EXPECT_EQ(area->getText(), lines(8, 11));
    // Paging over a cleared log shows nothing, and the next line shows again.
    clearAndLog(0);
    for (int key : {SDLK_UP, SDLK_PAGEUP, SDLK_DOWN, SDLK_UP}) {
        h.key(key);
        EXPECT_EQ(area->getText(), "") << "key " << key;
    }
    // End goes back to following the newest line after the review keys above.
    h.key(SDLK_END);
    Debug::out("Test", "line 0", 0);
    EXPECT_EQ(area->getText(), lines(0, 0));
}

TEST_F(DebugWindowTest, KeepsTheLastFortyNineLines) {
    clearAndLog(60);
    EXPECT_EQ(area->getText(), lines(56, 59));
    for (int i = 0; i < 20; ++i) h.key(SDLK_PAGEUP);
    EXPECT_EQ(area->getText(), lines(11, 11));
    h.key(SDLK_PAGEDOWN);
    EXPECT_EQ(area->getText(), lines(11, 14));
}

TEST_F(DebugWindowTest, EnterLogsTheCommentAtLevel999) {
    const std::string log = h.folder().file("comments.log");
    // The file name is set before logging to a file is switched on, so the file opened is this
    // one. With the threshold at 999, lines of a lower level stay out, and the comments must carry
    // at least that level to be written.
    session().putParameter("debug_out_file", log);
    session().putParameter("debug_level", 999);
    session().putParameter("debug_to_file", true);
    vrk::ge::event::VRKEvent::setCreatorEventNumber(7);
    clickOn(commentField());
    h.key(SDLK_RETURN);  // the field's first text, "comment"
    EXPECT_EQ(commentField().getText(), "");
    h.key(SDLK_RETURN);  // empty: nothing
    h.type("abc");
    h.key(SDLK_RETURN);
    // Two lines for three presses of Enter: the press on the empty field wrote nothing.
    EXPECT_EQ(slurp(log), "[7]\tCOMMENT:comment\n[7]\tCOMMENT:abc\n");
    EXPECT_EQ(commentField().getText(), "");
}

// Two Lefts put the caret after "a", so typing makes "abcd". Home and Delete leave "bcd", End and
// Backspace leave "bc", and the last key makes "bce".
TEST_F(DebugWindowTest, TextFieldsEditAtTheCaret) {
    enter(commentField(), "acd");
    h.key(SDLK_LEFT);
    h.key(SDLK_LEFT);
    h.type("b");
    h.key(SDLK_HOME);
    h.key(SDLK_DELETE);
    h.key(SDLK_END);
    h.key(SDLK_BACKSPACE);
    h.type("e");
    EXPECT_EQ(commentField().getText(), "bce");
}

TEST_F(DebugWindowTest, SetStoresTypedValuesAndViewShowsThem) {
    struct Case {
        const char* param;
        const char* value;
        const char* shown;  // what View shows afterwards
    } cases[] = {
        {"debug_level", "2", "2"},
        {"autosave", "true", "true"},
        {"debug_w", "x", "500"},  // not an int: the value stays
    };
    for (const Case& c : cases) {
        enter(paramField(), c.param);
        enter(valueField(), c.value);
        clickOn(button("Set"));
        // Emptying the value field first means that the text found after View was fetched from the
        // session and is not what was typed for Set.
        enter(valueField(), "");
        clickOn(button("View"));
        EXPECT_EQ(valueField().getText(), c.shown) << c.param;
    }
    // Read through the int and boolean getters, which shows that the typed text was stored as a
    // value of the parameter's own type.
    EXPECT_EQ(session().getParameterInt("debug_level"), 2);
    EXPECT_EQ(Debug::getInstance()->getLevel(), 2);  // the threshold follows at once
    EXPECT_TRUE(session().getParameterBoolean("autosave"));
    enter(paramField(), "no_such_parameter");
    clickOn(button("View"));
    EXPECT_EQ(valueField().getText(), "<unknown>");
}

TEST_F(DebugWindowTest, SetKillEndsTheProgram) {
    // The threadsafe style starts the test program again for the child, so the fixture sets up a
    // fresh window there instead of going on in a forked copy of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            enter(paramField(), "kill");
            clickOn(button("Set"));
            std::exit(3);  // not reached when "kill" ends the program
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(DebugWindowTest, OpenAndCloseSwitchTheLogFile) {
    const std::string log = h.folder().file("window.log");
    // The spaces around the path are there to be trimmed: the setting checked below holds the bare
    // path.
    enter(fileField(), "  " + log + " ");
    clickOn(button("Open"));
    EXPECT_TRUE(session().getParameterBoolean("debug_to_file"));
    EXPECT_EQ(session().getParameterString("debug_out_file"), log);
    EXPECT_TRUE(Debug::getInstance()->isFileOpen());
    // Reached by index because the label itself is what changes; looking it up by "Open" would now
    // fail.
    EXPECT_EQ(buttons[0]->getLabel(), "Close");
    vrk::ge::event::VRKEvent::setCreatorEventNumber(7);
    Debug::out("Test", "line 0", 0);
    clickOn(button("Close"));
    EXPECT_FALSE(session().getParameterBoolean("debug_to_file"));
    EXPECT_FALSE(Debug::getInstance()->isFileOpen());
    EXPECT_EQ(buttons[0]->getLabel(), "Open");
    Debug::out("Test", "line 1", 0);
    EXPECT_EQ(slurp(log), lines(0, 0));
}

TEST_F(DebugWindowTest, F10HidesAndShowingAgainKeepsTheLines) {
    clearAndLog(5);
    h.key(SDLK_F10);
    // The key changes the setting at once, but the window itself is hidden in the pass that
    // follows.
    EXPECT_FALSE(session().getParameterBoolean("debug_window"));
    h.runPass();
    EXPECT_FALSE(frame->isShowing());
    // Width and position are changed while the window is hidden and are taken up when it shows
    // again.
    session().putParameter("debug_w", 420);
    session().putParameter("debug_x", 50);
    session().putParameter("debug_window", true);
    h.runPass();
    platform::Window& w = *frame->getWindow();
    ASSERT_TRUE(w.isShowing());
    EXPECT_EQ(w.getWidth(), 420);
    int32_t x = 0, y = 0;
    w.getLocation(x, y);
    EXPECT_EQ(x, 50);
    // The pointer gathered in SetUp is still used here: the same text area comes back, with the
    // last four of its five lines.
    EXPECT_EQ(area->getText(), lines(1, 4));
}

TEST_F(DebugWindowTest, InputReachesOnlyItsOwnWindow) {
    InputCounter main, debug;
    h.window().addKeyListener(&main);
    h.window().addMouseListener(&main);
    frame->getWindow()->addKeyListener(&debug);
    frame->getWindow()->addMouseListener(&debug);
    enter(commentField(), "typed here");
    h.key(SDLK_F12);  // the main window's screen shot key
    EXPECT_EQ(main.count, 0);
    EXPECT_GT(debug.count, 0);
    // Taken before the input moves to the main window, so any later rise would mean that events
    // leaked into the debug window.
    const int seen = debug.count;
    h.setInputWindow(nullptr);
    h.click(400, 300);
    h.type("elsewhere");
    h.key(SDLK_UP);
    EXPECT_GT(main.count, 0);
    EXPECT_EQ(debug.count, seen);
    EXPECT_EQ(commentField().getText(), "typed here");
    // The counters are locals and the windows hold pointers to them, so they must be removed
    // before the test returns. The checks above are non-fatal, which lets this run even after one
    // of them fails.
    h.window().removeKeyListener(&main);
    h.window().removeMouseListener(&main);
    frame->getWindow()->removeKeyListener(&debug);
    frame->getWindow()->removeMouseListener(&debug);
}

// The keyboard moving between the program's own windows suspends nothing, and the main
// window goes on drawing what changes on its screen; leaving for another program, from
// either window, suspends the game and the main window's drawing, and coming back to
// either window resumes them.
TEST_F(DebugWindowTest, FocusMovingBetweenTheProgramsWindowsSuspendsNothing) {
    // Each step starts from the window where the previous one ended, so the order of the table
    // matters.
    platform::Window* main = &h.window();
    platform::Window* debug = frame->getWindow();
    EXPECT_FALSE(h.display().isSuspended());
    struct Step {
        const char* what;
        platform::Window* from;
        platform::Window* to;
        bool suspended;
    } steps[] = {
        {"main to debug", main, debug, false},
        {"debug to main", debug, main, false},
        {"main to debug again", main, debug, false},
        {"debug to another program", debug, nullptr, true},
        {"another program to main", nullptr, main, false},
        {"main to another program", main, nullptr, true},
        {"another program to debug", nullptr, debug, false},
    };
    // The pointer goes on or off a main menu button, which lights under it.
    h.setInputWindow(nullptr);
    auto button = h.widget("SCENARIO");
    ASSERT_TRUE(button);
    bool onButton = false;
    for (const Step& s : steps) {
        h.moveFocus(s.from, s.to);
        EXPECT_EQ(h.display().isSuspended(), s.suspended) << s.what;
        EXPECT_EQ(h.app().isActivated(), !s.suspended) << s.what;
        const platform::Picture before = h.frame();
        // Flipped in suspended steps too, so that every step gives the main window something to
        // redraw. The picture must then differ when the game runs and stay identical when it is
        // suspended.
        onButton = !onButton;
        if (onButton)
            h.moveTo(button->getX() + button->getWidth() / 2, button->getY() + button->getHeight() / 2);
        else
            h.moveTo(5, 5);
        h.runPass();
        EXPECT_EQ(h.frame() != before, !s.suspended) << s.what;
    }
}

// Lines logged by several threads while the display thread pumps, pages and clears: each
// shows at the next pump, and the window ends on the newest lines.
class DebugWindowThreaded : public DebugWindowTest {};

TEST_F(DebugWindowThreaded, LinesFromAnyThreadShowAtTheNextPump) {
    // Each logger counts itself out after its last line, and the display thread keeps pumping
    // until this reaches 0. It is captured by reference and outlives the threads, which are joined
    // below; t is captured by value because the loop changes it.
    std::atomic<int> running{4};
    std::vector<std::thread> loggers;
    for (int t = 0; t < 4; ++t) {
        loggers.emplace_back([t, &running] {
            for (int i = 0; i < 300; ++i) Debug::out("T" + std::to_string(t), "line " + std::to_string(i), 0);
            --running;
        });
    }
    const int keys[] = {SDLK_UP, SDLK_PAGEUP, SDLK_DOWN, SDLK_END, SDLK_PAGEDOWN};
    for (int k = 0; running.load() > 0; ++k) {
        h.key(keys[k % 5]);
        // Clearing every seventh round against a cycle of five keys makes Clear follow each key in
        // turn: Up at round 0, Down at 7, Page Down at 14, Page Up at 21 and End at 28.
        if (k % 7 == 0) clickOn(button("Clear"));
        h.runPass();
    }
    for (std::thread& t : loggers) t.join();
    // The keys pressed above may have left the view in review mode, where new lines do not move
    // it. End makes it follow the newest lines again before the final check.
    h.key(SDLK_END);
    vrk::ge::event::VRKEvent::setCreatorEventNumber(7);
    clearAndLog(5);
    EXPECT_EQ(area->getText(), lines(1, 4));
}

}  // namespace
