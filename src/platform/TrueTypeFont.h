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
    int32_t getHeight();
    int32_t getAscent();
    // Below the baseline, positive.
    int32_t getDescent();
    // The glyph's 8-bit coverage, getHeight() rows of width each, the baseline
    // getAscent() rows from the top; empty (width 0) for a code the face lacks.
    struct Glyph {
        int32_t width = 0;
        std::vector<uint8_t> coverage;
    };
    Glyph renderGlyph(char16_t code);
    // A bitmap font file of the codes first..last: cells as wide as the widest glyph and
    // getHeight() high, 16 to a row, y offset -getAscent(), advances cut to a signed byte;
    // monospace marks the file so, with cells as wide as the advance of 'M'. The same face and size give the same bytes every time.
    FontFile toFontFile(char16_t first, char16_t last, bool monospace);

private:
    TrueTypeFont(void* font, std::string family, int32_t style, int32_t size);

    std::mutex mLock;
    void* mFont;  // TTF_Font
    std::string mFamily;
    int32_t mStyle, mSize;
};

}  // namespace platform
