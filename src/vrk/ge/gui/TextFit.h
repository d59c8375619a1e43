#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vrk::ge::gui {

class VRKFont;

// Shortening a text to the width of its box, the one rule by which a name (a corporation's,
// a player's, an executive's: typed by a player, sent by a peer, read from a saved game)
// stays inside the box that shows it, whatever its characters: a text wider than the box
// loses characters at one end, in favour of ELLIPSIS. Widths are the font's; whole
// characters go (a surrogate pair is never split), and the blanks that the cut leaves next
// to the ellipsis go with them.
//
// Without a font the text stays whole: there is nothing to measure it by. A box narrower
// than one pixel (a width worked out from what else stands on the line) holds nothing.
class TextFit {
public:
    static constexpr std::u16string_view ELLIPSIS = u"...";

    // The text when it is at most width wide; else its longest head followed by ELLIPSIS
    // that is; else as much of ELLIPSIS as fits (perhaps nothing).
    static std::u16string head(VRKFont* font, std::u16string_view text, int32_t width);
    static std::string head(VRKFont* font, std::string_view utf8, int32_t width);
    // The same from the other end: ELLIPSIS followed by the longest tail that fits (an
    // entry field being typed into shows the end, where the cursor stands).
    static std::u16string tail(VRKFont* font, std::u16string_view text, int32_t width);
};

}  // namespace vrk::ge::gui
