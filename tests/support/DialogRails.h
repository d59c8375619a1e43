#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "support/NameFit.h"

namespace vrk::ge::gui {
class SkinContainer;
class VComponent;
class VDialog;
class VRK2D;
}  // namespace vrk::ge::gui

namespace test {

// The checks that what a dialog or a screen holds stands clear of the frames drawn around it.
// Each measures what is drawn, not the sizes that widgets declare: a button draws its picture
// at the picture's own size, and a text without a background only its letters. Drawing goes
// to off-screen surfaces of the screen's size, once over black and once over white, so that
// a pixel counts as drawn whatever its colour.

// The surfaces that the checks draw on (DialogRails.cpp).
class Easel;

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

// The least gap, in pixels, between what a child draws and the frame's rails and plates.
constexpr int32_t RAIL_CLEARANCE = 4;

// Success when every visible one of the children draws only inside the dialog and at least
// RAIL_CLEARANCE pixels clear of every pixel of its frame (the rails and the plates at the
// corners, and in the large form of a skinned dialog its face and wing; the panel, which
// lets the screen behind show through, is no part of it); otherwise every one that does
// not, with its drawn bounds and the gap it keeps.
::testing::AssertionResult insideTheRails(vrk::ge::gui::VDialog& dialog,
                                          std::initializer_list<std::shared_ptr<vrk::ge::gui::VComponent>> children);
// The same for every visible child of the dialog.
::testing::AssertionResult insideTheRails(vrk::ge::gui::VDialog& dialog);

// Success when every visible child of the skinned screen draws at least RAIL_CLEARANCE
// pixels clear of every pixel of the skin's frame (its rails, face, wing, corner plates and
// the set-up circle); otherwise every one that does not.
::testing::AssertionResult clearOfTheFrame(vrk::ge::gui::SkinContainer& screen);

// Success when every visible one of the children draws either inside the panel's box or at
// least RAIL_CLEARANCE pixels clear of it, so that none covers the panel's edge; otherwise
// every one that does, with its drawn bounds.
::testing::AssertionResult clearOfTheEdge(const Box& panel,
                                          const std::vector<std::shared_ptr<vrk::ge::gui::VComponent>>& children);

}  // namespace test
