/*
 * Gathers labelled pictures and lays them out on one sheet, which it can also encode as PNG and
 * hand to an output folder. render() goes over the tiles twice: the first pass only measures and
 * places them, because the sheet's size must be known before its pixels exist, and the second
 * paints checkerboard, picture and label at those places. writeTo() renders afresh on each call,
 * so tiles added later appear in the next sheet.
 */
#include "asset_tools/ContactSheet.h"

#include <algorithm>

#include "asset_tools/OutputFolder.h"
#include "platform/DrawTarget.h"
#include "platform/Exceptions.h"
#include "platform/NativeFont.h"
#include "platform/PictureFiles.h"
#include "platform/Strings.h"

namespace asset_tools {

namespace {

constexpr uint32_t GROUND = 0xff303338u;
constexpr uint32_t CHECK_LIGHT = 0xff5a5e66u;
constexpr uint32_t CHECK_DARK = 0xff4a4d54u;
constexpr int32_t CHECK = 4;

}  // namespace

void ContactSheet::add(const std::string& label, const platform::Picture& picture) {
    mTiles.push_back(Tile{label, picture});
}

platform::Picture ContactSheet::render() const {
    platform::Picture sheet;
    if (mTiles.empty()) return sheet;
    platform::NativeFont font;
    // The font gets its own copy, so mFont stays whole for the next render().
    font.setFile(platform::FontFile(mFont));
    const int32_t labelHeight = std::max(font.getHeight(), 1);

    // Places each tile: left to right, a new row when the next one would pass the width.
    struct Place {
        int32_t x, y;
    };
    std::vector<Place> places;
    int32_t x = GAP, y = GAP, rowHeight = 0, width = 0;
    for (const Tile& t : mTiles) {
        const int32_t w = std::max(t.picture.getWidth(), font.stringWidth(platform::str::toUtf16(t.label)));
        const int32_t h = t.picture.getHeight() + labelHeight + 2;
        // The test on x keeps a tile wider than MAX_WIDTH from wrapping off an empty row. With two
        // tiles 600 wide, the second would end at 616 + 600 + 8 = 1224, past 1200, so it starts a
        // new row.
        if (x > GAP && x + w + GAP > MAX_WIDTH) {
            x = GAP;
            y += rowHeight + GAP;
            rowHeight = 0;
        }
        places.push_back(Place{x, y});
        x += w + GAP;
        // x already includes the gap after the tile, so width holds the right margin too.
        width = std::max(width, x);
        rowHeight = std::max(rowHeight, h);
    }
    if (!sheet.reset(width, y + rowHeight + GAP, GROUND)) return sheet;

    platform::DrawTarget target(sheet);
    for (size_t i = 0; i < mTiles.size(); ++i) {
        const Tile& t = mTiles[i];
        const Place p = places[i];
        for (int32_t cy = 0; cy < t.picture.getHeight(); ++cy) {
            uint32_t* row = sheet.row(p.y + cy) + p.x;
            // Squares of 4 pixels: at (4, 0) the sum is 1, dark; at (4, 4) it is 2, light again.
            for (int32_t cx = 0; cx < t.picture.getWidth(); ++cx)
                row[cx] = ((cx / CHECK + cy / CHECK) % 2) ? CHECK_DARK : CHECK_LIGHT;
        }
        sheet.markChanged();
        target.drawImage(t.picture, p.x, p.y);
        target.setColor(230, 232, 236);
        font.draw(target, platform::str::toUtf16(t.label), p.x, p.y + t.picture.getHeight() + 2 + font.getAscent());
    }
    return sheet;
}

void ContactSheet::writeTo(OutputFolder& folder, const std::string& name) const {
    if (mTiles.empty()) return;
    const std::vector<uint8_t> png = platform::encodePng(render());
    if (png.empty()) throw platform::IOException("the contact sheet " + name + " does not encode");
    folder.write(name, png);
}

}  // namespace asset_tools
