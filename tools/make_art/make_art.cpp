// Makes the game's pictures from the art sources: every assets/art/*.txt file, in name
// order, drawn with the palette assets/palette.txt, its labels taken from the string tables
// of assets/resources in the bitmap fonts already rendered into the program folder. Writes
// each picture as <program folder>/art/image/<name>.r16 (see asset_tools/ArtMaker.h) and, per
// source file, a contact sheet <program folder>/sheets/art-<source>.png of every cel as the
// game reads it back, for review. A movie goes to <program folder>/<name>.avi, its frames at a
// quarter of their size on its source's sheet. Pictures and movies that no source makes any
// more are removed.
//
// usage: make_art <assets folder> <program folder>
// Exit status 1, with the place named, for any fault in a source.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "asset_tools/ArtMaker.h"
#include "asset_tools/ContactSheet.h"
#include "asset_tools/GameFonts.h"
#include "asset_tools/OutputFolder.h"
#include "asset_tools/Palette.h"
#include "asset_tools/Script.h"
#include "platform/Exceptions.h"
#include "platform/PictureFiles.h"
#include "platform/Streams.h"
#include "vrk/ge/gui/ResourceSources.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    platform::failWritesPastFileSizeLimit();
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_art <assets folder> <program folder>\n");
        return 1;
    }
    const fs::path assets = argv[1], program = argv[2];
    try {
        const asset_tools::Palette palette = asset_tools::Palette::read((assets / "palette.txt").string());
        const auto sources = vrk::ge::gui::ResourceSources::read((assets / "resources").string());
        asset_tools::GameFonts fonts(sources, program.string());
        asset_tools::ArtMaker maker(palette, sources, fonts);
        const platform::FontFile& sheetFont = fonts.get("ARIAL_10", (assets / "resources").string());
        asset_tools::OutputFolder images((program / "art" / "image").string(), ".r16");
        asset_tools::OutputFolder sheets((program / "sheets").string(), ".png");
        asset_tools::OutputFolder movies(program.string(), ".avi");
        for (const std::string& file : asset_tools::OutputFolder::sourceFiles((assets / "art").string())) {
            const size_t before = maker.made().size(), moviesBefore = maker.movies().size();
            maker.make(asset_tools::Script::expand(file, asset_tools::ArtMaker::openers()));
            asset_tools::ContactSheet sheet(sheetFont);
            for (size_t i = before; i < maker.made().size(); ++i) {
                const asset_tools::ArtMaker::Made& made = maker.made()[i];
                const std::vector<uint8_t> bytes = platform::encodeR16(made.picture);
                if (bytes.empty()) throw platform::IOException(made.where + ": the picture " + made.name + " does not encode");
                images.write(fs::path(made.file()).filename().string(), bytes);
                // The sheet shows what the game reads: R16's colours and one-bit alpha.
                platform::Picture read;
                platform::decodeR16(bytes, read, made.name);
                for (int32_t cel = 0; cel < made.columns * made.rows; ++cel) {
                    platform::Picture one;
                    one.reset(made.celWidth, made.celHeight);
                    const int32_t x = (cel % made.columns) * made.celWidth, y = (cel / made.columns) * made.celHeight;
                    for (int32_t r = 0; r < made.celHeight; ++r)
                        std::copy_n(read.row(y + r) + x, made.celWidth, one.row(r));
                    one.markChanged();
                    sheet.add(made.columns * made.rows > 1 ? made.name + " " + std::to_string(cel) : made.name, one);
                }
            }
            for (size_t i = moviesBefore; i < maker.movies().size(); ++i) {
                const asset_tools::ArtMaker::MadeMovie& movie = maker.movies()[i];
                movies.write(movie.file(), movie.bytes);
                for (size_t f = 0; f < movie.thumbnails.size(); ++f) {
                    char label[96];
                    std::snprintf(label, sizeof label, "%s %zu (%.2f s)", movie.name.c_str(), f,
                                  static_cast<double>(f) / movie.framesPerSecond);
                    sheet.add(label, movie.thumbnails[f]);
                }
            }
            sheet.writeTo(sheets, "art-" + fs::path(file).stem().string() + ".png");
        }
        images.removeStale();
        movies.removeStale();
        std::printf("make_art: %zu pictures, %zu movies\n", maker.made().size(), maker.movies().size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_art: %s\n", platform::describe(e).c_str());
        return 1;
    }
    return 0;
}
