#pragma once

#include <cstdint>
#include <vector>

#include "platform/FontFile.h"

namespace test {

// A small hand-made font: codes 32..36 in a 3 x 2 grid of 5 x 6 cells, ascent 5 (y offset
// -5), proportional with widths 3 (blank), 5, 4, 6 and 200 as a byte (-56). Glyph 33 is a
// full block, 34 a diagonal of coverage 255 with 100 beside it, 35 a frame of coverage
// 128, 36 a gradient; the blank is empty.
platform::FontFile fixtureFont();
// The same with spacing 0 (monospace, header width 5).
platform::FontFile fixtureMonospaceFont();

}  // namespace test
