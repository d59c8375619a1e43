#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The bitmap font file (values big-endian and signed): an 18-byte header (width, height
// as 16-bit values, type byte, glyph columns, glyph rows, first and last character code,
// x and y offset as 16-bit values, spacing byte: 0 monospace, else proportional), then one
// signed byte per code from first to last, its advance width, then the glyph sheet:
// columns x rows cells of width x height 8-bit coverage values, rows of the sheet top
// first, the glyph of code c in cell c - first (cell k in column k % columns, row
// k / columns). A font read for its metrics only stops after the width table.
// The readers log one line on a refusal, or hand it back in *why when why is given.
struct FontFile {
    static constexpr size_t HEADER_BYTES = 18;
    // Caps on what a file may declare.
    static constexpr int32_t MAX_CELL = 1024;
    static constexpr size_t MAX_SHEET_BYTES = size_t(16) * 1024 * 1024;
    static constexpr size_t MAX_FILE_BYTES = HEADER_BYTES + 65536 + MAX_SHEET_BYTES;

    int32_t width = 0, height = 0, type = 0;
    int32_t columns = 0, rows = 0;
    int32_t first = 0, last = -1;
    int32_t xOffset = 0, yOffset = 0;
    bool monospace = false;
    std::vector<int8_t> widths;  // code first .. last
    std::vector<uint8_t> sheet;  // empty when read for the metrics only

    int32_t sheetStride() const { return columns * width; }
    // Advance width of a code: the header width for every code of a monospace font, else
    // the table's entry; 0 for a code outside the table.
    int32_t advance(int32_t code) const;
    bool hasCode(int32_t code) const { return code >= first && code <= last; }
};

// Checks the header (sizes 0..MAX_CELL, non-negative grid, first <= last, the sheet within
// MAX_SHEET_BYTES and holding every code) and reads it with the width table; with
// withSheet, also the glyph sheet, which must then end the bytes. False with one logged
// line naming source on any fault, out untouched.
bool decodeFontFile(std::span<const uint8_t> bytes, FontFile& out, bool withSheet, const std::string& source,
                    std::string* why = nullptr);
// Reads the file at path and decodes it as above; false, logged once, when it is missing,
// short or malformed. Through the installed FontFileSource, which may answer from fonts it
// read before.
bool loadFontFile(const std::string& path, FontFile& out, bool withSheet, std::string* why = nullptr);
// The same, read from the file on every call: what the plain FontFileSource does.
bool readFontFile(const std::string& path, FontFile& out, bool withSheet, std::string* why = nullptr);
// The bytes of a font (header, table, sheet); the sheet must match the header.
std::vector<uint8_t> encodeFontFile(const FontFile& font);

}  // namespace platform
