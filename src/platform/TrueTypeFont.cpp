/*
 * Opens DejaVu faces through SDL2_ttf and turns text into widths, drawn coverage and bitmap font
 * files. Fonts come from open, directly or by way of decode; it runs measure once before the font
 * is shared, so the line metrics can be read afterwards without a lock. Calls into SDL2_ttf on a
 * shared font go through mLock, which canDisplay, charWidth and renderGlyph take for themselves;
 * draw, stringWidth and toFontFile build on these and must not hold it. Glyphs are rendered as
 * rows aligned to one common baseline, which lets draw and toFontFile place them without measuring
 * again.
 */
#include "platform/TrueTypeFont.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/Log.h"
#include "platform/MissingGlyph.h"
#include "platform/Numeric.h"
#include "platform/Streams.h"

namespace platform {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for the negative values a plain
// char can hold.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Starts SDL2_ttf at the first call, once for the process even when threads race here. A failed
// start is remembered, so later calls return false without another try.
bool ttfReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        ready = TTF_Init() == 0;
        if (!ready) logLine(TrueTypeFont::CNAME, std::string("SDL2_ttf does not start: ") + TTF_GetError());
    });
    return ready;
}

// The class holds its font as void*, which keeps SDL2_ttf out of the header.
TTF_Font* ttf(void* font) { return static_cast<TTF_Font*>(font); }

}  // namespace

// Style 3 of "Serif" gives DejaVuSerif-BoldItalic.ttf: the serif faces call their slant Italic,
// the others Oblique. A plain style leaves the suffix empty, and the hyphen goes with it.
std::string TrueTypeFont::faceFile(const std::string& family, int32_t style) {
    const std::string f = lower(family);
    const bool bold = (style & 1) != 0, italic = (style & 2) != 0;
    std::string base = "DejaVuSans";
    std::string slant = "Oblique";
    if (f == "mono" || f == "monospaced" || f == "courier") base = "DejaVuSansMono";
    else if (f == "serif" || f == "display" || f == "disorder") base = "DejaVuSerif", slant = "Italic";
    std::string suffix = bold ? "Bold" : "";
    if (italic) suffix += slant;
    return FONT_FOLDER + base + (suffix.empty() ? "" : "-" + suffix) + ".ttf";
}

std::shared_ptr<TrueTypeFont> TrueTypeFont::open(const std::string& family, int32_t style, int32_t size) {
    if (!ttfReady()) return nullptr;
    size = std::clamp(size, 1, 512);
    const std::string file = faceFile(family, style);
    try {
        // The check reports by exception; it is turned into the same logged null as a face that
        // does not open, so callers have one failure to handle.
        requireRegularFile(file);
    } catch (const std::exception& e) {
        logLine(CNAME, std::string("face refused: ") + e.what());
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(file.c_str(), size);
    if (!font) {
        logLine(CNAME, "face " + file + " does not open: " + TTF_GetError());
        return nullptr;
    }
    // Weight and slant come from the face file, so SDL2_ttf must add none of its own.
    TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
    // The private constructor rules out std::make_shared. measure takes no lock, so it has to run
    // before the font is handed out.
    std::shared_ptr<TrueTypeFont> opened(new TrueTypeFont(font, family, style, size));
    opened->measure();
    return opened;
}

// Cuts at the last hyphen for the size and at the first for the family. "Mono-bold-italic-14"
// gives 14, then "Mono" and the word "bold-italic", style 3. In "Sans-italic" the last part is no
// number, so the whole text is split again for family and style and the size stays 12. "Sans-14"
// leaves no style word and is plain.
std::shared_ptr<TrueTypeFont> TrueTypeFont::decode(const std::string& description) {
    std::string family = description;
    int32_t style = 0, size = 12;
    const size_t last = description.rfind('-');
    if (last != std::string::npos) {
        const std::optional<int32_t> parsed = num::parseInt(description.substr(last + 1));
        std::string rest = description.substr(0, last);
        if (parsed) size = *parsed;
        else rest = description;
        const size_t first = rest.find('-');
        family = rest.substr(0, first);
        if (first != std::string::npos) {
            const std::string word = lower(rest.substr(first + 1));
            style = word == "bold" ? 1 : word == "italic" ? 2 : (word == "bolditalic" || word == "bold-italic") ? 3 : 0;
        }
    }
    return open(family, style, size);
}

TrueTypeFont::TrueTypeFont(void* font, std::string family, int32_t style, int32_t size)
    : mFont(font), mFamily(std::move(family)), mStyle(style), mSize(size) {}

// The font owns its TTF_Font; with copying deleted, it is closed exactly once.
TrueTypeFont::~TrueTypeFont() { TTF_CloseFont(ttf(mFont)); }

bool TrueTypeFont::canDisplay(char32_t code) {
    // Larger codes must be refused before the cast to 16 bits, which would turn 0x10041 into 0x41,
    // the letter A.
    if (code > 0xFFFF || MissingGlyph::isControl(code) || (code >= 0xD800 && code <= 0xDFFF)) return false;
    std::lock_guard<std::mutex> guard(mLock);
    return TTF_GlyphIsProvided(ttf(mFont), static_cast<Uint16>(code)) != 0;
}

int32_t TrueTypeFont::charWidth(char16_t code) {
    if (MissingGlyph::isControl(code)) return 0;
    // canDisplay locks mLock itself and std::mutex is not recursive, so this call has to come
    // before the guard.
    if (!canDisplay(code)) return MissingGlyph::advance(getHeight());
    std::lock_guard<std::mutex> guard(mLock);
    int advance = 0;
    if (TTF_GlyphMetrics(ttf(mFont), code, nullptr, nullptr, nullptr, nullptr, &advance) != 0) return 0;
    return advance;
}

int32_t TrueTypeFont::stringWidth(std::u16string_view text) {
    int32_t w = 0;
    // The step is the number of UTF-16 units the character takes, so the second half of a
    // surrogate pair is not measured again.
    for (size_t i = 0; i < text.size(); i += MissingGlyph::unitsAt(text, i))
        w += MissingGlyph::unitsAt(text, i) == 2 ? MissingGlyph::advance(getHeight()) : charWidth(text[i]);
    return w;
}

void TrueTypeFont::draw(DrawTarget& target, std::u16string_view text, int32_t x, int32_t y) {
    const int64_t top = int64_t(y) - getAscent();
    if (top < INT32_MIN) return;
    const int32_t height = getHeight();
    if (height <= 0) return;
    // The pen is 64 bits wide, so adding an advance near the end of the 32-bit range cannot
    // overflow; the loop ends once the pen has passed that range.
    int64_t penX = x;
    for (size_t i = 0; i < text.size() && penX <= INT32_MAX; i += MissingGlyph::unitsAt(text, i)) {
        const char32_t code = MissingGlyph::codeAt(text, i);
        if (MissingGlyph::isControl(code)) continue;
        if (canDisplay(code)) {
            const Glyph glyph = renderGlyph(static_cast<char16_t>(code));
            // Column glyph.left of the coverage belongs on the pen, so the bitmap starts that many
            // pixels before it: pen 100 and left 2 draw from 98.
            const int64_t left = penX - glyph.left;
            if (glyph.width > 0 && left >= INT32_MIN)
                target.drawCoverage(glyph.coverage, glyph.width, height, glyph.width, static_cast<int32_t>(left),
                                    static_cast<int32_t>(top));
            penX += charWidth(static_cast<char16_t>(code));
        } else {
            const int32_t w = MissingGlyph::advance(height);
            target.drawCoverage(MissingGlyph::coverage(height, getAscent()), w, height, w, static_cast<int32_t>(penX),
                                static_cast<int32_t>(top));
            penX += w;
        }
    }
}

// Starts from the face's own line and widens it to the tallest and deepest held glyph. Heights
// count upwards from the baseline, so a glyph with minY -4 needs a descent of 4. Glyphs without
// ink, such as the space, are skipped. With a face ascent of 10 and an accent reaching 12, the
// ascent becomes 12.
void TrueTypeFont::measure() {
    TTF_Font* font = ttf(mFont);
    int32_t ascent = TTF_FontAscent(font), descent = -TTF_FontDescent(font);
    for (int32_t code = HELD_FIRST; code <= HELD_LAST; ++code) {
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (!TTF_GlyphIsProvided(font, static_cast<Uint16>(code)) ||
            TTF_GlyphMetrics(font, static_cast<Uint16>(code), &minX, &maxX, &minY, &maxY, &advance) != 0 || maxY <= minY)
            continue;
        ascent = std::max(ascent, maxY);
        descent = std::max(descent, -minY);
    }
    mAscent = ascent;
    mDescent = descent;
    // The face's height may include a gap between lines, so the larger of the two is kept.
    mHeight = std::max(TTF_FontHeight(font), ascent + descent);
}

TrueTypeFont::Glyph TrueTypeFont::renderGlyph(char16_t code) {
    std::lock_guard<std::mutex> guard(mLock);
    Glyph glyph;
    TTF_Font* font = ttf(mFont);
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (!TTF_GlyphIsProvided(font, code) || TTF_GlyphMetrics(font, code, &minX, &maxX, &minY, &maxY, &advance) != 0)
        return glyph;
    // Shaded rendering gives palette indices 0..255 from background to foreground: the
    // coverage itself.
    SDL_Surface* s = TTF_RenderGlyph_Shaded(font, code, SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 0, 255});
    if (!s) return glyph;
    if (s->format->BytesPerPixel == 1 && s->w > 0 && s->h > 0) {
        // SDL_ttf puts the baseline at the face's ascent, and grows the surface upwards for a
        // glyph that stands above that, downwards for one that reaches below the face's line,
        // and to the left for one that reaches left of its pen.
        const int32_t faceAscent = TTF_FontAscent(font);
        // With a face ascent of 10, a glyph reaching 12 has its baseline at surface row 12, a
        // lower one at row 10.
        const int32_t baseline = faceAscent + std::max(0, maxY - faceAscent);
        glyph.width = s->w;
        glyph.left = std::max(0, -minX);
        glyph.coverage.assign(static_cast<size_t>(s->w) * static_cast<size_t>(std::max(mHeight, 0)), 0);
        SDL_LockSurface(s);
        // Maps each row of the font's line to a surface row so that the baselines meet. With
        // mAscent 12 and baseline 10, rows 0 and 1 have no source and stay blank, and row 2 takes
        // surface row 0. Rows are copied one by one because the surface's pitch may exceed its
        // width.
        for (int32_t y = 0; y < mHeight; ++y) {
            const int32_t from = y - mAscent + baseline;
            if (from < 0 || from >= s->h) continue;
            const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(from) * s->pitch;
            std::copy(row, row + s->w, glyph.coverage.begin() + static_cast<ptrdiff_t>(y) * s->w);
        }
        SDL_UnlockSurface(s);
    }
    SDL_FreeSurface(s);
    return glyph;
}

// Works in two passes: the cell size and pen column depend on every glyph, so all are rendered
// first and then copied into the sheet. A last code below first yields the single code first.
FontFile TrueTypeFont::toFontFile(char16_t first, char16_t last, bool monospace) {
    FontFile f;
    f.first = first;
    f.last = std::max(first, last);
    const int32_t codes = f.last - f.first + 1;
    std::vector<Glyph> glyphs;
    // The columns of ink left of the pen and from the pen on, over every glyph.
    int32_t left = 0, right = 0;
    // The counter is wider than char16_t, so a last code of 0xFFFF still ends the loop.
    for (int32_t c = f.first; c <= f.last; ++c) {
        glyphs.push_back(renderGlyph(static_cast<char16_t>(c)));
        const Glyph& g = glyphs.back();
        left = std::max(left, g.left);
        right = std::max(right, g.width - g.left);
        f.widths.push_back(static_cast<int8_t>(std::clamp(charWidth(static_cast<char16_t>(c)), -128, 127)));
    }
    // A monospace font's cells are its advance wide, as it is measured by its cell width, and
    // its pen stands at their left edge.
    if (monospace) left = 0;
    f.width = std::clamp(monospace ? charWidth('M') : left + right, 0, FontFile::MAX_CELL);
    f.height = std::clamp(mHeight, 0, FontFile::MAX_CELL);
    f.xOffset = -left;
    f.yOffset = -mAscent;
    f.monospace = monospace;
    f.columns = 16;
    // Rounds up to whole rows of 16: codes 32 to 255 are 224 and fill 14 rows, while 225 would
    // take 15.
    f.rows = (codes + 15) / 16;
    const size_t stride = static_cast<size_t>(f.sheetStride());
    f.sheet.assign(stride * static_cast<size_t>(f.rows) * static_cast<size_t>(f.height), 0);
    for (int32_t k = 0; k < codes; ++k) {
        const Glyph& g = glyphs[static_cast<size_t>(k)];
        // The glyph's columns that fall in the cell, its pen on the cell's column left.
        const int32_t shift = left - g.left;
        // Clips the glyph to its cell so that no ink spills into the neighbour. In a monospace
        // cell 8 wide, a glyph 10 wide with left 1 has shift -1, so its columns 1 to 8 land in
        // cell columns 0 to 7. A code the face lacks has width 0 and leaves its cell blank.
        const int32_t from = std::max(0, -shift), to = std::min(g.width, f.width - shift);
        if (from >= to) continue;
        const size_t x0 = static_cast<size_t>(k % 16) * static_cast<size_t>(f.width) + static_cast<size_t>(shift + from);
        const size_t y0 = static_cast<size_t>(k / 16) * static_cast<size_t>(f.height);
        for (int32_t y = 0; y < f.height; ++y)
            std::copy_n(g.coverage.begin() + static_cast<ptrdiff_t>(y) * g.width + from, to - from,
                        f.sheet.begin() + static_cast<ptrdiff_t>((y0 + static_cast<size_t>(y)) * stride + x0));
    }
    return f;
}

}  // namespace platform
