/*
 * Exercises the three font kinds directly, without the font manager. BFont and NFont measure from
 * .r16 files which a test first writes with writeFont(), while JFont is measured here with no such
 * file. The fixture fonts give exact widths to compare with, and one test holds BFont and NFont
 * against each other on the same files, since text laid out with one has to fit when measured with
 * the other.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "platform/NativeFont.h"
#include "platform/NativeHandles.h"
#include "platform/TrueTypeFont.h"
#include "support/FixtureFont.h"
#include "vrk/ge/gui/BFont.h"
#include "vrk/ge/gui/FontTestSupport.h"
#include "vrk/ge/gui/JFont.h"
#include "vrk/ge/gui/NFont.h"

using vrk::ge::gui::BFont;
using vrk::ge::gui::JFont;
using vrk::ge::gui::NFont;

namespace {

class FontTest : public guitest::FontFixture {};

}  // namespace

TEST_F(FontTest, BitmapFontNamesGiveFamilyStyleAndSize) {
    struct Case {
        const char* name;
        const char* family;
        int32_t style, size;
    };
    // What a name leaves out falls back to style 0 and size 12. "Courier-14" has no style word, so
    // its second part is the size; an unknown word such as "heavy" counts as plain, and
    // "bold-italic" adds up to 3.
    const Case cases[] = {
        {"Arial", "Arial", 0, 12},          {"Arial-italic-10", "Arial", 2, 10}, {"Arial-heavy-10", "Arial", 0, 10},
        {"Courier-14", "Courier", 0, 14},   {"Arial-bold-12", "Arial", 1, 12},   {"Arial-bold-italic-9", "Arial", 3, 9},
    };
    for (const Case& c : cases) {
        BFont font;
        ASSERT_TRUE(font.init(c.name)) << c.name;
        EXPECT_EQ(font.getName(), c.family) << c.name;
        EXPECT_EQ(font.getStyle(), c.style) << c.name;
        EXPECT_EQ(font.getSize(), c.size) << c.name;
        EXPECT_EQ(font.getHeight(), 0) << c.name;  // no file: metrics 0
        EXPECT_EQ(font.charWidth('A'), 0) << c.name;
    }
    BFont font;
    // A last part that is neither a style word nor a number is an error, not a default.
    EXPECT_THROW(font.init("Arial-bold-x"), platform::NumberFormatException);
}

TEST_F(FontTest, BitmapFontReadsTheFileOfItsNameAndMeasures) {
    // A font must be written before init(), which looks for the file: "Arial" alone reads
    // Arial.r16, with no style or size added.
    writeFont("Arial.r16", test::fixtureFont());
    writeFont("Arial-bold-italic-9.r16", test::fixtureMonospaceFont());
    BFont font;
    ASSERT_TRUE(font.init("Arial"));
    EXPECT_EQ(font.charWidth(' '), 3);
    EXPECT_EQ(font.charWidth(31), 0);
    // A width can be negative and is handed out as it is, not cut to 0.
    EXPECT_EQ(font.charWidth(36), -56);
    EXPECT_EQ(font.stringWidth(std::string(" !\"#")), 18);
    EXPECT_EQ(font.getHeight(), 6);
    EXPECT_EQ(font.getAscent(), 5);
    EXPECT_EQ(font.getDescent(), 1);

    // Style 3 names its file with "-bold-italic-"; a monospace font measures with the
    // header width.
    BFont mono;
    ASSERT_TRUE(mono.init("Arial", 3, 9));
    EXPECT_EQ(mono.getStyle(), 3);
    EXPECT_TRUE(mono.isMonospace());
    EXPECT_EQ(mono.charWidth('x'), 5);
    // Three characters at the header width of 5 give 15.
    EXPECT_EQ(mono.stringWidth(std::string("abc")), 15);
}

TEST_F(FontTest, NativeFontLoadsItsFileAndForwardsToTheLibrary) {
    writeFont("Arial-bold-12.r16", test::fixtureFont());
    NFont font;
    ASSERT_TRUE(font.init("Arial", 1, 12));
    // Unlike BFont, which keeps the family, NFont's name is that of the file it loaded.
    EXPECT_EQ(font.getName(), "Arial-bold-12.r16");
    EXPECT_EQ(font.getStyle(), 1);
    EXPECT_EQ(font.getSize(), 12);
    EXPECT_NE(font.getPtr(), 0);
    EXPECT_EQ(font.charWidth(33), 5);
    // The sum of the single widths: 3 for the space and 5 for "!".
    EXPECT_EQ(font.stringWidth(std::string(" !")), 8);
    EXPECT_EQ(font.getHeight(), 6);
    EXPECT_EQ(font.getAscent(), 5);
    EXPECT_EQ(font.getDescent(), 1);
    font.colorize(platform::Color(200, 0, 255));
    // Looks the library's object up by the font's handle, to see that the colour reached it and
    // did not stay in the NFont.
    auto native = platform::NativeHandles::getInstance().get<platform::NativeFont>(font.getPtr(), "test");
    EXPECT_EQ(native->getRed(), 200);
    EXPECT_EQ(native->getBlue(), 255);

    NFont missing;
    // A missing file does not make init() fail; the font exists and measures 0.
    EXPECT_TRUE(missing.init("Nothing.r16"));
    EXPECT_EQ(missing.getHeight(), 0);
}

TEST_F(FontTest, BitmapAndNativeFontsAgreeOnEachFile) {
    writeFont("Fixture-plain-9.r16", test::fixtureFont());
    writeFont("Sans-bold-12.r16", platform::TrueTypeFont::open("Sans", 1, 12)->toFontFile(32, 255, false));
    writeFont("Mono-plain-14.r16", platform::TrueTypeFont::open("Mono", 0, 14)->toFontFile(32, 255, true));
    const std::tuple<const char*, int32_t, int32_t> files[] = {{"Fixture", 0, 9}, {"Sans", 1, 12}, {"Mono", 0, 14}};
    for (const auto& [family, style, size] : files) {
        BFont b;
        NFont n;
        ASSERT_TRUE(b.init(family, style, size));
        ASSERT_TRUE(n.init(family, style, size));
        // Without this, two fonts that both failed to load would agree on zeros and the comparison
        // would prove nothing.
        ASSERT_GT(b.getHeight(), 0) << family;
        // The range runs past both ends of the generated tables, 32 to 255, so codes without an
        // entry are compared as well.
        for (int32_t code = 30; code < 260; ++code) EXPECT_EQ(b.charWidth(code), n.charWidth(code)) << family << code;
        // Beyond the table, both measure the box the native font draws; a pair is one box.
        for (int32_t code : {0x20AC, 0x2122, 0x4E2D}) EXPECT_EQ(b.charWidth(code), n.charWidth(code)) << family << code;
        for (std::u16string_view text : {u"a\u20AC\u4E2Db", u"\U0001F600x"})
            EXPECT_EQ(b.stringWidth(text), n.stringWidth(text)) << family;
        EXPECT_EQ(b.getHeight(), n.getHeight()) << family;
        EXPECT_EQ(b.getAscent(), n.getAscent()) << family;
        EXPECT_EQ(b.getDescent(), n.getDescent()) << family;
    }
}

TEST_F(FontTest, ToolkitFontDecodesNamesAndCutsCodesTo16Bits) {
    JFont font;
    ASSERT_TRUE(font.init("Sans-bold-14"));
    EXPECT_EQ(font.getName(), "Sans");
    EXPECT_EQ(font.getStyle(), 1);
    EXPECT_EQ(font.getSize(), 14);
    EXPECT_GT(font.charWidth('A'), 0);
    // 65 + 65536 is 0x10041; its low 16 bits are 0x41, the code of "A" again.
    EXPECT_EQ(font.charWidth(65 + 65536), font.charWidth(65));
    EXPECT_GT(font.getHeight(), 0);
    EXPECT_GT(font.getAscent(), font.getDescent());

    JFont mono;
    ASSERT_TRUE(mono.init("Mono", 0, 12));
    // Equal widths for the narrow "i" and the wide "W" tell a monospace font; the proportional one
    // must differ.
    EXPECT_EQ(mono.charWidth('i'), mono.charWidth('W'));
    EXPECT_NE(font.charWidth('i'), font.charWidth('W'));
}
