#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "platform/KeyEvent.h"
#include "platform/MouseEvent.h"

namespace guitest {
namespace {

using platform::KeyEvent;

// An entry field "F" of 42 x 20 at (10, 5) (inner width 40) in a screen.
class TextEntryTest : public WidgetTest {
protected:
    std::shared_ptr<Logged<VTextComponent>> field(int32_t style, int32_t maxChars = -1) {
        auto f = textWidget(log, font, "F", 10, 5, 42, 20, VTextComponent::EDITABLE | style);
        f->setMaxChars(maxChars);
        screen = root({f});
        regions();
        return f;
    }
    static void type(VTextComponent& f, std::u16string keys) {
        for (char16_t c : keys) f.keyTyped(KeyEvent(KeyEvent::KEY_TYPED, KeyEvent::VK_UNDEFINED, c));
    }

    FixtureFont font;
    std::shared_ptr<LogContainer> screen;
};

TEST_F(TextEntryTest, TypedCharactersFiltersAndLimits) {
    constexpr int32_t N = VTextComponent::NUMBERS_ONLY, IP = VTextComponent::IP_ADDRESS,
                      AN = VTextComponent::ALPHA_NUMERIC;
    struct Case {
        int32_t style;
        int32_t maxChars;
        std::u16string keys;
        const char* text;
    } cases[] = {
        {0, -1, u"ab\bc", "ac"},
        {0, -1, u"\b\ba", "a"},
        // Tab, carriage return, Escape, line feed and other control characters are refused.
        {0, -1, u"a\t\r\x1b\n\x01\x7f\x85z", "az"},
        {N, -1, u"1.2:3a٣", "123٣"},
        {N | IP, -1, u"1.2:3", "123"},
        {IP | AN, -1, u"1.2:3a ", "1.2:3"},
        {AN, -1, u"a b-é!", "a bé"},
        {0, 3, u"abcd", "abc"},
        // Inner width 40: six letters make 36, a seventh would make 42.
        {0, -1, u"abcdefg", "abcdef"},
        // A character that brings the text to the inner width exactly is refused too:
        // 36 + 4 = 40 for the first half of a pair.
        {0, -1, u"abcdef\U0001F600", "abcdef"},
        // A surrogate pair counts two units and goes whole; Backspace takes it whole.
        {0, 3, u"a\U0001F600b", "a\U0001F600"},
        {0, 2, u"a\U0001F600", "a"},
        {0, -1, u"a\U0001F600\b", "a"},
        {0, -1, u"a\xDC00\xD800z", "az"},
        // Only what the font can draw.
        {0, -1, u"a\u20AC\u4E2Db", "ab"},
    };
    for (const auto& c : cases) {
        auto f = field(c.style, c.maxChars);
        type(*f, c.keys);
        EXPECT_EQ(f->getText(), c.text) << c.text;
    }
}

TEST_F(TextEntryTest, CursorFollowsTheTextAndTypingRedrawsAsOneLine) {
    auto f = field(0);
    f->setSize(42, 40);
    f->setText("aa bb cc dd");
    EXPECT_GT(f->numberOfLines(), 1);
    f->setText("");
    f->setDrawCursor(true);
    EXPECT_EQ(f->getCursorPos(), 10 + 1 + 1);
    EXPECT_EQ(f->getStringPos(), -1);
    type(*f, u"ab");
    EXPECT_EQ(f->getCursorPos(), 24);
    EXPECT_EQ(f->getStringPos(), 1);
    EXPECT_EQ(f->numberOfLines(), 0);
    EXPECT_EQ(regions(), "10,5,42,40");
    type(*f, u"\b");
    EXPECT_EQ(f->getCursorPos(), 18);
    EXPECT_EQ(f->getStringPos(), 0);
    type(*f, u"\b");
    regions();
    type(*f, u"\b\t");
    EXPECT_EQ(regions(), "none");
    f->setDrawCursor(false);
    EXPECT_EQ(f->getCursorPos(), -1);
}

TEST_F(TextEntryTest, EnterFinishesOnlyWithItsStyle) {
    for (bool finishes : {false, true}) {
        auto f = field(finishes ? VTextComponent::RETURN_FINISHES : 0);
        f->setText("ab");
        log.take();
        f->keyPressed(KeyEvent(KeyEvent::KEY_PRESSED, KeyEvent::VK_LEFT, KeyEvent::CHAR_UNDEFINED));
        f->keyReleased(KeyEvent(KeyEvent::KEY_RELEASED, KeyEvent::VK_ENTER, KeyEvent::CHAR_UNDEFINED));
        EXPECT_EQ(log.take(), finishes ? "ROOT:15<F" : "");
        EXPECT_EQ(f->getDrawCursor(), finishes);
        EXPECT_EQ(f->getText(), "ab");
    }
}

TEST_F(TextEntryTest, FocusHighlightAndPresses) {
    auto f = field(VTextComponent::POP_UP_MENU | VTextComponent::HIGHLIGHT_ON_MOUSE_MOVE);
    EXPECT_EQ(f->getKeyInput(), f.get());
    DisplayBuffer::replaceSelectedObject(f, VComponent::SO_KEY_TARGET);
    EXPECT_TRUE(f->getAttribute(VComponent::HIGHLIGHTED));
    EXPECT_TRUE(f->getDrawCursor());
    DisplayBuffer::replaceSelectedObject(nullptr, VComponent::SO_KEY_TARGET);
    EXPECT_FALSE(f->getDrawCursor());
    f->notifySelectedObject(true, VComponent::SO_MOUSE_TARGET);
    EXPECT_TRUE(f->getAttribute(VComponent::HIGHLIGHTED));
    f->resetOnParentVisible();
    EXPECT_FALSE(f->getAttribute(VComponent::HIGHLIGHTED));

    log.take();
    f->mousePressed(platform::MouseEvent(platform::MouseEvent::MOUSE_PRESSED, 12, 7));
    EXPECT_EQ(log.take(), "F:pressed ROOT:2<F");
    f->setEnabled(false);
    EXPECT_EQ(f->getKeyInput(), nullptr);
    f->mousePressed(platform::MouseEvent(platform::MouseEvent::MOUSE_PRESSED, 12, 7));
    EXPECT_EQ(log.take(), "F:pressed");
}

TEST_F(TextEntryTest, CursorBlinksInItsColumn) {
    auto f = field(0);
    test::RecordingVRK2D g;
    f->setText("ab");
    regions();
    f->animate(0);  // no cursor: nothing
    EXPECT_EQ(regions(), "none");
    f->drawPostViewable(g);
    EXPECT_EQ(textCalls(g).find("drawLine"), std::string::npos);

    f->setDrawCursor(true);
    f->drawPostViewable(g);
    EXPECT_EQ(textCalls(g).substr(0), "setColor(0,0,0); setColor(0,0,0); drawString(ab,11,16); drawLine(24,6,24,23)");
    f->animate(400);
    EXPECT_EQ(regions(), "24,6,1,18");
    f->drawPostViewable(g);
    EXPECT_EQ(textCalls(g).find("drawLine"), std::string::npos);
}

// A field with a character limit takes characters up to it, past its width, and keeps
// them inside its box: one line, its end with the cursor after it while it is typed into,
// its head otherwise, each with an ellipsis. A text set from outside is one line as well.
TEST_F(TextEntryTest, ALongTextStaysOnOneLineInsideTheField) {
    auto f = field(0, 10);
    test::RecordingVRK2D g;
    f->setDrawCursor(true);
    type(*f, u"abcdefghijkl");
    EXPECT_EQ(f->getText(), "abcdefghij");
    EXPECT_EQ(f->getCursorPos(), 10 + 1 + 36 + 1);
    f->drawPostViewable(g);
    EXPECT_EQ(textCalls(g), "setColor(0,0,0); setColor(0,0,0); drawString(...hij,11,16); drawLine(48,6,48,23)");
    type(*f, u"\b");
    EXPECT_EQ(f->getCursorPos(), 10 + 1 + 36 + 1);  // "...ghi"
    f->setDrawCursor(false);
    f->drawPostViewable(g);
    EXPECT_EQ(textCalls(g), "setColor(0,0,0); setColor(0,0,0); drawString(abc...,11,16)");

    f->setSize(42, 40);
    f->setText("aa bb cc dd");
    f->drawPostViewable(g);
    EXPECT_EQ(textCalls(g), "setColor(0,0,0); setColor(0,0,0); drawString(aa b...,11,16)");
}

}  // namespace
}  // namespace guitest
