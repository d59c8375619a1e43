#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ScreenSpy.h"
#include "support/Golden.h"
#include "support/RecordingVRK2D.h"
#include "support/ScreenHarness.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/InternalContainer.h"
#include "vrk/ge/gui/ResourceBuilder.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VDynamicScroll.h"
#include "vrk/ge/gui/VMenu.h"
#include "vrk/ge/gui/VScrollText.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VSlider.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"

namespace {

using platform::Color;
using vrk::ge::Mgr;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;
using vrk::ge::gui::VTextComponent;
using vrk::ge::id::GameColor;
using vrk::ge::id::GameColorID;

const Color kPanel(34, 40, 54);
const Color kLight(226, 232, 244);

// The screen read from its text form into the running game, shown in place of the main
// screen, its lists filled and its text widgets coloured as a screen does it in its set-up.
class ScrollingWidgetsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.startedUp());
        std::ifstream source(test::testsPath("vrk/ge/gui/fixtures/scrolling_widgets.txt"));
        ASSERT_TRUE(source);
        screen = std::dynamic_pointer_cast<guitest::ScreenSpy>(vrk::ge::gui::ResourceBuilder::parseTree(source, "scrolling"));
        ASSERT_NE(screen, nullptr);
        screen->noted = {UIEvent::COMPONENT_SELECT, UIEvent::SLIDER_MOVED};
        h.root()->add(screen);
        h.root()->calculateCoordinates(true);
        list = std::dynamic_pointer_cast<vrk::ge::gui::VScrollableContainer>(screen->getComponent("LIST"));
        chat = std::dynamic_pointer_cast<vrk::ge::gui::VDynamicScroll>(screen->getComponent("CHAT"));
        volume = std::dynamic_pointer_cast<vrk::ge::gui::VSlider>(screen->getComponent("VOLUME"));
        menu = std::dynamic_pointer_cast<vrk::ge::gui::VMenu>(screen->getComponent("DEPT MENU"));
        name = std::dynamic_pointer_cast<vrk::ge::gui::VScrollText>(screen->getComponent("NAME"));
        ASSERT_TRUE(list && chat && volume && menu && name);

        for (auto* l : {list.get(), static_cast<vrk::ge::gui::VScrollableContainer*>(chat.get())}) {
            l->setSlider1BackgroundColor(GameColor::get(GameColorID::BLACK));
            l->setSlider1BorderColor(GameColor::get(GameColorID::SHELL_DARK_ORANGE));
        }
        list->setSlider1Increment(20);
        list->updateSlider1Value(0);
        list->removeAllScrollableComponents();
        for (int32_t i = 1; i <= 12; ++i)
            list->listboxAdd(line("SCENARIO " + std::to_string(i), "Scenario " + std::to_string(i), 220, 20, kLight));
        chat->setSlider1Increment(18);
        static const char* const kLines[] = {"Ann: ready when you are", "Bo: one more minute", "Cy: which scenario?",
                                             "Ann: the second one",     "Bo: fine by me",      "Cy: let us start"};
        for (int32_t i = 0; i < 14; ++i)
            chat->listboxAdd(line("LINE " + std::to_string(i), kLines[i % 6], 260, 18, GameColor::get(i % 3)));

        for (int32_t i = 0; i < 4; ++i) {
            auto& entry = dynamic_cast<VTextComponent&>(*menu->getComponent(i));
            entry.setBackgroundColor(kPanel);
            entry.setTextColor(kLight);
            entry.setHighlightColor(GameColor::get(GameColorID::SHELL_ORANGE));
        }
        menu->changeBorderColor(GameColor::get(GameColorID::SHELL_TEXT_DARK));
        name->setBackgroundColor(GameColor::get(GameColorID::BLACK));
        name->setBorderColor(GameColor::get(GameColorID::SHELL_TEXT));
        name->setTextColor(kLight);
        name->setHighlightColor(kLight);

        VContainer::sendVisible(*h.widget("MAIN"), nullptr, false);
        VContainer::sendVisible(*screen, nullptr, true);
        menu->setVisible(true);
    }

    // A line of a list: a text without background, in the colour, highlighted in orange
    // under the mouse.
    std::shared_ptr<VTextComponent> line(const std::string& id, const std::string& text, int32_t w, int32_t hgt,
                                         Color color) {
        auto t = std::make_shared<VTextComponent>();
        t->init();
        t->setID(id);
        t->setFont(Mgr::getFontMgr()->get(vrk::ge::id::FontID::ARIAL_12));
        t->setStyle(VTextComponent::NO_BACKGROUND | VTextComponent::HIGHLIGHT_ON_MOUSE_MOVE);
        t->setTextColor(color);
        t->setHighlightColor(GameColor::get(GameColorID::SHELL_ORANGE));
        t->setSize(w, hgt);
        t->setText(text);
        return t;
    }
    int32_t entryY(const std::string& id) const { return list->getInternalComponent(id)->getY(); }

    test::ScreenHarness h;
    std::shared_ptr<guitest::ScreenSpy> screen;
    std::shared_ptr<vrk::ge::gui::VScrollableContainer> list;
    std::shared_ptr<vrk::ge::gui::VDynamicScroll> chat;
    std::shared_ptr<vrk::ge::gui::VSlider> volume;
    std::shared_ptr<vrk::ge::gui::VMenu> menu;
    std::shared_ptr<vrk::ge::gui::VScrollText> name;
};

// At rest: the list from its top, the chat at its newest line, the volume at half, the menu
// open. Then played with the mouse and the keyboard: the list's thumb dragged and its arrow
// clicked, an entry picked, the volume dragged and paged, a department picked from the
// menu (which closes), a name typed past the field's width and corrected, and one more chat
// line.
TEST_F(ScrollingWidgetsScreenTest, ListsSliderMenuAndFieldPlayedWithMouseAndKeys) {
    h.run(100);
    EXPECT_EQ(h.visibleScreen(), "SCROLLING");
    EXPECT_EQ(list->getSliderValue(), 0);
    EXPECT_EQ(chat->getSliderValue(), 14 * 18 - 160);
    EXPECT_EQ(volume->getValue(), 50);
    EXPECT_EQ(menu->getHeight(), 80);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/gui/golden/scrolling_rest.png"));
    screen->take();

    // The list (240 pixels of entries in 160: the range 0 to 80): its thumb, at the top of
    // its travel of 112 pixels, dragged down by a quarter of it, then the down arrow clicked.
    auto thumb = list->getSlider1()->getThumb();
    ASSERT_EQ(thumb->getY(), 70 + 16);
    h.drag(272, 94, 272, 94 + 28);
    EXPECT_EQ(list->getSliderValue(), 20);
    EXPECT_EQ(entryY("SCENARIO 1"), 70 - 20);
    h.click(272, 222);
    EXPECT_EQ(list->getSliderValue(), 40);
    EXPECT_EQ(entryY("SCENARIO 4"), 70 + 60 - 40);
    h.click(100, 70 + 4 * 20 - 40 + 10);  // SCENARIO 5
    EXPECT_EQ(screen->take(), "select SCENARIO 5");

    // The volume: its thumb dragged to 75, then a click on the groove before it pages back.
    h.drag(40 + 8 + 72, 298, 40 + 8 + 108, 298, 3);
    EXPECT_EQ(volume->getValue(), 75);
    h.click(60, 298);
    EXPECT_EQ(volume->getValue(), 65);
    EXPECT_EQ(screen->take(),
              "moved VOLUME 58, moved VOLUME 58, moved VOLUME 67, moved VOLUME 67, moved VOLUME 75, moved VOLUME 75, "
              "moved VOLUME 65, select VOLUME");

    // The menu: the mouse over Legal lights it, a click picks it and closes the menu.
    h.moveTo(380, 340);
    EXPECT_TRUE(menu->getComponent(2)->getAttribute(VComponent::HIGHLIGHTED));
    h.click(380, 340);
    EXPECT_FALSE(menu->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(menu->getSelectedComponent(), menu->getComponent(2));
    EXPECT_EQ(screen->take(), "select 2:DEPT MENU");

    // The field: a long name scrolls and stops at the field's 40 characters; three
    // Backspaces and a refused line feed; then one more line of chat.
    h.click(120, 371);
    EXPECT_EQ(screen->take(), "select NAME");
    h.type("Cassandra Nightingale of the Northern Holdings");
    EXPECT_EQ(name->getText(), "Cassandra Nightingale of the Northern Ho");
    h.key(SDLK_BACKSPACE);
    h.key(SDLK_BACKSPACE);
    h.key(SDLK_BACKSPACE);
    h.type("\n");
    EXPECT_EQ(name->getText(), "Cassandra Nightingale of the Northern");
    EXPECT_GT(name->getStartIndex(), 0);
    chat->listboxAdd(line("LINE 14", "Ann: Legal it is", 260, 18, GameColor::get(GameColorID::SHELL_ORANGE)));
    EXPECT_EQ(chat->getSliderValue(), 15 * 18 - 160);
    h.moveTo(700, 500);
    h.run(100);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/gui/golden/scrolling_played.png"));
}

}  // namespace
