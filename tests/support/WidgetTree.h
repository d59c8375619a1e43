#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vrk/ge/gui/VContainer.h"

namespace test {

// The first widget of that ID inside the container (a child, else inside that child, in index
// order), or null. The children lists are walked in place, none copied: a walk through a whole
// game searches the tree thousands of times.
inline std::shared_ptr<vrk::ge::gui::VComponent> widgetIn(const vrk::ge::gui::VContainer& c, const std::string& id) {
    const auto children = c.getChildren();
    for (int32_t i = 0; i < children->count; ++i) {
        const std::shared_ptr<vrk::ge::gui::VComponent>& w = children->array[static_cast<size_t>(i)];
        if (!w) continue;
        if (w->getID() && *w->getID() == id) return w;
        if (const auto* inner = dynamic_cast<const vrk::ge::gui::VContainer*>(w.get()))
            if (auto found = widgetIn(*inner, id)) return found;
    }
    return nullptr;
}

}  // namespace test
