#include <gtest/gtest.h>

#include <string>

#include "TextTestSupport.h"
#include "vrk/ge/gui/TextFit.h"

namespace guitest {
namespace {

using vrk::ge::gui::TextFit;

// The fixture font: letters and dots 6 wide, a blank 3, each half of a surrogate pair 4.
TEST(TextFit, ShortensToTheWidthWithAnEllipsisAtEitherEnd) {
    FixtureFont font;
    struct Case {
        std::u16string text;
        int32_t width;
        std::u16string head, tail;
    } cases[] = {
        {u"abcdef", 36, u"abcdef", u"abcdef"},
        {u"abcdef", 35, u"ab...", u"...ef"},
        // The blank that the cut leaves beside the ellipsis goes ("ab ..." and "... ef"
        // would fit too).
        {u"ab cdef", 33, u"ab...", u"...ef"},
        {u"abcd ef", 33, u"ab...", u"...ef"},
        // A pair is kept whole or dropped whole: half of it would fit.
        {u"a\U0001F600bcd", 31, u"a...", u"...cd"},
        {u"abc\U0001F600d", 31, u"ab...", u"...d"},
        // Not even one character: as much of the ellipsis as fits.
        {u"abcdef", 19, u"...", u"..."},
        {u"abcdef", 13, u"..", u".."},
        {u"abcdef", 5, u"", u""},
        // No room at all, as when what else stands on the line takes the whole box.
        {u"abcdef", 0, u"", u""},
        {u"abcdef", -20, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width));
        EXPECT_EQ(TextFit::head(&font, c.text, c.width), c.head);
        EXPECT_EQ(TextFit::tail(&font, c.text, c.width), c.tail);
        EXPECT_LE(font.stringWidth(TextFit::head(&font, c.text, c.width)), std::max(c.width, 0));
    }
    EXPECT_EQ(TextFit::head(nullptr, std::u16string_view(u"abcdef"), 5), u"abcdef");
    EXPECT_EQ(TextFit::head(&font, std::string_view("Zoë Ström"), 30), "Zo...");
}

}  // namespace
}  // namespace guitest
