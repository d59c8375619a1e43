#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace asset_tools {

// The one palette of the game's art: named colours, read from the palette file.
//
// The file holds one colour a line, "NAME VALUE": VALUE is three components 0..255
// ("background 18 20 28"), the word "game" for the GameColor of the same name ("RED game"),
// or "= OTHER" for a colour named before ("skin0 = RED"). Names are letters, digits and
// underscores.
//
// A colour word in the sources is a palette name with optional modifiers, applied in
// order: "-N" N steps darker, "+N" N steps lighter, "@P" P percent opaque ("skin3-1",
// "shadow@50"); N and P may be integer expressions in parentheses ("dusk@($band*4)"). A step darker keeps three quarters of each component; a step lighter
// moves each a third of the way to 255. "clear" is transparent black.
class Palette {
public:
    // Reads the palette file; a SourceError naming the line for a malformed line, an
    // unknown GameColor or a name given twice.
    static Palette read(const std::string& path);

    // The colour word as 0xAARRGGBB; a SourceError naming where for an unknown name or a
    // malformed modifier.
    uint32_t color(const std::string& word, const std::string& where) const;
    // The named colour, or false.
    bool has(const std::string& name) const { return mColors.count(name) != 0; }

    static uint32_t darker(uint32_t argb);
    static uint32_t lighter(uint32_t argb);

    void define(const std::string& name, uint32_t argb) { mColors[name] = argb; }

private:
    std::map<std::string, uint32_t> mColors;
};

}  // namespace asset_tools
