/*
 * Checks fonts at three levels: the encoded font file with its header, width table and glyph
 * sheet; the native calls that measure and draw text from such a file through a handle; and the
 * TrueType font that renders itself into the same file form. The hand-checked figures come from a
 * small fixture font with codes 32 to 36, whose widths are 3, 5, 4, 6 and -56. Both kinds of font
 * are held to the same box for characters they lack.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/FontFile.h"
#include "platform/MissingGlyph.h"
#include "platform/NativeFont.h"
#include "platform/NativeGraphics.h"
#include "platform/NativeHandles.h"
#include "platform/NativeSurface.h"
#include "platform/Streams.h"
#include "platform/TrueTypeFont.h"
#include "support/FixtureFont.h"
#include "support/Golden.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

std::vector<uint8_t> fixtureBytes() { return encodeFontFile(test::fixtureFont()); }

// Writes the low 16 bits of v with the high byte first, so -1 becomes FF FF and 2000 becomes 07
// D0. Nothing checks the range: at + 1 must lie inside b.
void put16(std::vector<uint8_t>& b, size_t at, int32_t v) {
    b[at] = static_cast<uint8_t>((v >> 8) & 0xFF);
    b[at + 1] = static_cast<uint8_t>(v & 0xFF);
}

// The tests use the result without a null check, so the handle must be that of a live font.
std::shared_ptr<NativeFont> fontOf(int32_t handle) { return NativeHandles::getInstance().get<NativeFont>(handle, "test"); }

// A font handle holding the fixture.
int32_t fixtureHandle(const FontFile& file = test::fixtureFont()) {
    // The font is given a copy of the file directly, with no disk involved. The handle stays valid
    // until n_destructor is called on it.
    const int32_t font = n_fontConstructor();
    fontOf(font)->setFile(FontFile(file));
    return font;
}

}  // namespace

TEST(FontFile, DecodesWhatIsEncoded) {
    const std::vector<uint8_t> bytes = fixtureBytes();
    // After the header come one width byte for each of the five codes 32 to 36 and a sheet of 15 x
    // 12 bytes.
    ASSERT_EQ(bytes.size(), FontFile::HEADER_BYTES + 5 + 15 * 12);
    FontFile f;
    ASSERT_TRUE(decodeFontFile(bytes, f, true, "fixture"));
    // Encoding the decoded font again must give the same bytes, so a field lost or changed on the
    // way would show.
    EXPECT_EQ(encodeFontFile(f), bytes);
    EXPECT_EQ(f.advance(32), 3);
    EXPECT_EQ(f.advance(36), -56);  // a width byte above 127 is negative
    EXPECT_EQ(f.advance(31), 0);
    EXPECT_EQ(f.advance(37), 0);
    EXPECT_EQ(test::fixtureMonospaceFont().advance(37), 5);

    // Read for the metrics: the sheet is neither needed nor kept.
    FontFile metrics;
    // These bytes stop right after the width table, which is enough only when the sheet is not
    // asked for.
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + FontFile::HEADER_BYTES + 5);
    ASSERT_TRUE(decodeFontFile(head, metrics, false, "fixture"));
    EXPECT_TRUE(metrics.sheet.empty());
    EXPECT_EQ(metrics.widths, f.widths);
    EXPECT_EQ(fontOf(fixtureHandle(test::fixtureMonospaceFont()))->charWidth(36), 5);

    // Loaded from a file: the same font, its sheet only when asked for.
    test::TempFolder folder("font_file");
    writeFileReplacing(folder.file("F.r16"), bytes.data(), bytes.size());
    for (bool withSheet : {true, false}) {
        FontFile loaded;
        ASSERT_TRUE(loadFontFile(folder.file("F.r16"), loaded, withSheet));
        EXPECT_EQ(loaded.sheet, withSheet ? f.sheet : std::vector<uint8_t>());
        EXPECT_EQ(loaded.widths, f.widths);
        EXPECT_EQ(loaded.last, f.last);
    }
}

TEST(FontFile, RefusesMalformedHeadersAndSizes) {
    struct Case {
        const char* what;
        // Damages a good file in one way, so that the refusal can be put down to that change. For
        // example, a first code of 40 lies beyond the last code 36, and a last code of 40 asks for
        // nine cells, more than the sheet has.
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    const std::vector<Case> cases = {
        {"shorter than the header", [](auto& b) { b.resize(17); }},
        {"negative width", [](auto& b) { put16(b, 0, -1); }},
        {"height above the cap", [](auto& b) { put16(b, 2, 2000); }},
        {"negative columns", [](auto& b) { put16(b, 5, -3); }},
        {"first after last", [](auto& b) { put16(b, 9, 40); }},
        {"fewer cells than codes", [](auto& b) { put16(b, 11, 40); }},
        {"sheet beyond the cap", [](auto& b) { put16(b, 5, 32767), put16(b, 7, 32767); }},
        {"cut in the width table", [](auto& b) { b.resize(FontFile::HEADER_BYTES + 2); }},
        {"cut in the sheet", [](auto& b) { b.pop_back(); }},
        {"bytes after the sheet", [](auto& b) { b.push_back(0); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = fixtureBytes();
        c.spoil(bytes);
        FontFile f;
        // A marker value: a refused decode must leave the caller's font as it was, so a field
        // written before the check failed would show here.
        f.width = 77;
        std::string why;
        EXPECT_FALSE(decodeFontFile(bytes, f, true, "bad", &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(f.width, 77) << c.what;
    }
    FontFile f;
    EXPECT_FALSE(loadFontFile("/nonexistent/font.r16", f, true));
}

TEST(NativeFont, NativesAnswerTheFilesMetrics) {
    test::TempFolder folder("native_font");
    const std::vector<uint8_t> bytes = fixtureBytes();
    writeFileReplacing(folder.file("F.r16"), bytes.data(), bytes.size());
    const int32_t font = n_fontConstructor();
    EXPECT_EQ(n_fontGetHeight(font), 0);
    // A failed init must leave the handle usable, as the next line loads the real file into the
    // same one.
    EXPECT_FALSE(n_fontInit(font, folder.file("missing.r16")));
    ASSERT_TRUE(n_fontInit(font, folder.file("F.r16")));
    EXPECT_EQ(n_fontGetHeight(font), 6);
    EXPECT_EQ(n_fontGetAscent(font), 5);
    EXPECT_EQ(n_fontGetDescent(font), 1);
    EXPECT_EQ(n_fontCharWidth(font, 33), 5);
    // The text is codes 32 to 35, so its width is the sum of the first four advances, 18.
    EXPECT_EQ(n_fontStringWidth(font, " !\"#"), 3 + 5 + 4 + 6);
    // Colour parts arrive as signed bytes: -56 stands for 200 and -1 for 255.
    n_fontColorize(font, -56, 10, -1);
    EXPECT_EQ(fontOf(font)->getRed(), 200);
    EXPECT_EQ(fontOf(font)->getGreen(), 10);
    EXPECT_EQ(fontOf(font)->getBlue(), 255);
    EXPECT_TRUE(n_destructor(font));
    EXPECT_EQ(n_fontGetHeight(font), 0);
}

TEST(NativeFont, TextIsDrawnInTheColourAndOpacityOnTheBaseline) {
    const int32_t image = n_imageConstructor();
    ASSERT_TRUE(n_create(image, 40, 30));
    std::shared_ptr<NativeSurface> surface = NativeHandles::getInstance().get<NativeSurface>(image, "test");
    n_setColor(image, 255, 255, 255);
    n_fillRect(image, 0, 0, 40, 30);
    n_drawString(image, "!", 0, 5);  // no font: nothing
    const int32_t font = fixtureHandle();
    n_setFont(image, font);
    n_setColor(image, 200, 20, 40);
    const char* text = " !\"#$";
    // The four rows cover each pairing of smoothing on or off with opacity 100 or 50. The
    // baselines 6, 13, 20 and 27 lie seven apart for a font six high, so the rows do not touch.
    for (int32_t row = 0; row < 4; ++row) {
        n_fontSetAntiAliased(font, row % 2 == 0);
        n_setOpacity(image, row < 2 ? 100 : 50);
        n_drawString(image, text, 1, 6 + row * 7);
    }
    // The block of '!' starts right after the blank's advance, its top at baseline - ascent.
    EXPECT_EQ(surface->getPicture().row(1)[4], 0xffc81428u);
    // The baseline 6 less the ascent 5 puts the glyph's top on row 1, so row 0 keeps the white
    // background.
    EXPECT_EQ(surface->getPicture().row(0)[4], 0xffffffffu);
    EXPECT_TRUE(test::matchesGolden(surface->getPicture(), "platform/golden/fixture_font.png"));
    n_destructor(font);
    n_destructor(image);
}

TEST(TrueTypeFont, RendersTheSameFontFileEveryTime) {
    // Two separately opened fonts are compared, so output that depended on the state of one object
    // would differ.
    auto once = TrueTypeFont::open("Sans", 1, 12), twice = TrueTypeFont::open("Sans", 1, 12);
    ASSERT_TRUE(once && twice);
    const std::vector<uint8_t> a = encodeFontFile(once->toFontFile(32, 255, false));
    EXPECT_EQ(a, encodeFontFile(twice->toFontFile(32, 255, false)));
    FontFile f;
    ASSERT_TRUE(decodeFontFile(a, f, true, "rendered"));
    EXPECT_EQ(f.first, 32);
    EXPECT_EQ(f.last, 255);
    EXPECT_EQ(f.height, once->getHeight());
    // The file stores the offset from the baseline up to the glyph's top, hence the negative sign.
    EXPECT_EQ(-f.yOffset, once->getAscent());
    EXPECT_EQ(f.advance('W'), once->charWidth('W'));
    EXPECT_GT(f.advance('W'), f.advance('i'));
    // The style is a set of flags: 3 is bold and slanted together, 2 is slanted alone. The family
    // name picks the face.
    EXPECT_EQ(TrueTypeFont::faceFile("Courier", 3), std::string(TrueTypeFont::FONT_FOLDER) + "DejaVuSansMono-BoldOblique.ttf");
    EXPECT_EQ(TrueTypeFont::faceFile("Display", 2), std::string(TrueTypeFont::FONT_FOLDER) + "DejaVuSerif-Italic.ttf");
}

// A character outside the font (a euro sign, a CJK letter, a pair of the astral planes)
// draws one box on the baseline and takes its room; a control character stays nothing.
TEST(NativeFont, ACharacterTheFontLacksShowsAsABox) {
    const int32_t font = fixtureHandle();
    EXPECT_TRUE(n_fontCanDisplay(font, 33));
    for (int32_t code : {0x20AC, 0x4E2D, 10, 31, 127, -1}) EXPECT_FALSE(n_fontCanDisplay(font, code)) << code;
    // The box is sized from the font's height, which is 6 for the fixture.
    const int32_t box = MissingGlyph::advance(6);
    EXPECT_EQ(n_fontCharWidth(font, 0x20AC), box);
    EXPECT_EQ(n_fontCharWidth(font, 10), 0);
    // The last character is four bytes of UTF-8 and a pair in UTF-16, yet it counts as one box;
    // the newline between adds nothing.
    EXPECT_EQ(n_fontStringWidth(font, "!\xE2\x82\xAC\n\xF0\x9F\x98\x80"), 5 + box + 0 + box);

    // Draws black text on a fresh white image with the baseline at y 7 and returns a copy of the
    // pixels, since the image is freed before the return.
    const auto drawn = [&](const char* text) {
        const int32_t image = n_imageConstructor();
        EXPECT_TRUE(n_create(image, 20, 10));
        n_setColor(image, 255, 255, 255);
        n_fillRect(image, 0, 0, 20, 10);
        n_setFont(image, font);
        n_setColor(image, 0, 0, 0);
        n_drawString(image, text, 2, 7);
        Picture p = NativeHandles::getInstance().get<NativeSurface>(image, "test")->getPicture();
        n_destructor(image);
        return p;
    };
    const Picture euro = drawn("\xE2\x82\xAC");
    int32_t lit = 0;
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            if (euro.getPixel(x, y) == 0xffffffffu) continue;
            ++lit;
            // Ink may lie only within the box's advance from x 2 and in the five rows above the
            // baseline, 2 to 6.
            EXPECT_TRUE(x >= 2 && x < 2 + box && y >= 7 - 5 && y < 7) << x << "," << y;
        }
    // Without this, a box that was never drawn would pass the bounds check above.
    EXPECT_GT(lit, 0);
    EXPECT_EQ(drawn("\xF0\x9F\x98\x80"), euro);
    EXPECT_EQ(drawn("\n\x01"), drawn(""));
    n_destructor(font);
}

// The toolkit font shows a letter its face lacks as the same box, one for a pair.
TEST(TrueTypeFont, ALetterTheFaceLacksShowsAsABox) {
    auto font = TrueTypeFont::open("Sans", 0, 12);
    ASSERT_TRUE(font);
    // This face has the euro sign, unlike the fixture font, so a CJK letter serves as the missing
    // one.
    EXPECT_TRUE(font->canDisplay(U'\u20AC'));
    EXPECT_FALSE(font->canDisplay(U'\u4E2D'));
    EXPECT_FALSE(font->canDisplay(U'\n'));
    const int32_t box = MissingGlyph::advance(font->getHeight());
    EXPECT_EQ(font->charWidth(u'\u4E2D'), box);
    EXPECT_EQ(font->charWidth(u'\n'), 0);
    // The first character takes two UTF-16 units but one box, the CJK letter takes another and the
    // newline none.
    EXPECT_EQ(font->stringWidth(u"\U0001F600\u4E2D\n"), 2 * box);
    Picture p;
    ASSERT_TRUE(p.reset(30, 30, 0xffffffffu));
    DrawTarget target(p);
    target.setColor(0, 0, 0);
    font->draw(target, u"\u4E2D", 5, 20);
    int32_t lit = 0;
    // Counts the pixels that are no longer white; as the face lacks the letter, they can only come
    // from the box.
    for (uint32_t px : p.pixels()) lit += px != 0xffffffffu;
    EXPECT_GT(lit, 0);
}
