#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "vrk/ge/gui/ResourceBuilder.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/Viewable.h"

namespace guitest {
namespace {

using platform::Color;
using vrk::ge::gui::VButton;
using vrk::ge::gui::VSlider;

// A picture of 60 x 8 that writes down where it is drawn; it claims no point.
struct TrackPicture : vrk::ge::gui::Viewable {
    void draw(vrk::ge::gui::VRK2D&, int32_t x, int32_t y, int32_t, int32_t cel) override {
        drawn.push_back("track@" + std::to_string(x) + "," + std::to_string(y) + " cel" + std::to_string(cel));
    }
    void setCelCount(int32_t, int32_t) override {}
    int32_t getCelCount() const override { return 1; }
    bool contains(int32_t, int32_t) override { return false; }
    bool contains(int32_t, int32_t, int32_t, int32_t) override { return false; }
    int32_t getWidth() const override { return 60; }
    int32_t getHeight() const override { return 8; }
    std::vector<std::string> drawn;
};

// Sliders on a screen whose root writes down what they report.
class VSliderTest : public WidgetTest {
protected:
    // A finished slider at (x, y) of w x h; a scroll bar when asked.
    std::shared_ptr<Logged<VSlider>> slider(int32_t x, int32_t y, int32_t w, int32_t h, bool scrollbar = false) {
        auto s = widget<Logged<VSlider>>(log, "S", x, y, w, h);
        if (scrollbar) s->setScrollbar();
        s->finish();
        return s;
    }
    // A part as "ID x,y wxh 'caption'", its place relative to the slider.
    static std::string part(const VComponent& c) {
        std::string out = c.getID().value_or("null") + " " + std::to_string(c.getLocalX()) + "," +
                          std::to_string(c.getLocalY()) + " " + std::to_string(c.getWidth()) + "x" +
                          std::to_string(c.getHeight());
        if (auto* b = dynamic_cast<const VButton*>(&c)) out += " '" + b->getMainText() + "'";
        return out;
    }
    static std::string thumbAt(const VSlider& s) {
        return std::to_string(s.getThumb()->getX()) + "," + std::to_string(s.getThumb()->getY());
    }
    // What the sliders sent their parent and the selections they heard from their parts.
    std::string heard() {
        std::string out;
        for (const std::string& line : log.lines)
            if (line.rfind("ROOT:MOVED", 0) == 0 || line.rfind("ROOT:SELECT", 0) == 0 || line.rfind("S:SELECT", 0) == 0)
                out += (out.empty() ? "" : " ") + line;
        log.lines.clear();
        return out;
    }
};

// The default layout of a scroll bar, vertical (16 x 100) and horizontal (100 x 16), and
// the thumb's travel from the end of PREV to the start of NEXT.
TEST_F(VSliderTest, ScrollBarLayoutAndThumbTravel) {
    struct Case {
        int32_t w, h;
        const char* parts;
        const char* atStart;
        const char* atEnd;
    };
    for (const Case& c :
         {Case{16, 100, "THUMB 0,16 16x16 | PREV 0,0 16x16 '-' | NEXT 0,84 16x16 '+'", "100,66", "100,118"},
          Case{100, 16, "THUMB 16,0 16x16 | PREV 0,0 16x16 '-' | NEXT 84,0 16x16 '+'", "116,50", "168,50"}}) {
        SCOPED_TRACE(c.w);
        auto s = slider(100, 50, c.w, c.h, true);
        auto screen = root({s});
        EXPECT_EQ(part(*s->getThumb()) + " | " + part(*s->getPrev()) + " | " + part(*s->getNext()), c.parts);
        EXPECT_EQ(s->getComponentCount(), 3);
        EXPECT_EQ(thumbAt(*s), c.atStart);
        s->setRange(0, 10);
        s->updateSliderValue(10);
        EXPECT_FLOAT_EQ(s->getT(), 1.0f);
        EXPECT_EQ(thumbAt(*s), c.atEnd);
    }
    // Without the scroll-bar form the thumb runs the whole length.
    auto plain = slider(0, 0, 16, 100);
    auto screen = root({plain});
    EXPECT_EQ(plain->getComponentCount(), 1);
    EXPECT_EQ(part(*plain->getThumb()), "THUMB 0,0 16x16");
    plain->setRange(0, 1);
    plain->updateSliderValue(1);
    EXPECT_EQ(thumbAt(*plain), "0,84");
}

// setValue clamps into the range and moves, draws and sends nothing; an empty range keeps
// the thumb at the start and the value at the start of the range.
TEST_F(VSliderTest, SetValueClampsWithoutMovingOrTelling) {
    auto s = slider(0, 0, 16, 100, true);
    auto screen = root({s});
    s->setRange(0, 10);
    heard();
    regions();
    s->setValue(-5);
    EXPECT_EQ(s->getValue(), 0);
    s->setValue(15);
    EXPECT_EQ(s->getValue(), 10);
    EXPECT_EQ(thumbAt(*s), "0,16");
    EXPECT_EQ(heard(), "");
    EXPECT_EQ(regions(), "none");
    s->setRange(7, 7);
    s->setValue(9);
    EXPECT_FLOAT_EQ(s->getT(), 0.0f);
    EXPECT_EQ(s->getValue(), 7);
    // An inverted range clamps between its two ends and keeps the value it is given.
    s->setRange(10, 0);
    for (int32_t v : {3, 10, 0}) {
        s->setValue(v);
        EXPECT_EQ(s->getValue(), v);
    }
    s->setValue(15);
    EXPECT_EQ(s->getValue(), 10);
    s->setValue(-3);
    EXPECT_EQ(s->getValue(), 0);
}

// A drag projects the pointer onto the segment (10, 0)-(10, 200) of the range 0 to 100: at
// y 50 the value is 25 and the thumb snaps there; beside the segment the pointer projects
// straight across, before its start to 0 and beyond its end to 100. Each step sends
// SLIDER_MOVED twice.
TEST_F(VSliderTest, DragProjectsThePointerOntoTheSegment) {
    auto s = widget<Logged<VSlider>>(log, "S", 0, 0, 20, 200);
    s->setRange(0, 100);
    s->setSegment(10, 0, 10, 200);
    s->finish();
    auto screen = root({s});
    Router router(db, screen);
    router.press(10, 5);
    EXPECT_EQ(slotID(VComponent::SO_DRAGGED_OBJECT), "THUMB");
    heard();
    struct Step {
        int32_t x, y, value;
        const char* thumb;
    };
    for (const Step& step : {Step{10, 50, 25, "0,40"}, Step{-30, 50, 25, "0,40"}, Step{10, -30, 0, "0,-10"},
                             Step{10, 260, 100, "0,190"}, Step{19, 101, 51, "0,92"}}) {
        SCOPED_TRACE(step.y);
        router.drag(step.x, step.y);
        EXPECT_EQ(s->getValue(), step.value);
        EXPECT_EQ(thumbAt(*s), step.thumb);
        EXPECT_EQ(heard(), "ROOT:MOVED<S ROOT:MOVED<S");
    }
    router.release(10, 101);
    EXPECT_EQ(s->getValue(), 51);
}

// The value rounds half up from mT * range + start in single precision.
TEST_F(VSliderTest, ValueRoundsHalfUp) {
    struct Case {
        int32_t start, end, y, value;
    };
    for (const Case& c : {Case{0, 10, 50, 3}, Case{0, 10, 48, 2}, Case{0, 10, 52, 3}, Case{-5, 5, 50, -2},
                          Case{-5, 5, 48, -3}, Case{-5, 5, 52, -2}}) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.y));
        auto s = widget<Logged<VSlider>>(log, "S", 0, 0, 20, 200);
        s->setSegment(10, 0, 10, 200);
        s->setRange(c.start, c.end);
        s->finish();
        auto screen = root({s});
        s->restrictDrag(*s->getThumb(), 10, c.y);
        EXPECT_EQ(s->getValue(), c.value);
    }
}

// A segment of length 0 puts every projection at the start (no division).
TEST_F(VSliderTest, SegmentOfLengthZeroProjectsToTheStart) {
    auto s = widget<Logged<VSlider>>(log, "S", 0, 0, 20, 20);
    s->setSegment(5, 5, 5, 5);
    s->setRange(3, 9);
    s->finish();
    auto screen = root({s});
    s->setValue(9);
    const vrk::ge::util::VRKPoint step = s->restrictDrag(*s->getThumb(), 400, -400);
    EXPECT_FLOAT_EQ(s->getT(), 0.0f);
    EXPECT_EQ(s->getValue(), 3);
    EXPECT_EQ(step.x, 0);
    EXPECT_EQ(step.y, 0);
}

// Step buttons move by the increment and a track click by the page, back when the click
// lies before the thumb's hot spot (above or left of it) and forward on or after it; each
// sends SLIDER_MOVED once, also when the value is already at the end. The thumb's own
// release is ignored; a release over the track reports COMPONENT_SELECT.
TEST_F(VSliderTest, ButtonsAndTrackClicksStepAndPage) {
    auto v = slider(100, 50, 16, 100, true);
    auto h = slider(300, 50, 100, 16, true);
    auto screen = root({v, h});
    Router router(db, screen);
    for (VSlider* s : {static_cast<VSlider*>(v.get()), static_cast<VSlider*>(h.get())}) {
        s->setRange(0, 10);
        s->setIncrement(2);
        s->setPageSize(3);
        s->updateSliderValue(5);
    }
    heard();
    struct Click {
        int32_t x, y, value;
        const char* heard;
    };
    for (const Click& c :
         {Click{108, 58, 3, "S:SELECT<PREV ROOT:MOVED<S"}, Click{108, 140, 5, "S:SELECT<NEXT ROOT:MOVED<S"},
          Click{108, 70, 2, "ROOT:MOVED<S ROOT:SELECT<S"}, Click{108, 113, 5, "ROOT:MOVED<S ROOT:SELECT<S"},
          Click{108, 131, 8, "ROOT:MOVED<S ROOT:SELECT<S"}, Click{108, 140, 10, "S:SELECT<NEXT ROOT:MOVED<S"},
          Click{108, 140, 10, "S:SELECT<NEXT ROOT:MOVED<S"}, Click{320, 58, 2, "ROOT:MOVED<S ROOT:SELECT<S"},
          Click{370, 58, 5, "ROOT:MOVED<S ROOT:SELECT<S"}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        VSlider& s = c.x < 300 ? static_cast<VSlider&>(*v) : static_cast<VSlider&>(*h);
        router.click(c.x, c.y);
        EXPECT_EQ(s.getValue(), c.value);
        EXPECT_EQ(heard(), c.heard);
    }
    // A click on the thumb itself pages nothing: its release is ignored.
    router.click(108, 125);
    EXPECT_EQ(v->getValue(), 10);
    EXPECT_EQ(heard(), "S:SELECT<THUMB");
}

// Hit tests: the parts first; the whole rectangle takes clicks also where the track picture
// claims nothing, and finding the slider there frees its thumb of a stale drag.
TEST_F(VSliderTest, WholeRectangleTakesClicksAndResetsTheThumb) {
    TrackPicture track;
    auto s = slider(100, 50, 60, 20);
    s->setViewable(&track);
    auto screen = root({s});
    EXPECT_EQ(idOf(screen->componentAt(105, 55).get()), "THUMB");
    s->getThumb()->setAttribute(VComponent::DRAGGED, true);
    s->getThumb()->setAttribute(VComponent::OPAQUE, false);
    EXPECT_EQ(idOf(screen->componentAt(150, 69).get()), "S");
    EXPECT_TRUE(s->getThumb()->getAttribute(VComponent::CLICKABLE));
    EXPECT_FALSE(s->getThumb()->getAttribute(VComponent::DRAGGED));
    EXPECT_EQ(idOf(screen->componentAt(105, 55).get()), "THUMB");
    EXPECT_EQ(screen->componentAt(160, 55), screen);  // beyond the right edge
    s->setAttribute(VComponent::OPAQUE, false);
    EXPECT_EQ(screen->componentAt(150, 69), screen);
}

// The track: a picture centred vertically at cel 0, else the rectangle filled and outlined
// in the track colours, the outline inside it (it covers one pixel more than its size).
TEST_F(VSliderTest, DrawsItsTrack) {
    test::RecordingVRK2D g;
    auto s = slider(100, 50, 60, 20);
    auto screen = root({s});
    s->setBackgroundColor(Color(10, 20, 30));
    s->setBorderColor(Color(200, 100, 0));
    s->drawViewable(g);
    EXPECT_EQ(g.take(), "setColor(10,20,30); fillRect(100,50,60,20); setColor(200,100,0); drawRect(100,50,59,19)");
    TrackPicture track;
    s->setViewable(&track);
    s->drawViewable(g);
    EXPECT_EQ(test::takeJoined(track.drawn, " "), "track@100,56 cel0");
}

// Pictures for the parts: a step button's caption goes; false without the part.
TEST_F(VSliderTest, PartPicturesNeedTheirParts) {
    TrackPicture picture;
    auto bare = widget<Logged<VSlider>>(log, "S", 0, 0, 16, 100);
    EXPECT_FALSE(bare->setThumbViewable(&picture));
    EXPECT_FALSE(bare->setPrevViewable(&picture));
    EXPECT_FALSE(bare->setNextViewable(&picture));
    auto s = slider(0, 0, 16, 100, true);
    EXPECT_TRUE(s->setPrevViewable(&picture));
    EXPECT_TRUE(s->setThumbViewable(&picture));
    EXPECT_EQ(s->getPrev()->getMainText(), "");
    EXPECT_EQ(s->getPrev()->getViewable(), &picture);
    EXPECT_EQ(s->getNext()->getMainText(), "+");
    // A new thumb takes the old one's place.
    s->setThumb(0, 16, 16, 30);
    EXPECT_EQ(s->getComponentCount(), 3);
    EXPECT_EQ(s->getComponent("THUMB"), s->getThumb());
    EXPECT_EQ(s->getThumb()->getHeight(), 30);
}

// The record: 14 fields after the container's (with the parts); read back, the slider
// writes the same bytes and has the same settings. A record of a slider without parts or
// segment gets the default layout; a record cut short fails.
TEST_F(VSliderTest, RecordRoundTripsAndFinishesWhatItLacks) {
    auto s = slider(100, 50, 16, 100, true);
    auto screen = root({s});
    s->setRange(-4, 40);
    s->setIncrement(4);
    s->setPageSize(12);
    s->setBackgroundColor(Color(1, 2, 3));
    s->setBorderColor(Color(4, 5, 6));
    s->updateSliderValue(18);
    const std::vector<uint8_t> record = recordOf(*s);
    auto copy = widget<Logged<VSlider>>(log, "C", 0, 0, 0, 0);
    ASSERT_TRUE(readRecord(*copy, record));
    EXPECT_EQ(recordOf(*copy), record);
    EXPECT_EQ(copy->getValue(), 18);
    EXPECT_EQ(copy->getStartRange(), -4);
    EXPECT_EQ(copy->getEndRange(), 40);
    EXPECT_EQ(copy->getIncrement(), 4);
    EXPECT_EQ(copy->getPageSize(), 12);
    EXPECT_TRUE(copy->isScrollbar());
    EXPECT_EQ(copy->getComponentCount(), 3);
    EXPECT_EQ(copy->getThumb(), copy->getComponent("THUMB"));
    EXPECT_EQ(copy->getNext()->getMainText(), "+");
    // The segment is relative: placed elsewhere, the copy's thumb travels alike.
    auto other = root({copy});
    copy->updateSliderValue(-4);
    EXPECT_EQ(thumbAt(*copy), "100,66");
    copy->updateSliderValue(40);
    EXPECT_EQ(thumbAt(*copy), "100,118");

    auto bare = widget<Logged<VSlider>>(log, "B", 0, 0, 16, 100);
    bare->setScrollbar();
    auto filled = widget<Logged<VSlider>>(log, "B", 0, 0, 0, 0);
    ASSERT_TRUE(readRecord(*filled, recordOf(*bare)));
    EXPECT_EQ(filled->getComponentCount(), 3);
    auto third = root({filled});
    filled->setRange(0, 1);
    filled->updateSliderValue(1);
    EXPECT_EQ(thumbAt(*filled), "0,68");

    std::vector<uint8_t> cut = record;
    cut.resize(cut.size() - 5);
    auto broken = widget<Logged<VSlider>>(log, "X", 0, 0, 0, 0);
    EXPECT_FALSE(readRecord(*broken, cut));
}

// copy takes the other's settings and finds its parts.
TEST_F(VSliderTest, CopyTakesTheSettings) {
    auto s = slider(100, 50, 100, 16, true);
    s->setRange(0, 20);
    s->setPageSize(7);
    s->setValue(15);
    auto c = widget<Logged<VSlider>>(log, "C", 0, 0, 0, 0);
    c->copy(*s);
    EXPECT_EQ(c->getValue(), 15);
    EXPECT_EQ(c->getPageSize(), 7);
    EXPECT_TRUE(c->isScrollbar());
    EXPECT_EQ(c->getThumb(), s->getThumb());
    EXPECT_EQ(c->getID(), "S");
}

// The text form: the range, the value (after the range), the steps, the form and a part of
// its own; finish adds the rest.
TEST_F(VSliderTest, TextFormSetsTheSliderUp) {
    std::istringstream text(R"(vrk.ge.gui.VSlider {
  VOLUME 10 20 120 16
  .set_range 0 50
  .set_value 20
  .set_increment 5
  .set_page_size 25
  .set_scrollbar
  .set_thumb 40 0 10 16
  .set_border_color 218 151 66
})");
    auto s = std::dynamic_pointer_cast<VSlider>(vrk::ge::gui::ResourceBuilder::parseTree(text, "slider.txt"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getValue(), 20);
    EXPECT_EQ(s->getIncrement(), 5);
    EXPECT_EQ(s->getPageSize(), 25);
    EXPECT_EQ(part(*s->getThumb()), "THUMB 40,0 10x16");
    EXPECT_EQ(part(*s->getNext()), "NEXT 104,0 16x16 '+'");
    EXPECT_EQ(s->getComponentCount(), 3);
}

}  // namespace
}  // namespace guitest
