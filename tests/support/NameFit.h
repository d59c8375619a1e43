#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Picture.h"

namespace vrk::ge::gui {
class VRKFont;
}

namespace test {

// The checks that a name stays inside the box that shows it, whatever its characters.

struct Box {
    int32_t x, y, w, h;
};

// count copies of the widest letter that the font draws (A to Z, a to z and the letters of
// codes 192 to 255), as UTF-8: the widest name of that length a player can type.
std::string widestName(vrk::ge::gui::VRKFont* font, int32_t count);

// Success when the two pictures (of one size) differ, and only at pixels inside the boxes;
// otherwise the reason, naming the first pixel that changed outside them.
::testing::AssertionResult changesOnlyInside(const platform::Picture& before, const platform::Picture& after,
                                             const std::vector<Box>& boxes);

}  // namespace test
