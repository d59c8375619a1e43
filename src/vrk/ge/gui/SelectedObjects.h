#pragma once

#include <cstdint>

namespace vrk::ge::gui {

// The fixed slots of the display buffer's selected-object table. Slots above SO_LAST_ONE
// are selection groups (radio-style widgets), appended by the resource file or by code.
struct SelectedObjects {
    static constexpr int32_t SO_DRAGGED_OBJECT = 0;
    static constexpr int32_t SO_DROP_TARGET = 1;
    static constexpr int32_t SO_SELECTED_PARENT = 2;
    static constexpr int32_t SO_SELECTED_CHILD = 3;
    static constexpr int32_t SO_KEY_LISTENER = 4;
    static constexpr int32_t SO_KEY_TARGET = 5;
    static constexpr int32_t SO_MOUSE_TARGET = 6;
    static constexpr int32_t SO_LAST_ONE = 6;
};

}  // namespace vrk::ge::gui
