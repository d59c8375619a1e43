/*
 * Measures a single drawing on a fresh Easel, and holds the box arithmetic that the checks use.
 */
#include "support/DrawnPixels.h"

#include "support/Easel.h"

namespace test {

using vrk::ge::gui::VRK2D;

DrawnPixels DrawnPixels::of(const std::function<void(VRK2D&)>& draw, bool solidOnly) {
    Easel easel;
    return easel.measure(draw, solidOnly);
}

std::string describe(const Box& b) {
    return "(" + std::to_string(b.x) + ", " + std::to_string(b.y) + ") " + std::to_string(b.w) + "x" +
           std::to_string(b.h) + " to (" + std::to_string(b.x + b.w) + ", " + std::to_string(b.y + b.h) + ")";
}

// Right and bottom edges are exclusive, so touching counts as inside: x 790 with w 10 fits an
// outer box from 0 to 800.
bool inside(const Box& inner, const Box& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

}  // namespace test
