/*
 * Checks how a text widget breaks text into lines, measures, draws and stores it. The tests build
 * widgets on the fixture font and mostly compare the table of line offsets, or the drawing calls,
 * as one string. Setting the text lays it out at the size the widget has then, so the order of
 * setText and setSize decides whether a test reaches the line table or the drawing of unbroken
 * text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TextTestSupport.h"
#include "platform/Streams.h"
#include "support/TempFolder.h"
#include "vrk/ge/gui/ResourceParseException.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace guitest {
namespace {

using vrk::ge::gui::ResourceParseException;

class VTextComponentTest : public WidgetTest {
protected:
    std::shared_ptr<Logged<VTextComponent>> text(int32_t w, int32_t h, int32_t style = 0) {
        return textWidget(log, font, "T", 0, 0, w, h, style);
    }
    std::string draw(VTextComponent& t) {
        g.clear();
        t.drawPostViewable(g);
        return textCalls(g);
    }
    // Joins the offsets with commas: the start of each line, then the end of the last, so "0,8,11"
    // is two lines, 0 to 8 and 8 to 11. A lone "0" is text not broken into lines.
    static std::string table(const VTextComponent& t) {
        std::string s;
        for (int32_t e : t.getLineBreaks()) s += (s.empty() ? "" : ",") + std::to_string(e);
        return s;
    }

    FixtureFont font;
    test::RecordingVRK2D g;
};

// Available width is w - 2; a letter is 6 wide, a blank 3.
TEST_F(VTextComponentTest, LineBreakingTable) {
    // At width 42 a line may take 40: "aaa bbb" takes 18 + 3 + 18 = 39 and fits, a third word does
    // not, so the next line starts at 8. With a width or height of 0 nothing is broken; an empty
    // text in a sized widget still gets one empty line, "0,0".
    struct Case {
        const char* text;
        int32_t w, h;
        bool obscure;
        const char* table;
    } cases[] = {
        {"aaa bbb", 0, 20, false, "0"},
        {"aaa bbb", 42, 0, false, "0"},
        {"aaa bbb ccc", 42, 20, false, "0,8,11"},
        // A line is measured as it is drawn: every blank between its words counts, the
        // one before the second word of a wrapped line too.
        {"aaa   bbb \t ccc", 42, 20, false, "0,6,12,15"},
        {"aaaaaaa aaa aaaa", 44, 20, false, "0,8,12,16"},
        {"   aaa", 42, 20, false, "0,6"},
        // A word wider than the line is cut into pieces that fit, its last piece whole.
        {"abcdefghij", 42, 20, false, "0,6,10"},
        {"abcdefgh", 42, 20, false, "0,6,8"},
        {"abcdefg", 42, 20, false, "0,6,7"},
        // A character wider than the widget: one character per piece, the loop ends.
        {"abc", 5, 20, false, "0,1,2,3"},
        {"ab cd", 42, 20, false, "0,5"},
        {"ab cd", 42, 20, true, "0,3,5"},
        {"", 42, 20, false, "0,0"},
    };
    for (const auto& c : cases) {
        auto t = text(c.w, c.h);
        t->setObscureText(c.obscure);
        t->setText(c.text);
        EXPECT_EQ(table(*t), c.table) << c.text << " " << c.w << "x" << c.h;
    }
}

// The height found by setText decides whether it breaks lines. The first call finds 0, makes no
// lines and raises the height to one font height, 10; the second breaks the same text into two
// lines and grows to 2 x 10 = 20.
TEST_F(VTextComponentTest, AdjustHeightToTextTwice) {
    auto t = text(42, 0, VTextComponent::ADJUST_HEIGHT_TO_TEXT);
    t->setText("aaa bbb ccc");
    EXPECT_EQ(t->getHeight(), 10);
    EXPECT_EQ(t->numberOfLines(), 0);
    t->setText("aaa bbb ccc");
    EXPECT_EQ(t->getHeight(), 20);
    EXPECT_EQ(t->numberOfLines(), 2);
}

// One line, shortened to the inner width 40.
TEST_F(VTextComponentTest, TextSizedLaterStaysOneLineUntilSetAgain) {
    auto t = text(0, 0);
    t->setText("aaa bbb ccc");
    t->setSize(42, 40);
    EXPECT_EQ(draw(*t), "setColor(0,0,0); setColor(0,0,0); drawString(aaa...,1,11)");
}

TEST_F(VTextComponentTest, WrappedLinesKeepTheirBlanksAndJustify) {
    // The blank after "bbb" is left out when the line is fitted (39 of 40) but counts when it is
    // placed (42), so the line starts at 0, left of the inset. "ccc" lands at 1 + 42 - 1 - 18 =
    // 24.
    auto t = text(42, 40, VTextComponent::JUSTIFY_RIGHT | VTextComponent::DROP_SHADOW_1);
    t->setText("aaa bbb ccc");
    // "aaa bbb " is 42 wide: 1 + 42 - 1 - 42.
    EXPECT_EQ(draw(*t),
              "setColor(0,0,0); setColor(0,0,0); drawString(aaa bbb ,1,12); setColor(0,0,0); "
              "drawString(aaa bbb ,0,11); setColor(0,0,0); drawString(ccc,25,22); setColor(0,0,0); "
              "drawString(ccc,24,21)");
    auto c = text(42, 20, VTextComponent::CENTER_X | VTextComponent::DROP_SHADOW_2);
    c->setTextColor(platform::Color(1, 2, 3));
    c->setText("ab");
    EXPECT_EQ(draw(*c), "setColor(1,2,3); setColor(0,0,0); drawString(ab,18,13); setColor(1,2,3); drawString(ab,16,11)");
}

// The first widget gets its text at size 0 and has no lines in its table, the second has one; both
// ways of drawing must agree.
TEST_F(VTextComponentTest, BottomJustifiedOneLineLandsOnTheSameBaselineEitherWay) {
    auto whole = text(0, 0, VTextComponent::JUSTIFY_BOTTOM);
    whole->setText("ab");
    whole->setSize(42, 30);
    auto laidOut = text(42, 30, VTextComponent::JUSTIFY_BOTTOM);
    laidOut->setText("ab");
    EXPECT_EQ(laidOut->numberOfLines(), 1);
    EXPECT_EQ(draw(*whole), draw(*laidOut));
}

TEST_F(VTextComponentTest, StylesOnlyAddAndNeedEveryBit) {
    auto t = text(42, 20, VTextComponent::JUSTIFY_RIGHT);
    EXPECT_FALSE(t->getStyle(VTextComponent::CENTER_X));
    t->setStyle(VTextComponent::JUSTIFY_LEFT);
    EXPECT_TRUE(t->getStyle(VTextComponent::CENTER_X));
    EXPECT_TRUE(t->getStyle(VTextComponent::JUSTIFY_RIGHT));
    // The argument of this call decides about the tab target, not the collected style:
    // ALLOW_SCROLL is still set when EDITABLE alone turns the attribute on below.
    t->setStyle(VTextComponent::EDITABLE | VTextComponent::ALLOW_SCROLL);
    EXPECT_FALSE(t->getAttribute(VComponent::TAB_TARGET));
    t->setStyle(VTextComponent::EDITABLE);
    EXPECT_TRUE(t->getAttribute(VComponent::TAB_TARGET));
}

// setTextKeepFormat breaks at the newlines, not at the width, and drops them from the stored text.
// A line enters the table only once its newline is found, so "cd" is drawn in the second text but
// not in the first.
TEST_F(VTextComponentTest, KeepFormatAppendAndClear) {
    auto t = text(42, 40);
    t->setTextKeepFormat("ab\r\ncd");
    EXPECT_EQ(t->getText(), "abcd");
    EXPECT_EQ(draw(*t), "setColor(0,0,0); setColor(0,0,0); drawString(ab,1,11)");
    t->setTextKeepFormat("ab\ncd\n");
    EXPECT_EQ(draw(*t), "setColor(0,0,0); setColor(0,0,0); drawString(ab,1,11); setColor(0,0,0); drawString(cd,1,21)");
    t->setTextKeepFormat("abcd");
    EXPECT_EQ(table(*t), "0");
    t->clearText();
    EXPECT_EQ(t->numberOfLines(), -1);
    t->appendText("one");
    // An append adds one line whatever its width: "two three" takes 51 pixels, more than 40, and
    // still becomes the single line from 3 to 12.
    t->appendText("two three");
    EXPECT_EQ(table(*t), "0,3,12");
}

TEST_F(VTextComponentTest, DrawingClampsATableMadeForALongerText) {
    auto t = text(42, 40);
    t->setText("aaa bbb ccc");
    // Replaces the text but keeps the table 0,8,11. Offsets past the new length 4 are cut to it,
    // so the second line runs from 4 to 4 and is empty.
    t->setTextSimple("aaaa");
    EXPECT_EQ(draw(*t), "setColor(0,0,0); setColor(0,0,0); drawString(aaaa,1,11); setColor(0,0,0); drawString(,1,21)");
}

TEST_F(VTextComponentTest, MarkupWidthsAndHeights) {
    auto t = text(42, 40, VTextComponent::HTML);
    EXPECT_EQ(t->stringWidth("plain"), 0);
    EXPECT_EQ(t->stringWidth("<color 1 2 3>ab<br>cd"), 24);
    EXPECT_EQ(t->computeHTMLHeight(std::nullopt), -1);
    EXPECT_EQ(t->computeHTMLHeight("<br>aaa bbb ccc<br><br>x"), 10 + 20 + 10 + 10);  // an empty run is one line
    auto plain = text(42, 40);
    EXPECT_EQ(plain->stringWidth("<b>ab"), 30);
}

// A single number in a colour tag is a whole colour value, 7 giving (0,0,7); a tag with two
// numbers or with 300 leaves the colour alone. In the no-wrap case "cd" is skipped and takes no
// room, so "ef" starts at 1 + 12 = 13.
TEST_F(VTextComponentTest, MarkupDrawing) {
    struct Case {
        int32_t style;
        const char* text;
        const char* drawn;
    } cases[] = {
        // A colour tag drops the run before it and colours the one after it.
        {VTextComponent::HTML, "<b>first<color 255 0 0>second", "setColor(255,0,0); drawString(second,1,11)"},
        // Two breaks in a row leave one empty line.
        {VTextComponent::HTML, "a<br><br>b",
         "setColor(0,0,0); drawString(a,1,11); setColor(0,0,0); drawString(,1,21); setColor(0,0,0); "
         "drawString(b,1,31)"},
        {VTextComponent::HTML, "<color 7>x<color 1 2>y<color 1 2 300>z",
         "setColor(0,0,7); drawString(z,1,11)"},
        // Malformed tags are skipped and drawing ends.
        {VTextComponent::HTML, "<br>a>b<color 0 0 9",
         "setColor(0,0,0); drawString(,1,11); setColor(0,0,0); drawString(ab,1,21)"},
        {VTextComponent::HTML, ">>>", "setColor(0,0,0); drawString(,1,11)"},
        {VTextComponent::HTML_NO_WRAP, "lost<color 0 9 0>ab<b>cd<color 9 0 0>ef",
         "setColor(0,9,0); drawString(ab,1,11); setColor(9,0,0); drawString(ef,13,11)"},
        {VTextComponent::HTML_NO_WRAP, "no tags", ""},
    };
    for (const auto& c : cases) {
        // Made at size 0 so that setText breaks no lines; the size for drawing comes after it.
        auto t = text(0, 0, c.style);
        t->setText(c.text);
        t->setSize(42, 40);
        const std::string calls = draw(*t);
        // Cuts off the colour call that opens the drawing. Without the min, substr would throw
        // std::out_of_range when the calls are shorter than that prefix.
        EXPECT_EQ(calls.substr(std::min(calls.size(), std::string("setColor(0,0,0); ").size())), c.drawn) << c.text;
    }
}

TEST_F(VTextComponentTest, BackgroundsAndSetTextEvent) {
    auto t = text(42, 20);
    g.clear();
    t->drawDefault(g);
    EXPECT_EQ(g.take(), "setColor(255,255,255); fillRect(0,0,42,20); setColor(128,128,128); draw3DRect(0,0,42,20,false)");
    t->setHighlight(true);
    t->drawDefault(g);
    EXPECT_EQ(g.take().substr(0, 16), "setColor(0,0,0);");
    t->setStyle(VTextComponent::BACKGROUND_WITH_BORDER);
    t->setBorderColor(platform::Color(1, 1, 1));
    t->drawDefault(g);
    EXPECT_EQ(g.take(), "setColor(255,255,255); fillRect(0,0,42,20); setColor(1,1,1); drawRect(0,0,41,19)");

    auto e = vrk::ge::event::UIEvent::create(nullptr, vrk::ge::event::UIEvent::SET_TEXT, "hello");
    EXPECT_FALSE(t->processEventFromParent(*e));
    EXPECT_EQ(t->getText(), "hello");
    EXPECT_EQ(t->toString().substr(t->toString().find("    text")), "    text = hello\n");
}

TEST_F(VTextComponentTest, TextFromFile) {
    test::TempFolder dir("text");
    const std::string path = dir.file("lines.txt");
    std::ofstream(path) << "one\r\ntwo\nthree";
    auto t = text(42, 40);
    t->setTextFromFile(path);
    EXPECT_EQ(t->getText(), "onetwothree");
    // Unlike with setTextKeepFormat, the last line counts without a newline after it: 3, 3 and 5
    // characters.
    EXPECT_EQ(table(*t), "0,3,6,11");
    EXPECT_EQ(t->getHeight(), 40);
    t->setTextFromFile(dir.file("missing.txt"));
    EXPECT_EQ(t->getText(), "onetwothree");
}

TEST_F(VTextComponentTest, RecordRoundTripsAndRefusesABadCount) {
    auto t = text(42, 40, VTextComponent::CENTER_X);
    t->setTextColor(platform::Color(1, 2, 3));
    t->setMaxChars(7);
    t->setText("aaa bbb ccc");
    auto copy = text(1, 1);
    {
        auto bytes = recordOf(*t);
        vrk::ge::io::UnsyncByteArrayInputStream in(bytes);
        vrk::ge::io::VRKDataInputStream din(in);
        din.readUTF();  // the class name, read by the creator
        copy->readResource(din);
        EXPECT_FALSE(din.hasFailed());
    }
    EXPECT_EQ(copy->getText(), "aaa bbb ccc");
    EXPECT_EQ(table(*copy), "0,8,11");
    EXPECT_EQ(recordOf(*copy), recordOf(*t));

    // A null text stays null; a table count past the bytes is refused.
    auto blank = text(1, 1);
    auto bytes = recordOf(*blank);
    {
        vrk::ge::io::UnsyncByteArrayInputStream in(bytes);
        vrk::ge::io::VRKDataInputStream din(in);
        din.readUTF();  // the class name, read by the creator
        copy->readResource(din);
    }
    EXPECT_EQ(copy->getText(), std::nullopt);
    // The blank widget's record ends with its table count, so changing the last byte promises 100
    // entries where the bytes end. The read must fail the stream and leave the table empty.
    bytes[bytes.size() - 1] = 100;  // count 100, no entries
    vrk::ge::io::UnsyncByteArrayInputStream in(bytes);
    vrk::ge::io::VRKDataInputStream din(in);
    auto other = text(1, 1);
    din.readUTF();  // the class name, read by the creator
    other->readResource(din);
    EXPECT_TRUE(din.hasFailed());
    EXPECT_EQ(other->numberOfLines(), -1);
}

TEST_F(VTextComponentTest, TextForm) {
    auto t = text(42, 40);
    EXPECT_TRUE(t->parseResourceLine(".set_style CENTER_X HTML JUSTIFY_BOTTOM"));
    EXPECT_TRUE(t->getStyle(VTextComponent::CENTER_X | VTextComponent::HTML | VTextComponent::JUSTIFY_BOTTOM));
    // Style words apply from left to right: JUSTIFY_NONE removes the justification set by the
    // earlier line and the JUSTIFY_RIGHT just before it, while HTML stays.
    EXPECT_TRUE(t->parseResourceLine(".set_style JUSTIFY_RIGHT JUSTIFY_NONE"));
    EXPECT_EQ(t->getStyleWord(), VTextComponent::HTML);
    EXPECT_TRUE(t->parseResourceLine(".insets 4 3 2 1"));
    EXPECT_TRUE(t->parseResourceLine(".set_max_chars 5"));
    EXPECT_TRUE(t->parseResourceLine(".set_text hello"));
    EXPECT_EQ(t->getText(), "hello");
    EXPECT_FALSE(t->parseResourceLine(".unknown 1"));
    EXPECT_THROW(t->parseResourceLine(".set_style BOLD"), ResourceParseException);
    EXPECT_THROW(t->parseResourceLine(".inset_left x"), platform::NumberFormatException);
}

}  // namespace
}  // namespace guitest
