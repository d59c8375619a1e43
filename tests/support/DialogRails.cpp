#include "support/DialogRails.h"

#include <algorithm>
#include <string>

#include "support/Easel.h"
#include "vrk/ge/gui/SkinContainer.h"
#include "vrk/ge/gui/VDialog.h"

namespace test {

using vrk::ge::gui::SkinContainer;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VDialog;
using vrk::ge::gui::VRK2D;

namespace {

std::string nameOf(const VComponent& c) { return c.getID().value_or("(no ID)"); }

// The fewest pixels between the box and a pixel of the frame (-1 when the box covers one),
// looked for up to limit pixels out; limit when none is nearer.
int32_t gapTo(const DrawnPixels& frame, const Box& b, int32_t limit) {
    int32_t gap = limit;
    for (int32_t y = b.y - limit; y < b.y + b.h + limit; ++y) {
        for (int32_t x = b.x - limit; x < b.x + b.w + limit; ++x) {
            if (!frame.at(x, y)) continue;
            const int32_t dx = x < b.x ? b.x - x : (x >= b.x + b.w ? x - (b.x + b.w) + 1 : 0);
            const int32_t dy = y < b.y ? b.y - y : (y >= b.y + b.h ? y - (b.y + b.h) + 1 : 0);
            gap = std::min(gap, std::max(dx, dy) - 1);
        }
    }
    return gap;
}

// Calls check with each visible child that draws anything and the bounds of what it draws;
// false when a child is missing.
template <typename Check>
bool eachDrawnChild(Easel& easel, const std::vector<std::shared_ptr<VComponent>>& children, Check check) {
    for (const auto& c : children) {
        if (!c) return false;
        if (!c->getAttribute(VComponent::VISIBLE)) continue;
        const Box b = easel.measure(*c).bounds();
        if (b.w != 0) check(*c, b);
    }
    return true;
}

// Success when each visible child draws at least RAIL_CLEARANCE pixels clear of every pixel
// of the frame and, with an outer box, inside it; otherwise every child that does not.
::testing::AssertionResult clearOfTheFrame(Easel& easel, const std::string& framed, const DrawnPixels& frame,
                                           const Box* outer, const std::vector<std::shared_ptr<VComponent>>& children) {
    if (frame.bounds().w == 0) return ::testing::AssertionFailure() << framed << " draws no frame";
    std::string faults;
    const bool found = eachDrawnChild(easel, children, [&](VComponent& c, const Box& b) {
        if (outer && !inside(b, *outer)) {
            faults += "; " + nameOf(c) + " draws at " + describe(b) + ", outside " + describe(*outer);
            return;
        }
        const int32_t gap = gapTo(frame, b, RAIL_CLEARANCE);
        if (gap < RAIL_CLEARANCE)
            faults += "; " + nameOf(c) + " draws at " + describe(b) +
                      (gap < 0 ? ", over the frame" : ", " + std::to_string(gap) + " pixels from the frame");
    });
    if (!found) return ::testing::AssertionFailure() << "no such child";
    if (faults.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "in " << framed << ": " << faults.substr(2) << " (the least gap is "
                                         << RAIL_CLEARANCE << ")";
}

::testing::AssertionResult insideTheRails(VDialog& dialog, const std::vector<std::shared_ptr<VComponent>>& children) {
    // The dialog's frame as it draws it: the pieces over the panel's edges (the panel lets
    // the screen behind show through, so it is not solid); not what the dialog draws over
    // them (its texts and pictures), nor its children.
    Easel easel;
    const DrawnPixels frame = easel.measure(
        [&](VRK2D& g) {
            auto lock = dialog.lockTree();
            dialog.drawViewable(g);
        },
        true);
    const Box outer{dialog.getX(), dialog.getY(), dialog.getWidth(), dialog.getHeight()};
    return clearOfTheFrame(easel, nameOf(dialog), frame, &outer, children);
}

}  // namespace

::testing::AssertionResult insideTheRails(VDialog& dialog, std::initializer_list<std::shared_ptr<VComponent>> children) {
    return insideTheRails(dialog, std::vector<std::shared_ptr<VComponent>>(children));
}

::testing::AssertionResult insideTheRails(VDialog& dialog) { return insideTheRails(dialog, dialog.getComponents()); }

::testing::AssertionResult clearOfTheFrame(SkinContainer& screen) {
    // The skin's frame alone, without what the screen draws over it.
    Easel easel;
    const DrawnPixels frame = easel.measure(
        [&](VRK2D& g) {
            auto lock = screen.lockTree();
            screen.SkinContainer::drawPostViewable(g);
        },
        true);
    return clearOfTheFrame(easel, nameOf(screen), frame, nullptr, screen.getComponents());
}

::testing::AssertionResult clearOfTheEdge(const Box& panel, const std::vector<std::shared_ptr<VComponent>>& children) {
    Easel easel;
    std::string faults;
    const bool found = eachDrawnChild(easel, children, [&](VComponent& c, const Box& b) {
        const bool clear = b.x + b.w + RAIL_CLEARANCE <= panel.x || panel.x + panel.w + RAIL_CLEARANCE <= b.x ||
                           b.y + b.h + RAIL_CLEARANCE <= panel.y || panel.y + panel.h + RAIL_CLEARANCE <= b.y;
        if (!inside(b, panel) && !clear) faults += "; " + nameOf(c) + " draws at " + describe(b);
    });
    if (!found) return ::testing::AssertionFailure() << "no such child";
    if (faults.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults.substr(2) << ": over the edge of the panel at " << describe(panel)
                                         << ", or less than " << RAIL_CLEARANCE << " pixels outside it";
}

}  // namespace test
