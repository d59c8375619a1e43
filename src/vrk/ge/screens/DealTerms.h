#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vrk::ge {
class Proposal;
}
namespace vrk::ge::event {
class VRKEvent;
}
namespace vrk::ge::gui {
class VComponent;
class VContainer;
class VRK2D;
class VRKFont;
}  // namespace vrk::ge::gui

namespace vrk::ge::screens {

// What the deal list and the deal offer editor share: the ranges a term must lie in before
// a screen shows it, the seats' skins and tickers as far as the game can name them, and the
// panels' common drawing. A term outside its range (a deal received from another machine
// may hold anything) is shown as unset; it never indexes a string, a ticker or a skin.
struct DealTerms {
    static constexpr const char* CNAME = "DealTerms";
    static constexpr int32_t UNSET = -1;
    static constexpr int32_t SEATS = 6;
    static constexpr int32_t SKINS = 8;
    static constexpr int32_t MAX_ROUNDS = 20;

    // Action 0..7; target a seat 0..5; an amount 0 or more; rounds 1..MAX_ROUNDS.
    static bool validAction(int32_t action);
    static bool validTarget(int32_t target);
    static bool validAmount(int32_t amount);
    static bool validRounds(int32_t rounds);
    // The cash, idea and legal-point transfers, which carry an amount.
    static bool isTransfer(int32_t action);

    // The seat's skin (0..7), or UNSET for no seat the game state can colour.
    static int32_t skinOf(int32_t seat);
    // The ticker of the seat's corporation; none for no seat the game state can name.
    static std::optional<std::string> tickerOf(int32_t seat);
    // The default table's text of the action; none for an action outside the range.
    static std::optional<std::string> actionText(int32_t action);

    // An entry of the default string table; empty when it has none.
    static std::string text(int32_t stringId);
    // What both panels do with a UI event of a child, after their container's own rules: the
    // help line shows the text offText on MOUSE_OFF (empty for UNSET) and the text helpOver
    // gives for the pointed widget's ID on MOUSE_OVER (nothing for UNSET); a COMPONENT_SELECT
    // while the panel shows goes to select with its source and the source's ID.
    static void routeChildEvent(gui::VContainer& panel, event::VRKEvent& e, int32_t offText,
                                const std::function<int32_t(const std::string&)>& helpOver,
                                const std::function<void(gui::VComponent&, const std::string&)>& select);

    // The registered font of a FontID, or null.
    static gui::VRKFont* font(int32_t fontId);
    // The panels' background: the first cel of the skin's bar picture at the panel's
    // position. Nothing for no skin.
    static void drawBackground(gui::VRK2D& g, int32_t skin, int32_t x, int32_t y);
    // Sets the colour of the GameColor id (the skin's own, or its dark form with dark);
    // false, colour untouched, for no skin.
    static bool setSkinColor(gui::VRK2D& g, int32_t skin, bool dark);
};

}  // namespace vrk::ge::screens
