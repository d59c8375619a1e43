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
#include "vrk/ge/gui/Audible.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/QLZMarquee.h"
#include "vrk/ge/gui/ResourceBuilder.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VRKSound.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VStaticText.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/SoundID.h"

namespace {

using platform::Color;
using vrk::ge::Mgr;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::VButton;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;

// A button's sound that writes down each play in the gallery's log and plays the real one.
class HeardSound : public vrk::ge::gui::Audible {
public:
    HeardSound(std::vector<std::string>& log, std::string button, vrk::ge::gui::Audible& sound)
        : mLog(log), mButton(std::move(button)), mSound(sound) {}
    void play(vrk::ge::gui::VRKAudio& audio, float volume, int32_t loops) override {
        mLog.push_back("click " + mButton);
        mSound.play(audio, volume, loops);
    }
    void stop(vrk::ge::gui::VRKAudio& audio) override { mSound.stop(audio); }
    float getDuration() override { return mSound.getDuration(); }
    bool isPlaying() override { return mSound.isPlaying(); }

private:
    std::vector<std::string>& mLog;
    std::string mButton;
    vrk::ge::gui::Audible& mSound;
};

// The gallery of buttons, labels and the ticker, read from its text form into the running
// game (whose settings give every button its click sound), shown in place of the main
// screen, and played with the mouse and the fake clock.
class WidgetGalleryScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.startedUp());
        std::ifstream source(test::testsPath("vrk/ge/gui/fixtures/widget_gallery.txt"));
        ASSERT_TRUE(source);
        gallery = std::dynamic_pointer_cast<guitest::ScreenSpy>(vrk::ge::gui::ResourceBuilder::parseTree(source, "gallery"));
        ASSERT_NE(gallery, nullptr);
        h.root()->add(gallery);
        h.root()->calculateCoordinates(true);
        for (const char* id : {"TOP_LEFT", "TOP_CENTRE", "TOP_RIGHT", "MIDDLE_LEFT", "MIDDLE_CENTRE", "MIDDLE_RIGHT",
                               "BOTTOM_LEFT", "BOTTOM_CENTRE", "BOTTOM_RIGHT", "UNJUSTIFIED", "SHADOW_1", "SHADOW_2"})
            gallery->getComponent(id)->setColor(Color(34, 40, 54));
        auto& sounds = *Mgr::getSoundMgr();
        click = sounds.getSound(vrk::ge::id::SoundID::BUTTON_CLICK);
        ASSERT_NE(click, nullptr);
        for (const auto& child : gallery->getComponents()) {
            auto* button = dynamic_cast<VButton*>(child.get());
            if (!button) continue;
            EXPECT_EQ(button->getAudible(), click) << button->toString();
            heard.push_back(std::make_unique<HeardSound>(gallery->heard, button->getID().value_or("?"), *click));
            button->setAudible(heard.back().get());
        }
        VContainer::sendVisible(*h.widget("MAIN"), nullptr, false);
        VContainer::sendVisible(*gallery, nullptr, true);
    }

    // The game screen's refill of the ticker: the round, one stock entry per corporation
    // and two headlines.
    void fillTicker() {
        auto& ticker = dynamic_cast<vrk::ge::gui::QLZMarquee&>(*gallery->getComponent("MARQUEE"));
        auto& fonts = *Mgr::getFontMgr();
        const auto label = [&](const std::string& text, int32_t color) {
            auto l = std::make_shared<vrk::ge::gui::VStaticText>();
            l->init();
            l->setFont(fonts.get(vrk::ge::id::FontID::ARIAL_BOLD_12));
            l->setText(text);
            l->setTextColor(vrk::ge::id::GameColor::get(color));
            l->autosize(0, 0, 0, 4);
            return l;
        };
        const auto headline = [&](const std::string& text) {
            auto t = std::make_shared<vrk::ge::gui::VTextComponent>();
            t->init();
            t->setFont(fonts.get(vrk::ge::id::FontID::ARIAL_12));
            t->setStyle(vrk::ge::gui::VTextComponent::NO_BACKGROUND | vrk::ge::gui::VTextComponent::CENTER_X);
            t->setTextColor(Color(226, 232, 244));
            t->setSize(600, 20);
            t->setText(text);
            return t;
        };
        using vrk::ge::id::GameColorID;
        ticker.stop();
        ticker.setRoundText(label("ROUND 3", GameColorID::WHITE));
        ticker.addStockText(label("RED 41.50", GameColorID::RED));
        ticker.addStockText(label("BLU 38.25", GameColorID::BLUE));
        ticker.addStockText(label("GRN 12.00", GameColorID::GREEN));
        ticker.addHeadlineText(headline("First headline: a merger shakes the market"));
        ticker.addHeadlineText(headline("Second headline: a lawsuit is filed"));
        ticker.start();
    }

    test::ScreenHarness h{{"-sound_enabled", "true"}};
    std::shared_ptr<guitest::ScreenSpy> gallery;
    vrk::ge::gui::Audible* click = nullptr;
    std::vector<std::unique_ptr<HeardSound>> heard;
};

// The gallery at rest, then played: the mouse over a lit button, a radio group, a check
// box, a sticky toggle, a drawn radio pair, a disabled button, a transparent corner, a
// blinking button and a button held down while a headline slides into the ticker. Each
// click's selection, press and sound reach the screen; the disabled button and the miss
// make none.
TEST_F(WidgetGalleryScreenTest, ButtonsLabelsAndTickerPlayedWithTheMouseAndTheClock) {
    fillTicker();
    h.moveTo(88, 63);  // over OK: lit
    h.run(500);        // the stock picture slides in over itself and rests
    EXPECT_EQ(h.visibleScreen(), "GALLERY");
    EXPECT_TRUE(h.matchesGolden("vrk/ge/gui/golden/gallery_rest.png"));

    ASSERT_TRUE(h.click("NORMAL"));
    ASSERT_TRUE(h.click("HARD"));
    h.click(40, 130);  // NEXT's transparent corner: the screen itself
    ASSERT_TRUE(h.click("SOUND"));
    ASSERT_TRUE(h.click("STICKY"));
    ASSERT_TRUE(h.click("RIGHT"));
    // The gallery's own CANCEL and ticker: the game screen has widgets of those IDs too.
    const auto cancel = gallery->getComponent("CANCEL");
    ASSERT_NE(cancel, nullptr);
    h.click(cancel->getX() + cancel->getWidth() / 2, cancel->getY() + cancel->getHeight() / 2);
    gallery->sendEventToChild("NEXT", UIEvent::TURN_BLINK_ON, 0);
    h.moveTo(88, 63);
    EXPECT_EQ(gallery->take(),
              "over OK, off OK, over NORMAL, press NORMAL, click NORMAL, select NORMAL, off NORMAL, over HARD, "
              "press HARD, click HARD, select HARD, off HARD, over SOUND, press SOUND, click SOUND, select SOUND, "
              "off SOUND, over STICKY, press STICKY, click STICKY, select STICKY, off STICKY, over RIGHT, "
              "press RIGHT, click RIGHT, select RIGHT, off RIGHT, over CANCEL, off CANCEL, over OK");
    const auto state = [&](const char* id) { return std::dynamic_pointer_cast<VButton>(h.widget(id))->getState(); };
    EXPECT_EQ(state("EASY"), VButton::STATE_NORMAL);
    EXPECT_EQ(state("NORMAL"), VButton::STATE_NORMAL);
    EXPECT_EQ(state("HARD"), VButton::STATE_PRESSED);
    EXPECT_EQ(state("LEFT"), VButton::STATE_NORMAL);
    EXPECT_EQ(state("OK"), VButton::STATE_HIGHLIGHTED);

    // Five seconds on, the first headline slides in (shown at its third step); the blinking
    // button shows its blink cel every other 400 ms, and a plain button is held down.
    auto& ticker = dynamic_cast<vrk::ge::gui::QLZMarquee&>(*gallery->getComponent("MARQUEE"));
    h.run(4500);
    h.press(280, 63);
    for (int32_t i = 0; i < 40 && ticker.getCurrentSlideFrame() != 3; ++i) h.runPass();
    EXPECT_EQ(ticker.getCurrentSlideX(), 320);
    EXPECT_EQ(gallery->take(), "off OK, over PLAIN, press PLAIN");
    EXPECT_TRUE(h.matchesGolden("vrk/ge/gui/golden/gallery_played.png"));
    h.release(280, 63);
    h.run(50);
    EXPECT_EQ(gallery->take(), "click PLAIN, select PLAIN");
}

}  // namespace
