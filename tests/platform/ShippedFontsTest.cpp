#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/DrawTarget.h"
#include "platform/FontFile.h"
#include "platform/Picture.h"
#include "platform/TrueTypeFont.h"
#include "support/Golden.h"

using namespace platform;

namespace {

// Ink of one glyph: its total coverage and the box it covers, x from the pen and y from the
// baseline (downwards).
struct Ink {
    int64_t total = 0;
    int32_t left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;

    void add(int32_t x, int32_t y, uint8_t v) {
        if (v == 0) return;
        total += v;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    std::string describe() const {
        if (total == 0) return "nothing";
        return std::to_string(total) + " in columns " + std::to_string(left) + ".." + std::to_string(right) + " rows " +
               std::to_string(top) + ".." + std::to_string(bottom);
    }
    // Within the glyph's box as the face gives it: columns minX..maxX-1, rows -maxY..-minY-1.
    bool within(int minX, int maxX, int minY, int maxY) const {
        return total == 0 || (left >= minX && right < maxX && top >= -maxY && bottom < -minY);
    }
};

// A shipped font: its file and its face, read from the file's name (family-style-size).
struct Shipped {
    std::string name;
    FontFile file;
    std::shared_ptr<TrueTypeFont> font;
    TTF_Font* face = nullptr;
};

std::vector<Shipped> shippedFonts() {
    std::vector<Shipped> fonts;
    for (const auto& entry : std::filesystem::directory_iterator(test::buildPath("art/font"))) {
        if (entry.path().extension() != ".r16") continue;
        Shipped s;
        s.name = entry.path().stem().string();
        const size_t a = s.name.find('-'), b = s.name.rfind('-');
        const std::string family = s.name.substr(0, a), word = s.name.substr(a + 1, b - a - 1);
        const int32_t style = word == "bold" ? 1 : word == "italic" ? 2 : 0, size = std::stoi(s.name.substr(b + 1));
        EXPECT_TRUE(loadFontFile(entry.path().string(), s.file, true)) << s.name;
        s.font = TrueTypeFont::open(family, style, size);
        if (s.font) s.face = TTF_OpenFont(TrueTypeFont::faceFile(family, style).c_str(), size);
        EXPECT_TRUE(s.face) << s.name;
        if (s.face) fonts.push_back(std::move(s));
    }
    std::sort(fonts.begin(), fonts.end(), [](const Shipped& x, const Shipped& y) { return x.name < y.name; });
    return fonts;
}

}  // namespace

// Every glyph the face draws for codes 32 to 255 at the font's size is held whole, and in its
// place, both in the shipped bitmap font and as the toolkit font draws it: the underscore and
// the descenders of the 12-point fonts and the accents on capitals at 14 points stand outside
// the face's own line. A monospace font's cells are its advance wide, so there only the ink
// left of the advance counts (the rest is a faint fringe that the next cell overlaps).
TEST(ShippedFonts, HoldEveryGlyphWholeInItsPlace) {
    const std::vector<Shipped> fonts = shippedFonts();
    ASSERT_GE(fonts.size(), 12u);
    std::vector<std::string> faults;
    for (const Shipped& s : fonts) {
        const FontFile& f = s.file;
        EXPECT_EQ(f.height, s.font->getHeight()) << s.name;
        EXPECT_EQ(-f.yOffset, s.font->getAscent()) << s.name;
        EXPECT_LE(s.font->getAscent() + s.font->getDescent(), f.height) << s.name;
        for (int32_t code = TrueTypeFont::HELD_FIRST; code <= TrueTypeFont::HELD_LAST; ++code) {
            int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
            const auto unit = static_cast<Uint16>(code);
            if (!TTF_GlyphIsProvided(s.face, unit) || TTF_GlyphMetrics(s.face, unit, &minX, &maxX, &minY, &maxY, &advance))
                continue;
            SDL_Surface* surface = TTF_RenderGlyph_Shaded(s.face, unit, {255, 255, 255, 255}, {0, 0, 0, 255});
            if (!surface) continue;
            // The face's ink; the surface's column of the pen is where SDL_ttf puts it for a
            // glyph reaching left of its pen.
            const int32_t pen = std::max(0, -minX);
            int64_t whole = 0, inCells = 0;
            for (int32_t y = 0; y < surface->h; ++y)
                for (int32_t x = 0; x < surface->w; ++x) {
                    const uint8_t v = static_cast<const uint8_t*>(surface->pixels)[y * surface->pitch + x];
                    whole += v;
                    if (!f.monospace || x - pen < f.width) inCells += v;
                }
            SDL_FreeSurface(surface);

            Ink held;
            const int32_t cell = code - f.first;
            const int32_t x0 = (cell % f.columns) * f.width, y0 = (cell / f.columns) * f.height;
            for (int32_t y = 0; y < f.height; ++y)
                for (int32_t x = 0; x < f.width; ++x)
                    held.add(x + f.xOffset, y + f.yOffset, f.sheet[static_cast<size_t>((y0 + y) * f.sheetStride() + x0 + x)]);

            // The toolkit font draws the glyph white on black, the pen at column PEN and the
            // baseline at its ascent: the red channel is the coverage.
            Ink toolkit;
            constexpr int32_t PEN = 8;
            Picture drawn;
            ASSERT_TRUE(drawn.reset(2 * PEN + maxX - std::min(minX, 0), s.font->getHeight(), 0xFF000000u));
            DrawTarget target(drawn);
            target.setColor(255, 255, 255);
            s.font->draw(target, std::u16string(1, static_cast<char16_t>(code)), PEN, s.font->getAscent());
            for (int32_t y = 0; y < drawn.getHeight(); ++y)
                for (int32_t x = 0; x < drawn.getWidth(); ++x)
                    toolkit.add(x - PEN, y - s.font->getAscent(), static_cast<uint8_t>(drawn.getPixel(x, y) >> 16));

            const std::string glyph = s.name + " code " + std::to_string(code) + ": ";
            const std::string face = " of " + std::to_string(whole) + ", the face's box columns " + std::to_string(minX) +
                                     ".." + std::to_string(maxX - 1) + " rows " + std::to_string(-maxY) + ".." +
                                     std::to_string(-minY - 1);
            if (held.total != inCells || !held.within(minX, maxX, minY, maxY))
                faults.push_back(glyph + "the font file holds " + held.describe() + face);
            if (toolkit.total != whole || !toolkit.within(minX, maxX, minY, maxY))
                faults.push_back(glyph + "the toolkit font draws " + toolkit.describe() + face);
        }
    }
    std::string all;
    for (const std::string& fault : faults) all += fault + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " glyphs cut or out of place:\n" << all;
    for (const Shipped& s : fonts) TTF_CloseFont(s.face);
}
