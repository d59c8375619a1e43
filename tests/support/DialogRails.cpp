#include "support/DialogRails.h"

#include "vrk/ge/gui/VDialog.h"

namespace test {

using vrk::ge::gui::VComponent;
using vrk::ge::gui::VDialog;

::testing::AssertionResult insideTheRails(const VDialog& dialog,
                                          std::initializer_list<std::shared_ptr<VComponent>> children) {
    const int32_t left = dialog.getX() + VDialog::PANEL_LEFT;
    const int32_t top = dialog.getY() + VDialog::PANEL_TOP;
    const int32_t right = dialog.getX() + dialog.getWidth() - VDialog::RAIL;
    const int32_t bottom = dialog.getY() + dialog.getHeight() - VDialog::RAIL;
    for (const auto& c : children) {
        if (!c) return ::testing::AssertionFailure() << "no such child";
        if (!c->getAttribute(VComponent::VISIBLE)) continue;
        if (c->getX() < left || c->getX() + c->getWidth() > right || c->getY() < top ||
            c->getY() + c->getHeight() > bottom)
            return ::testing::AssertionFailure()
                   << c->getID().value_or("?") << " at " << c->getX() << "," << c->getY() << " " << c->getWidth()
                   << "x" << c->getHeight() << " reaches past the panel " << left << "," << top << " to " << right
                   << "," << bottom;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace test
