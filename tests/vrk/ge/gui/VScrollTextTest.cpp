#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TextTestSupport.h"
#include "platform/KeyEvent.h"
#include "platform/Random.h"
#include "platform/Strings.h"
#include "vrk/ge/gui/VScrollText.h"

namespace guitest {
namespace {

using platform::KeyEvent;
using vrk::ge::gui::VScrollText;

// Every character 10 wide (each half of a surrogate pair 5), 10 high, ascent 8.
class TenFont : public vrk::ge::gui::VRKFont {
public:
    int32_t charWidth(int32_t code) override { return code >= 0xD800 && code <= 0xDFFF ? 5 : 10; }
    int32_t getHeight() override { return 10; }
    int32_t getAscent() override { return 8; }
    int32_t getDescent() override { return 2; }
};

// A field "F" of 100 x 20 at (10, 5), insets 2 and 2, in a screen.
class VScrollTextTest : public WidgetTest {
protected:
    std::shared_ptr<Logged<VScrollText>> field(int32_t style = 0, int32_t maxChars = -1) {
        auto f = widget<Logged<VScrollText>>(log, "F", 10, 5, 100, 20);
        f->setFont(&font);
        f->setStyle(VTextComponent::EDITABLE | style);
        f->setInsets(2, 2, 3, 0);
        f->setMaxChars(maxChars);
        screen = root({f});
        f->setDrawCursor(true);
        regions();
        return f;
    }
    static void type(VScrollText& f, const std::u16string& keys) {
        for (char16_t c : keys) f.keyTyped(KeyEvent(KeyEvent::KEY_TYPED, KeyEvent::VK_UNDEFINED, c));
    }
    static std::string state(const VScrollText& f) {
        return f.getText().value_or("null") + " start " + std::to_string(f.getStartIndex()) + " caret " +
               std::to_string(f.getCursorPos()) + " at " + std::to_string(f.getStringPos());
    }

    TenFont font;
    std::shared_ptr<LogContainer> screen;
};

// The style's filters drop what they refuse, silently: nothing changes, nothing is redrawn.
TEST_F(VScrollTextTest, FiltersDropRefusedCharacters) {
    struct Case {
        int32_t style;
        std::u16string keys;
        const char* text;
    };
    for (const Case& c :
         {Case{VTextComponent::NUMBERS_ONLY, u"a5-", "5"}, Case{VTextComponent::IP_ADDRESS, u"1.:a", "1.:"},
          Case{VTextComponent::ALPHA_NUMERIC, u"a b-", "a b"}}) {
        SCOPED_TRACE(c.text);
        auto f = field(c.style);
        type(*f, c.keys);
        EXPECT_EQ(f->getText(), c.text);
        type(*f, u"\x7f");
        EXPECT_EQ(regions().find("none"), std::string::npos);
        type(*f, c.keys.substr(c.keys.size() - 1));
        EXPECT_EQ(regions(), "none");
    }
}

// In the empty field (room 100 - 2 - 2 - 10 = 86) the first eight characters do not scroll;
// the ninth does (86 is not more than 80 + 10): the text then shows from index 1 and the
// caret stays at x + 2 + 80 + 1; every later character scrolls by one more.
TEST_F(VScrollTextTest, NinthCharacterScrolls) {
    auto f = field();
    EXPECT_EQ(state(*f), "null start 0 caret 13 at -1");
    type(*f, u"abcdefgh");
    EXPECT_EQ(state(*f), "abcdefgh start 0 caret 93 at 7");
    type(*f, u"i");
    EXPECT_EQ(state(*f), "abcdefghi start 1 caret 93 at 8");
    type(*f, u"jk");
    EXPECT_EQ(state(*f), "abcdefghijk start 3 caret 93 at 10");
    test::RecordingVRK2D g;
    f->drawPostViewable(g);
    EXPECT_EQ(textCalls(g), "setColor(0,0,0); setColor(0,0,0); drawString(defghijk,12,16); drawLine(93,6,93,23)");
    // Turning the caret off and on shows the text from its start again; without the caret
    // a text wider than the field ends in an ellipsis inside it (96 wide: six letters and
    // the three dots).
    f->setDrawCursor(false);
    EXPECT_EQ(state(*f), "abcdefghijk start 0 caret -1 at -1");
    f->drawPostViewable(g);
    EXPECT_EQ(textCalls(g), "setColor(0,0,0); setColor(0,0,0); drawString(abcdef...,12,16)");
    f->setDrawCursor(true);
    EXPECT_EQ(state(*f), "abcdefghijk start 0 caret 123 at 10");
}

// Backspace removes the last character; it scrolls back by one only when that character was
// the first one shown; on an empty field it does nothing.
TEST_F(VScrollTextTest, BackspaceScrollsBackOnlyWhenTheShownTextEmpties) {
    auto f = field();
    type(*f, u"\b");
    EXPECT_EQ(state(*f), " start 0 caret 13 at -1");
    EXPECT_EQ(regions(), "none");
    type(*f, u"abcdefghijk");
    type(*f, u"\b");
    EXPECT_EQ(state(*f), "abcdefghij start 3 caret 83 at 9");
    EXPECT_NE(regions(), "none");
    // From a field showing one character: the deleted one was the first shown.
    auto one = field();
    type(*one, u"abcdefghijk");
    one->adjustStartIndex(7);
    EXPECT_EQ(one->getStartIndex(), 10);
    type(*one, u"\b");
    EXPECT_EQ(state(*one), "abcdefghij start 9 caret 23 at 9");
    one->adjustStartIndex(-100);
    EXPECT_EQ(one->getStartIndex(), 0);
    one->adjustStartIndex(100);
    EXPECT_EQ(one->getStartIndex(), 10);
}

// Tab, carriage return and Escape are ignored and line feed refused: nothing changes and
// nothing is redrawn. The text stops at its maximum-character setting, else at 256.
TEST_F(VScrollTextTest, ControlCharactersAndTheLengthCap) {
    auto f = field();
    type(*f, u"ab");
    regions();
    type(*f, u"\t\r\x1b\n");
    EXPECT_EQ(state(*f), "ab start 0 caret 33 at 1");
    EXPECT_EQ(regions(), "none");

    auto capped = field(0, 5);
    type(*capped, u"abcdefg");
    EXPECT_EQ(capped->getText(), "abcde");
    auto unset = field();
    type(*unset, std::u16string(300, u'x'));
    EXPECT_EQ(unset->getText()->size(), 256u);
    EXPECT_EQ(unset->getStartIndex(), 256 - 8);
}

// A surrogate pair is one character: typed as its two halves, scrolled past whole and
// removed whole.
TEST_F(VScrollTextTest, SurrogatePairIsOneCharacter) {
    auto f = field();
    type(*f, u"\U0001F600abcdefgh");
    EXPECT_EQ(f->getStartIndex(), 2);
    type(*f, u"\b\b\b\b\b\b\b\b");
    EXPECT_EQ(state(*f), "\xF0\x9F\x98\x80 start 0 caret 23 at 1");
    type(*f, u"\b");
    EXPECT_EQ(state(*f), " start 0 caret 13 at -1");
    type(*f,
         u"\xDE00"
         u"a");  // a lone second half is dropped
    EXPECT_EQ(f->getText(), "a");
}

// The shown text is placed by the justification of the whole text; a text set from outside
// shows from its start.
TEST_F(VScrollTextTest, DrawsTheShownPartJustifiedByTheWhole) {
    auto f = field(VTextComponent::JUSTIFY_RIGHT | VTextComponent::DROP_SHADOW_1);
    type(*f, u"abcdefghij");
    test::RecordingVRK2D g;
    f->drawOneLine(g, u"abcdefghij", 12, 16);
    EXPECT_EQ(g.take(), "setColor(0,0,0); drawString(cdefghij,11,17); setColor(0,0,0); drawString(cdefghij,10,16)");
    f->setText("xyz");
    EXPECT_EQ(f->getStartIndex(), 0);
    type(*f, u"\b");
    EXPECT_EQ(state(*f), "xy start 0 caret 33 at 1");
}

// Random keys, a table of seeds: whatever is typed, the indices stay inside the text, the
// first shown unit never splits a pair, the caret follows the shown text and no control
// character gets in.
TEST_F(VScrollTextTest, RandomKeysKeepTheIndicesInsideTheText) {
    static constexpr char16_t kKeys[] = {u'a', u'W', u'7', u' ', u'.', u':',   u'-',   8,      8,        8,
                                         9,    10,   13,   27,   0x7f, 0xD83D, 0xDE00, 0xDE01, u'\u00e9'};
    for (int64_t seed : {1, 2, 3, 42, 1998, 65537}) {
        SCOPED_TRACE(seed);
        platform::Random random(seed);
        static constexpr int32_t kStyles[] = {0, VTextComponent::NUMBERS_ONLY, VTextComponent::IP_ADDRESS,
                                              VTextComponent::ALPHA_NUMERIC, VTextComponent::CENTER_X};
        auto f = field(kStyles[random.nextInt(5)], random.nextBoolean() ? -1 : random.nextInt(40));
        f->setSize(20 + random.nextInt(120), 20);
        for (int32_t i = 0; i < 400; ++i) {
            if (random.nextInt(50) == 0) f->setText(std::string(static_cast<size_t>(random.nextInt(30)), 'q'));
            if (random.nextInt(60) == 0) f->setDrawCursor(true);
            f->keyTyped(KeyEvent(KeyEvent::KEY_TYPED, KeyEvent::VK_UNDEFINED, kKeys[random.nextInt(std::size(kKeys))]));
            const std::u16string text = platform::str::toUtf16(f->getText().value_or(""));
            const int32_t start = f->getStartIndex();
            ASSERT_GE(start, 0);
            ASSERT_LE(start, static_cast<int32_t>(text.size()));
            if (start > 0 && start < static_cast<int32_t>(text.size()))
                ASSERT_FALSE(text[start] >= 0xDC00 && text[start] <= 0xDFFF && text[start - 1] >= 0xD800 &&
                             text[start - 1] <= 0xDBFF);
            ASSERT_EQ(f->getStringPos(), static_cast<int32_t>(text.size()) - 1);
            ASSERT_EQ(f->getCursorPos(), 10 + 2 + font.stringWidth(std::u16string_view(text).substr(start)) + 1);
            for (char16_t c : text) ASSERT_GE(c, 0x20);
        }
    }
}

}  // namespace
}  // namespace guitest
