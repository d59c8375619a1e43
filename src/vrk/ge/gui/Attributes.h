#pragma once

#include <cstdint>
#include <string_view>

namespace vrk::ge::gui {

// The 32 flags of a widget's attribute word, flag number i being 1 << i. A widget test of a
// mask needs every bit of it (VComponent::getAttribute).
struct Attributes {
    static constexpr int32_t ENABLED = 0x1;
    static constexpr int32_t PRESSED = 0x2;
    // Held in the dragged-object slot: hit tests skip it, and its own regions are not
    // clipped by its own CLIP_CHILDREN.
    static constexpr int32_t DRAGGED = 0x4;
    static constexpr int32_t HIGHLIGHTED = 0x8;
    static constexpr int32_t MINIMIZED = 0x10;
    static constexpr int32_t HAS_FOCUS = 0x20;
    static constexpr int32_t VISIBLE = 0x40;
    // Not clipped away by its parent; drawn and hit only with it.
    static constexpr int32_t CLIP_VISIBLE = 0x80;
    static constexpr int32_t SINGLE_BUFFER = 0x100;
    static constexpr int32_t KEY_TARGET = 0x200;
    static constexpr int32_t DROP_TARGET = 0x400;
    static constexpr int32_t TAB_TARGET = 0x800;
    // Takes part in drag and drop: a dragged one looks for drop targets, and only such a
    // widget marks itself as the drop target.
    static constexpr int32_t DROPPABLE = 0x1000;
    static constexpr int32_t SELECTABLE = 0x2000;
    static constexpr int32_t SELECTED = 0x4000;
    static constexpr int32_t DRAG_OUTLINE = 0x8000;
    static constexpr int32_t DRAGGABLE = 0x10000;
    // A press with the meta key (the right button) starts a drag.
    static constexpr int32_t META_DRAGGABLE = 0x20000;
    // The parent's restrictDrag decides each drag step.
    static constexpr int32_t DRAG_OBEYS_PARENT = 0x40000;
    static constexpr int32_t X_RESIZABLE = 0x80000;
    static constexpr int32_t Y_RESIZABLE = 0x100000;
    static constexpr int32_t MOUSE_RESIZABLE = 0x200000;
    // With SELECTABLE: being selected highlights the widget.
    static constexpr int32_t AUTO_HIGHLIGHT = 0x400000;
    static constexpr int32_t DRAG_ON_TOP = 0x800000;
    // CLIP_VISIBLE follows whether the widget overlaps its parent.
    static constexpr int32_t CLIP_AGAINST_PARENT = 0x1000000;
    // Catches the mouse.
    static constexpr int32_t OPAQUE = 0x2000000;
    static constexpr int32_t HELP_OPAQUE = 0x4000000;
    // A container filling the screen: showing it requests a fade-in.
    static constexpr int32_t FULL_SCREEN = 0x8000000;
    // Children are clipped to the widget in drawing, hit tests and update regions.
    static constexpr int32_t CLIP_CHILDREN = 0x10000000;
    static constexpr int32_t SELECTED_ON_TOP = 0x20000000;
    // Dragging moves the widget.
    static constexpr int32_t DRAG_MOVE = 0x40000000;
    static constexpr int32_t DRAG_RESIZE = static_cast<int32_t>(0x80000000u);

    // The bit of an attribute by its name in the widgets' text form ("DRAG_MOVE"); 0 for a
    // name that is none of the 32.
    static constexpr int32_t attributeByName(std::string_view name) {
        struct Named {
            std::string_view name;
            int32_t bit;
        };
        constexpr Named kNames[] = {
            {"ENABLED", ENABLED},
            {"PRESSED", PRESSED},
            {"DRAGGED", DRAGGED},
            {"HIGHLIGHTED", HIGHLIGHTED},
            {"MINIMIZED", MINIMIZED},
            {"HAS_FOCUS", HAS_FOCUS},
            {"VISIBLE", VISIBLE},
            {"CLIP_VISIBLE", CLIP_VISIBLE},
            {"SINGLE_BUFFER", SINGLE_BUFFER},
            {"KEY_TARGET", KEY_TARGET},
            {"DROP_TARGET", DROP_TARGET},
            {"TAB_TARGET", TAB_TARGET},
            {"DROPPABLE", DROPPABLE},
            {"SELECTABLE", SELECTABLE},
            {"SELECTED", SELECTED},
            {"DRAG_OUTLINE", DRAG_OUTLINE},
            {"DRAGGABLE", DRAGGABLE},
            {"META_DRAGGABLE", META_DRAGGABLE},
            {"DRAG_OBEYS_PARENT", DRAG_OBEYS_PARENT},
            {"X_RESIZABLE", X_RESIZABLE},
            {"Y_RESIZABLE", Y_RESIZABLE},
            {"MOUSE_RESIZABLE", MOUSE_RESIZABLE},
            {"AUTO_HIGHLIGHT", AUTO_HIGHLIGHT},
            {"DRAG_ON_TOP", DRAG_ON_TOP},
            {"CLIP_AGAINST_PARENT", CLIP_AGAINST_PARENT},
            {"OPAQUE", OPAQUE},
            {"HELP_OPAQUE", HELP_OPAQUE},
            {"FULL_SCREEN", FULL_SCREEN},
            {"CLIP_CHILDREN", CLIP_CHILDREN},
            {"SELECTED_ON_TOP", SELECTED_ON_TOP},
            {"DRAG_MOVE", DRAG_MOVE},
            {"DRAG_RESIZE", DRAG_RESIZE},
        };
        for (const Named& n : kNames)
            if (n.name == name) return n.bit;
        return 0;
    }
};

}  // namespace vrk::ge::gui
