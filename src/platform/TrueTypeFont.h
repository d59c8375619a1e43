#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DrawTarget.h"
#include "platform/FontFile.h"

namespace platform {

// A toolkit font: a face of the DejaVu fonts (package fonts-dejavu-core) opened through
// SDL2_ttf at a size in points. Families map to faces by a fixed table ("Sans" and
// "Dialog"/"SansSerif"/"Arial" to DejaVu Sans, "Mono"/"Monospaced"/"Courier" to DejaVu
// Sans Mono, "Serif"/"Display"/"Disorder" to DejaVu Serif), any other family to DejaVu
// Sans; style bit 1 is bold, bit 2 italic. Thread-safe.
class TrueTypeFont {
public:
    static constexpr const char* CNAME = "TrueTypeFont";
    static constexpr const char* FONT_FOLDER = "/usr/share/fonts/truetype/dejavu/";
    // The codes whose glyphs the font's line holds whole.
    static constexpr char16_t HELD_FIRST = 32, HELD_LAST = 255;

    // The font of family, style and size (sizes are clamped to 1..512); null, logged, when
    // its face does not open.
    static std::shared_ptr<TrueTypeFont> open(const std::string& family, int32_t style, int32_t size);
    // A "family-style-size" description, as the toolkit decodes names: the style word
    // "bold", "italic", "bolditalic" or "bold-italic" (case ignored; anything else plain),
    // the size 12 when missing or not a number. Null when the face does not open.
    static std::shared_ptr<TrueTypeFont> decode(const std::string& description);
    // The face file of a family and style.
    static std::string faceFile(const std::string& family, int32_t style);

    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    const std::string& getFamily() const { return mFamily; }
    int32_t getStyle() const { return mStyle; }
    int32_t getSize() const { return mSize; }

    // Whether the face has a glyph for the code (of the basic plane, not a control
    // character).
    bool canDisplay(char32_t code);
    // Advance width of a code of the basic plane; MissingGlyph's box for one the face lacks
    // (0 for a control character).
    int32_t charWidth(char16_t code);
    // The sum over the text's characters, a surrogate pair counting once (as a box).
    int32_t stringWidth(std::u16string_view text);
    // Draws the text into the target in its colour, the baseline at y: each character's
    // glyph, MissingGlyph's box for one the face lacks, nothing for a control character.
    void draw(DrawTarget& target, std::u16string_view text, int32_t x, int32_t y);
    // The font's line: at least the face's own ascent, descent and height, and enough to hold
    // every glyph of codes 32 to 255 whole. The face's descent is rounded towards the
    // baseline, which cuts the lowest row of descenders and underscores at some sizes, and
    // its hinted accents may stand above its ascent.
    int32_t getHeight() const { return mHeight; }
    int32_t getAscent() const { return mAscent; }
    // Below the baseline, positive.
    int32_t getDescent() const { return mDescent; }
    // The glyph's 8-bit coverage, getHeight() rows of width each, the baseline getAscent()
    // rows from the top and the pen at column left (above 0 for a glyph that reaches left
    // of its pen); empty (width 0) for a code the face lacks.
    struct Glyph {
        int32_t width = 0;
        int32_t left = 0;
        std::vector<uint8_t> coverage;
    };
    Glyph renderGlyph(char16_t code);
    // A bitmap font file of the codes first..last: cells getHeight() high with the baseline
    // getAscent() rows down (y offset -getAscent()), and wide enough for the widest glyph
    // with the pen at column -x offset, where the x offset makes room for the glyph that
    // reaches furthest left of its pen; 16 to a row, advances cut to a signed byte.
    // monospace marks the file so, with cells as wide as the advance of 'M' and the pen at
    // their left edge: ink right of the advance is not held. The same face and size give
    // the same bytes every time.
    FontFile toFontFile(char16_t first, char16_t last, bool monospace);

private:
    TrueTypeFont(void* font, std::string family, int32_t style, int32_t size);
    // Sets the line from the face's metrics and the glyphs of codes 32 to 255.
    void measure();

    std::mutex mLock;
    void* mFont;  // TTF_Font
    std::string mFamily;
    int32_t mStyle, mSize;
    int32_t mHeight = 0, mAscent = 0, mDescent = 0;
};

}  // namespace platform
