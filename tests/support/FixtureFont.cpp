/*
 * Builds in memory a font small enough to check by hand, its sheet holding one byte of coverage
 * per pixel.
 */
#include "support/FixtureFont.h"

namespace test {

platform::FontFile fixtureFont() {
    platform::FontFile f;
    f.width = 5;
    f.height = 6;
    f.columns = 3;
    f.rows = 2;
    f.first = 32;
    f.last = 36;
    f.yOffset = -5;
    f.monospace = false;
    f.widths = {3, 5, 4, 6, static_cast<int8_t>(200)};
    const int32_t stride = f.columns * f.width;
    f.sheet.assign(static_cast<size_t>(stride * f.rows * f.height), 0);
    // Cells count from code 32, row by row: cell 4 (code 36) has its corner at (5, 6).
    auto set = [&](int32_t cell, int32_t x, int32_t y, uint8_t v) {
        const int32_t cx = (cell % f.columns) * f.width, cy = (cell / f.columns) * f.height;
        f.sheet[static_cast<size_t>((cy + y) * stride + cx + x)] = v;
    };
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 4; ++x) set(1, x, y, 255);
    for (int32_t i = 0; i < 5; ++i) {
        set(2, i, i, 255);
        // Without this test the last step would write at x 5, outside the cell.
        if (i + 1 < 5) set(2, i + 1, i, 100);
    }
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 5; ++x)
            if (x == 0 || y == 0 || x == 4 || y == 5) set(3, x, y, 128);
    // The cast wraps beyond 255: x 4, y 5 gives 265, stored as 9.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 5; ++x) set(4, x, y, static_cast<uint8_t>(x * 60 + y * 5));
    return f;
}

platform::FontFile fixtureMonospaceFont() {
    platform::FontFile f = fixtureFont();
    f.monospace = true;
    return f;
}

}  // namespace test
