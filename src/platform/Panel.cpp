/*
 * Arranges owned child components in a row or in border regions, and passes painting and hit tests
 * down to them. Layout runs from the outside in: a panel's own bounds must be set before doLayout,
 * which gives each placed child its bounds and then lets every child lay out its own content.
 * Preferred sizes travel the other way, from the children up.
 */
#include "platform/Panel.h"

#include <algorithm>

namespace platform {

Panel::Panel(Layout layout, int32_t hgap, int32_t vgap) : mLayout(layout), mHgap(hgap), mVgap(vgap) {}

void Panel::adopt(std::unique_ptr<Component> child, Region region) {
    child->mParent = this;
    // Outside a BORDER panel the region means nothing, so CENTER is stored whatever was passed.
    mChildren.emplace_back(mLayout == Layout::BORDER ? region : Region::CENTER, std::move(child));
}

std::vector<Component*> Panel::getComponents() const {
    std::vector<Component*> children;
    for (const auto& entry : mChildren) children.push_back(entry.second.get());
    return children;
}

Component* Panel::childIn(Region region) const {
    // The first child added to a region is the one found; null when the region is empty.
    for (const auto& [r, child] : mChildren)
        if (r == region) return child.get();
    return nullptr;
}

void Panel::doLayout(const NativeFont& font) {
    if (mLayout == Layout::FLOW) {
        int32_t x = getX() + mHgap;
        for (const auto& entry : mChildren) {
            int32_t w = 0, h = 0;
            entry.second->getPreferredSize(font, w, h);
            entry.second->setBounds(x, getY() + mVgap, w, h);
            x += w + mHgap;
        }
    } else {
        int32_t top = getY(), bottom = getY() + getHeight();
        int32_t w = 0, h = 0;
        if (Component* north = childIn(Region::NORTH)) {
            north->getPreferredSize(font, w, h);
            north->setBounds(getX(), top, getWidth(), h);
            top += h;
        }
        if (Component* south = childIn(Region::SOUTH)) {
            south->getPreferredSize(font, w, h);
            // The bottom edge moves up before the child is placed, since its top is the new edge.
            // With height 100, a north child of 20 and a south child of 30, the centre gets 50
            // starting at 20.
            bottom -= h;
            south->setBounds(getX(), bottom, getWidth(), h);
        }
        if (Component* centre = childIn(Region::CENTER))
            centre->setBounds(getX(), top, getWidth(), std::max(0, bottom - top));
    }
    // Runs after every placement, because a nested panel reads its own bounds to place its
    // children.
    for (const auto& entry : mChildren) entry.second->doLayout(font);
}

void Panel::getPreferredSize(const NativeFont& font, int32_t& width, int32_t& height) const {
    width = 0;
    height = 0;
    for (const auto& [region, child] : mChildren) {
        int32_t w = 0, h = 0;
        child->getPreferredSize(font, w, h);
        if (mLayout == Layout::FLOW) {
            // One gap goes before each child and a last one is added after the loop: widths 30 and
            // 50 with a gap of 5 ask for 95.
            width += w + mHgap;
            height = std::max(height, h);
        } else {
            width = std::max(width, w);
            height += h;
        }
    }
    if (mLayout == Layout::FLOW) {
        width += mHgap;
        height += 2 * mVgap;
    }
}

void Panel::paint(DrawTarget& g, NativeFont& font, const Component* focus) {
    for (const auto& entry : mChildren) entry.second->paint(g, font, focus);
}

Component* Panel::componentAt(int32_t x, int32_t y) {
    if (!contains(x, y)) return nullptr;
    // Children are asked in the order added and may answer with a component nested deeper; the
    // panel itself is the answer when none of them is hit.
    for (const auto& entry : mChildren)
        if (Component* c = entry.second->componentAt(x, y)) return c;
    return this;
}

}  // namespace platform
