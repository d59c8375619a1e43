#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TextTestSupport.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VMenu.h"

namespace guitest {
namespace {

using platform::Color;
using vrk::ge::gui::VButton;
using vrk::ge::gui::VMenu;

// A root that shows whether its extent stretches to its children.
class StretchRoot : public LogContainer {
public:
    bool stretches() const { return mStretchToChildren; }
};

// The menu "DEPT MENU" at (100, 50) with two text entries of 120 x 20 and a button of
// 100 x 30, on a screen.
class VMenuTest : public WidgetTest {
protected:
    void SetUp() override {
        menu = widget<Logged<VMenu>>(log, "DEPT MENU", 100, 50, 0, 0);
        first = textWidget(log, font, "A", 0, 0, 120, 20, VTextComponent::BACKGROUND_WITH_BORDER);
        second = textWidget(log, font, "B", 0, 0, 120, 20, VTextComponent::BACKGROUND_WITH_BORDER);
        third = widget<Logged<VButton>>(log, "C", 0, 0, 100, 30);
        for (const auto& e : std::initializer_list<std::shared_ptr<VComponent>>{first, second, third}) menu->add(e);
        menu->finish();
        screen = widget<StretchRoot>(log, "ROOT", 0, 0, 800, 600);
        screen->setDisplayBuffer(&db);
        screen->add(menu);
        screen->calculateCoordinates(true);
    }
    static std::string place(const VComponent& c) {
        return c.getID().value_or("null") + "@" + std::to_string(c.getX()) + "," + std::to_string(c.getY());
    }

    FixtureFont font;
    std::shared_ptr<Logged<VMenu>> menu;
    std::shared_ptr<Logged<VTextComponent>> first, second;
    std::shared_ptr<Logged<VButton>> third;
    std::shared_ptr<StretchRoot> screen;
};

// The entries stand in one column without gaps, named by index and menu ID; the menu is as
// wide as its first entry and as high as all of them. A first entry of width 0 leaves the
// width to the next.
TEST_F(VMenuTest, LaysOutAndNamesItsEntries) {
    EXPECT_EQ(place(*first) + " " + place(*second) + " " + place(*third),
              "0:DEPT MENU@100,50 1:DEPT MENU@100,70 2:DEPT MENU@100,90");
    EXPECT_EQ(menu->getWidth(), 120);
    EXPECT_EQ(menu->getHeight(), 70);
    EXPECT_EQ(menu->getComponent(1), second);
    EXPECT_EQ(menu->getComponent(3), nullptr);
    EXPECT_EQ(menu->toString(),
              "[vrk.ge.gui.VMenu] DEPT MENU\nvrk.ge.gui.VTextComponentvrk.ge.gui.VTextComponentvrk.ge.gui.VButton");
    first->setSize(0, 20);
    menu->finish();
    EXPECT_EQ(menu->getWidth(), 120);
    second->setSize(90, 20);
    menu->finish();
    EXPECT_EQ(menu->getWidth(), 90);
}

// A pick closes the menu, clears every highlight, keeps the entry and passes the entry's
// COMPONENT_SELECT to the parent, which is redrawn; the menu's rectangle is redrawn too,
// and the parent's extent no longer stretches to it.
TEST_F(VMenuTest, PickClosesAndPassesTheEntryOn) {
    VContainer::sendVisible(*menu, nullptr, true);
    EXPECT_TRUE(screen->stretches());
    first->setAttribute(VComponent::HIGHLIGHTED, true);
    second->setAttribute(VComponent::HIGHLIGHTED, true);
    Router router(db, screen);
    regions();
    log.lines.clear();
    router.click(150, 80);
    std::string heard;
    for (const std::string& line : log.lines)
        if (line.find("SELECT") != std::string::npos || line.find("VISIBLE") != std::string::npos) heard += line + " ";
    EXPECT_EQ(heard, "DEPT MENU:SELECT<1:DEPT MENU DEPT MENU:VISIBLE_OFF<DEPT MENU ROOT:SELECT<1:DEPT MENU ");
    EXPECT_FALSE(menu->getAttribute(VComponent::VISIBLE));
    EXPECT_FALSE(first->getAttribute(VComponent::HIGHLIGHTED));
    EXPECT_FALSE(second->getAttribute(VComponent::HIGHLIGHTED));
    EXPECT_EQ(menu->getSelectedComponent(), second);
    EXPECT_FALSE(screen->stretches());
    EXPECT_EQ(regions(), "0,0,800,600");
    // The pick stays across openings.
    VContainer::sendVisible(*menu, nullptr, true);
    EXPECT_EQ(menu->getSelectedComponent(), second);
}

// Hidden, the menu redraws its whole rectangle, also where it hangs out of a parent that
// clips it.
TEST_F(VMenuTest, HidingRedrawsBeyondTheParent) {
    auto panel = widget<LogContainer>(log, "PANEL", 100, 50, 60, 20, VComponent::CLIP_CHILDREN);
    screen->remove(menu.get());
    screen->add(panel);
    menu->setLocalLocation(0, 0);
    panel->add(menu);
    screen->calculateCoordinates(true);
    regions();
    menu->setVisible(false);
    EXPECT_EQ(regions(), "100,50,120,70");
}

// changeBorderColor reaches the text entries only.
TEST_F(VMenuTest, BorderColourOfTheTextEntries) {
    menu->changeBorderColor(Color(218, 151, 66));
    test::RecordingVRK2D g;
    second->drawDefault(g);
    EXPECT_EQ(g.take(),
              "setColor(255,255,255); fillRect(100,70,120,20); setColor(218,151,66); drawRect(100,70,119,19)");
}

}  // namespace
}  // namespace guitest
