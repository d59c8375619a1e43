#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "support/SerialFixture.h"
#include "vrk/ge/gui/InternalContainer.h"
#include "vrk/ge/gui/JImage.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VDynamicScroll.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VSlider.h"

namespace guitest {
namespace {

using vrk::ge::gui::InternalContainer;
using vrk::ge::gui::VDynamicScroll;
using vrk::ge::gui::VScrollableContainer;
using vrk::ge::gui::VSlider;

// Lists "LIST" at (100, 50) on a screen whose root writes down what reaches it; the scroll
// bar's thumb picture is 16 x 16 (and transparent: clicks on it reach the track), its step
// buttons have no picture.
class VScrollableContainerTest : public WidgetTest {
protected:
    void SetUp() override { ASSERT_TRUE(thumb.init(16, 16)); }
    // A finished list of w x h with its inner container and, when asked, slider 1 (and
    // slider 2) built from the pictures.
    template <class T = VScrollableContainer>
    std::shared_ptr<Logged<T>> list(int32_t w, int32_t h, bool slider1 = true, bool slider2 = false) {
        auto l = widget<Logged<T>>(log, "LIST", 100, 50, w, h);
        auto inner = std::make_shared<InternalContainer>();
        inner->init();
        inner->setID("LIST:INTERNAL");
        l->add(inner);
        if (slider1) l->setThumb1(&thumb);
        if (slider2) l->setThumb2(&thumb);
        l->finish();
        return l;
    }
    std::shared_ptr<LogWidget> entry(const std::string& id, int32_t h, int32_t w = 150) {
        return widget<LogWidget>(log, id, 0, 0, w, h);
    }
    // Each entry as "ID@y" with its absolute y, in child order.
    static std::string ys(const VScrollableContainer& l) {
        std::string out;
        for (const auto& e : l.getInternalContainer()->getComponents())
            out += (out.empty() ? "" : " ") + e->getID().value_or("null") + "@" + std::to_string(e->getY());
        return out;
    }
    static std::string range(const VSlider& s) {
        return std::to_string(s.getStartRange()) + ".." + std::to_string(s.getEndRange());
    }

    vrk::ge::gui::JImage thumb;
};

// listboxAdd stacks entries from (0, 0) without gaps; the ranges follow the extent beyond
// one page (the list's height), and the fit leaves the scroll bar its width.
TEST_F(VScrollableContainerTest, StacksEntriesAndRangesFollowTheContent) {
    auto l = list(200, 100);
    auto screen = root({l});
    auto inner = l->getInternalContainer();
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(l->getSlider1(), nullptr);
    EXPECT_EQ(inner->getWidth(), 185);
    EXPECT_EQ(inner->getHeight(), 100);
    EXPECT_EQ(l->getSlider1()->getID(), "LIST:SLIDER1");
    EXPECT_EQ(l->getSlider1()->getLocalX(), 184);
    EXPECT_EQ(l->getSlider1()->getHeight(), 100);
    EXPECT_EQ(l->getSlider1()->getPageSize(), 100);
    EXPECT_EQ(l->getSlider1()->getNext()->getLocalY(), 84);

    l->listboxAdd(entry("A", 18));
    l->listboxAdd(entry("B", 30));
    EXPECT_EQ(ys(*l), "A@50 B@68");
    EXPECT_EQ(inner->getComponent("B")->getLocalY(), 18);
    EXPECT_FALSE(l->calcRanges());
    EXPECT_EQ(range(*l->getSlider1()), "0..0");
    // 250 pixels of entries: the range 0 to 150, whose end shows the last 100 pixels.
    l->removeAllScrollableComponents();
    for (int32_t i = 0; i < 10; ++i) l->listboxAdd(entry("E" + std::to_string(i), 25));
    EXPECT_TRUE(l->calcRanges());
    EXPECT_EQ(l->getMaxHeight(), 250);
    EXPECT_EQ(range(*l->getSlider1()), "0..150");
    l->updateSlider1Value(150);
    EXPECT_EQ(inner->getComponent("E9")->getY() + 25, 150);
    // 80 pixels fit: the range 0 to 0.
    l->removeAllScrollableComponents();
    for (int32_t i = 0; i < 4; ++i) l->listboxAdd(entry("F" + std::to_string(i), 20));
    EXPECT_FALSE(l->calcRanges());
    EXPECT_EQ(range(*l->getSlider1()), "0..0");
}

// Slider 1 scrolls the entries by the change of its value; slider 2 moves nothing.
TEST_F(VScrollableContainerTest, SliderMovesScrollTheEntries) {
    auto l = list(200, 100, true, true);
    auto screen = root({l});
    for (int32_t i = 0; i < 10; ++i) l->listboxAdd(entry("E" + std::to_string(i), 20));
    ASSERT_NE(l->getSlider2(), nullptr);
    EXPECT_FALSE(l->getSlider2()->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(l->getInternalContainer()->getHeight(), 85);
    regions();
    l->updateSlider1Value(36);
    EXPECT_EQ(ys(*l), "E0@14 E1@34 E2@54 E3@74 E4@94 E5@114 E6@134 E7@154 E8@174 E9@194");
    EXPECT_NE(regions().find("100,50,200,100"), std::string::npos);
    l->updateSlider1Value(18);
    EXPECT_EQ(l->getInternalContainer()->getComponent("E0")->getY(), 32);
    EXPECT_EQ(l->getSliderValue(), 18);
    l->getSlider2()->updateSliderValue(40);
    EXPECT_EQ(l->getInternalContainer()->getComponent("E0")->getY(), 32);
    EXPECT_EQ(l->getSliderValue(), 18);
    // The step buttons scroll by the increment.
    l->setSlider1Increment(20);
    Router router(db, screen);
    router.click(292, 142);
    EXPECT_EQ(l->getSliderValue(), 38);
    EXPECT_EQ(l->getInternalContainer()->getComponent("E0")->getY(), 12);
}

// An entry added while the list is scrolled joins the others at the offset, which stays,
// with the thumb at it.
TEST_F(VScrollableContainerTest, AddWhileScrolledKeepsTheOffset) {
    auto l = list(200, 100);
    auto screen = root({l});
    for (int32_t i = 0; i < 10; ++i) l->listboxAdd(entry("E" + std::to_string(i), 20));
    l->updateSlider1Value(40);
    l->listboxAdd(entry("NEW", 20));
    EXPECT_EQ(l->getSliderValue(), 40);
    EXPECT_EQ(l->getSlider1()->getValue(), 40);
    EXPECT_EQ(range(*l->getSlider1()), "0..120");
    EXPECT_EQ(l->getInternalContainer()->getComponent("E0")->getY(), 10);
    EXPECT_EQ(l->getInternalContainer()->getComponent("NEW")->getY(), 210);
    // The thumb stands where the offset puts it: 40 of 120 along its travel of 52 pixels.
    EXPECT_EQ(l->getSlider1()->getThumb()->getY(), 50 + 16 + 52 * 40 / 120);
    // Placing the screen again keeps the entries at the offset, and taking the relative
    // places from the absolute ones leaves them unscrolled.
    screen->calculateCoordinates(true);
    EXPECT_EQ(l->getInternalContainer()->getComponent("E0")->getY(), 10);
    screen->calculateCoordinates(false);
    EXPECT_EQ(l->getInternalContainer()->getComponent("NEW")->getLocalY(), 200);
    EXPECT_EQ(l->getInternalContainer()->getComponent("NEW")->getY(), 210);
}

// Emptying takes every entry out and brings the offset back to 0; refilling gives ranges
// from the new entries alone. Removing an entry at the end brings the offset back into the
// smaller range.
TEST_F(VScrollableContainerTest, EmptyingAndRemovingKeepTheOffsetInRange) {
    auto l = list(200, 100);
    auto screen = root({l});
    std::vector<std::shared_ptr<LogWidget>> old;
    for (int32_t i = 0; i < 40; ++i) {
        old.push_back(entry("OLD" + std::to_string(i), 20));
        l->listboxAdd(old.back());
    }
    l->updateSlider1Value(700);
    l->removeAllScrollableComponents();
    EXPECT_EQ(l->getInternalContainer()->getComponentCount(), 0);
    EXPECT_EQ(l->getSliderValue(), 0);
    EXPECT_EQ(range(*l->getSlider1()), "0..0");
    EXPECT_EQ(screen->componentAt(150, 60), l->getInternalContainer());
    for (int32_t i = 0; i < 3; ++i) l->listboxAdd(entry("N" + std::to_string(i), 50));
    EXPECT_EQ(range(*l->getSlider1()), "0..50");
    EXPECT_EQ(ys(*l), "N0@50 N1@100 N2@150");
    const auto children = l->getInternalContainer()->getChildren();
    EXPECT_EQ(children->drawnAt(2)->getID(), "N2");

    l->updateSlider1Value(50);
    l->remove(l->getInternalComponent("N2").get());
    EXPECT_EQ(range(*l->getSlider1()), "0..0");
    EXPECT_EQ(l->getSliderValue(), 0);
    EXPECT_EQ(ys(*l), "N0@50 N1@100");
    l->remove(old[0].get());  // a stranger
    EXPECT_EQ(l->getInternalContainer()->getComponentCount(), 2);
}

// An entry's click reaches the list's parent with the entry as source; a click on the scroll
// bar's track stays in the list.
TEST_F(VScrollableContainerTest, EntryClickReachesTheParent) {
    auto l = list(200, 100);
    auto screen = root({l});
    for (int32_t i = 0; i < 10; ++i) l->listboxAdd(entry("E" + std::to_string(i), 20));
    l->updateSlider1Value(30);
    Router router(db, screen);
    log.lines.clear();
    // Scrolled out of the inner container, an entry takes no clicks there.
    EXPECT_EQ(screen->componentAt(150, 45), screen);
    EXPECT_EQ(idOf(screen->componentAt(150, 55).get()), "E1");
    router.click(150, 75);   // E2, scrolled to 60..80
    router.click(292, 110);  // the track below the thumb: a page on
    EXPECT_EQ(l->getSliderValue(), 100);
    std::string heard;
    for (const std::string& line : log.lines)
        if (line.rfind("ROOT:SELECT", 0) == 0) heard += line + " ";
    EXPECT_EQ(heard, "ROOT:SELECT<E2 ");
}

// Structural children are the list's own: by the list's ID as prefix or the suffixes of the
// sliders and the inner container. Without an inner container, entries are refused.
TEST_F(VScrollableContainerTest, StructuralChildrenAndRefusedEntries) {
    auto bare = widget<Logged<VScrollableContainer>>(log, "LIST", 0, 0, 100, 100);
    auto title = entry("LIST:TITLE", 10);
    EXPECT_EQ(bare->add(title), 0);
    auto notInner = widget<LogContainer>(log, "X:INTERNAL", 0, 0, 10, 10);
    EXPECT_EQ(bare->add(notInner), 1);
    EXPECT_EQ(bare->getInternalContainer(), nullptr);
    {
        iotest::LogCapture capture;
        EXPECT_EQ(bare->add(entry("E", 10)), -1);
        bare->listboxAdd(entry("F", 10));
        EXPECT_EQ(capture.count("has no inner container"), 2);
    }
    EXPECT_EQ(bare->getComponentCount(), 2);
    auto slider = std::make_shared<VSlider>();
    slider->init();
    slider->setID("OTHER:SLIDER1");
    bare->add(slider);
    EXPECT_EQ(bare->getSlider1(), slider);
    bare->remove(slider.get());
    EXPECT_EQ(bare->getSlider1(), nullptr);
    EXPECT_FALSE(bare->calcRanges());
    EXPECT_FALSE(bare->setThumb1Viewable(&thumb));
    bare->updateSlider1Value(5);  // nothing without slider 1
}

// The record is the container's: read back, the list finds its sliders and inner container
// by ID, and the entries come back in the inner container.
TEST_F(VScrollableContainerTest, RecordBringsTheStructureBack) {
    auto l = list(200, 100);
    for (int32_t i = 0; i < 3; ++i) l->listboxAdd(entry("E" + std::to_string(i), 20));
    l->setThumb1Viewable(nullptr);  // the picture is not in the image registry
    const std::vector<uint8_t> record = recordOf(*l);
    auto read = widget<Logged<VScrollableContainer>>(log, "R", 0, 0, 0, 0);
    ASSERT_TRUE(readRecord(*read, record));
    EXPECT_EQ(recordOf(*read), record);
    ASSERT_NE(read->getSlider1(), nullptr);
    ASSERT_NE(read->getInternalContainer(), nullptr);
    EXPECT_EQ(read->getComponentCount(), 2);
    EXPECT_EQ(read->getInternalContainer()->getComponentCount(), 3);
    EXPECT_NE(read->getInternalComponent("E2"), nullptr);
    read->listboxAdd(entry("E3", 20));
    EXPECT_EQ(read->getInternalComponent("E3")->getLocalY(), 60);
}

// The dynamic list holds 500 lines: the 501st drops the first, the others move up by its
// height, and the newest is in view at the bottom with slider 1 at the end of its range.
TEST_F(VScrollableContainerTest, DynamicListDropsTheOldestAndShowsTheNewest) {
    auto chat = list<VDynamicScroll>(200, 100);
    auto screen = root({chat});
    for (int32_t i = 0; i < VDynamicScroll::CUTOFF; ++i)
        chat->listboxAdd(entry("L" + std::to_string(i), i % 2 ? 30 : 18));
    EXPECT_EQ(chat->getCutoff(), 500);
    const auto last = [&] { return chat->getLastAdded(); };
    EXPECT_EQ(last()->getY() + last()->getHeight(), 150);
    EXPECT_EQ(chat->getSlider1()->getValue(), chat->getSlider1()->getEndRange());
    EXPECT_EQ(chat->getInternalComponent("L1")->getLocalY(), 18);

    chat->listboxAdd(entry("NEW", 24));
    auto inner = chat->getInternalContainer();
    EXPECT_EQ(inner->getComponentCount(), 500);
    EXPECT_EQ(chat->getCutoff(), 500);
    EXPECT_EQ(chat->getInternalComponent("L0"), nullptr);
    EXPECT_EQ(chat->getInternalComponent("L1")->getLocalY(), 0);
    EXPECT_EQ(chat->getInternalComponent("L2")->getLocalY(), 30);
    EXPECT_EQ(inner->getComponents().back()->getID(), "NEW");
    EXPECT_EQ(last()->getLocalY(), 12000 - 18);  // all 500 lines, less the first
    EXPECT_EQ(last()->getY() + last()->getHeight(), 150);
    EXPECT_EQ(chat->getSlider1()->getValue(), chat->getSlider1()->getEndRange());

    chat->removeAllScrollableComponents();
    EXPECT_EQ(chat->getCutoff(), 0);
    chat->listboxAdd(entry("AGAIN", 18));
    EXPECT_EQ(chat->getCutoff(), 1);
    EXPECT_EQ(ys(*chat), "AGAIN@50");
}

// A dynamic list without slider 1 stacks its lines unscrolled; without an inner container it
// refuses them.
TEST_F(VScrollableContainerTest, DynamicListWithoutItsParts) {
    auto chat = list<VDynamicScroll>(200, 40, false);
    auto screen = root({chat});
    for (int32_t i = 0; i < 4; ++i) chat->listboxAdd(entry("L" + std::to_string(i), 18));
    EXPECT_EQ(ys(*chat), "L0@50 L1@68 L2@86 L3@104");
    EXPECT_EQ(chat->getSliderValue(), 0);

    auto bare = widget<Logged<VDynamicScroll>>(log, "CHAT", 0, 0, 100, 100);
    iotest::LogCapture capture;
    bare->listboxAdd(entry("L", 18));
    EXPECT_EQ(bare->getCutoff(), 0);
    EXPECT_EQ(bare->getLastAdded(), nullptr);
    EXPECT_EQ(capture.count("has no inner container"), 1);
}

}  // namespace
}  // namespace guitest
