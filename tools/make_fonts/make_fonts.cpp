// Renders the game's bitmap font files from the DejaVu faces: one file per font of the
// game's font identifiers, named family-style-size.r16 (platform/FontFile.h), codes 32 to
// 255. Usage: make_fonts <output folder>. Exit status 1 when a face does not open or a
// file cannot be written.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/FontFile.h"
#include "platform/Streams.h"
#include "platform/TrueTypeFont.h"

namespace {

struct Entry {
    const char* id;  // the font identifier served
    const char* family;
    int32_t style;
    int32_t size;
};

// Families are the game's own; the face map of platform::TrueTypeFont picks the DejaVu face.
const Entry FONTS[] = {
    {"FONT_DEFAULT", "Sans", 0, 12}, {"FONT_COURIER_12", "Mono", 0, 12}, {"DISORDER_18", "Display", 1, 18},
    {"DISORDER_20", "Display", 1, 20}, {"DISORDER_24", "Display", 1, 24}, {"DISORDER_48", "Display", 1, 48},
    {"ARIAL_10", "Sans", 0, 10},       {"ARIAL_12", "Sans", 0, 12},       {"ARIAL_14", "Sans", 0, 14},
    {"ARIAL_BOLD_12", "Sans", 1, 12},  {"ARIAL_BOLD_14", "Sans", 1, 14},  {"ARIAL_BOLD_18", "Sans", 1, 18},
    {"COURIER_12", "Mono", 0, 12},     {"COURIER_14", "Mono", 0, 14},
};

std::string styleWord(int32_t style) { return style == 1 ? "-bold-" : style == 2 ? "-italic-" : "-plain-"; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fonts <output folder>\n");
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    std::set<std::string> done;
    for (const Entry& e : FONTS) {
        const std::string name = e.family + styleWord(e.style) + std::to_string(e.size) + ".r16";
        if (!done.insert(name).second) continue;
        auto font = platform::TrueTypeFont::open(e.family, e.style, e.size);
        if (!font) {
            std::fprintf(stderr, "make_fonts: no face for %s (%s)\n", e.id, name.c_str());
            return 1;
        }
        const std::vector<uint8_t> bytes =
            platform::encodeFontFile(font->toFontFile(32, 255, std::string(e.family) == "Mono"));
        try {
            platform::writeFileReplacing((folder / name).string(), bytes.data(), bytes.size());
        } catch (const platform::IOException& ex) {
            std::fprintf(stderr, "make_fonts: %s: %s\n", name.c_str(), ex.what());
            return 1;
        }
    }
    return 0;
}
