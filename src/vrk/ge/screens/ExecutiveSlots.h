#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vrk::ge {
class Executive;
}
namespace vrk::ge::gui {
class VContainer;
class VRK2D;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

// The three executive slots that the executive set-up and the hiring dialog lay out alike,
// one above the other: per slot i a name "EXEC NAME i", a trait box "EXEC BOX i" (a scrolling
// list holding the text "TEXT") and an info bar with the executive's portrait, which the
// screen draws; in the right column the connectors and the two button slots.
struct ExecutiveSlots {
    static constexpr int32_t NUM_SLOTS = 3;
    // The portrait of slot i stands at (PORTRAIT_X, PORTRAIT_Y + STEP * i); the area
    // repainted when it changes.
    static constexpr int32_t PORTRAIT_X = 107, PORTRAIT_Y = 162, STEP = 147, PORTRAIT_AREA_W = 141,
                             PORTRAIT_AREA_H = 136;
    static constexpr int32_t BAR_X = 98, BAR_Y = 152;

    using Shown = std::array<const Executive*, NUM_SLOTS>;

    // "[name]", the gap, the description and "<br>" for each of the executive's traits that is
    // not a flaw, in list order (the "Traits" table); flaws are never shown.
    static std::string traitText(const Executive& e, std::string_view gap);
    // The text in the trait box of slot i: the box scrolls by the text's line height and
    // shows its scroll bar only when the text overflows it. Nothing without the box.
    static void setTraitBox(gui::VContainer& screen, int32_t i, const std::string& text);
    // Each showing: the boxes' scroll bars take the shell's dark orange border, the boxes
    // scroll to the top, and a bar shows only where the text overflows.
    static void prepareBoxes(gui::VContainer& screen);
    // The three info bars with the portraits of the slots' executives (none for an empty
    // slot), the connectors and the two button slots of the right column.
    static void draw(gui::VRK2D& g, const Shown& shown);
};

}  // namespace vrk::ge::screens
