#pragma once

#include <gtest/gtest.h>

namespace vrk::ge::gui {
class VComponent;
}

namespace test {

// The check that every widget keeps to the rectangle it declares. What the screen redraws
// when a widget changes (pressed, highlighted, shown, hidden) is that rectangle and no more,
// so a pixel the widget paints outside it goes stale on the screen; and a button centres its
// caption on that rectangle while it draws its picture at the picture's own size, so a
// button that declares another size than its picture's shows its caption off the picture's
// middle.
//
// Success when, for the widget and every widget under it, hidden ones too:
// - what it paints itself (its background, wallpaper, picture or face and caption, without
//   its children; cut by the rectangles of the containers around it that clip their
//   children, as the screen cuts it) lies inside its rectangle;
// - a container that does not clip its children holds the rectangle of each shown child
//   (a slider its thumb, say): a redraw of the container draws them, within its rectangle;
// - a button with a picture declares the picture's size (a TEXT_AS_LABEL button: the image
//   area beside its label, and the height).
// Otherwise every widget that does not, by its path of IDs, with what it declares and draws.
// The tree is measured as it stands: texts and values that change later are not tried.
::testing::AssertionResult drawsWithinItsBounds(vrk::ge::gui::VComponent& root);

}  // namespace test
