/*
 * Picks a font's widest letter by measuring each candidate, and compares two pictures pixel by
 * pixel, stopping at the first change that no box covers.
 */
#include "support/NameFit.h"

#include "platform/Strings.h"
#include "vrk/ge/gui/VRKFont.h"

namespace test {

// With a null font nothing is measured and W is repeated; count must not be negative, as the cast
// to size_t would make it huge.
std::string widestName(vrk::ge::gui::VRKFont* font, int32_t count) {
    char16_t widest = u'W';
    // Below zero, so that even a letter of width 0 replaces the default; among equal widths the
    // first stays.
    int32_t width = -1;
    const auto consider = [&](char16_t c) {
        if (!font || !font->canDisplay(c)) return;
        if (const int32_t w = font->charWidth(c); w > width) width = w, widest = c;
    };
    for (char16_t c = u'A'; c <= u'Z'; ++c) consider(c), consider(static_cast<char16_t>(c + 32));
    for (char16_t c = 0xC0; c <= 0xFF; ++c)
        if (c != 0xD7 && c != 0xF7) consider(c);  // not the multiplication and division signs
    return platform::str::fromUtf16(std::u16string(static_cast<size_t>(count), widest));
}

::testing::AssertionResult changesOnlyInside(const platform::Picture& before, const platform::Picture& after,
                                             const std::vector<Box>& boxes) {
    // Must come first: the loops index before with the bounds of after.
    if (before.getWidth() != after.getWidth() || before.getHeight() != after.getHeight())
        return ::testing::AssertionFailure() << "the pictures differ in size";
    const auto inBox = [&](int32_t x, int32_t y) {
        // Right and bottom edges are exclusive: x 10 with w 5 covers 10 to 14.
        for (const Box& b : boxes)
            if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return true;
        return false;
    };
    int64_t inside = 0;
    for (int32_t y = 0; y < after.getHeight(); ++y) {
        for (int32_t x = 0; x < after.getWidth(); ++x) {
            if (before.row(y)[x] == after.row(y)[x]) continue;
            if (!inBox(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") changed outside the boxes";
            ++inside;
        }
    }
    // Identical pictures fail, so a name that was never drawn cannot pass.
    if (inside == 0) return ::testing::AssertionFailure() << "nothing changed";
    return ::testing::AssertionSuccess() << inside << " pixels changed inside the boxes";
}

}  // namespace test
