#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "TextTestSupport.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ResourceParseException.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/Viewable.h"

namespace guitest {
namespace {

using platform::Color;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::VButton;

// A picture of five cels that writes down the cel it draws and the points it is asked
// about; in each cel only the left half is opaque.
struct CelPicture : vrk::ge::gui::Viewable {
    void draw(vrk::ge::gui::VRK2D&, int32_t x, int32_t y, int32_t, int32_t cel) override {
        drawn.push_back("cel" + std::to_string(cel) + "@" + std::to_string(x) + "," + std::to_string(y));
    }
    void setCelCount(int32_t, int32_t) override {}
    int32_t getCelCount() const override { return 5; }
    bool contains(int32_t x, int32_t y) override { return contains(x, y, 0, 0); }
    bool contains(int32_t x, int32_t y, int32_t, int32_t cel) override {
        asked.push_back(std::to_string(x) + "," + std::to_string(y) + " cel" + std::to_string(cel));
        return x >= 0 && x < 40 && y >= 0 && y < 20;
    }
    int32_t getWidth() const override { return 80; }
    int32_t getHeight() const override { return 20; }
    std::string take() { return test::takeJoined(drawn, " ") + test::takeJoined(asked, " "); }
    std::vector<std::string> drawn, asked;
};

// Buttons of the fixture font (6 pixels a letter, 10 high) at (100, 50), 80 x 20, on a
// screen; a registry for the clock (driven by hand) and the settings, and the display
// buffer's audio device on SDL's dummy driver.
class VButtonTest : public WidgetTest {
protected:
    void SetUp() override {
        test::useAudioDriver("dummy");
        vrk::ge::Mgr::create();  // the clock thread is not started: runPass drives it
        db.initAudio();
    }
    void TearDown() override { vrk::ge::Mgr::destroy(); }
    static vrk::ge::ClockMgr& clock() { return *vrk::ge::Mgr::getClockMgr(); }

    std::shared_ptr<Logged<VButton>> button(const std::string& id, int32_t style = 0, int32_t x = 100) {
        auto b = widget<Logged<VButton>>(log, id, x, 50, 80, 20);
        b->setFont(&font);
        b->setStyle(style);
        b->setMainText("Main");
        b->setSecondText("Up");
        b->setAudible(&click);
        b->finish();
        return b;
    }
    // The caption and colour calls of drawing the button.
    std::string caption(VButton& b) {
        g.clear();
        b.drawPostViewable(g);
        return textCalls(g);
    }
    void send(VComponent& w, int32_t id, int32_t value = 0) {
        auto e = UIEvent::create(&db, id, value);
        w.processEventFromParent(*e);
        e->destroy();
    }

    FixtureFont font;
    soundtest::RecordingAudible click;
    test::RecordingVRK2D g;
};

// A disabled button takes neither press nor release (no sound, no events) but still
// reports the mouse; enabled, the same clicks press, select and click.
TEST_F(VButtonTest, DisabledButtonIsSilentButReportsTheMouse) {
    auto b = button("B");
    auto screen = root({b});
    Router router(db, screen);
    b->setAttribute(VComponent::ENABLED, false);
    EXPECT_EQ(b->getState(), VButton::STATE_DISABLED);
    log.take();
    router.click(110, 55);
    router.move(10, 10);
    EXPECT_EQ(log.take(), "ROOT:OVER<B B:pressed B:released ROOT:OFF<B");
    EXPECT_EQ(click.take(), "");

    b->setAttribute(VComponent::ENABLED, true);
    router.click(110, 55);
    EXPECT_EQ(log.take(), "ROOT:OVER<B B:pressed ROOT:2<B B:released ROOT:SELECT<B");
    EXPECT_EQ(click.take(), "play 1 1");
    EXPECT_EQ(b->getState(), VButton::STATE_NORMAL);
    EXPECT_FALSE(b->getAttribute(VComponent::PRESSED));
}

// A right press reports COMPONENT_PRESSED but leaves PRESSED clear; a plain press shows
// the pressed state until the release.
TEST_F(VButtonTest, RightPressReportsWithoutPressing) {
    auto b = button("B");
    auto screen = root({b});
    log.take();
    b->mousePressed(platform::MouseEvent(platform::MouseEvent::MOUSE_PRESSED, 110, 55, platform::InputEvent::META_MASK));
    EXPECT_EQ(log.take(), "B:pressed ROOT:2<B");
    EXPECT_FALSE(b->getAttribute(VComponent::PRESSED));
    EXPECT_EQ(b->getState(), VButton::STATE_NORMAL);
    b->mousePressed(platform::MouseEvent(platform::MouseEvent::MOUSE_PRESSED, 110, 55));
    EXPECT_EQ(b->getState(), VButton::STATE_PRESSED);
}

// A toggle flips on each release; while it is up it shows its second caption.
TEST_F(VButtonTest, ToggleClickedTwiceShowsBothCaptions) {
    auto b = button("T", VButton::BUTTON_TOGGLE);
    b->setPressedColor(Color(0, 0, 200));
    auto screen = root({b});
    Router router(db, screen);
    EXPECT_EQ(caption(*b), "setColor(255,255,255); drawString(Up,134,63)");
    router.click(110, 55);
    EXPECT_EQ(b->getState(), VButton::STATE_PRESSED);
    // Still PRESSED from the press while the mouse stays over it.
    EXPECT_EQ(caption(*b), "setColor(0,0,200); drawString(Main,128,63)");
    router.move(10, 10);
    EXPECT_EQ(caption(*b), "setColor(0,0,200); drawString(Main,128,63)");
    router.click(110, 55);
    EXPECT_EQ(b->getState(), VButton::STATE_NORMAL);
    EXPECT_FALSE(b->getAttribute(VComponent::PRESSED));
    EXPECT_EQ(caption(*b), "setColor(255,255,255); drawString(Up,134,63)");
}

// Toggle radio buttons of one group: a click puts one down, a second click keeps it down,
// a click on another pops it up.
TEST_F(VButtonTest, RadioGroupKeepsOneDown) {
    const int32_t group = DisplayBuffer::addSelectedObject(std::make_shared<VComponent>());
    auto a = button("A", VButton::BUTTON_TOGGLE | VButton::BUTTON_RADIO, 100);
    auto b = button("B", VButton::BUTTON_TOGGLE | VButton::BUTTON_RADIO, 200);
    a->setSelectedObjectIndex(group);
    b->setSelectedObjectIndex(group);
    auto screen = root({a, b});
    Router router(db, screen);
    const auto states = [&] { return std::to_string(a->getState()) + std::to_string(b->getState()); };
    router.click(110, 55);
    EXPECT_EQ(states(), "10");
    EXPECT_EQ(slotID(group), "A");
    router.click(110, 55);
    EXPECT_EQ(states(), "10");
    EXPECT_FALSE(a->getAttribute(VComponent::PRESSED));
    router.click(210, 55);
    EXPECT_EQ(states(), "01");
    EXPECT_EQ(slotID(group), "B");
    // A radio button without a group's slot acts as a plain toggle.
    auto lone = button("L", VButton::BUTTON_TOGGLE | VButton::BUTTON_RADIO, 300);
    screen->add(lone);
    screen->calculateCoordinates(true);
    router.click(310, 55);
    EXPECT_EQ(lone->getState(), VButton::STATE_PRESSED);
}

// Turning ENABLED off shows the disabled cel and caption colour on a plain button; a toggle
// keeps its state and only takes the colour.
TEST_F(VButtonTest, DisablingAPlainAndAToggleButton) {
    struct Case {
        int32_t style;
        int32_t stateBefore, stateAfter;
        const char* cel;
    };
    for (const Case& c : {Case{0, VButton::STATE_NORMAL, VButton::STATE_DISABLED, "cel3@100,50"},
                          Case{VButton::BUTTON_TOGGLE, VButton::STATE_PRESSED, VButton::STATE_PRESSED, "cel1@100,50"}}) {
        SCOPED_TRACE(c.style);
        CelPicture picture;
        auto b = button("B", c.style);
        b->setViewable(&picture);
        b->setTextColor(Color(200, 100, 50));
        b->setState(c.stateBefore);
        auto screen = root({b});
        send(*b, UIEvent::SET_ATTRIBUTE_OFF, VComponent::ENABLED);
        EXPECT_EQ(b->getState(), c.stateAfter);
        g.clear();
        b->drawViewable(g);
        EXPECT_EQ(picture.take(), c.cel);
        EXPECT_EQ(caption(*b).substr(0, 19), "setColor(140,70,35)");
    }
}

// TURN_BLINK_ON on a BUTTON_BLINK button: the clock ticks it every 400 ms and the blink
// cel alternates with the state's; TURN_BLINK_OFF, a removal and freeing it each take it
// off the clock. Without BUTTON_BLINK both events do nothing.
TEST_F(VButtonTest, BlinkingFollowsTheClockUntilTurnedOffRemovedOrFreed) {
    CelPicture picture;
    auto plain = button("P");
    auto b = button("B", VButton::BUTTON_BLINK);
    b->setViewable(&picture);
    auto screen = root({plain, b});
    send(*plain, UIEvent::TURN_BLINK_ON);
    EXPECT_FALSE(plain->isBlinking());
    EXPECT_FALSE(clock().isRegistered(plain.get()));

    send(*b, UIEvent::TURN_BLINK_ON);
    ASSERT_TRUE(clock().isRegistered(b.get()));
    std::string cels;
    for (int64_t t = 1000; t <= 2200; t += 200) {
        clock().runPass(t);
        b->drawViewable(g);
        cels += picture.take().substr(0, 4) + " ";
    }
    // On from the event, then flipped by the ticks at 1000, 1400, 1800 and 2200.
    EXPECT_EQ(cels, "cel0 cel0 cel4 cel4 cel0 cel0 cel4 ");
    send(*b, UIEvent::TURN_BLINK_OFF);
    EXPECT_FALSE(clock().isRegistered(b.get()));
    EXPECT_FALSE(b->isBlinkOn());

    send(*b, UIEvent::TURN_BLINK_ON);
    screen->remove(b.get());
    EXPECT_FALSE(clock().isRegistered(b.get()));
    EXPECT_FALSE(b->isBlinking());
    screen->add(b);
    send(*b, UIEvent::TURN_BLINK_ON);
    VButton* gone = b.get();
    screen->removeAll();
    EXPECT_FALSE(clock().isRegistered(gone));
    send(*b, UIEvent::TURN_BLINK_ON);
    b.reset();
    EXPECT_FALSE(clock().isRegistered(gone));
    clock().runPass(5000);
}

// The hit test: the whole rectangle for a label button, the picture's pixel test at the
// state's cel (local point) otherwise, nothing while dragged.
TEST_F(VButtonTest, ClickOnATransparentPixelMisses) {
    CelPicture picture;
    auto b = button("B");
    b->setViewable(&picture);
    auto screen = root({b});
    b->setState(VButton::STATE_HIGHLIGHTED);
    EXPECT_EQ(screen->componentAt(110, 55), b);
    EXPECT_EQ(screen->componentAt(150, 55), screen);
    EXPECT_EQ(picture.take(), "10,5 cel2 50,5 cel2");
    Router router(db, screen);
    log.take();
    router.click(150, 55);
    EXPECT_EQ(log.take(), "ROOT:pressed ROOT:released");
    picture.take();
    b->setStyle(VButton::TEXT_AS_LABEL);
    EXPECT_EQ(screen->componentAt(150, 55), b);
    EXPECT_EQ(picture.take(), "");
    b->setAttribute(VComponent::DRAGGED, true);
    EXPECT_EQ(screen->componentAt(110, 55), screen);
}

// finish sizes a NO_BACKGROUND button to its wider caption and the font, takes the
// configured click sound and derives the disabled colour; a label button makes room for
// its caption beside the image and keeps that size when resized again.
TEST_F(VButtonTest, FinishSizesTakesTheClickSoundAndDerivesTheDisabledColour) {
    auto sound = std::make_shared<soundtest::FakeSound>();
    auto& sounds = *vrk::ge::Mgr::getSoundMgr();
    ASSERT_TRUE(sounds.registerSound(sound, "BUTTON_CLICK", sounds.size()));
    vrk::ge::Mgr::getSessionMgr()->putParameter("default_button_click", std::string("BUTTON_CLICK"));

    auto b = widget<Logged<VButton>>(log, "B", 0, 0, 0, 0);
    b->setFont(&font);
    b->setStyle(VButton::NO_BACKGROUND);
    b->setMainText("ab");
    b->setSecondText("abcd");
    b->finish();
    EXPECT_EQ(b->getWidth(), 24);
    EXPECT_EQ(b->getHeight(), 10);
    EXPECT_EQ(b->getAudible(), sound.get());
    b->setAttribute(VComponent::ENABLED, false);
    EXPECT_EQ(caption(*b), "setColor(178,178,178); drawString(ab,6,8)");

    vrk::ge::Mgr::getSessionMgr()->putParameter("default_button_click", std::string("NO_SUCH_SOUND"));
    auto label = widget<Logged<VButton>>(log, "L", 0, 0, 30, 20);
    label->setFont(&font);
    label->setStyle(VButton::TEXT_AS_LABEL);
    label->setMainText("abc");
    label->finish();
    EXPECT_EQ(label->getAudible(), nullptr);
    EXPECT_EQ(label->getLabelWidth(), 18);
    EXPECT_EQ(label->getWidth(), 30 + 3 + 18);
    label->resize();
    EXPECT_EQ(label->getWidth(), 51);
    EXPECT_EQ(caption(*label), "setColor(255,255,255); drawString(abc,33,13)");
    // Without captions a label button keeps its image's width, however often resized.
    auto bare = widget<Logged<VButton>>(log, "E", 0, 0, 30, 20);
    bare->setStyle(VButton::TEXT_AS_LABEL);
    bare->resize();
    bare->resize();
    EXPECT_EQ(bare->getWidth(), 30);
}

// The faces of the drawn button: raised, sunken while PRESSED or as a sticky toggle that is
// down, a brighter face for a radio toggle that is down; nothing without background.
TEST_F(VButtonTest, DrawnFaces) {
    struct Case {
        int32_t style;
        int32_t state;
        bool pressed;
        const char* calls;
    };
    const int32_t toggle = VButton::BUTTON_TOGGLE;
    for (const Case& c : {
             Case{0, 0, false, "setColor(192,192,192); setOpacity(60); fill3DRect(100,50,80,20,true); setOpacity(100)"},
             Case{0, 1, true, "setColor(192,192,192); setOpacity(60); fill3DRect(100,50,80,20,false); setOpacity(100)"},
             Case{toggle | VButton::BUTTON_STICKY, 1, false,
                  "setColor(192,192,192); setOpacity(60); fill3DRect(100,50,80,20,false); setOpacity(100)"},
             Case{toggle | VButton::BUTTON_RADIO, 1, false,
                  "setColor(255,255,255); setOpacity(60); fill3DRect(100,50,80,20,true); setOpacity(100)"},
             Case{VButton::NO_BACKGROUND, 0, false, ""},
         }) {
        SCOPED_TRACE(c.calls);
        auto b = button("B", c.style);
        b->calculateCoordinates(true);
        b->parseResourceLine(".set_opacity 60");
        b->setAttribute(VComponent::PRESSED, c.pressed);
        b->setState(c.state);
        g.clear();
        b->drawViewable(g);
        EXPECT_EQ(g.take(), c.calls);
    }
}

// Captions: shadow first, the colour of the state, and the hot key underlined only when
// its index is inside the caption.
TEST_F(VButtonTest, CaptionShadowColoursAndHotKey) {
    struct Case {
        int32_t style, attributes, state, hotkeyIndex;
        const char* calls;
    };
    const int32_t radio = VButton::BUTTON_TOGGLE | VButton::BUTTON_RADIO;
    for (const Case& c : {
             Case{VButton::DROP_SHADOW_2, 0, 0, 1,
                  "setColor(0,0,0); drawString(Main,130,65); setColor(1,1,1); drawString(Main,128,63); "
                  "drawLine(134,64,140,64)"},
             Case{0, VComponent::HIGHLIGHTED, 0, -1, "setColor(2,2,2); drawString(Main,128,63)"},
             Case{0, VComponent::PRESSED | VComponent::HIGHLIGHTED, 0, 4, "setColor(3,3,3); drawString(Main,128,63)"},
             Case{radio, 0, 1, 99, "setColor(2,2,2); drawString(Main,128,63)"},
             Case{VButton::BUTTON_TOGGLE, 0, 1, -7, "setColor(3,3,3); drawString(Main,128,63)"},
             Case{VButton::EMPTY, 0, 0, 0, ""},
         }) {
        SCOPED_TRACE(c.calls);
        auto b = button("B", c.style);
        b->calculateCoordinates(true);
        b->setTextColor(Color(1, 1, 1));
        b->setHighlightColor(Color(2, 2, 2));
        b->setPressedColor(Color(3, 3, 3));
        b->setHotkey(u'a', c.hotkeyIndex);
        b->setAttribute(c.attributes, true);
        b->setState(c.state);
        EXPECT_EQ(caption(*b), c.calls);
    }
    // Without a font there is no caption (and no failure).
    auto b = button("B");
    b->setFont(nullptr);
    g.clear();
    b->drawPostViewable(g);
    EXPECT_EQ(g.take(), "");
}

// SET_TEXT changes the main caption without a redraw; a target mark presses a selected
// button and is taken back.
TEST_F(VButtonTest, SetTextAndTargetMark) {
    auto b = button("B");
    auto screen = root({b});
    regions();
    auto e = UIEvent::create(&db, UIEvent::SET_TEXT, "Other");
    EXPECT_FALSE(b->processEventFromParent(*e));
    e->destroy();
    EXPECT_EQ(b->getMainText(), "Other");
    EXPECT_EQ(regions(), "none");
    b->notifyTargetChild(true);
    EXPECT_FALSE(b->getAttribute(VComponent::PRESSED));
    b->setAttribute(VComponent::SELECTED, true);
    b->notifyTargetChild(true);
    EXPECT_EQ(b->getState(), VButton::STATE_PRESSED);
    b->notifyTargetChild(false);
    EXPECT_EQ(b->getState(), VButton::STATE_NORMAL);
    EXPECT_EQ(regions(), "100,50,80,20");
}

// The mouse over a HIGHLIGHT_ON_MOUSE_MOVE button highlights it, and over a button held
// down (SELECTED) presses it; leaving undoes both.
TEST_F(VButtonTest, MouseOverHighlightsAndLeavingReleases) {
    auto b = button("B", VButton::HIGHLIGHT_ON_MOUSE_MOVE);
    auto screen = root({b});
    Router router(db, screen);
    router.move(110, 55);
    EXPECT_EQ(b->getState(), VButton::STATE_HIGHLIGHTED);
    router.move(10, 10);
    EXPECT_EQ(b->getState(), VButton::STATE_NORMAL);
    router.press(110, 55);
    router.move(10, 10);
    EXPECT_FALSE(b->getAttribute(VComponent::SELECTED | VComponent::PRESSED));
    EXPECT_EQ(b->getState(), VButton::STATE_NORMAL);
    router.move(110, 55);
    EXPECT_EQ(b->getState(), VButton::STATE_HIGHLIGHTED);
}

// A record writes, reads and writes again byte for byte; a copy writes the same record; a
// font id the registry lacks takes font 0; a record cut short fails the stream.
TEST_F(VButtonTest, RecordsRoundTripAndCopy) {
    auto& fonts = *vrk::ge::Mgr::getFontMgr();
    for (const char* key : {"F0", "F1"}) ASSERT_TRUE(fonts.registerFont(std::make_unique<FixtureFont>(), key, fonts.size()));
    auto b = button("B", VButton::BUTTON_TOGGLE | VButton::DROP_SHADOW_1 | VButton::COOL_BACKGROUND);
    b->setFont(fonts.get(1));
    b->setAudible(nullptr);
    b->setState(VButton::STATE_PRESSED);
    b->setHotkey(u'M', 0);
    b->setLabelWidth(7);
    b->setLabelOffset(2);
    b->setTextColor(Color(1, 2, 3));
    b->setHighlightColor(Color(4, 5, 6));
    b->setPressedColor(Color(7, 8, 9));
    b->setDisableColor(Color(10, 11, 12));
    b->setBackgroundColor(Color(13, 14, 15));
    const std::vector<uint8_t> record = recordOf(*b);
    auto again = widget<Logged<VButton>>(log, "X", 0, 0, 1, 1);
    ASSERT_TRUE(readRecord(*again, record));
    EXPECT_EQ(again->getFont(), fonts.get(1));
    EXPECT_EQ(recordOf(*again), record);
    auto copy = widget<Logged<VButton>>(log, "C", 0, 0, 1, 1);
    copy->copy(*b);
    EXPECT_EQ(recordOf(*copy), record);

    // The font id is the fifth int from the end of the record.
    std::vector<uint8_t> unknownFont = record;
    unknownFont[unknownFont.size() - 6 * 4 + 3] = 77;
    ASSERT_TRUE(readRecord(*again, unknownFont));
    EXPECT_EQ(again->getFont(), fonts.get(0));

    auto cut = widget<Logged<VButton>>(log, "Y", 0, 0, 1, 1);
    EXPECT_FALSE(readRecord(*cut, std::vector<uint8_t>(record.begin(), record.end() - 3)));
    EXPECT_EQ(cut->getMainText(), "");
}

// Every field of the record has a text-form key: a button made from text lines writes the
// record of one set up in code.
TEST_F(VButtonTest, TextFormSetsEveryField) {
    auto& fonts = *vrk::ge::Mgr::getFontMgr();
    for (const char* key : {"F0", "F1"}) ASSERT_TRUE(fonts.registerFont(std::make_unique<FixtureFont>(), key, fonts.size()));
    auto coded = widget<Logged<VButton>>(log, "B", 0, 0, 80, 20);
    coded->setMainText("Go on");
    coded->setSecondText("Wait");
    coded->setState(VButton::STATE_HIGHLIGHTED);
    coded->setStyle(VButton::BUTTON_TOGGLE | VButton::BUTTON_STICKY | VButton::DROP_SHADOW_2);
    coded->setHotkey(u'G', 0);
    coded->setLabelWidth(5);
    coded->setLabelOffset(4);
    coded->setFont(fonts.get(1));
    coded->setTextColor(Color(1, 2, 3));
    coded->setHighlightColor(Color(4, 5, 6));
    coded->setPressedColor(Color(7, 8, 9));
    coded->setDisableColor(Color(10, 11, 12));
    coded->setBackgroundColor(Color(13, 14, 15));
    auto text = widget<Logged<VButton>>(log, "B", 0, 0, 80, 20);
    for (const char* line :
         {".set_text \"Go on\"", ".set_second_text Wait", ".set_state 2", ".set_style BUTTON_TOGGLE BUTTON_STICKY",
          ".set_style DROP_SHADOW_2", ".set_hotkey G", ".set_hotkey_index 0", ".set_label_width 5",
          ".set_label_offset 4", ".set_font F1", ".set_text_color 1 2 3", ".set_highlight_color 4 5 6",
          ".set_pressed_color 7 8 9", ".set_disable_color 10 11 12", ".set_background_color 13 14 15"})
        EXPECT_TRUE(text->parseResourceLine(line)) << line;
    EXPECT_EQ(recordOf(*text), recordOf(*coded));
    EXPECT_FALSE(text->parseResourceLine(".set_colour 1 2 3"));
    EXPECT_THROW(text->parseResourceLine(".set_style ROUND"), vrk::ge::gui::ResourceParseException);
    EXPECT_THROW(text->parseResourceLine(".set_font NO_SUCH_FONT"), vrk::ge::gui::ResourceParseException);
    EXPECT_THROW(text->parseResourceLine(".set_text_color 1 2 300"), platform::IllegalArgumentException);
}

}  // namespace
}  // namespace guitest
