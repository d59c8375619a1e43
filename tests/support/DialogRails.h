#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "support/DrawnPixels.h"
#include "support/NameFit.h"

namespace vrk::ge::gui {
class SkinContainer;
class VComponent;
class VDialog;
}  // namespace vrk::ge::gui

namespace test {

// The checks that what a dialog or a screen holds stands clear of the frames drawn around it.
// Each measures what is drawn (DrawnPixels), not the sizes that widgets declare: a button
// draws its picture at the picture's own size, and a text without a background only its
// letters.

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
