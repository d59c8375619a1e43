/*
 * Computes the box as one coverage byte per pixel and reads UTF-16 text by whole characters.
 * coverage takes its width from advance, so what is drawn and what is measured agree.
 */
#include "platform/MissingGlyph.h"

#include <algorithm>

namespace platform {

namespace {

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

int32_t MissingGlyph::advance(int32_t height) {
    if (height < 1) return 0;
    // Height 16 gives 9. The minimum of 4 leaves a box two columns wide between its two empty
    // columns.
    return std::max(4, height / 2 + 1);
}

std::vector<uint8_t> MissingGlyph::coverage(int32_t height, int32_t ascent) {
    const int32_t w = advance(height);
    if (w == 0) return {};
    std::vector<uint8_t> cell(static_cast<size_t>(w) * static_cast<size_t>(height), 0);
    const int32_t base = std::clamp(ascent, 1, height);  // the row below the box
    // The box takes three quarters of the rows above the baseline, at least 3: base 12 gives 9
    // rows from row 3. With base 2 the result would be -1, so it is clamped to 0.
    const int32_t top = std::clamp(base - std::max(3, base * 3 / 4), 0, base - 1);
    const int32_t left = 1, right = w - 2;
    for (int32_t y = top; y < base; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            if (y == top || y == base - 1 || x == left || x == right)
                cell[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = 255;
        }
    }
    return cell;
}

size_t MissingGlyph::unitsAt(std::u16string_view s, size_t i) {
    if (i >= s.size()) return 0;
    return (isHigh(s[i]) && i + 1 < s.size() && isLow(s[i + 1])) ? 2 : 1;
}

char32_t MissingGlyph::codeAt(std::u16string_view s, size_t i) {
    if (i >= s.size()) return 0;
    // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (unitsAt(s, i) == 2) return 0x10000 + ((static_cast<char32_t>(s[i]) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    return s[i];
}

}  // namespace platform
