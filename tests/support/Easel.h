#pragma once

#include <cstdint>
#include <functional>

#include "support/DrawnPixels.h"
#include "vrk/ge/gui/NGraphicImage.h"

namespace vrk::ge::gui {
class VComponent;
class VRK2D;
}  // namespace vrk::ge::gui

namespace test {

// Two surfaces of the screen's size, on which drawings are measured one after another: each
// is drawn over black on the one and over white on the other. Between drawings only the rows
// that the last one changed are filled again, so that many small drawings cost little.
class Easel {
public:
    Easel();

    // What the drawing paints (see DrawnPixels::of). A test failure when there is no
    // surface to draw on.
    DrawnPixels measure(const std::function<void(vrk::ge::gui::VRK2D&)>& draw, bool solidOnly);
    // What the widget paints, its visible children included, under the tree's lock.
    DrawnPixels measure(vrk::ge::gui::VComponent& widget);

private:
    vrk::ge::gui::NGraphicImage mBlack;
    vrk::ge::gui::NGraphicImage mWhite;
    bool mOk = false;
    // The rows to fill again before the next drawing: all of them at first.
    int32_t mDirtyTop = 0;
    int32_t mDirtyEnd = DrawnPixels::HEIGHT;
};

}  // namespace test
