#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/Color.h"

namespace vrk::ge::util {
class VRKStringTokenizer;
}

namespace vrk::ge::gui {

class VRKFont;

// Field helpers that several widget classes share: their font from the font registry (by a
// record's id or a text-form key), and the colours, style names and string entries of the
// text form.
class WidgetFields {
public:
    WidgetFields() = delete;

    // One style name of a widget's text form: taking it clears the bits of mask, then sets
    // bits. A flag has mask 0; a value of a group (a justification) has the group's mask.
    struct StyleName {
        const char* name;
        int32_t bits;
        int32_t mask;
    };

    // The registry's font of the id; font 0 for an id the registry does not hold. Null
    // without a registry, or when it has no font 0 either.
    static VRKFont* registryFont(int32_t id);
    // The font whose key is the next token. ResourceParseException for a key the registry
    // does not hold (or without a registry).
    static VRKFont* nextFont(util::VRKStringTokenizer& tokens);
    // The text of the string entry that the next two tokens name: a string table's name and
    // a key of its identifier table ("Shell START"), looked up in the string tables
    // registered now (the resource compiler registers them before it reads any widget).
    // ResourceParseException for a table or key that does not exist and for an entry
    // without text.
    static std::string nextEntryText(util::VRKStringTokenizer& tokens);
    // The colour of the next three tokens, red, green and blue as decimal ints 0..255; a
    // malformed or missing number, or one outside 0..255, goes to the caller as it is.
    static platform::Color nextColor(util::VRKStringTokenizer& tokens);
    // Hands apply the entry of each remaining token of the line, in order.
    // ResourceParseException naming `what` for a token that the table does not hold; the
    // names before it have been applied.
    static void forEachStyleName(util::VRKStringTokenizer& tokens, std::span<const StyleName> table, const char* what,
                                 const std::function<void(const StyleName&)>& apply);
    // The style word with the name taken: its mask cleared, its bits set.
    static constexpr int32_t applied(int32_t style, const StyleName& s) { return (style & ~s.mask) | s.bits; }
};

}  // namespace vrk::ge::gui
