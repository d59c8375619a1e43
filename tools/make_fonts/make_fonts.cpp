// Renders the game's bitmap font files from the DejaVu faces: one file per font of the
// game's font identifiers, <program folder>/art/font/family-style-size.r16
// (platform/FontFile.h), codes 32 to 255, and a contact sheet <program folder>/sheets/fonts.png
// of every font's glyphs as the game draws them, for review.
// Usage: make_fonts <program folder>. Exit status 1 when a face does not open or a file
// cannot be written.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "asset_tools/ContactSheet.h"
#include "asset_tools/OutputFolder.h"
#include "platform/DrawTarget.h"
#include "platform/Exceptions.h"
#include "platform/FontFile.h"
#include "platform/NativeFont.h"
#include "platform/Picture.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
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
// The sheet's labels are drawn in this font.
const char* const LABEL_FONT = "Sans-plain-10";

std::string styleWord(int32_t style) { return style == 1 ? "-bold-" : style == 2 ? "-italic-" : "-plain-"; }

// Whether the cell of the code holds any ink.
bool inked(const platform::FontFile& file, int32_t code) {
    const int32_t cell = code - file.first;
    const size_t x0 = static_cast<size_t>(cell % file.columns) * static_cast<size_t>(file.width);
    const size_t y0 = static_cast<size_t>(cell / file.columns) * static_cast<size_t>(file.height);
    for (size_t y = y0; y < y0 + static_cast<size_t>(file.height); ++y) {
        const auto row = file.sheet.begin() + static_cast<ptrdiff_t>(y * static_cast<size_t>(file.sheetStride()) + x0);
        if (std::any_of(row, row + file.width, [](uint8_t v) { return v != 0; })) return true;
    }
    return false;
}

// The font's codes as the game draws them, light on dark, 16 to a line as in the file, each
// line (but those without ink, the control codes) on a band of the font's height in
// alternating shades, as high as the cells: a glyph cut by its cell ends flat at its band's
// edge.
platform::Picture glyphChart(const platform::FontFile& file) {
    platform::NativeFont font;
    font.setFile(platform::FontFile(file));
    const int32_t margin = 2 - file.xOffset;
    std::vector<std::u16string> lines;
    int32_t width = 0;
    for (int32_t code = file.first; code <= file.last; code += 16) {
        std::u16string line;
        bool ink = false;
        for (int32_t c = code; c <= std::min(code + 15, file.last); ++c) {
            line += static_cast<char16_t>(c);
            ink = ink || inked(file, c);
        }
        if (!ink) continue;
        width = std::max(width, font.stringWidth(line));
        lines.push_back(std::move(line));
    }
    platform::Picture chart;
    chart.reset(2 * margin + width, static_cast<int32_t>(lines.size()) * file.height);
    platform::DrawTarget target(chart);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int32_t top = static_cast<int32_t>(i) * file.height;
        if (i % 2 == 0) target.setColor(24, 26, 30);
        else target.setColor(60, 64, 72);
        target.fillRect(0, top, chart.getWidth(), file.height);
        target.setColor(230, 232, 236);
        font.draw(target, lines[i], margin, top + font.getAscent());
    }
    return chart;
}

}  // namespace

int main(int argc, char** argv) {
    platform::failWritesPastFileSizeLimit();
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fonts <program folder>\n");
        return 1;
    }
    const std::filesystem::path program = argv[1], folder = program / "art" / "font";
    std::filesystem::create_directories(folder);
    // Each file once, in name order, with the identifiers it serves.
    std::map<std::string, std::pair<const Entry*, std::string>> files;
    for (const Entry& e : FONTS) {
        auto& [entry, ids] = files[e.family + styleWord(e.style) + std::to_string(e.size)];
        entry = &e;
        ids += std::string(ids.empty() ? "" : " ") + e.id;
    }
    std::map<std::string, platform::FontFile> made;
    for (const auto& [name, served] : files) {
        const Entry& e = *served.first;
        auto font = platform::TrueTypeFont::open(e.family, e.style, e.size);
        if (!font) {
            std::fprintf(stderr, "make_fonts: no face for %s (%s.r16)\n", e.id, name.c_str());
            return 1;
        }
        made[name] = font->toFontFile(platform::TrueTypeFont::HELD_FIRST, platform::TrueTypeFont::HELD_LAST,
                                      std::string(e.family) == "Mono");
        const std::vector<uint8_t> bytes = platform::encodeFontFile(made[name]);
        try {
            platform::writeFileReplacing((folder / (name + ".r16")).string(), bytes.data(), bytes.size());
        } catch (const platform::IOException& ex) {
            std::fprintf(stderr, "make_fonts: %s.r16: %s\n", name.c_str(), ex.what());
            return 1;
        }
    }
    try {
        asset_tools::ContactSheet sheet(made.at(LABEL_FONT));
        for (const auto& [name, served] : files) sheet.add(name + ": " + served.second, glyphChart(made.at(name)));
        asset_tools::OutputFolder sheets((program / "sheets").string(), ".png");
        sheet.writeTo(sheets, "fonts.png");
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "make_fonts: the contact sheet: %s\n", platform::describe(ex).c_str());
        return 1;
    }
    return 0;
}
