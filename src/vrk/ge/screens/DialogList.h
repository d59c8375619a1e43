#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vrk::ge::event {
class VRKEvent;
}
namespace vrk::ge::gui {
class VComponent;
class VContainer;
class VRK2D;
class VScrollableContainer;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

// The steps that the skinned list dialogs of the game screen (a company's history, an
// executive's résumé, a square's product quality) share: the list emptied for a new
// showing, one row after another, the scroll bar in the skin shown only when the rows
// overflow, the title centred over the list's outline, and CLOSE.
class DialogList {
public:
    static constexpr const char* CNAME = "DialogList";
    // A row's height, and how much narrower than the list it is (the scroll bar's room).
    static constexpr int32_t ROW_HEIGHT = 15;
    static constexpr int32_t SCROLL_BAR_ROOM = 15;
    // The title is centred in a band of this width from LIST_LEFT right of the dialog's
    // left edge; its baseline is at TITLE_BASELINE of the screen.
    static constexpr int32_t TITLE_BAND = 450;
    static constexpr int32_t TITLE_BASELINE = 85;
    // The list's outline, relative to the dialog.
    static constexpr int32_t LIST_LEFT = 100;
    static constexpr int32_t LIST_TOP = 100;
    static constexpr int32_t LIST_WIDTH = 446;
    static constexpr int32_t LIST_HEIGHT = 309;

    // The dialog's list of that ID, emptied (offset 0) and scrolling by rows.
    // NullPointerException when the dialog has none.
    static std::shared_ptr<gui::VScrollableContainer> emptyList(const gui::VContainer& dialog, const std::string& id);
    // The row initialised, named prefix + n, of value n and one row high, appended.
    static void addRow(gui::VScrollableContainer& list, const std::shared_ptr<gui::VComponent>& row,
                       const std::string& prefix, int32_t n);
    // The scroll bar's pictures and border in the skin (none outside 0..7); the scroll bar
    // shown only when the rows overflow the list.
    static void finish(gui::VScrollableContainer& list, int32_t skin);
    // The title, drop-shadowed, and the list's outline in the skin's dark colour (none
    // outside 0..7).
    static void drawTitleAndOutline(gui::VRK2D& g, const gui::VComponent& dialog, int32_t titleId, int32_t skin);
    // Whether the event is a COMPONENT_SELECT from a child whose ID ends with "CLOSE"
    // while the dialog is shown.
    static bool isClose(const gui::VComponent& dialog, const event::VRKEvent& e);
};

}  // namespace vrk::ge::screens
