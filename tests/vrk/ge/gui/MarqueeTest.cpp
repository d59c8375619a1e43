/*
 * Checks how a marquee queues its items, scrolls them left and drops or recycles them, and how it
 * passes clicks on, draws and stores its settings. The fixture places one marquee under a root;
 * the tests add items, step frames by hand and compare the resulting order and local positions as
 * one string. Positions set by hand have to come after the add, because adding places the item
 * itself.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "vrk/ge/gui/Marquee.h"
#include "vrk/ge/gui/VStaticText.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace guitest {
namespace {

using vrk::ge::gui::Marquee;
using vrk::ge::gui::VStaticText;

// A marquee "M" of 400 x 30 at (50, 100) on a screen.
class MarqueeTest : public WidgetTest {
protected:
    MarqueeTest() {
        marquee = widget<Logged<Marquee>>(log, "M", 50, 100, 400, 30);
        screen = root({marquee});
    }
    // The count travels as the component's value, which the marquee lowers when an item comes
    // back. The height of 5 does not last: adding stretches the item to the marquee's 30.
    std::shared_ptr<LogWidget> item(const std::string& id, int32_t w, int32_t count = -1) {
        auto c = widget(log, id, 0, 0, w, 5);
        c->setValue(count);
        return c;
    }
    void frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) marquee->animUpdate(nullptr, nullptr, 0, 0, 0);
    }
    // Positions are local to the marquee, so 400 is its right edge and 0 its left one, whatever
    // its place on the screen.
    std::string strip() {
        std::string s;
        for (const auto& c : marquee->getComponents())
            s += (s.empty() ? "" : " ") + c->getID().value_or("null") + "@" + std::to_string(c->getLocalX());
        return s;
    }

    std::shared_ptr<Logged<Marquee>> marquee;
    std::shared_ptr<LogContainer> screen;
};

TEST_F(MarqueeTest, ItemsStartAtTheRightEdgeOneAfterAnother) {
    auto first = item("A", 30);
    EXPECT_EQ(marquee->add(first), 0);
    EXPECT_EQ(first->getLocalY(), 0);
    EXPECT_EQ(first->getHeight(), 30);
    first->setLocalLocation(0, 0);  // ends at 30: the next starts at 400, not 80
    marquee->add(item("B", 100));
    // An ID that already has a prefix keeps it, while plain ones get the marquee's "M:". The x
    // follows from B: 400 + 100 wide + a gap of 50 = 550.
    marquee->add(item("other:C", 10));
    EXPECT_EQ(strip(), "M:A@0 M:B@400 other:C@550");
    auto noID = std::make_shared<LogWidget>();
    EXPECT_EQ(marquee->add(noID), -1);

    marquee->addText("T", "a long text wider than a hundred pixels", 2);
    auto text = std::dynamic_pointer_cast<VStaticText>(marquee->getComponent("M:T"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getWidth(), 100);
    EXPECT_EQ(text->getHeight(), 30);
    EXPECT_EQ(text->getValue(), 2);
    // C starts at 550 and is 10 wide, so with the gap of 50 the text lands at 610.
    EXPECT_EQ(text->getLocalX(), 610);
}

TEST_F(MarqueeTest, ItemLeavesOnTheTwentyFirstFrameAndComesBackWhileItsCountLasts) {
    auto once = item("ONCE", 100, 1);
    auto twice = item("TWICE", 100, 2);
    marquee->add(once);
    marquee->add(twice);
    once->setLocalLocation(0, 0);
    twice->setLocalLocation(150, 0);
    marquee->calculateCoordinates(true);
    // Each frame moves 5 pixels, so 20 frames take ONCE from 0 to -100. Its right edge is then
    // exactly at 0, which does not yet count as gone; the next step to -105 does.
    frames(20);
    EXPECT_EQ(strip(), "M:ONCE@-100 M:TWICE@50");
    EXPECT_EQ(once->getX(), 50 - 100);
    frames(1);
    EXPECT_EQ(strip(), "M:TWICE@45");
    // 45 - 30 * 5 = -105, so the last of these frames is the one that sends TWICE back to 400 and
    // lowers its count from 2 to 1.
    frames(30);
    // TWICE left at -105 and came back at the right edge, then moved on.
    EXPECT_EQ(strip(), "M:TWICE@400");
    EXPECT_EQ(twice->getValue(), 1);
    // 400 - 100 * 5 = -100, again the last position before leaving; with the count at 1 the next
    // frame removes it for good.
    frames(100);
    EXPECT_EQ(strip(), "M:TWICE@-100");
    frames(1);
    EXPECT_EQ(strip(), "");
}

TEST_F(MarqueeTest, HiddenMarqueeStandsStill) {
    marquee->add(item("A", 10));
    marquee->setVisible(false);
    frames(3);
    EXPECT_EQ(strip(), "M:A@400");
    marquee->setVisible(true);
    frames(3);
    EXPECT_EQ(strip(), "M:A@385");
}

TEST_F(MarqueeTest, ClicksGoToTheParentAndClearEmpties) {
    auto a = item("A", 10);
    marquee->add(a);
    log.take();
    auto e = vrk::ge::event::UIEvent::create(a.get(), vrk::ge::event::UIEvent::COMPONENT_SELECT);
    EXPECT_FALSE(marquee->processEventFromChild(*e));
    EXPECT_EQ(log.take(), "M:SELECT<M:A ROOT:SELECT<M:A");
    // Drops the regions gathered so far, so that the check below sees only what clearing marks:
    // the marquee's whole area.
    regions();
    marquee->clear();
    EXPECT_EQ(marquee->getComponentCount(), 0);
    EXPECT_EQ(regions(), "50,100,400,30");
}

TEST_F(MarqueeTest, FrameListenerDrawingRecordAndTextForm) {
    auto listeners = db.getFrameListeners();
    ASSERT_EQ(listeners.size(), 1u);
    EXPECT_EQ(listeners[0].get(), static_cast<vrk::ge::gui::AnimListener*>(marquee.get()));
    marquee->setDisplayBuffer(&db);
    // Setting the same display buffer again must not register the marquee twice.
    EXPECT_EQ(db.getFrameListeners().size(), 1u);

    auto a = item("A", 10);
    marquee->add(a);
    marquee->calculateCoordinates(true);
    a->setColor(platform::Color(1, 2, 3));
    test::RecordingVRK2D g;
    g.clip(0, 0, 800, 600);
    g.clear();
    marquee->draw(g, 0, 0, 0, 0);
    EXPECT_EQ(g.take(), "doClip(50,100,400,30); setColor(1,2,3); fillRect(450,100,10,30); doClip(0,0,800,600)");
    marquee->drawDefault(g);
    EXPECT_EQ(g.take(), "setColor(0,0,0); fillRect(50,100,400,30)");

    EXPECT_TRUE(marquee->parseResourceLine(".speed 90"));
    EXPECT_TRUE(marquee->parseResourceLine(".x_diff 7"));
    EXPECT_FALSE(marquee->parseResourceLine(".other 1"));
    EXPECT_THROW(marquee->parseResourceLine(".speed fast"), platform::NumberFormatException);
    vrk::ge::io::UnsyncByteArrayOutputStream bytes;
    vrk::ge::io::VRKDataOutputStream out(bytes);
    marquee->writeResource(out);
    auto copy = widget<Logged<Marquee>>(log, "N", 0, 0, 10, 10);
    const auto record = bytes.toByteArray();
    vrk::ge::io::UnsyncByteArrayInputStream in(record);
    vrk::ge::io::VRKDataInputStream din(in);
    din.readUTF();  // the class name, read by the creator
    copy->readResource(din);
    // The record was written after the failed parse, so 90 also shows that the bad number left the
    // speed as it was.
    EXPECT_EQ(copy->getUpdateSpeed(), 90);
    EXPECT_EQ(copy->getXDiff(), 7);
}

}  // namespace
}  // namespace guitest
