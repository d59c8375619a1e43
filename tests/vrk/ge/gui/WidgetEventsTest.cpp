#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WidgetTestSupport.h"
#include "support/SerialFixture.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/UIEvent.h"

using guitest::LogContainer;
using guitest::LogWidget;
using guitest::Router;
using guitest::widget;
using guitest::WidgetTest;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::DisplayBuffer;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;

namespace {

class WidgetEvents : public WidgetTest {
protected:
    // Gives the event to the widget from its parent and releases it; the widget's answer.
    static bool down(VComponent& c, int32_t id, int32_t value) {
        auto e = UIEvent::create(nullptr, id, value);
        const bool consumed = c.processEventFromParent(*e);
        e->destroy();
        return consumed;
    }
};

constexpr int32_t kMeta = platform::InputEvent::META_MASK;

}  // namespace

// Depth first, each container before its children, children from the last index down; a
// consuming child does not stop the broadcast and a failing one is logged and skipped.
TEST_F(WidgetEvents, BroadcastReachesEveryWidgetFromTheLastChild) {
    auto a = widget(log, "A", 0, 0, 10, 10);
    auto b = widget<LogContainer>(log, "B", 0, 0, 10, 10);
    auto b1 = widget(log, "B1", 0, 0, 10, 10);
    auto b2 = widget(log, "B2", 0, 0, 10, 10);
    auto c = widget(log, "C", 0, 0, 10, 10);
    b->add(b1);
    b->add(b2);
    auto r = root({a, b, c});
    c->consumeBroadcast = true;
    b2->failOnBroadcast = true;
    iotest::LogCapture capture;
    EXPECT_TRUE(down(*r, UIEvent::SET_VALUE, 4));
    EXPECT_EQ(log.take(), "ROOT:down14 C:down14 B:down14 B2:down14 B1:down14 A:down14");
    EXPECT_EQ(a->getValue(), 4);
    EXPECT_EQ(b1->getValue(), 4);
    EXPECT_EQ(capture.count("processEventFromParent():"), 3);
    EXPECT_EQ(capture.count("processEventFromParent():B2"), 1);
}

// The base widget's obeyed ids: the field from the payload, nothing recalculated.
TEST_F(WidgetEvents, BaseWidgetObeysUIEventsFromItsParent) {
    auto c = widget(log, "C", 10, 10, 20, 20, VComponent::SELECTABLE);
    auto r = root({c});
    c->setVisible(false);
    regions();

    EXPECT_FALSE(down(*c, UIEvent::SET_ATTRIBUTE_ON, VComponent::VISIBLE | VComponent::ENABLED));
    EXPECT_TRUE(c->getAttribute(VComponent::VISIBLE | VComponent::ENABLED));
    EXPECT_EQ(regions(), "none");  // unlike setVisible
    EXPECT_FALSE(down(*c, UIEvent::SET_ATTRIBUTE_OFF, VComponent::SELECTABLE));
    EXPECT_FALSE(c->getAttribute(VComponent::SELECTABLE));

    EXPECT_FALSE(down(*c, UIEvent::SET_LOCAL_X, 50));
    EXPECT_FALSE(down(*c, UIEvent::SET_LOCAL_Y, 60));
    EXPECT_EQ(c->getLocalX(), 50);
    EXPECT_EQ(c->getX(), 10);  // stays until recalculated
    r->calculateCoordinates(true);
    EXPECT_EQ(c->getY(), 60);

    EXPECT_FALSE(down(*c, UIEvent::REDRAW, 0));
    EXPECT_EQ(regions(), "50,60,20,20");

    DisplayBuffer::addSelectedObject(nullptr);  // slot 7, a selection group
    c->setSelectedObjectIndex(7);
    EXPECT_TRUE(down(*c, UIEvent::REPLACE_SELECTED_OBJECT, 0));
    EXPECT_EQ(DisplayBuffer::getSelectedObject(7), c);

    auto game = vrk::ge::event::GameEvent::create();
    game->setID(UIEvent::SET_VALUE);
    EXPECT_FALSE(c->processEventFromParent(*game));
    EXPECT_FALSE(c->processEventFromChild(*game));
}

TEST_F(WidgetEvents, APressStartsADragOnlyOnADraggableWidget) {
    auto plain = widget(log, "PLAIN", 0, 0, 10, 10);
    auto meta = widget(log, "META", 100, 0, 10, 10, VComponent::META_DRAGGABLE);
    auto r = root({plain, meta});
    Router router(db, r);
    struct Case {
        int32_t x, modifiers;
        const char* dragged;
    };
    const Case cases[] = {
        {105, kMeta, "META"},  // right button on META_DRAGGABLE
        {5, 0, "none"},        // a press on a plain widget empties the slot
        {105, 0, "none"},      // left button on META_DRAGGABLE
    };
    for (const Case& c : cases) {
        router.press(c.x, 5, c.modifiers);
        EXPECT_EQ(slotID(VComponent::SO_DRAGGED_OBJECT), c.dragged) << c.x << " " << c.modifiers;
    }
    EXPECT_TRUE(meta->getAttribute(VComponent::SELECTED));
    EXPECT_FALSE(meta->getAttribute(VComponent::DRAGGED));
}

// A drag step moves a DRAG_MOVE widget by the pointer's move (also through a plain
// container's restrictDrag), redraws the union, reports COMPONENT_DRAGGED; undoDrag puts it
// back where it started.
TEST_F(WidgetEvents, DragMovesWithThePointerAndUndoDragReturns) {
    auto piece = widget(log, "PIECE", 100, 100, 20, 20,
                        VComponent::DRAGGABLE | VComponent::DRAG_MOVE | VComponent::DRAG_OBEYS_PARENT);
    auto r = root({piece});
    Router router(db, r);
    router.press(110, 105);
    EXPECT_TRUE(piece->getAttribute(VComponent::DRAGGED));
    EXPECT_EQ(regions(), "100,100,20,20");
    log.take();
    router.drag(115, 101);
    EXPECT_EQ(regions(), "100,96,25,24");
    router.drag(300, 400);
    EXPECT_EQ(piece->getX(), 290);
    EXPECT_EQ(piece->getY(), 395);
    // The dragged widget is skipped by hit tests: the root under it becomes the mouse target.
    EXPECT_EQ(log.take(), "ROOT:OFF<PIECE ROOT:DRAGGED<PIECE ROOT:DRAGGED<PIECE");
    regions();
    piece->undoDrag();
    EXPECT_EQ(piece->getX(), 100);
    EXPECT_EQ(piece->getY(), 100);
    EXPECT_EQ(regions(), "290,395,20,20 | 100,100,20,20");
}

TEST_F(WidgetEvents, OnlyADroppableDragLooksForDropTargets) {
    auto piece = widget(log, "PIECE", 0, 0, 20, 20, VComponent::DRAGGABLE);
    auto target = widget(log, "TARGET", 200, 200, 50, 50, VComponent::DROPPABLE);
    auto r = root({target, piece});
    Router router(db, r);

    router.press(5, 5);
    log.take();
    router.drag(210, 210);
    EXPECT_EQ(slotID(VComponent::SO_DROP_TARGET), "null");  // the placeholder stays
    router.release(210, 210);
    EXPECT_EQ(log.take(),
              "ROOT:OFF<PIECE ROOT:OVER<TARGET ROOT:DRAGGED<PIECE PIECE:dropOn null TARGET:released "
              "ROOT:SELECT<TARGET");

    piece->setAttribute(VComponent::DROPPABLE, true);
    router.press(5, 5);
    log.take();
    router.drag(210, 210);
    EXPECT_EQ(slotID(VComponent::SO_DROP_TARGET), "TARGET");
    EXPECT_TRUE(target->getAttribute(VComponent::DROP_TARGET));
    router.release(210, 210);
    EXPECT_EQ(log.take(),
              "ROOT:OFF<PIECE ROOT:OVER<TARGET ROOT:DRAGGED<PIECE PIECE:dropOn TARGET TARGET:took PIECE "
              "TARGET:released ROOT:SELECT<TARGET");
    EXPECT_FALSE(target->getAttribute(VComponent::DROP_TARGET));
    EXPECT_FALSE(piece->getAttribute(VComponent::DRAGGED));
    EXPECT_EQ(slotID(VComponent::SO_DROP_TARGET), "none");
}

// Press on one button, move onto a second with the button held and release there: the
// second one is selected.
TEST_F(WidgetEvents, TheReleaseSelectsTheWidgetUnderThePointer) {
    auto one = widget(log, "ONE", 0, 0, 50, 50);
    auto two = widget(log, "TWO", 100, 0, 50, 50);
    auto r = root({one, two});
    Router router(db, r);
    router.press(10, 10);
    router.drag(110, 10);
    router.release(110, 10);
    EXPECT_EQ(log.take(), "ROOT:OVER<ONE ONE:pressed ROOT:OFF<ONE ROOT:OVER<TWO TWO:released ROOT:SELECT<TWO");
    EXPECT_EQ(slotID(VComponent::SO_SELECTED_CHILD), "TWO");
    EXPECT_EQ(slotID(VComponent::SO_KEY_TARGET), "TWO");
    EXPECT_TRUE(one->getAttribute(VComponent::SELECTED));  // cleared only under the release
    EXPECT_FALSE(two->getAttribute(VComponent::SELECTED));
}
