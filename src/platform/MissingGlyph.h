#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// The box that a font draws for a character it has no glyph for, so that such a character
// (a peer's euro sign, a CJK name) shows instead of vanishing: a hollow rectangle standing
// on the baseline, about as high as a capital, with a pixel of air on either side. Both
// kinds of font (NativeFont, TrueTypeFont) draw and measure it alike, and a character
// given as a surrogate pair is one box. Control characters are not missing characters:
// they draw nothing and take no room, as before.
class MissingGlyph {
public:
    // Below 32, or 127 to 159.
    static bool isControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }
    // The box's advance in a font of that height; 0 for a height below 1.
    static int32_t advance(int32_t height);
    // The box's coverage: advance(height) wide, height rows, the baseline ascent rows from
    // the top (ascent is clamped into the rows). Empty for a height below 1.
    static std::vector<uint8_t> coverage(int32_t height, int32_t ascent);
    // The units of the character at i of s: 2 for a whole surrogate pair, 1 otherwise, 0 at
    // or beyond the end.
    static size_t unitsAt(std::u16string_view s, size_t i);
    // The code of the character at i of s (a lone half of a pair is its own unit's value).
    static char32_t codeAt(std::u16string_view s, size_t i);
};

}  // namespace platform
