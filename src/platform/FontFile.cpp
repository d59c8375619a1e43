/*
 * Converts bitmap fonts between their byte form and FontFile, and looks up advance widths.
 * decodeFontFile and readFontFile both end in decode, which fills a local font and moves it to the
 * caller only after the last check. loadFontFile asks the installed FontFileSource, whose plain
 * form comes back to readFontFile. encodeFontFile writes the layout that decode reads, without
 * checking the values.
 */
#include "platform/FontFile.h"

#include "platform/Exceptions.h"
#include "platform/FontFileSource.h"
#include "platform/Log.h"
#include "platform/Streams.h"

namespace platform {

namespace {

constexpr const char* CNAME = "FontFile";

// Logs the reason, or hands it to the caller when it asks for it.
bool refuse(const std::string& source, const std::string& reason, std::string* why) {
    const std::string line = "font file " + source + " " + reason;
    if (why) *why = line;
    else logLine(CNAME, line);
    return false;
}

// The high byte comes first and the cast restores the sign: FF FE gives 0xFFFE, so -2. The caller
// must have checked that at + 1 lies within b.
int32_t s16(std::span<const uint8_t> b, size_t at) { return static_cast<int16_t>((b[at] << 8) | b[at + 1]); }

// Keeps only the low 16 bits, so a value outside -32768 to 32767 would read back changed.
void put16(std::vector<uint8_t>& out, int32_t v) {
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
}

}  // namespace

int32_t FontFile::advance(int32_t code) const {
    if (monospace) return width;
    // The size test covers a font whose widths were not filled to match first and last; without it
    // the index below could pass the end of the table.
    if (!hasCode(code) || widths.size() != static_cast<size_t>(last - first + 1)) return 0;
    return widths[static_cast<size_t>(code - first)];
}

namespace {

// decodeFontFile; given owner, the vector that holds bytes, the sheet is taken from it in
// place of a copy (the file's bytes become the sheet, its header and table moved off).
bool decode(std::span<const uint8_t> bytes, FontFile& out, bool withSheet, const std::string& source,
            std::string* why, std::vector<uint8_t>* owner) {
    if (bytes.size() < FontFile::HEADER_BYTES) return refuse(source, "is shorter than its header", why);
    FontFile f;
    f.width = s16(bytes, 0);
    f.height = s16(bytes, 2);
    f.type = static_cast<int8_t>(bytes[4]);
    f.columns = s16(bytes, 5);
    f.rows = s16(bytes, 7);
    f.first = s16(bytes, 9);
    f.last = s16(bytes, 11);
    f.xOffset = s16(bytes, 13);
    f.yOffset = s16(bytes, 15);
    f.monospace = bytes[17] == 0;
    // Negative sizes and grids must be refused before the casts to uint64_t below, which would
    // turn them into huge numbers.
    if (f.width < 0 || f.width > FontFile::MAX_CELL || f.height < 0 || f.height > FontFile::MAX_CELL)
        return refuse(source, "has a bad glyph size", why);
    if (f.columns < 0 || f.rows < 0) return refuse(source, "has a bad glyph grid", why);
    if (f.first > f.last) return refuse(source, "has its first code after its last", why);
    // With first <= last the count is 1 to 65536; codes 32 to 255 give 224.
    const size_t codes = static_cast<size_t>(f.last - f.first + 1);
    const uint64_t cells = uint64_t(f.columns) * uint64_t(f.rows);
    // Cannot overflow: the grid is at most 32767 x 32767 and a cell 1024 x 1024, so the product
    // stays below 2^50.
    const uint64_t sheetBytes = cells * uint64_t(f.width) * uint64_t(f.height);
    if (sheetBytes > FontFile::MAX_SHEET_BYTES) return refuse(source, "declares a glyph sheet beyond the cap", why);
    if (cells < codes) return refuse(source, "has fewer glyph cells than codes", why);
    const size_t tableEnd = FontFile::HEADER_BYTES + codes;
    if (bytes.size() < tableEnd) return refuse(source, "ends inside its width table", why);
    // Neither a short sheet nor trailing bytes pass. A read for the metrics skips this test, so it
    // accepts a file whose sheet is cut off.
    if (withSheet && bytes.size() != tableEnd + sheetBytes)
        return refuse(source, "does not hold exactly its glyph sheet", why);
    // Must come before the erase below, which shifts the very bytes that this span views.
    f.widths.assign(reinterpret_cast<const int8_t*>(bytes.data() + FontFile::HEADER_BYTES),
                    reinterpret_cast<const int8_t*>(bytes.data() + tableEnd));
    if (withSheet && owner) {
        // The erase moves the sheet to the front of the buffer, which then changes hands without a
        // second allocation. From here on bytes no longer views the file and must not be read.
        owner->erase(owner->begin(), owner->begin() + static_cast<ptrdiff_t>(tableEnd));
        f.sheet = std::move(*owner);
    } else if (withSheet) {
        f.sheet.assign(bytes.begin() + static_cast<ptrdiff_t>(tableEnd), bytes.end());
    }
    out = std::move(f);
    return true;
}

}  // namespace

bool decodeFontFile(std::span<const uint8_t> bytes, FontFile& out, bool withSheet, const std::string& source,
                    std::string* why) {
    return decode(bytes, out, withSheet, source, why, nullptr);
}

bool loadFontFile(const std::string& path, FontFile& out, bool withSheet, std::string* why) {
    return FontFileSource::current()->load(path, out, withSheet, why);
}

bool readFontFile(const std::string& path, FontFile& out, bool withSheet, std::string* why) {
    std::vector<uint8_t> bytes;
    try {
        // Only an IOException becomes a refusal; anything else that is thrown passes on to the
        // caller.
        bytes = readFile(path, FontFile::MAX_FILE_BYTES);
    } catch (const IOException& e) {
        return refuse(path, std::string("could not be read: ") + e.what(), why);
    }
    return decode(bytes, out, withSheet, path, why, &bytes);
}

std::vector<uint8_t> encodeFontFile(const FontFile& f) {
    std::vector<uint8_t> out;
    put16(out, f.width);
    put16(out, f.height);
    out.push_back(static_cast<uint8_t>(f.type));
    put16(out, f.columns);
    put16(out, f.rows);
    put16(out, f.first);
    put16(out, f.last);
    put16(out, f.xOffset);
    put16(out, f.yOffset);
    // The inverse of decode, where 0 means monospace; any other spacing byte that was read comes
    // back as 1.
    out.push_back(f.monospace ? 0 : 1);
    for (int8_t w : f.widths) out.push_back(static_cast<uint8_t>(w));
    out.insert(out.end(), f.sheet.begin(), f.sheet.end());
    return out;
}

}  // namespace platform
