#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FontFile.h"
#include "platform/Picture.h"

namespace asset_tools {

class OutputFolder;

// A contact sheet for review: tiles (a picture at 1:1 with its label under it) laid out in
// rows on a neutral ground, transparent pixels shown over a checkerboard. The layout
// depends only on the tiles, so the same tiles give the same sheet.
class ContactSheet {
public:
    static constexpr int32_t MAX_WIDTH = 1200;
    static constexpr int32_t GAP = 8;

    // The labels are drawn in this font (a bitmap font file read whole).
    explicit ContactSheet(platform::FontFile labelFont) : mFont(std::move(labelFont)) {}

    void add(const std::string& label, const platform::Picture& picture);
    bool isEmpty() const { return mTiles.empty(); }
    // The sheet; an empty picture when there are no tiles.
    platform::Picture render() const;
    // Renders the sheet and writes it as a PNG file into the folder; nothing when it has no
    // tiles. IOException when it cannot be encoded or written.
    void writeTo(OutputFolder& folder, const std::string& name) const;

private:
    struct Tile {
        std::string label;
        platform::Picture picture;
    };
    std::vector<Tile> mTiles;
    platform::FontFile mFont;
};

}  // namespace asset_tools
