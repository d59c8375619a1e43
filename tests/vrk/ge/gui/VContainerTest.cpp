/*
 * Exercises a container's child handling: index order against drawing order, hit tests, clipped
 * drawing, moves, copying, events passed up and down, key listening and tab order. Most tests
 * build a small tree with widget() and root(), act on one container and compare a string read from
 * the event log, the region list or a recording surface. Those reads also empty what they read,
 * which is why a bare regions() or take() often stands just before the step under test. The
 * selected object slots are reached through static DisplayBuffer calls, so a test that depends on
 * a slot fills or clears it itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnimTestSupport.h"
#include "WidgetTestSupport.h"
#include "platform/Exceptions.h"
#include "vrk/ge/event/UIEvent.h"

using guitest::EventLog;
using guitest::FakeViewable;
using guitest::KeyField;
using guitest::LogContainer;
using guitest::LogWidget;
using guitest::Router;
using guitest::widget;
using guitest::WidgetTest;
using test::RecordingVRK2D;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::DisplayBuffer;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;

namespace {

class VContainerTest : public WidgetTest {
protected:
    // The IDs of the children in index order, then of the drawing order bottom to top.
    static std::string layout(const VContainer& c) {
        // Index order is joined with commas and drawing order with blanks, so "A,B,C / B C A"
        // means that A is the first child but is drawn last, on top.
        auto children = c.getChildren();
        std::string s;
        for (int32_t i = 0; i < children->count; ++i) s += (i ? "," : "") + guitest::idOf(children->array[i].get());
        s += " /";
        for (int32_t i = 0; i < children->count; ++i) s += " " + guitest::idOf(children->drawnAt(i).get());
        return s;
    }
    // Hands the container an event as if it had come from below, and checks the false answer on
    // every call. The source need not be a child: callers also pass the container itself or its
    // parent. The event is created here, so it is destroyed here too.
    static void up(VContainer& c, platform::Object* source, int32_t id) {
        auto e = UIEvent::create(source, id);
        EXPECT_FALSE(c.processEventFromChild(*e));
        e->destroy();
    }
};

// A radio-style button of a selection group.
struct RadioButton : LogWidget {
    bool isRadioStyle() const override { return true; }
};

}  // namespace

TEST_F(VContainerTest, ArraysDoubleWhenFull) {
    auto box = widget<LogContainer>(log, "BOX", 0, 0, 10, 10);
    std::vector<int32_t> capacities;
    for (int i = 0; i < 5; ++i) {
        // add returns the index given to the new child, which is the old child count.
        EXPECT_EQ(box->add(widget(log, "C" + std::to_string(i), 0, 0, 1, 1)), i);
        capacities.push_back(box->getComponentCapacity());
    }
    // The third child takes the capacity from 2 to 4 and the fifth from 4 to 8; the second and
    // fourth still fit and change nothing.
    EXPECT_EQ(capacities, (std::vector<int32_t>{2, 2, 4, 4, 8}));
    EXPECT_EQ(box->getComponentCount(), 5);
    EXPECT_EQ(box->getComponents().size(), 5u);
    EXPECT_EQ(box->getComponent("C3")->getParent(), box);

    // Doubling alone would keep a capacity of 0 at 0 for good, so the first add has to make room
    // for one child.
    auto empty = std::make_shared<VContainer>();
    ASSERT_TRUE(empty->init(0));
    empty->add(widget(log, "X", 0, 0, 1, 1));
    EXPECT_EQ(empty->getComponentCapacity(), 1);
    // A negative capacity is reported by a false result and a line on standard output, not by an
    // exception. The capture has to start before the call.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(empty->init(-1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Exception in VContainer.init(int)\n");
}

TEST_F(VContainerTest, AddRefusesNoChildACycleAndAnUnsharedContainer) {
    auto outer = widget<LogContainer>(log, "OUTER", 0, 0, 10, 10);
    auto inner = widget<LogContainer>(log, "INNER", 0, 0, 10, 10);
    outer->add(inner);
    EXPECT_THROW(outer->add(nullptr), platform::NullPointerException);
    // inner is already inside outer, so taking outer as a child would close a loop; adding a
    // container to itself is the shortest such loop.
    EXPECT_THROW(inner->add(outer), platform::IllegalArgumentException);
    EXPECT_THROW(inner->add(inner), platform::IllegalArgumentException);
    // A plain local object has no shared_ptr owning it. init succeeds, so the missing shared
    // ownership is the one thing that makes add refuse.
    VContainer unshared;
    ASSERT_TRUE(unshared.init());
    EXPECT_THROW(unshared.add(widget(log, "X", 0, 0, 1, 1)), platform::IllegalStateException);
}

TEST_F(VContainerTest, RemoveShiftsLaterChildrenAndMarksADrawableOne) {
    auto a = widget(log, "A", 0, 0, 10, 10);
    auto b = widget(log, "B", 20, 20, 10, 10);
    auto c = widget(log, "C", 40, 40, 10, 10);
    auto r = root({a, b, c});
    // Makes the two orders differ before the removal: index order A,B,C and drawing order B C A.
    r->bringToFront(a.get());
    regions();
    r->remove(b.get());
    // Dropping B from B C A would leave C A, but the result is A C: a removal also puts the
    // drawing order back in index order.
    EXPECT_EQ(layout(*r), "A,C / A C");
    // Only the rectangle of the removed child is marked, not that of C, which moved down one
    // index.
    EXPECT_EQ(regions(), "20,20,10,10");
    EXPECT_EQ(b->getParent(), r);  // a removed child keeps its links
    // Neither an object that is not a child nor null changes the list, and neither is an error.
    LogWidget stranger;
    r->remove(&stranger);
    r->remove(nullptr);
    EXPECT_EQ(r->getComponentCount(), 2);
    // A hidden child leaves nothing on the screen to repaint, so its removal must mark no region.
    // The region caused by hiding it is discarded first.
    c->setVisible(false);
    regions();
    r->remove(c.get());
    EXPECT_EQ(regions(), "none");
    r->removeAll();
    EXPECT_EQ(r->getComponentCount(), 0);
    // The third child had grown the list to 4, and removing children gives no capacity back.
    EXPECT_EQ(r->getComponentCapacity(), 4);
}

TEST_F(VContainerTest, BringToFrontLiftsOneChildAtATime) {
    auto a = widget(log, "A", 0, 0, 10, 10);
    auto b = widget(log, "B", 20, 0, 10, 10);
    auto c = widget(log, "C", 40, 0, 10, 10);
    auto r = root({a, b, c});
    regions();
    r->bringToFront(a.get());
    EXPECT_EQ(layout(*r), "A,B,C / B C A");
    // Only the lifted child's own rectangle needs repainting.
    EXPECT_EQ(regions(), "0,0,10,10");
    r->bringToFront(b.get());
    // A drops back to its index place when B is lifted; with lifts that add up the order would be
    // C A B.
    EXPECT_EQ(layout(*r), "A,B,C / A C B");
    LogWidget stranger;
    // An object that is not a child lifts nothing, yet the earlier lift of B is still undone.
    r->bringToFront(&stranger);
    EXPECT_EQ(layout(*r), "A,B,C / A B C");
    // Adding a child, or updating the order, puts every child back in index order.
    r->bringToFront(a.get());
    r->add(widget(log, "D", 60, 0, 10, 10));
    EXPECT_EQ(layout(*r), "A,B,C,D / A B C D");
    r->bringToFront(b.get());
    r->updateDrawingOrder();
    EXPECT_EQ(layout(*r), "A,B,C,D / A B C D");
}

// Child positions are given relative to the box, while componentAt takes screen positions. With
// the box at 100,100, LOW covers 100 to 150 and HIGH 125 to 175 on both axes, so 130,130 lies in
// both and the drawing order decides.
TEST_F(VContainerTest, HitTestsTakeTheTopmostChild) {
    auto low = widget(log, "LOW", 0, 0, 50, 50);
    auto high = widget(log, "HIGH", 25, 25, 50, 50);
    auto box = widget<LogContainer>(log, "BOX", 100, 100, 100, 100);
    auto outside = widget(log, "OUTSIDE", 150, 0, 20, 20);  // below the box's top edge
    box->add(low);
    box->add(high);
    box->add(outside);
    auto r = root({box});
    EXPECT_EQ(r->componentAt(130, 130), high);
    box->bringToFront(low.get());
    EXPECT_EQ(r->componentAt(130, 130), low);
    // Past HIGH, which ends at 175, but still inside the box, which ends at 200: the container
    // itself is the hit.
    EXPECT_EQ(r->componentAt(190, 190), box);
    // OUTSIDE begins at 100 + 150 = 250, beyond the box's right edge at 200. It is found all the
    // same while the box does not clip its children; once it does, the hit falls through to the
    // root.
    EXPECT_EQ(r->componentAt(260, 110), outside);
    box->setAttribute(VComponent::CLIP_CHILDREN, true);
    EXPECT_EQ(r->componentAt(260, 110), r);
    box->setOpaque(false);  // hides the whole subtree
    EXPECT_EQ(r->componentAt(130, 130), r);
}

TEST_F(VContainerTest, DrawsChildrenInDrawingOrderClippedToItself) {
    FakeViewable pa(1, 1), pb(1, 1), pc(1, 1);
    auto a = widget(log, "A", 0, 0, 10, 10);
    auto b = widget(log, "B", 10, 0, 10, 10);
    auto c = widget(log, "C", 500, 0, 10, 10);
    a->setViewable(&pa);
    b->setViewable(&pb);
    c->setViewable(&pc);
    auto box = widget<LogContainer>(log, "BOX", 100, 100, 50, 50, VComponent::CLIP_CHILDREN);
    box->add(a);
    box->add(b);
    box->add(c);
    // The drawing order becomes B, C, A. A comes after the failing B, so its image in the result
    // shows that one child's failure does not end the loop.
    box->bringToFront(a.get());
    auto r = root({box});
    RecordingVRK2D g;
    g.clip(0, 0, 800, 600);
    // Discards the doClip of the setup line, so that the result holds only what draw itself does.
    g.take();
    pb.failing = true;
    r->draw(g, 0, 0, 0, 0);
    // C lies outside the box's clip; B fails and is skipped.
    EXPECT_EQ(g.take(), "doClip(100,100,50,50); cel0@100,100,33554624; doClip(0,0,800,600)");

    // C lies at 100 + 500 = 600, exactly in this clip, but the box ends at 150. A container that
    // misses the update region is skipped together with its children.
    g.clip(600, 100, 10, 10);  // C's region only: the box misses it
    g.take();
    r->draw(g, 0, 0, 0, 0);
    EXPECT_EQ(g.take(), "");
    box->setAttribute(VComponent::CLIP_CHILDREN, false);
    // With the extent stretched to its children the box reaches C and is no longer skipped. A and
    // B still miss the clip, and without CLIP_CHILDREN no doClip is issued.
    box->setStretchToChildren(true);
    r->draw(g, 0, 0, 0, 0);
    EXPECT_EQ(g.take(), "cel0@600,100,33554624");
}

TEST_F(VContainerTest, MovesCarryTheChildren) {
    auto child = widget(log, "CHILD", 10, 10, 5, 5);
    auto box = widget<LogContainer>(log, "BOX", 100, 100, 50, 50);
    box->add(child);
    auto r = root({box});
    regions();
    // The child keeps its offset of 10 inside the box, and its absolute x goes from 110 to 210.
    box->moveTo(200, 100);
    EXPECT_EQ(child->getX(), 210);
    EXPECT_EQ(regions(), "100,100,50,50 | 200,100,50,50");  // the children add nothing
    box->translate(0, 10);
    EXPECT_EQ(child->getY(), 120);
    // The old and new rectangles overlap here and come out as one: y from 100 to 160, hence a
    // height of 60. In the move above they were apart and stayed two regions.
    EXPECT_EQ(regions(), "200,100,50,60");
}

TEST_F(VContainerTest, ACopyHasAChildListOfItsOwn) {
    auto a = widget(log, "A", 0, 0, 5, 5);
    auto source = widget<LogContainer>(log, "SRC", 0, 0, 50, 50);
    source->add(a);
    auto copy = std::make_shared<VContainer>();
    copy->copy(*source);
    // The copy starts with the same child objects, not with clones of them. What is separate is
    // the list, so later adds and removals on the copy leave the source alone.
    EXPECT_EQ(copy->getComponent("A"), a);
    copy->add(widget(log, "B", 0, 0, 5, 5));
    copy->remove(a.get());
    EXPECT_EQ(layout(*copy), "B / B");
    EXPECT_EQ(layout(*source), "A / A");
}

TEST_F(VContainerTest, ChildrenAreFoundByIDFromTheLast) {
    auto first = widget(log, "SAME", 0, 0, 5, 5);
    auto second = widget(log, "SAME", 0, 0, 5, 5);
    auto anonymous = widget(log, "X", 0, 0, 5, 5);
    // The search by ID has to pass over a child without one.
    anonymous->setID(std::nullopt);
    auto inner = widget<LogContainer>(log, "INNER", 0, 0, 5, 5);
    inner->add(widget(log, "DEEP", 0, 0, 5, 5));
    auto r = root({first, second, anonymous, inner});
    EXPECT_EQ(r->getComponent("SAME"), second);
    // The lookup covers direct children only; DEEP sits one level further down.
    EXPECT_EQ(r->getComponent("DEEP"), nullptr);
    r->sendEventToChild("SAME", UIEvent::SET_VALUE, 12);
    // An unknown ID is ignored: neither the log nor a value shows a trace of 13.
    r->sendEventToChild("NOBODY", UIEvent::SET_VALUE, 13);
    r->sendEventToChild("INNER", UIEvent::REDRAW, "text");
    EXPECT_EQ(second->getValue(), 12);
    EXPECT_EQ(first->getValue(), -1);
    // Only the later SAME gets the value. INNER hands its event on to its own children, so DEEP
    // hears it although a lookup from the root does not find it.
    EXPECT_EQ(log.take(), "SAME:down14 INNER:down7 DEEP:down7");

    // A child that fails on the event is logged; the failure goes no further and the event
    // is released all the same.
    struct Failing : VComponent {
        // Keeps the event alive after the handler has thrown, so that its state can be checked
        // once sendEventToChild has returned.
        std::shared_ptr<platform::Object> held;
        bool processEventFromParent(vrk::ge::event::VRKEvent& e) override {
            held = e.shared_from_this();
            throw platform::IllegalStateException("broken child");
        }
    };
    auto failing = std::make_shared<Failing>();
    ASSERT_TRUE(failing->init());
    failing->setID("FAILING");
    r->add(failing);
    EXPECT_NO_THROW(r->sendEventToChild("FAILING", UIEvent::SET_VALUE, 1));
    ASSERT_NE(failing->held, nullptr);
    // A released event has no payload left, so reading it throws. This is the proof that the
    // release took place despite the exception.
    EXPECT_THROW(std::static_pointer_cast<vrk::ge::event::VRKEvent>(failing->held)->getPayloadInt(),
                 platform::NullPointerException);
}

// The base rules for events from children: the tab index of a click, radio groups,
// showing and hiding; the answer is always false.
TEST_F(VContainerTest, EventsFromChildren) {
    auto a = widget(log, "A", 0, 0, 5, 5);
    auto radio1 = std::make_shared<RadioButton>();
    auto radio2 = std::make_shared<RadioButton>();
    // Reserves a new, empty slot, whose index both radio buttons then share as their group.
    const int32_t group = DisplayBuffer::addSelectedObject(nullptr);
    for (const auto& b : {radio1, radio2}) {
        ASSERT_TRUE(b->init());
        b->log = &log;
        b->setSelectedObjectIndex(group);
    }
    radio1->setID("R1");
    radio2->setID("R2");
    auto screen = widget<LogContainer>(log, "SCREEN", 0, 0, 800, 600);
    for (const auto& c : std::vector<std::shared_ptr<VComponent>>{a, radio1, radio2}) screen->add(c);
    auto r = root({screen});

    up(*screen, radio2.get(), UIEvent::COMPONENT_SELECT);
    // The tab index follows the child that was selected: radio2 was added third and so has index
    // 2.
    EXPECT_EQ(screen->getTabTargetIndex(), 2);
    EXPECT_EQ(DisplayBuffer::getSelectedObject(group), radio2);
    up(*screen, radio1.get(), UIEvent::COMPONENT_SELECT);
    EXPECT_EQ(DisplayBuffer::getSelectedObject(group), radio1);
    // A plain widget moves the tab index but leaves the radio group's choice as it was.
    up(*screen, a.get(), UIEvent::COMPONENT_SELECT);
    EXPECT_EQ(screen->getTabTargetIndex(), 0);
    EXPECT_EQ(DisplayBuffer::getSelectedObject(group), radio1);
    // The root is the screen's parent and not one of its children, so there is no index for it and
    // the tab index becomes -1.
    up(*screen, r.get(), UIEvent::COMPONENT_SELECT);
    EXPECT_EQ(screen->getTabTargetIndex(), -1);

    screen->setVisible(false);
    up(*screen, screen.get(), UIEvent::VISIBLE_ON);
    EXPECT_TRUE(screen->getAttribute(VComponent::VISIBLE));
    // Only a container with FULL_SCREEN asks for a fade-in; the same event is repeated below with
    // that attribute set.
    EXPECT_FALSE(db.isFadeInRequested());
    EXPECT_EQ(slotID(VComponent::SO_KEY_LISTENER), "SCREEN");
    EXPECT_EQ(db.getKBListeners().size(), 1u);
    up(*screen, screen.get(), UIEvent::VISIBLE_OFF);
    EXPECT_FALSE(screen->getAttribute(VComponent::VISIBLE));
    EXPECT_TRUE(db.getKBListeners().empty());
    screen->setAttribute(VComponent::FULL_SCREEN, true);
    up(*screen, screen.get(), UIEvent::VISIBLE_ON);
    EXPECT_TRUE(db.isFadeInRequested());
}

// Slot 4: shown containers take it in turn; one that loses it while still visible stays a
// key listener, and drops out once hidden.
TEST_F(VContainerTest, ShownContainersListenToKeys) {
    auto field = widget<KeyField>(log, "FIELD", 0, 0, 5, 5);
    auto first = widget<LogContainer>(log, "FIRST", 0, 0, 100, 100);
    auto second = widget<LogContainer>(log, "SECOND", 0, 0, 100, 100);
    first->add(field);
    auto r = root({first, second});
    // Gives the key target slot an occupant, so that the "none" after the next step shows that
    // showing a container empties it.
    DisplayBuffer::replaceSelectedObject(field, VComponent::SO_KEY_TARGET);

    first->setVisible(true);  // already visible: still takes the slot
    EXPECT_EQ(slotID(VComponent::SO_KEY_TARGET), "none");
    second->setVisible(true);
    EXPECT_EQ(slotID(VComponent::SO_KEY_LISTENER), "SECOND");
    // FIRST has lost the slot to SECOND but is still visible, so both are listed.
    EXPECT_EQ(db.getKBListeners().size(), 2u);
    up(*first, first.get(), UIEvent::VISIBLE_OFF);  // empties slot 4: SECOND is told, stays
    EXPECT_EQ(slotID(VComponent::SO_KEY_LISTENER), "none");
    EXPECT_EQ(db.getKBListeners().size(), 1u);
    // The list holds KeyListener pointers. The cast brings SECOND to the same base, so that the
    // two addresses can be compared.
    EXPECT_EQ(db.getKBListeners()[0].get(), static_cast<platform::KeyListener*>(second.get()));
}

// Tab moves the key target through the TAB_TARGET children in index order.
TEST_F(VContainerTest, TabOrderWrapsBothWays) {
    struct Case {
        const char* targets;  // the children with TAB_TARGET, by index
        int32_t from;         // the tab index before the key
        bool shift;
        int32_t expected;  // the tab index after; -1: key target unchanged
    };
    // From 0 forward, child 1 is no target and is skipped, giving 2; from 3 forward the search
    // wraps to 0, and from 0 backward to 3. With no earlier choice (-1) it starts at the first or
    // the last target. A sole target is found again from itself, and an index of 7, past the four
    // children, acts like -1.
    const Case cases[] = {
        {"0,2,3", -1, false, 0}, {"0,2,3", 0, false, 2},  {"0,2,3", 3, false, 0},  {"0,2,3", -1, true, 3},
        {"0,2,3", 0, true, 3},   {"0,2,3", 2, true, 0},   {"1", 3, false, 1},      {"1", 0, true, 1},
        {"1", 1, false, 1},      {"1", -1, true, 1},      {"", 2, false, -1},      {"", -1, true, -1},
        {"0,2,3", 7, false, 0},  {"0,2,3", 7, true, 3},
    };
    for (const Case& k : cases) {
        EventLog caseLog;
        auto box = widget<LogContainer>(caseLog, "BOX", 0, 0, 100, 100);
        for (int i = 0; i < 4; ++i) {
            auto c = widget(caseLog, "T" + std::to_string(i), 0, 0, 5, 5);
            // A search for the digit is enough here because the indices have one digit each.
            if (std::string(k.targets).find(std::to_string(i)) != std::string::npos)
                c->setAttribute(VComponent::TAB_TARGET, true);
            box->add(c);
        }
        // The slot outlives the container of the previous case; without clearing it, the cases
        // that expect "none" would find an old target.
        DisplayBuffer::replaceSelectedObject(nullptr, VComponent::SO_KEY_TARGET);
        // A select event is the way to set the tab index. For -1 none is sent, and the new
        // container keeps its initial state.
        if (k.from >= 0 && k.from < 4) up(*box, box->getComponents()[static_cast<size_t>(k.from)].get(), UIEvent::COMPONENT_SELECT);
        if (k.from >= 4) {  // a child removed since
            // The four extra children take indices 4 to 7, one of them is selected, and all are
            // removed again, which leaves the tab index pointing past the end. Each lookup of "X"
            // finds the last one left, so four rounds remove all four.
            for (int i = 0; i < 4; ++i) box->add(widget(caseLog, "X", 0, 0, 1, 1));
            up(*box, box->getComponents()[static_cast<size_t>(k.from)].get(), UIEvent::COMPONENT_SELECT);
            for (int i = 0; i < 4; ++i) box->remove(box->getComponent("X").get());
        }
        box->keyPressed(platform::KeyEvent(platform::KeyEvent::KEY_PRESSED, platform::KeyEvent::VK_TAB,
                                           platform::KeyEvent::CHAR_UNDEFINED,
                                           k.shift ? platform::InputEvent::SHIFT_MASK : 0));
        const std::string where = std::string(k.targets) + " from " + std::to_string(k.from) + (k.shift ? " back" : "");
        EXPECT_EQ(box->getTabTargetIndex(), k.expected) << where;
        // With no target at all the tab index ends at -1, even from 2, and the key target slot
        // stays empty.
        EXPECT_EQ(slotID(VComponent::SO_KEY_TARGET), k.expected < 0 ? "none" : "T" + std::to_string(k.expected)) << where;
    }
}

// Typed keys reach only a key target among the container's own children; pressed and
// released keys reach any key target; nothing reaches one without key input.
TEST_F(VContainerTest, KeysGoToTheKeyTarget) {
    auto mine = widget<KeyField>(log, "MINE", 0, 0, 5, 5, VComponent::KEY_TARGET | VComponent::ENABLED);
    auto theirs = widget<KeyField>(log, "THEIRS", 0, 0, 5, 5, VComponent::KEY_TARGET | VComponent::ENABLED);
    auto screen = widget<LogContainer>(log, "SCREEN", 0, 0, 100, 100);
    auto other = widget<LogContainer>(log, "OTHER", 0, 0, 100, 100);
    screen->add(mine);
    other->add(theirs);
    auto r = root({screen, other});
    // Makes the screen the key listener. The key target has to be stored after this, since showing
    // a container empties that slot.
    screen->setVisible(true);
    Router router(db, r);

    DisplayBuffer::replaceSelectedObject(mine, VComponent::SO_KEY_TARGET);
    router.key('A', u'a');
    EXPECT_EQ(log.take(), "MINE:keyPressed65 MINE:typed0 MINE:keyReleased65");
    DisplayBuffer::replaceSelectedObject(theirs, VComponent::SO_KEY_TARGET);
    router.key('B', u'b');
    // THEIRS is a child of OTHER, not of the listening screen, so the typed event between press
    // and release does not reach it.
    EXPECT_EQ(log.take(), "THEIRS:keyPressed66 THEIRS:keyReleased66");
    theirs->setEnabled(false);
    router.key('C', u'c');
    EXPECT_EQ(log.take(), "");
    screen->setVisible(false);  // leaves slot 4 and the stack; deaf while hidden
    DisplayBuffer::replaceSelectedObject(mine, VComponent::SO_KEY_TARGET);
    // Calls the screen directly, because a hidden one is no longer reached through the router.
    // MINE is enabled and is the key target, so only the screen's hidden state keeps the key from
    // it.
    screen->keyPressed(platform::KeyEvent(platform::KeyEvent::KEY_PRESSED, 'D', platform::KeyEvent::CHAR_UNDEFINED));
    EXPECT_EQ(log.take(), "");
}

TEST_F(VContainerTest, ClearVisibleContainersHidesEveryChild) {
    auto plain = widget(log, "PLAIN", 0, 0, 10, 10);
    auto hidden = widget<LogContainer>(log, "HIDDEN", 0, 0, 10, 10);
    auto shown = widget<LogContainer>(log, "SHOWN", 50, 50, 10, 10);
    auto r = root({plain, hidden, shown});
    hidden->setVisible(false);
    regions();
    r->clearVisibleContainers();
    // The children are told from the last to the first. HIDDEN is already invisible and gets no
    // event.
    EXPECT_EQ(log.take(), "SHOWN:VISIBLE_OFF<ROOT PLAIN:VISIBLE_OFF<ROOT");
    EXPECT_FALSE(plain->getAttribute(VComponent::VISIBLE));
    EXPECT_FALSE(shown->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(regions(), "50,50,10,10");  // the plain widget is hidden without a region
}

// Showing a container empties the mouse and key targets and resets its children.
TEST_F(VContainerTest, ShowingResetsChildren) {
    struct Resettable : LogWidget {
        void resetOnParentVisible() override { log->lines.push_back(idText() + ":reset"); }
    };
    auto a = widget<Resettable>(log, "A", 0, 0, 5, 5);
    auto b = widget<Resettable>(log, "B", 0, 0, 5, 5);
    auto screen = widget<LogContainer>(log, "SCREEN", 0, 0, 100, 100);
    screen->add(a);
    screen->add(b);
    auto r = root({screen});
    DisplayBuffer::storeSelectedObject(a, VComponent::SO_MOUSE_TARGET);
    DisplayBuffer::storeSelectedObject(a, VComponent::SO_KEY_TARGET);
    log.take();
    screen->setVisible(true);
    // The screen first hears OFF from A, which held the target slots, and only then are the
    // children reset, from the last to the first.
    EXPECT_EQ(log.take(), "SCREEN:OFF<A B:reset A:reset");
    EXPECT_EQ(slotID(VComponent::SO_MOUSE_TARGET), "none");
    EXPECT_EQ(slotID(VComponent::SO_KEY_TARGET), "none");
}
