#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Component.h"

namespace platform {

// A component that holds others and places them by its layout:
// - FLOW: left to right at their preferred sizes, hgap before each and vgap above, in one
//   row (what does not fit is cut at the panel's edge);
// - BORDER: the NORTH child across the top and the SOUTH child across the bottom at their
//   preferred heights, the CENTER child in the rest.
// The panel owns its children.
class Panel : public Component {
public:
    enum class Layout { FLOW, BORDER };
    enum class Region { NORTH, CENTER, SOUTH };

    explicit Panel(Layout layout, int32_t hgap = 0, int32_t vgap = 0);

    // Adds the child (in a BORDER panel, to the region, replacing nothing: one child per
    // region) and returns it. Only while the tree is built.
    template <class C>
    C& add(std::unique_ptr<C> child, Region region = Region::CENTER) {
        C& added = *child;
        adopt(std::move(child), region);
        return added;
    }

    // The children, in the order added.
    std::vector<Component*> getComponents() const;

    // Places the children in the panel's bounds, and theirs in turn.
    void doLayout(const NativeFont& font) override;

    void getPreferredSize(const NativeFont& font, int32_t& width, int32_t& height) const override;
    void paint(DrawTarget& g, NativeFont& font, const Component* focus) override;
    Component* componentAt(int32_t x, int32_t y) override;

private:
    void adopt(std::unique_ptr<Component> child, Region region);
    Component* childIn(Region region) const;

    Layout mLayout;
    int32_t mHgap, mVgap;
    std::vector<std::pair<Region, std::unique_ptr<Component>>> mChildren;
};

}  // namespace platform
