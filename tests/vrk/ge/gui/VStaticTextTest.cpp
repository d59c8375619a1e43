#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TextTestSupport.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ResourceParseException.h"
#include "vrk/ge/gui/VStaticText.h"

namespace guitest {
namespace {

using platform::Color;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::VStaticText;

// Labels of the fixture font (6 pixels a letter, 10 high, ascent 8, descent 2) at (100, 50)
// on a screen; a registry for the font table.
class VStaticTextTest : public WidgetTest {
protected:
    void SetUp() override { vrk::ge::Mgr::create(); }
    void TearDown() override { vrk::ge::Mgr::destroy(); }
    std::shared_ptr<Logged<VStaticText>> label(const std::string& id, int32_t w, int32_t h,
                                               std::optional<std::string> text = std::nullopt) {
        auto l = widget<Logged<VStaticText>>(log, id, 100, 50, w, h);
        l->setFont(&font);
        if (text) l->setText(*text);
        l->calculateCoordinates(true);
        return l;
    }
    std::string draw(VComponent& l) {
        g.clip(0, 0, 800, 600);
        g.clear();
        l.draw(g, 0, 0, 0, 0);
        return textCalls(g);
    }

    FixtureFont font;
    test::RecordingVRK2D g;
};

// Made in code without a text, a label shows its ID, sized to it and centred.
TEST_F(VStaticTextTest, FinishShowsTheIDSizedAndCentred) {
    auto l = label("SCORE", 0, 0);
    l->finish();
    EXPECT_EQ(l->getText(), "SCORE");
    EXPECT_EQ(l->getStringWidth(), 30);
    EXPECT_EQ(l->getWidth(), 30);
    EXPECT_EQ(l->getHeight(), 10);
    EXPECT_EQ(draw(*l), "setColor(255,255,255); drawString(SCORE,100,60)");
    // A size of its own stays.
    auto sized = label("S", 50, 20, "ab");
    sized->finish();
    EXPECT_EQ(sized->getWidth(), 50);
    EXPECT_EQ(sized->getText(), "ab");
}

// Where each justification puts the text (12 wide in a label of 60 x 30) and its shadow.
TEST_F(VStaticTextTest, JustificationsAndShadows) {
    struct Case {
        int32_t style;
        const char* calls;
    };
    for (const Case& c : {
             Case{VStaticText::DEFAULT, "setColor(255,255,255); drawString(ab,124,60)"},
             Case{VStaticText::JUSTIFY_LEFT | VStaticText::JUSTIFY_TOP, "setColor(255,255,255); drawString(ab,100,56)"},
             Case{VStaticText::JUSTIFY_RIGHT | VStaticText::JUSTIFY_BOTTOM,
                  "setColor(255,255,255); drawString(ab,148,80)"},
             Case{0, "setColor(255,255,255); drawString(ab,100,50)"},
             Case{VStaticText::CENTER_X | VStaticText::DROP_SHADOW_1,
                  "setColor(0,0,0); drawString(ab,125,51); setColor(255,255,255); drawString(ab,124,50)"},
             Case{VStaticText::DROP_SHADOW_2, "setColor(0,0,0); drawString(ab,102,52); setColor(255,255,255); drawString(ab,100,50)"},
         }) {
        SCOPED_TRACE(c.calls);
        auto l = label("L", 60, 30, "ab");
        l->parseResourceLine(".set_style JUSTIFY_NONE");
        l->setStyle(c.style);
        EXPECT_EQ(draw(*l), c.calls);
    }
}

// A text wider than the label is shortened to its width with an ellipsis and justified as
// shortened; the style bits only add, so JUSTIFY_LEFT on the default style stays centred.
TEST_F(VStaticTextTest, RightOverflowAndStylesOnlyAdd) {
    auto wide = label("W", 20, 10, "abcdef");
    wide->parseResourceLine(".set_style JUSTIFY_RIGHT");
    EXPECT_EQ(draw(*wide), "setColor(255,255,255); drawString(...,102,60)");
    wide->setSize(30, 10);
    EXPECT_EQ(draw(*wide), "setColor(255,255,255); drawString(ab...,100,60)");
    wide->setSize(36, 10);
    EXPECT_EQ(draw(*wide), "setColor(255,255,255); drawString(abcdef,100,60)");
    auto l = label("L", 60, 30, "ab");
    l->setStyle(VStaticText::JUSTIFY_LEFT);
    EXPECT_EQ(l->getStyleWord(), VStaticText::DEFAULT);
    EXPECT_TRUE(l->getStyle(VStaticText::CENTER_X));
    EXPECT_FALSE(l->getStyle(VStaticText::CENTER_X | VStaticText::DROP_SHADOW_1));
}

// autosize(2, 0, 2, 0): 4 pixels wider than the text and one font height tall, measured
// anew; an autosized label shows the same line centred or bottom-justified.
TEST_F(VStaticTextTest, AutosizeWithMargins) {
    auto l = label("L", 99, 99, "abc");
    l->autosize(2, 0, 2, 0);
    EXPECT_EQ(l->getWidth(), 22);
    EXPECT_EQ(l->getHeight(), 10);
    const std::string centred = draw(*l);
    l->parseResourceLine(".set_style JUSTIFY_BOTTOM");
    EXPECT_EQ(draw(*l), centred);
    l->autosize();
    EXPECT_EQ(l->getWidth(), 18);
}

// SET_TEXT changes text and width but marks nothing for redrawing; the label is drawn
// anew only with the next redraw of its rectangle. A label with a viewable shows it and no
// text; without a font nothing is drawn.
TEST_F(VStaticTextTest, SetTextImageAndNoFont) {
    auto l = label("L", 60, 30, "ab");
    auto screen = root({l});
    regions();
    auto e = UIEvent::create(&db, UIEvent::SET_TEXT, "abcd");
    EXPECT_FALSE(l->processEventFromParent(*e));
    e->destroy();
    EXPECT_EQ(l->getText(), "abcd");
    EXPECT_EQ(l->getStringWidth(), 24);
    EXPECT_EQ(regions(), "none");

    auto picture = std::make_shared<Logged<VComponent>>();  // any viewable will do
    picture->init();
    picture->setSize(5, 5);
    l->setViewable(picture.get());
    EXPECT_EQ(draw(*l), "");
    l->setViewable(nullptr);
    l->setFont(nullptr);
    EXPECT_EQ(l->getStringWidth(), 24);  // measuring without a font keeps the width
    EXPECT_EQ(draw(*l), "");
}

// The record writes, reads and writes again byte for byte and measures the text in the
// font read; an unknown font id takes font 0; a cut record fails and changes nothing. The
// text form sets every field.
TEST_F(VStaticTextTest, RecordAndTextForm) {
    auto& fonts = *vrk::ge::Mgr::getFontMgr();
    ASSERT_TRUE(fonts.registerFont(std::make_unique<FixtureFont>(), "F0", 0));
    ASSERT_TRUE(fonts.registerFont(std::make_unique<FixtureFont>(), "F1", 1));
    auto l = label("L", 60, 30);
    for (const char* line : {".set_text \"two words\"", ".set_style JUSTIFY_RIGHT DROP_SHADOW_2", ".set_font F1",
                             ".set_text_color 1 2 3"})
        EXPECT_TRUE(l->parseResourceLine(line)) << line;
    EXPECT_EQ(l->getStyleWord(), VStaticText::JUSTIFY_RIGHT | VStaticText::CENTER_Y | VStaticText::DROP_SHADOW_2);
    EXPECT_EQ(l->getFont(), fonts.get(1));
    EXPECT_EQ(l->getTextColor(), Color(1, 2, 3));
    EXPECT_FALSE(l->parseResourceLine(".set_colour 1 2 3"));
    EXPECT_THROW(l->parseResourceLine(".set_style BOLD"), vrk::ge::gui::ResourceParseException);
    EXPECT_THROW(l->parseResourceLine(".set_font NONE"), vrk::ge::gui::ResourceParseException);

    const std::vector<uint8_t> record = recordOf(*l);
    auto again = widget<Logged<VStaticText>>(log, "X", 0, 0, 1, 1);
    ASSERT_TRUE(readRecord(*again, record));
    EXPECT_EQ(again->getStringWidth(), 51);
    EXPECT_EQ(recordOf(*again), record);
    std::vector<uint8_t> unknownFont = record;
    unknownFont[unknownFont.size() - 5] = 9;  // the font id's low byte
    ASSERT_TRUE(readRecord(*again, unknownFont));
    EXPECT_EQ(again->getFont(), fonts.get(0));
    auto cut = widget<Logged<VStaticText>>(log, "Y", 0, 0, 1, 1);
    EXPECT_FALSE(readRecord(*cut, std::vector<uint8_t>(record.begin(), record.end() - 2)));
    EXPECT_EQ(cut->getText(), std::nullopt);
}

}  // namespace
}  // namespace guitest
