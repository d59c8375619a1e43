/*
 * Checks the base widget's attribute bits, update regions, coordinates, hit tests, drawing,
 * copying, selected-object slots and registrations. Most cases build a small tree with widget()
 * and root(), change one widget, and compare the text that regions() gives for the rectangles that
 * reached the screen. Reading regions(), log.take() or g.take() also empties the record, so a call
 * whose result is ignored discards what the setup left behind. The drawing cases need no screen:
 * they pass a recording graphics object straight to draw and compare its calls. Steps within a
 * case build on the state left by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AnimTestSupport.h"
#include "WidgetTestSupport.h"
#include "platform/Registration.h"
#include "support/SerialFixture.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Mgr.h"

using guitest::EventLog;
using guitest::FakeViewable;
using guitest::LogContainer;
using guitest::LogWidget;
using guitest::widget;
using guitest::WidgetTest;
using test::RecordingVRK2D;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;

namespace {

// Gives the fixture cases a suite name of their own. GoogleTest does not let TEST and TEST_F share
// one suite, so the cases without a fixture use the names VComponent, VComponentDrawing and
// VComponentRegistrations.
class VComponentTest : public WidgetTest {};

}  // namespace

// Calling init on a widget already in use resets its value fields to -1 but keeps its ID and adds
// the default bits to those already set, so DRAGGABLE survives. The second pass shows that
// repeating init changes nothing further.
TEST(VComponent, InitSetsTheDefaultsAndKeepsOtherBits) {
    VComponent c;
    c.setAttribute(VComponent::DRAGGABLE, true);
    c.setValue(5);
    c.setID("A");
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(c.init());
        EXPECT_TRUE(c.getAttribute(VComponent::DEFAULT | VComponent::DRAGGABLE));
        EXPECT_FALSE(c.getAttribute(VComponent::ENABLED));
        EXPECT_EQ(c.getValue(), -1);
        EXPECT_EQ(c.getValue2(), -1);
        EXPECT_EQ(c.getSelectedObjectIndex(), -1);
        EXPECT_EQ(c.getID(), "A");
    }
    // DEFAULT is 0x2000000 + 0x80 + 0x40, so it includes both DRAWABLE bits. The drawing case
    // below meets the same value in decimal, 33554624.
    EXPECT_EQ(VComponent::DEFAULT, 0x20000C0);
    EXPECT_EQ(VComponent::DRAWABLE, 0xC0);
    // This flag is the sign bit, so an int32_t masked with it is negative: test such a result with
    // != 0, not > 0.
    EXPECT_EQ(VComponent::DRAG_RESIZE, static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(c.toString(), "[vrk.ge.gui.VComponent] A\n");
}

// The rectangle is half open: a width of 20 covers x 0 to 19, and a height of 10 covers y 0 to 9.
TEST(VComponent, GetAttributeNeedsEveryBitAndContainsExcludesTheFarEdges) {
    VComponent c;
    c.setAttribute(VComponent::VISIBLE, true);
    EXPECT_FALSE(c.getAttribute(VComponent::VISIBLE | VComponent::OPAQUE));
    c.setSize(20, 10);
    EXPECT_TRUE(c.contains(0, 0));
    EXPECT_TRUE(c.contains(19, 9));
    EXPECT_FALSE(c.contains(20, 5));
    EXPECT_FALSE(c.contains(5, 10));
    EXPECT_FALSE(c.contains(-1, 5));
}

// The update-region rule, from a grandchild up through its container to the screen.
TEST_F(VComponentTest, UpdateRegionsPassOnlyThroughVisibleWidgets) {
    auto leaf = widget(log, "LEAF", 10, 10, 20, 20);
    auto box = widget<LogContainer>(log, "BOX", 100, 100, 50, 50);
    auto r = root({box});
    box->add(leaf);
    // The leaf was added after root() had set up the tree, so its screen position has to be
    // derived here: 100 + 10 gives 110 on both axes, as the regions below expect.
    r->calculateCoordinates(true);
    regions();

    // A region of zero width is dropped even though the leaf and both its ancestors are visible.
    leaf->addUpdateRegion(110, 110, 0, 5);
    EXPECT_EQ(regions(), "none");

    // Hiding marks once; the next region is dropped.
    leaf->setVisible(false);
    EXPECT_EQ(regions(), "110,110,20,20");
    leaf->addUpdateRegion();
    EXPECT_EQ(regions(), "none");

    // A visible widget in a hidden container passes nothing.
    leaf->setVisible(true);
    box->setVisible(false);
    // Hiding the box marks its own rectangle once; that mark is thrown away so that the next check
    // sees just the leaf's attempt.
    regions();
    leaf->addUpdateRegion();
    EXPECT_EQ(regions(), "none");
}

TEST_F(VComponentTest, AnEmptyRegionLeavesThePendingFlagSet) {
    auto c = widget(log, "C", 10, 10, 0, 0);
    auto r = root({c});
    c->setVisible(false);  // marks a 0 x 0 rectangle: dropped, the flag stays
    EXPECT_EQ(regions(), "none");
    c->setSize(20, 20);
    // The widget is still hidden, so this region passes on the strength of the flag left by
    // setVisible and uses it up. The next call therefore yields nothing.
    c->addUpdateRegion();
    EXPECT_EQ(regions(), "10,10,20,20");
    c->addUpdateRegion();
    EXPECT_EQ(regions(), "none");
}

TEST_F(VComponentTest, ClipChildrenCutsRegionsOnTheirWayUp) {
    auto child = widget(log, "CHILD", 0, 0, 10, 10);
    auto box = widget<LogContainer>(log, "BOX", 100, 100, 50, 50, VComponent::CLIP_CHILDREN);
    auto r = root({box});
    box->add(child);
    regions();
    struct Case {
        int32_t x, y, w, h;
        const char* expected;
    };
    // The box spans 100 to 150 on both axes. In the first row x 90 to 110 is cut to 100 to 110,
    // leaving a width of 10; in the second, 140 to 170 is cut at 150 on both axes.
    const Case cases[] = {
        {90, 120, 20, 10, "100,120,10,10"},  // partly outside: cut
        {140, 140, 30, 30, "140,140,10,10"},
        {10, 10, 20, 20, "none"},  // wholly outside: cut to nothing
        {110, 110, 5, 5, "110,110,5,5"},
    };
    for (const Case& c : cases) {
        child->addUpdateRegion(c.x, c.y, c.w, c.h);
        EXPECT_EQ(regions(), c.expected) << c.x << "," << c.y;
    }
    // A dragged widget's own CLIP_CHILDREN does not cut its regions; its parent's does.
    box->setAttribute(VComponent::DRAGGED, true);
    // The region begins 10 pixels left of and above the box. Cut by the box it would have been
    // 100,100,10,10.
    box->addUpdateRegion(90, 90, 20, 20);
    EXPECT_EQ(regions(), "90,90,20,20");
}

TEST_F(VComponentTest, TranslateMarksTheUnionAndMoves) {
    auto c = widget(log, "C", 10, 10, 20, 20);
    auto r = root({c});
    regions();
    c->translate(5, -3);
    // One rectangle covers the old and new places: x 10 to 30 and 15 to 35 join to 10 to 35, y 10
    // to 30 and 7 to 27 join to 7 to 30, hence 25 x 23.
    EXPECT_EQ(regions(), "10,7,25,23");
    EXPECT_EQ(c->getX(), 15);
    EXPECT_EQ(c->getY(), 7);
    EXPECT_EQ(c->getLocalX(), 10);  // the local position stays
    // With false as the last argument the widget moves without marking, so the caller has to see
    // to the redraw.
    c->translate(-100, 0, false);
    EXPECT_EQ(regions(), "none");
    c->moveTo(300, 300);
    // Unlike translate, moveTo marks the old and new places as two separate rectangles. The old x
    // of -85 is 15 - 100, which shows that the unmarked move did take effect.
    EXPECT_EQ(regions(), "-85,7,20,20 | 300,300,20,20");
}

// The box covers x 100 to 150. At x 150 the widget shares an edge but no pixel with it, so
// CLIP_VISIBLE goes off; one step back to 149 overlaps by one column and turns it on again. With
// no parent there is nothing to compare against, and the bit stays set however far the widget
// moves.
TEST_F(VComponentTest, ClipAgainstParentFollowsTheOverlapExceptOnARoot) {
    auto c = widget(log, "C", 10, 10, 20, 20, VComponent::CLIP_AGAINST_PARENT);
    auto box = widget<LogContainer>(log, "BOX", 100, 100, 50, 50);
    auto r = root({box});
    box->add(c);
    box->calculateCoordinates(true);
    EXPECT_TRUE(c->getAttribute(VComponent::CLIP_VISIBLE));
    c->translate(40, 0);  // x 150: touches the right edge only
    EXPECT_FALSE(c->getAttribute(VComponent::CLIP_VISIBLE));
    c->translate(-1, 0);
    EXPECT_TRUE(c->getAttribute(VComponent::CLIP_VISIBLE));

    auto lone = widget(log, "LONE", 0, 0, 10, 10, VComponent::CLIP_AGAINST_PARENT);
    lone->translate(5000, 5000);
    EXPECT_TRUE(lone->getAttribute(VComponent::CLIP_VISIBLE));
}

// Passing true derives screen positions from local ones, parent plus offset: 100 + 7 and 200 + 8.
// Passing false goes the other way: 120 - 100 and 230 - 200. Choosing the wrong direction after a
// move would overwrite the new position with the old one.
TEST_F(VComponentTest, CalculateCoordinatesGoesBothWays) {
    auto c = widget(log, "C", 7, 8, 5, 5);
    auto box = widget<LogContainer>(log, "BOX", 100, 200, 50, 50);
    auto r = root({box});
    box->add(c);
    box->calculateCoordinates(true);
    EXPECT_EQ(c->getX(), 107);
    EXPECT_EQ(c->getY(), 208);
    c->moveTo(120, 230, false);
    c->calculateCoordinates(false);
    EXPECT_EQ(c->getLocalX(), 20);
    EXPECT_EQ(c->getLocalY(), 30);
}

TEST_F(VComponentTest, HitTestNeedsOpaqueAndUsesTheViewableForTheState) {
    auto c = widget(log, "C", 10, 10, 100, 100);
    auto r = root({c});
    EXPECT_EQ(c->componentAt(50, 50), c);
    EXPECT_EQ(c->componentAt(110, 50), nullptr);
    c->setOpaque(false);
    EXPECT_EQ(c->componentAt(50, 50), nullptr);
    c->setOpaque(true);
    // A dragged widget does not answer the hit test, so a search at the mouse position can find
    // what lies beneath it.
    c->setAttribute(VComponent::DRAGGED, true);
    EXPECT_EQ(c->componentAt(50, 50), nullptr);
    c->setAttribute(VComponent::DRAGGED, false);

    FakeViewable picture(30, 20);
    c->setViewable(&picture);
    c->setState(3);
    // Once a viewable is set, it decides the hit in place of the widget's rectangle. The picture
    // is 30 x 20 at (10, 10), so (39, 29) is its last point, and the cel it is asked about is the
    // widget's state.
    EXPECT_EQ(c->componentAt(39, 29), c);
    EXPECT_EQ(picture.lastHitCel, 3);
    EXPECT_EQ(c->componentAt(40, 29), nullptr);  // inside the widget, outside its picture
    EXPECT_EQ(c->getCelCount(), 1);
    picture.failing = true;
    // With the picture set to fail, the count still comes back as 1 instead of an exception
    // reaching the caller.
    EXPECT_EQ(c->getCelCount(), 1);
}

// Which setters mark the rectangle, for a visible and a hidden widget.
TEST_F(VComponentTest, AttributeSettersMarkOnlyWhenTheBitChanges) {
    auto c = widget(log, "C", 10, 10, 20, 20, VComponent::SELECTABLE | VComponent::AUTO_HIGHLIGHT);
    auto other = widget(log, "O", 0, 0, 5, 5);
    auto r = root({c, other});
    regions();
    struct Case {
        const char* name;
        void (*change)(VComponent&);
        const char* expected;
    };
    // The rows run in order on the same widget. "unselect" marks because AUTO_HIGHLIGHT takes back
    // the highlight set by the first row. "set attribute" hides the widget without the single mark
    // that setVisible makes, so the two rows after it have no pending mark to pass on.
    const Case cases[] = {
        {"highlight", [](VComponent& w) { w.setHighlight(true); }, "10,10,20,20"},
        {"highlight again", [](VComponent& w) { w.setHighlight(true); }, "none"},
        {"enable", [](VComponent& w) { w.setEnabled(true); }, "10,10,20,20"},
        {"opaque unchanged", [](VComponent& w) { w.setOpaque(true); }, "none"},
        {"pressed", [](VComponent& w) { w.setPressed(true); }, "none"},
        {"unselect", [](VComponent& w) { w.notifySelected(false); }, "10,10,20,20"},
        {"unselect again", [](VComponent& w) { w.notifySelected(false); }, "none"},
        {"set attribute", [](VComponent& w) { w.setAttribute(VComponent::VISIBLE, false); }, "none"},
        {"disable hidden", [](VComponent& w) { w.setEnabled(false); }, "none"},
        {"highlight hidden", [](VComponent& w) { w.setHighlight(false); }, "none"},
    };
    for (const Case& k : cases) {
        k.change(*c);
        EXPECT_EQ(regions(), k.expected) << k.name;
    }
    EXPECT_TRUE(c->getAttribute(VComponent::PRESSED | VComponent::HAS_FOCUS));
    other->notifySelected(true);  // neither SELECTABLE nor AUTO_HIGHLIGHT
    EXPECT_FALSE(other->getAttribute(VComponent::HIGHLIGHTED));
}

TEST_F(VComponentTest, SetVisibleResumesInputAndLogsWithoutADisplayBuffer) {
    auto c = widget(log, "C", 0, 0, 5, 5);
    auto r = root({c});
    db.suspendKeys();
    db.suspendMouse();
    // Hiding a widget also lifts any key and mouse suspension on its display buffer, so input is
    // not left blocked.
    c->setVisible(false);
    EXPECT_FALSE(db.areKeysSuspended());
    EXPECT_FALSE(db.isMouseSuspended());

    iotest::LogCapture capture;
    // This widget was never put under a root, so it has no display buffer. Hiding it still clears
    // VISIBLE and logs a single message instead of failing.
    auto lone = widget(log, "LONE", 0, 0, 5, 5);
    lone->setVisible(false);
    EXPECT_FALSE(lone->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(capture.count("Exception: mDisplayBuffer is null for component LONE"), 1);
}

TEST(VComponentDrawing, TheBodyIsColourWallpaperThenViewable) {
    auto c = std::make_shared<VComponent>();
    ASSERT_TRUE(c->init());
    c->moveTo(10, 20, false);
    c->setSize(100, 50);
    FakeViewable wallpaper(30, 20);
    FakeViewable picture(8, 8);
    FakeViewable border(1, 1);
    c->setColor(platform::Color(1, 2, 3));
    c->setWallpaper(&wallpaper);
    c->setBorder(&border);
    RecordingVRK2D g;
    g.clip(0, 0, 800, 600);
    g.take();
    c->draw(g, 0, 0, 0, 0);
    // Wallpaper tiles are laid row by row from the widget's corner: 100 / 30 rounds up to 4
    // columns and 50 / 20 to 3 rows. The last column starts at x 100 and would reach 130, which is
    // why the clip to the widget comes first. The border adds no call to this list.
    std::string expected = "setColor(1,2,3); fillRect(10,20,100,50); doClip(10,20,100,50)";
    for (int ty = 0; ty < 3; ++ty)
        for (int tx = 0; tx < 4; ++tx)
            expected += "; cel0@" + std::to_string(10 + 30 * tx) + "," + std::to_string(20 + 20 * ty) + ",33554624";
    EXPECT_EQ(g.take(), expected + "; doClip(0,0,800,600)");

    c->setColor(std::nullopt);
    c->setWallpaper(nullptr);
    c->setViewable(&picture);
    c->setState(2);
    c->draw(g, 0, 0, 0, 0);
    EXPECT_EQ(g.take(), "cel0@10,20,33554624");  // always cel 0

    // A failing wallpaper still gives the clip back.
    wallpaper.failing = true;
    c->setWallpaper(&wallpaper);
    EXPECT_THROW(c->draw(g, 0, 0, 0, 0), std::runtime_error);
    // The depth counts clips nested inside the region set by g.clip, so 0 means the widget's own
    // clip was removed although drawing threw.
    EXPECT_EQ(g.getClipDepth(), 0u);

    c->setAttribute(VComponent::CLIP_VISIBLE, false);
    c->draw(g, 0, 0, 0, 0);
    EXPECT_EQ(g.take(), "doClip(10,20,100,50); doClip(0,0,800,600)");  // the failed pass only
}

// The first region ends at 50, short of the widget at 100, and nothing is drawn. The second
// overlaps it by 10 pixels each way, yet the fill still covers the full 20 x 20; cutting it is
// left to the graphics clip.
TEST(VComponentDrawing, OnlyWidgetsMeetingTheRegionAreDrawn) {
    EventLog log;
    auto c = widget(log, "C", 100, 100, 20, 20);
    c->calculateCoordinates(true);
    c->setColor(platform::Color(9, 9, 9));
    RecordingVRK2D g;
    g.clip(0, 0, 50, 50);
    g.take();
    c->draw(g, 0, 0, 0, 0);
    EXPECT_EQ(g.take(), "");
    g.clip(110, 110, 50, 50);
    g.take();
    c->draw(g, 0, 0, 0, 0);
    EXPECT_EQ(g.take(), "setColor(9,9,9); fillRect(100,100,20,20)");
}

TEST_F(VComponentTest, SetAndDrawViewableMarksOnlyANewViewable) {
    auto c = widget(log, "C", 0, 0, 10, 10);
    auto r = root({c});
    FakeViewable picture;
    regions();
    c->setAndDrawViewable(&picture);
    EXPECT_EQ(regions(), "0,0,10,10");
    c->setAndDrawViewable(&picture);
    EXPECT_EQ(regions(), "none");
}

TEST_F(VComponentTest, CopyTakesEveryFieldButTheParent) {
    auto c = widget(log, "C", 3, 4, 10, 11, VComponent::DRAGGABLE);
    auto box = widget<LogContainer>(log, "BOX", 0, 0, 100, 100);
    auto r = root({box});
    box->add(c);
    FakeViewable picture;
    c->setViewable(&picture);
    c->setHelpText("help");
    c->setValue(7);
    auto copy = std::make_shared<VComponent>();
    copy->copy(*c);
    EXPECT_EQ(copy->getID(), "C");
    EXPECT_EQ(copy->getHelpText(), "help");
    EXPECT_EQ(copy->getValue(), 7);
    // The copy points to the same viewable, not a duplicate, so the picture must outlive both
    // widgets.
    EXPECT_EQ(copy->getViewable(), &picture);
    EXPECT_EQ(copy->getLocalX(), 3);
    EXPECT_EQ(copy->getWidth(), 10);
    EXPECT_EQ(copy->getDisplayBuffer(), &db);
    EXPECT_TRUE(copy->getAttribute(VComponent::DRAGGABLE | VComponent::DEFAULT));
    // The copy keeps the display buffer but belongs to no container; it has to be added to one to
    // become part of a tree.
    EXPECT_EQ(copy->getParent(), nullptr);
}

// Slots 0 to 6 of the selected-object table, as the base widget reacts to them.
TEST_F(VComponentTest, SelectedObjectSlotsTellTheWidget) {
    auto plain = widget(log, "PLAIN", 10, 10, 10, 10, VComponent::SELECTABLE | VComponent::AUTO_HIGHLIGHT);
    auto drop = widget(log, "DROP", 50, 50, 10, 10, VComponent::DROPPABLE);
    auto r = root({plain, drop});
    regions();
    using DB = vrk::ge::gui::DisplayBuffer;

    DB::replaceSelectedObject(plain, VComponent::SO_DRAGGED_OBJECT);
    EXPECT_TRUE(plain->getAttribute(VComponent::DRAGGED));
    EXPECT_EQ(regions(), "10,10,10,10");

    // Being placed in the slot is not enough: without DROPPABLE the widget does not take the
    // DROP_TARGET bit.
    DB::replaceSelectedObject(plain, VComponent::SO_DROP_TARGET);
    EXPECT_FALSE(plain->getAttribute(VComponent::DROP_TARGET));
    DB::replaceSelectedObject(drop, VComponent::SO_DROP_TARGET);
    EXPECT_TRUE(drop->getAttribute(VComponent::DROP_TARGET));
    EXPECT_EQ(regions(), "none");

    DB::replaceSelectedObject(plain, VComponent::SO_SELECTED_CHILD);
    EXPECT_TRUE(plain->getAttribute(VComponent::HIGHLIGHTED));

    log.take();
    DB::replaceSelectedObject(plain, VComponent::SO_MOUSE_TARGET);
    DB::replaceSelectedObject(plain, VComponent::SO_MOUSE_TARGET);
    DB::replaceSelectedObject(drop, VComponent::SO_MOUSE_TARGET);
    // Setting the same mouse target twice reports OVER once. A change of target sends OFF for the
    // old widget before OVER for the new one.
    EXPECT_EQ(log.take(), "ROOT:OVER<PLAIN ROOT:OFF<PLAIN ROOT:OVER<DROP");

    DB::replaceSelectedObject(nullptr, VComponent::SO_DRAGGED_OBJECT);
    DB::replaceSelectedObject(nullptr, VComponent::SO_DROP_TARGET);
    DB::replaceSelectedObject(nullptr, VComponent::SO_SELECTED_CHILD);
    EXPECT_FALSE(plain->getAttribute(VComponent::DRAGGED | VComponent::HIGHLIGHTED));
    EXPECT_FALSE(drop->getAttribute(VComponent::DROP_TARGET));
}

// A widget leaves the clock and the observables it registered with when it is freed.
TEST(VComponentRegistrations, AreUndoneWhenTheWidgetIsFreed) {
    struct Watcher : platform::Observer<std::string> {
        void update(platform::Observable<std::string>&, const std::string&) override {}
    };
    // The registry has to exist before the widget registers with its clock, and is destroyed after
    // the widget has been freed.
    vrk::ge::Mgr::create();
    vrk::ge::ClockMgr* clock = vrk::ge::Mgr::getClockMgr();
    platform::Observable<std::string> source;
    Watcher watcher;
    auto c = std::make_shared<VComponent>();
    c->registerClock(400);
    // A second registration does not need a second removal: the single unregisterClock below takes
    // the widget off the clock.
    c->registerClock(200);
    // The widget takes over the registration handle, so the observer stays attached to the source
    // for as long as the widget lives.
    c->keepRegistration(platform::observe(source, &watcher));
    EXPECT_TRUE(clock->isRegistered(c.get()));
    EXPECT_EQ(source.countObservers(), 1);
    c->unregisterClock();
    EXPECT_FALSE(clock->isRegistered(c.get()));
    c->registerClock(200);
    const int before = clock->size();
    // This drops the last reference. The clock entry goes without a call to unregisterClock, and
    // the kept observer registration ends with it.
    c.reset();
    EXPECT_EQ(clock->size(), before - 1);
    EXPECT_EQ(source.countObservers(), 0);
    vrk::ge::Mgr::destroy();
}
