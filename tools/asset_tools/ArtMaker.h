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

    // A movie: its file's bytes (MovieWriter), and each frame at a quarter of its size for
    // the contact sheet.
    struct MadeMovie {
        std::string name;
        int32_t framesPerSecond = 0;
        std::vector<uint8_t> bytes;
        std::vector<platform::Picture> thumbnails;
        std::string where;
        // The file under the program folder: "<name>.avi".
        std::string file() const { return name + ".avi"; }
    };
    static constexpr int32_t THUMBNAIL_SCALE = 4;
    static constexpr int32_t MAX_FRAMES_PER_SECOND = 200;

    // The block words of the sources.
    static const std::set<std::string>& openers();

    // Labels take their texts from the sources' string tables and their fonts from fonts.
    ArtMaker(const Palette& palette, const vrk::ge::gui::ResourceSources& sources, GameFonts& fonts);
    ~ArtMaker();

    // Draws the pictures and movies of the statements; they are added to made() and
    // movies() in order.
    void make(const std::vector<Statement>& statements);
    const std::vector<Made>& made() const { return mMade; }
    const std::vector<MadeMovie>& movies() const { return mMovies; }
    // The picture at 1/scale of its size, each pixel the mean of those it stands for.
    static platform::Picture reduced(const platform::Picture& picture, int32_t scale);

private:
    class Canvas;
    void makePicture(const Script::Block& block);
    // movie NAME W H FRAMES_PER_SECOND, its body frames: each "frame" statement starts a new
    // frame of W x H, black, drawn by the statements up to the next (as a picture's are;
    // stamps see the pictures made before).
    void makeMovie(const Script::Block& block);

    const Palette& mPalette;
    const vrk::ge::gui::ResourceSources& mSources;
    GameFonts& mFonts;
    std::vector<Made> mMade;
    std::vector<MadeMovie> mMovies;
};

}  // namespace asset_tools
