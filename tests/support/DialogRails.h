#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace vrk::ge::gui {
class VComponent;
class VDialog;
}  // namespace vrk::ge::gui

namespace test {

// Success when every visible one of the children stands on the dialog's panel, clear of the
// frame's right and bottom rails and so of the corner plate where they meet; otherwise the
// first that reaches past the panel, with where it stands.
::testing::AssertionResult insideTheRails(const vrk::ge::gui::VDialog& dialog,
                                          std::initializer_list<std::shared_ptr<vrk::ge::gui::VComponent>> children);

}  // namespace test
