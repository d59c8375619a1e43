#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/NameFit.h"

namespace vrk::ge::gui {
class VComponent;
class VRK2D;
}  // namespace vrk::ge::gui

namespace test {

// What a drawing paints, measured on off-screen surfaces of the screen's size: it is drawn
// once over black and once over white, so that a pixel counts as drawn whatever its colour.

// The pixels a drawing covers, on the screen's 800 x 600.
class DrawnPixels {
public:
    static constexpr int32_t WIDTH = 800;
    static constexpr int32_t HEIGHT = 600;

    // What the drawing paints: every pixel it changes (solid pixels only, when
    // solidOnly: those it paints the same over black and over white, which a panel that
    // lets the picture behind it show through does not).
    static DrawnPixels of(const std::function<void(vrk::ge::gui::VRK2D&)>& draw, bool solidOnly = false);

    bool at(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT && mDrawn[static_cast<size_t>(y) * WIDTH + x];
    }
    // The box around them; 0 x 0 when the drawing covers nothing.
    Box bounds() const { return mBounds; }

private:
    friend class Easel;
    std::vector<bool> mDrawn = std::vector<bool>(static_cast<size_t>(WIDTH) * HEIGHT);
    Box mBounds{0, 0, 0, 0};
};

// "(x, y) wxh to (right, bottom)", for the checks' messages.
std::string describe(const Box& b);
// Whether the inner box lies wholly in the outer one.
bool inside(const Box& inner, const Box& outer);

}  // namespace test
