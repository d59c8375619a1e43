/*
 * Turns a palette source into a map from names to packed 0xAARRGGBB values, then resolves colour
 * words against that map. read takes the expanded statements in order and calls color for a "=
 * OTHER" value, so such a value can reach only names entered before it. color looks up the leading
 * name and applies the modifiers from left to right, going through darker and lighter for the
 * steps.
 */
#include "asset_tools/Palette.h"

#include <cctype>

#include "asset_tools/Script.h"
#include "asset_tools/SourceError.h"
#include "vrk/ge/gui/ResourceSources.h"
#include "vrk/ge/id/GameColor.h"

namespace asset_tools {

namespace {

uint32_t pack(int32_t a, int32_t r, int32_t g, int32_t b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

int32_t channel(uint32_t argb, int shift) { return static_cast<int32_t>((argb >> shift) & 0xff); }

// Accepts the same characters that color scans as the leading name, so a name that passes here can
// be looked up there.
bool isName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

}  // namespace

// Alpha is kept and the products are rounded down: 100 becomes 75, and 1 becomes 0.
uint32_t Palette::darker(uint32_t argb) {
    auto d = [&](int shift) { return channel(argb, shift) * 3 / 4; };
    return pack(channel(argb, 24), d(16), d(8), d(0));
}

// The added third is rounded down: 100 gives 100 + 155 / 3 = 151. From 253 upwards the third is 0,
// so a component stays where it is and cannot pass 255.
uint32_t Palette::lighter(uint32_t argb) {
    auto l = [&](int shift) { return channel(argb, shift) + (255 - channel(argb, shift)) / 3; };
    return pack(channel(argb, 24), l(16), l(8), l(0));
}

Palette Palette::read(const std::string& path) {
    Palette p;
    for (const Statement& s : Script::expand(path, {})) {
        const std::string& name = s.word(0);
        if (!isName(name)) throw SourceError(s.where, "not a colour name: " + name);
        // "clear" is refused because color answers it without consulting the map, so an entry of
        // that name would have no effect there.
        if (p.has(name) || name == "clear") throw SourceError(s.where, "the colour " + name + " is given twice");
        if (s.size() == 2 && s.word(1) == "game") {
            try {
                const platform::Color& c =
                    vrk::ge::id::GameColor::get(vrk::ge::gui::ResourceSources::idOf("GameColorID", name));
                p.mColors[name] = c.toARGB();
            } catch (const std::exception& e) {
                throw SourceError(s.where, "no GameColor " + name);
            }
        } else if (s.size() == 3 && s.word(1) == "=") {
            // The right side goes through color, so it may carry modifiers: "dark = RED-1" stores
            // RED one step darker.
            p.mColors[name] = p.color(s.word(2), s.where);
        } else if (s.size() == 4) {
            int32_t c[3];
            for (int k = 0; k < 3; ++k) {
                c[k] = s.number(static_cast<size_t>(k) + 1);
                if (c[k] < 0 || c[k] > 255) throw SourceError(s.where, "a component outside 0..255");
            }
            p.mColors[name] = pack(255, c[0], c[1], c[2]);
        } else {
            throw SourceError(s.where, "a colour is NAME R G B, NAME game or NAME = OTHER");
        }
    }
    return p;
}

uint32_t Palette::color(const std::string& word, const std::string& where) const {
    size_t end = 0;
    while (end < word.size() && (std::isalnum(static_cast<unsigned char>(word[end])) || word[end] == '_')) ++end;
    const std::string name = word.substr(0, end);
    uint32_t argb = 0;
    if (name != "clear") {
        const auto found = mColors.find(name);
        if (found == mColors.end()) throw SourceError(where, "no colour " + name + " in the palette");
        argb = found->second;
    }
    // Each round takes one operator and its operand: "skin3-2@50" is two steps darker, then half
    // opaque.
    for (size_t i = end; i < word.size();) {
        const char op = word[i++];
        size_t digits = i;
        if (digits < word.size() && word[digits] == '(') {
            // A parenthesised expression: up to its matching parenthesis.
            for (int32_t depth = 0; digits < word.size(); ++digits) {
                depth += word[digits] == '(' ? 1 : word[digits] == ')' ? -1 : 0;
                if (depth == 0) break;
            }
            // Steps past the matching parenthesis. Without a match the scan ends at size(), so
            // this makes size() + 1, which the check below refuses.
            ++digits;
        } else {
            while (digits < word.size() && std::isdigit(static_cast<unsigned char>(word[digits]))) ++digits;
        }
        if (digits == i || digits > word.size() || (op != '-' && op != '+' && op != '@'))
            throw SourceError(where, "not a colour: " + word + " (modifiers are -N, +N and @P)");
        const int32_t n = Script::evaluate(word.substr(i, digits - i), where);
        // The upper limit also bounds the loop that applies the steps one at a time.
        if (n < 0 || n > 1000) throw SourceError(where, "a modifier outside 0..1000 in " + word);
        i = digits;
        if (op == '@') {
            if (n > 100) throw SourceError(where, "an opacity above 100 in " + word);
            // Scales the alpha reached so far, rounded to nearest: 255 with @50 gives (12750 + 50)
            // / 100 = 128, and a second @50 gives 64.
            argb = (argb & 0xffffffu) | uint32_t((channel(argb, 24) * n + 50) / 100) << 24;
        } else {
            for (int32_t k = 0; k < n; ++k) argb = op == '-' ? darker(argb) : lighter(argb);
        }
    }
    return argb;
}

}  // namespace asset_tools
