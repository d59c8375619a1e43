#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WidgetTestSupport.h"
#include "vrk/ge/event/UIEvent.h"

using guitest::KeyField;
using guitest::LogContainer;
using guitest::LogWidget;
using guitest::Router;
using guitest::widget;
using guitest::WidgetTest;
using platform::KeyEvent;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::DisplayBuffer;
using vrk::ge::gui::VComponent;

namespace {

class WidgetScenario : public WidgetTest {
protected:
    void show(const std::shared_ptr<LogContainer>& c) {
        auto e = UIEvent::create(c.get(), UIEvent::VISIBLE_ON);
        c->processEventFromChild(*e);
        e->destroy();
    }
};

// A dialog that closes itself when one of its buttons is clicked: it leaves its parent
// inside its own handler, and nothing else holds it.
struct ClosingBox : LogContainer {
    bool processEventFromChild(vrk::ge::event::VRKEvent& e) override {
        LogContainer::processEventFromChild(e);
        if (e.getID() == UIEvent::COMPONENT_SELECT) {
            getParent()->remove(this);
            closedAt = getX();  // still alive here
        }
        return false;
    }
    int32_t closedAt = -1;
};

}  // namespace

// A screen built in code, driven by presses, drags, releases and keys: the event log, the
// slots and the dirty regions of each step.
TEST_F(WidgetScenario, ScriptedInputGivesTheExpectedLogSlotsAndRegions) {
    auto piece = widget(log, "PIECE", 10, 10, 20, 20,
                        VComponent::DRAGGABLE | VComponent::DRAG_MOVE | VComponent::DROPPABLE);
    auto slot = widget(log, "SLOT", 200, 100, 50, 50, VComponent::DROPPABLE);
    auto board = widget<LogContainer>(log, "BOARD", 100, 100, 400, 300, VComponent::CLIP_CHILDREN);
    board->add(slot);
    board->add(piece);
    auto ok = widget(log, "OK", 600, 500, 80, 30);
    auto name = widget<KeyField>(log, "NAME", 600, 400, 100, 20,
                                 VComponent::TAB_TARGET | VComponent::KEY_TARGET | VComponent::ENABLED);
    auto city = widget<KeyField>(log, "CITY", 600, 430, 100, 20,
                                 VComponent::TAB_TARGET | VComponent::KEY_TARGET | VComponent::ENABLED);
    auto screen = widget<LogContainer>(log, "SCREEN", 0, 0, 800, 600, VComponent::FULL_SCREEN);
    for (const auto& c : std::vector<std::shared_ptr<VComponent>>{board, ok, name, city}) screen->add(c);
    auto r = root({screen});
    screen->setVisible(false);
    regions();
    Router router(db, r);

    show(screen);
    EXPECT_EQ(log.take(), "SCREEN:VISIBLE_ON<SCREEN");
    EXPECT_EQ(regions(), "0,0,800,600");
    EXPECT_TRUE(db.isFadeInRequested());
    EXPECT_EQ(slotID(VComponent::SO_KEY_LISTENER), "SCREEN");

    // Drag the piece onto the slot; the slot refuses it and the piece goes back.
    router.press(115, 115);
    EXPECT_EQ(log.take(), "BOARD:OVER<PIECE PIECE:pressed");
    EXPECT_EQ(slotID(VComponent::SO_DRAGGED_OBJECT), "PIECE");
    EXPECT_EQ(regions(), "110,110,20,20");
    router.drag(215, 115);
    router.drag(315, 215);
    EXPECT_EQ(log.take(),
              "BOARD:OFF<PIECE SCREEN:OVER<BOARD BOARD:DRAGGED<PIECE SCREEN:OFF<BOARD BOARD:OVER<SLOT "
              "BOARD:DRAGGED<PIECE");
    EXPECT_EQ(slotID(VComponent::SO_DROP_TARGET), "SLOT");
    EXPECT_EQ(regions(), "110,110,220,120");
    router.release(315, 215);
    EXPECT_EQ(log.take(), "PIECE:dropOn SLOT SLOT:took PIECE");  // the release lands on the piece
    EXPECT_EQ(slotID(VComponent::SO_KEY_TARGET), "PIECE");
    piece->undoDrag();
    EXPECT_EQ(piece->getX(), 110);
    EXPECT_EQ(regions(), "310,210,20,20 | 110,110,20,20");

    // Click OK.
    router.click(610, 510);
    EXPECT_EQ(log.take(), "BOARD:OFF<PIECE SCREEN:OVER<OK OK:pressed OK:released SCREEN:SELECT<OK");
    EXPECT_EQ(slotID(VComponent::SO_SELECTED_CHILD), "OK");
    EXPECT_EQ(screen->getTabTargetIndex(), 1);

    // Tab to the fields and type.
    router.key(KeyEvent::VK_TAB, u'\t');
    EXPECT_EQ(slotID(VComponent::SO_KEY_TARGET), "NAME");
    router.key('X', u'x');
    router.key(KeyEvent::VK_TAB);
    router.key(KeyEvent::VK_TAB, KeyEvent::CHAR_UNDEFINED, platform::InputEvent::SHIFT_MASK);
    EXPECT_EQ(slotID(VComponent::SO_KEY_TARGET), "NAME");
    EXPECT_EQ(log.take(),
              "NAME:typed0 NAME:keyReleased9 NAME:keyPressed88 NAME:typed0 NAME:keyReleased88 CITY:keyReleased9 "
              "NAME:keyReleased9");
    EXPECT_EQ(regions(), "none");
}

// A dialog that closes in its own handler stays alive until the click is over and goes
// once nothing holds it; its button lives on while it holds slots of the table.
TEST_F(WidgetScenario, ADialogClosedInItsOwnHandlerIsFreedAfterwards) {
    auto box = widget<ClosingBox>(log, "BOX", 100, 100, 200, 100);
    auto button = widget(log, "BOX:OK*", 10, 10, 50, 20);
    box->add(button);
    auto r = root({box});
    std::weak_ptr<VComponent> watchBox = box;
    std::weak_ptr<VComponent> watchButton = button;
    box.reset();
    button.reset();
    Router router(db, r);
    router.click(120, 120);
    EXPECT_EQ(log.take(), "BOX:OVER<BOX:OK* BOX:OK*:pressed BOX:OK*:released BOX:SELECT<BOX:OK*");
    EXPECT_EQ(r->getComponentCount(), 0);
    EXPECT_EQ(regions(), "100,100,200,100");
    EXPECT_TRUE(watchBox.expired());
    EXPECT_EQ(slotID(VComponent::SO_SELECTED_CHILD), "BOX:OK*");
    for (int32_t slot : {VComponent::SO_SELECTED_CHILD, VComponent::SO_KEY_TARGET, VComponent::SO_MOUSE_TARGET})
        DisplayBuffer::replaceSelectedObject(nullptr, slot);
    EXPECT_TRUE(watchButton.expired());
}
