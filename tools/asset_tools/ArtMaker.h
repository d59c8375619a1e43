#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "asset_tools/GameFonts.h"
#include "asset_tools/Palette.h"
#include "asset_tools/Script.h"
#include "platform/Picture.h"

namespace vrk::ge::gui {
class ResourceSources;
}

namespace asset_tools {

// Draws the pictures of an art source (the format: assets/README.md) through the
// platform's rasteriser. A picture is a grid of cels, all of one size, drawn statement by
// statement: shapes in palette colours, isometric diamonds and blocks lit from the upper
// left, labels of string entries in a game font, other pictures stamped in. The pictures
// are kept by name for the rest of the run, so a later source can stamp an earlier one.
//
// Faults are SourceErrors naming the place: an unknown statement, colour, font, string
// table or key, a picture named twice, a size out of range.
class ArtMaker {
public:
    // The largest cel side and cel count of a picture.
    static constexpr int32_t MAX_SIDE = 4096;
    static constexpr int32_t MAX_CELS = 1024;

    struct Made {
        std::string name;
        int32_t columns = 1, rows = 1, celWidth = 0, celHeight = 0;
        platform::Picture picture;
        std::string where;
        // The file under the program folder: "art/image/<name>.r16", with the cel grid
        // "(<columns>,<rows>)" before the dot when the picture has more than one cel.
        std::string file() const;
    };

    // The block word of the sources.
    static const std::set<std::string>& openers();

    // Labels take their texts from the sources' string tables and their fonts from fonts.
    ArtMaker(const Palette& palette, const vrk::ge::gui::ResourceSources& sources, GameFonts& fonts);
    ~ArtMaker();

    // Draws the pictures of the statements; they are added to made() in order.
    void make(const std::vector<Statement>& statements);
    const std::vector<Made>& made() const { return mMade; }

private:
    class Canvas;

    const Palette& mPalette;
    const vrk::ge::gui::ResourceSources& mSources;
    GameFonts& mFonts;
    std::vector<Made> mMade;
};

}  // namespace asset_tools
