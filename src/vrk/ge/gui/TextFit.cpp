#include "vrk/ge/gui/TextFit.h"

#include <vector>

#include "platform/MissingGlyph.h"
#include "platform/Strings.h"
#include "vrk/ge/gui/VRKFont.h"

namespace vrk::ge::gui {

namespace {

using platform::MissingGlyph;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The index of each character's start in s, and s's end.
std::vector<size_t> boundaries(std::u16string_view s) {
    std::vector<size_t> at;
    for (size_t i = 0; i < s.size(); i += MissingGlyph::unitsAt(s, i)) at.push_back(i);
    at.push_back(s.size());
    return at;
}

// The longest fitting text that make(k) gives for k over 0..count-1, make's width growing
// with k; make(0) when none fits.
template <class Make>
std::u16string longest(VRKFont& font, int32_t width, size_t count, Make make) {
    size_t lo = 0, hi = count;  // make(lo) is the best known; hi is known not to fit
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (font.stringWidth(make(mid)) <= width)
            lo = mid;
        else
            hi = mid;
    }
    return make(lo);
}

// As much of the ellipsis as fits.
std::u16string ellipsisOnly(VRKFont& font, int32_t width) {
    std::u16string dots(TextFit::ELLIPSIS);
    while (!dots.empty() && font.stringWidth(dots) > width) dots.pop_back();
    return dots;
}

}  // namespace

std::u16string TextFit::head(VRKFont* font, std::u16string_view text, int32_t width) {
    if (!font || font->stringWidth(text) <= width) return std::u16string(text);
    const std::vector<size_t> at = boundaries(text);
    // k characters of the head, then the ellipsis; k = 0 is the ellipsis alone.
    const auto make = [&](size_t k) {
        size_t end = at[k];
        while (end > 0 && isBlank(text[end - 1])) --end;
        return std::u16string(text.substr(0, end)) + std::u16string(ELLIPSIS);
    };
    std::u16string best = longest(*font, width, at.size() - 1, make);
    return font->stringWidth(best) <= width ? best : ellipsisOnly(*font, width);
}

std::string TextFit::head(VRKFont* font, std::string_view utf8, int32_t width) {
    if (!font) return std::string(utf8);
    return platform::str::fromUtf16(head(font, platform::str::toUtf16(utf8), width));
}

std::u16string TextFit::tail(VRKFont* font, std::u16string_view text, int32_t width) {
    if (!font || font->stringWidth(text) <= width) return std::u16string(text);
    const std::vector<size_t> at = boundaries(text);
    const size_t chars = at.size() - 1;
    // The ellipsis, then the last k characters.
    const auto make = [&](size_t k) {
        size_t start = at[chars - k];
        while (start < text.size() && isBlank(text[start])) ++start;
        return std::u16string(ELLIPSIS) + std::u16string(text.substr(start));
    };
    std::u16string best = longest(*font, width, chars, make);
    return font->stringWidth(best) <= width ? best : ellipsisOnly(*font, width);
}

}  // namespace vrk::ge::gui
