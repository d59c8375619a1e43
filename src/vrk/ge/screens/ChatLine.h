#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vrk::ge::event {
class ChatEvent;
}
namespace vrk::ge::gui {
class VScrollableContainer;
class VTextComponent;
}

namespace vrk::ge::screens {

// What the chat boxes (the game screen's "CHAT", the bidding screen's and the rooms') do
// alike with a chat line: send the typed line, and turn a received chat event into the line
// to show.
//
// The wire form is "[" + the player's name + "] " + the line, with the sender's skin as int
// payload. A received line is never shown as its bytes say: a peer's line takes the colour
// of the skin of the sender its connection proves and the name of that player, whatever
// prefix or payload it carries; every line loses the text widget's mark-up tags and the
// control characters and is cut to MAX_UNITS.
struct ChatLine {
    static constexpr const char* CNAME = "ChatLine";
    // The longest line shown, in 16-bit units.
    static constexpr int32_t MAX_UNITS = 255;
    // The most of a received text that is read, in 16-bit units.
    static constexpr int32_t MAX_READ_UNITS = 1024;

    // The typed text trimmed of blanks; when anything is left, "[" + the session's "name" +
    // "] " + it goes to the event manager as a chat event with the skin as int payload.
    // False (nothing sent) for a blank text or when the event manager refused it.
    static bool send(const std::string& typed, int32_t skin);
    // The text as it stands, after "[" + the session's "name" + "] ", as a chat event to the
    // event manager, with the skin as int payload when one is given. False when the event
    // manager refused it or there is none.
    static bool sendLine(const std::string& text, std::optional<int32_t> skin);

    // The text of the line to show for the event (see the class comment).
    static std::string text(const event::ChatEvent& e);
    // What the sender typed: the event's text without the "[" + name + "] " that the wire
    // form puts before it (a text without one is taken whole). Not cleaned.
    static std::string spoken(const event::ChatEvent& e);
    // The colour id of the line: the skin of the proven sender for a peer's line; for a line
    // of this machine its int payload when it is a skin (0-7). Anything else: SHELL_TEXT.
    static int32_t colorId(const event::ChatEvent& e);

    // The text without the mark-up tags that the text widget acts on ("<br>", "<color ...>",
    // read as the widget reads them) and control characters, cut to MAX_UNITS (a surrogate pair is not
    // split). At most MAX_READ_UNITS of the text are read.
    static std::string plain(std::string_view text);

    // A new, initialised line widget with ID "CHAT": font ARIAL_14, the colour, the style
    // bits and insets 0, 0, 0, 1; the caller sizes it and then sets the text.
    static std::shared_ptr<gui::VTextComponent> makeLine(int32_t colorId, int32_t style);
    // The skin (0-7) of a seat (0-5) of the game state; -1 for any other seat, without a
    // game state, or when the seat's skin is none of the eight.
    static int32_t skinOf(int32_t seat);

    // The chat box in the skin's colours: its scroll bar's arrows and thumb (where the
    // resource file has them), the step in pixels, and the slider's border in the skin's
    // dark colour.
    static void skinBox(gui::VScrollableContainer& box, int32_t skin, int32_t step);
};

}  // namespace vrk::ge::screens
