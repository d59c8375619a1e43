#include "support/DeclaredBounds.h"

#include <algorithm>
#include <exception>
#include <string>

#include "support/Easel.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VContainer.h"

namespace test {

using vrk::ge::gui::VButton;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;
using vrk::ge::gui::VRK2D;

namespace {

Box intersection(const Box& a, const Box& b) {
    const int32_t x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const int32_t right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
    return {x, y, std::max(0, right - x), std::max(0, bottom - y)};
}

Box rectangleOf(const VComponent& w) { return {w.getX(), w.getY(), w.getWidth(), w.getHeight()}; }

std::string size(int32_t w, int32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// The widget's path of IDs from the root and its class's short name, for the messages.
std::string nameOf(const VComponent& w, const std::string& parentPath) {
    const std::string kind = w.className();
    return parentPath + "/" + w.getID().value_or("(no ID)") + " (" + kind.substr(kind.rfind('.') + 1) + ")";
}

// Walks the tree, measuring each widget's own drawing on one easel.
class Walk {
public:
    // clip: what the containers around the widget leave of the screen.
    void visit(VComponent& w, const std::string& parentPath, const Box& clip) {
        const std::string path = parentPath + "/" + w.getID().value_or("(no ID)");
        const std::string name = nameOf(w, parentPath);
        const Box declared = rectangleOf(w);
        auto* container = dynamic_cast<VContainer*>(&w);
        checkDrawing(w, container != nullptr, name, declared, clip);
        if (auto* button = dynamic_cast<VButton*>(&w)) checkPicture(*button, name);
        if (!container) return;
        const bool clips = w.getAttribute(VComponent::CLIP_CHILDREN);
        const Box inner = clips ? intersection(clip, declared) : clip;
        const auto children = container->getChildren();
        for (int32_t i = 0; i < children->count; ++i) {
            const auto& child = children->array[static_cast<size_t>(i)];
            if (!child) continue;
            // A container draws its shown children when its rectangle is redrawn, but the
            // redraw covers that rectangle and no more.
            const Box b = rectangleOf(*child);
            if (!clips && child->getAttribute(VComponent::VISIBLE) && b.w > 0 && b.h > 0 && !inside(b, declared))
                faults += "; " + name + " declares " + describe(declared) + " and holds " + nameOf(*child, path) +
                          " at " + describe(b);
            visit(*child, path, inner);
        }
    }

    std::string faults;

private:
    // What the widget paints itself: a container's own layers as the base widget draws them
    // (background, wallpaper, picture, the layers before and after it), without its children.
    void checkDrawing(VComponent& w, bool container, const std::string& name, const Box& declared, const Box& clip) {
        std::string failure;
        const DrawnPixels drawn = mEasel.measure(
            [&](VRK2D& g) {
                auto lock = w.lockTree();
                g.clip(clip.x, clip.y, clip.w, clip.h);
                try {
                    if (container)
                        w.VComponent::drawBody(g);
                    else
                        w.drawBody(g);
                } catch (const std::exception& e) {
                    failure = e.what();
                }
            },
            false);
        if (!failure.empty()) {
            faults += "; " + name + " cannot be drawn: " + failure;
            return;
        }
        const Box b = drawn.bounds();
        if (b.w == 0 || inside(b, declared)) return;
        faults += "; " + name + " declares " + describe(declared) + " and draws " + describe(b);
    }

    // A button's picture against the size it declares.
    void checkPicture(VButton& button, const std::string& name) {
        const auto* picture = button.getViewable();
        if (!picture) return;
        const bool label = button.getStyle(VButton::TEXT_AS_LABEL);
        int32_t w = button.getWidth();
        // A label of width 0 takes no offset either.
        if (label && button.getLabelWidth() > 0) w -= button.getLabelWidth() + button.getLabelOffset();
        if (picture->getWidth() == w && picture->getHeight() == button.getHeight()) return;
        faults += "; " + name + " declares " + size(button.getWidth(), button.getHeight()) +
                  (label ? " (its picture's area " + size(w, button.getHeight()) + ")" : "") + " for a picture of " +
                  size(picture->getWidth(), picture->getHeight());
    }

    Easel mEasel;
};

}  // namespace

::testing::AssertionResult drawsWithinItsBounds(VComponent& root) {
    Walk walk;
    walk.visit(root, "", {0, 0, DrawnPixels::WIDTH, DrawnPixels::HEIGHT});
    if (walk.faults.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << walk.faults.substr(2);
}

}  // namespace test
