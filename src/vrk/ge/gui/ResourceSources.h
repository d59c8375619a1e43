#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vrk::ge::util {
class VRKStringTokenizer;
}

namespace vrk::ge::gui {

// The table sources of a resource folder (the formats: assets/README.md), read and checked
// but not made into anything yet: the resource compiler registers them, the art tools look
// fonts and texts up in them.
//
// Each kind of source (images, sounds, fonts, strings) is the file <kind>.txt and then the
// files of the folder <kind>/ in name order, so that every screen can keep its entries in a
// file of its own. Every entry names its id by a key of its identifier table (ImageID,
// SoundID, FontID; a string table "name" by the table NameID, first letter raised: "string"
// is StringID, "Shell" ShellID): the position of an entry says nothing, and an id that no
// entry names has nothing (the registries answer none for it).
//
// Every failure of a line is a ResourceParseException whose text starts with "file:line: ":
// a malformed line, a key that its identifier table does not have or that is an alias there,
// an id given twice (both places named). A source that cannot be read is an IOException
// naming it (see readBelow).
class ResourceSources {
public:
    static constexpr const char* CNAME = "ResourceSources";
    // The largest source file read.
    static constexpr size_t MAX_SOURCE_BYTES = size_t{4} << 20;

    struct ImageEntry {
        int32_t id = 0;
        std::string key, file;
        bool preload = true;
        int32_t cacheSeconds = -1;
        std::string where;  // "file:line"
    };
    struct SoundEntry {
        int32_t id = 0;
        std::string key, file;
        int32_t type = 0, value = 0, volume = 100;
        bool preload = false;
        std::string where;
    };
    struct FontEntry {
        int32_t id = 0;
        std::string key, name;
        int32_t style = 0, size = 0;
        std::string where;
        // The bitmap font file under the program folder: "art/font/<name>-<style>-<size>.r16".
        std::string file() const;
    };
    struct StringEntry {
        int32_t id = 0;
        std::string key, text;
        std::optional<std::string> alternate;
        int32_t flags = 0;
        std::string where;
    };
    struct StringTable {
        std::string name;
        std::string idTable;
        std::vector<StringEntry> entries;  // by id
    };

    // Called with the tokens of a line (its first token not yet taken), the whole line and
    // its place "file:line".
    using LineReader =
        std::function<void(util::VRKStringTokenizer& tokens, const std::string& line, const std::string& where)>;

    // Reads and checks every table source of the folder (not the widget tree).
    static ResourceSources read(const std::string& folder);

    // Each sorted by id.
    const std::vector<ImageEntry>& images() const { return mImages; }
    const std::vector<SoundEntry>& sounds() const { return mSounds; }
    const std::vector<FontEntry>& fonts() const { return mFonts; }
    // In the order of their first .table line.
    const std::vector<StringTable>& stringTables() const { return mStrings; }
    // Null when no entry has the key.
    const FontEntry* font(std::string_view key) const;
    const StringEntry* string(std::string_view table, std::string_view key) const;

    // The files of one kind of source, as above. A name where nothing stands is left out;
    // whatever stands there (a link, a named pipe, a folder) is listed, for readBelow to take
    // or refuse. The folder <kind>/ is listed only where it lies below the folder: one that
    // leads out is an IOException.
    static std::vector<std::string> kindFiles(const std::string& folder, const std::string& kind);
    // Whether anything stands at the path, a link that leads nowhere included.
    static bool present(const std::string& path);
    // The bytes of a file of the resource folder (a table, the widget tree, a file that the
    // tree names), the path naming it through the folder: a regular file of at most
    // MAX_SOURCE_BYTES, reached without leaving the folder (platform::readFileBelow). An
    // IOException "cannot read <path>: why" for anything else: a link that leads out, a named
    // pipe, a device, a folder, a file that is missing or too long.
    static std::vector<uint8_t> readBelow(const std::string& folder, const std::string& path);
    // Calls line for every line of the text that is neither blank nor a comment ("//"
    // first); a failure becomes a ResourceParseException "name:line: what". A line with a
    // double quote that is not closed, or with a token that checkText refuses, fails.
    static void forEachLine(std::istream& text, const std::string& name, const LineReader& line);
    // The same over a file (at most MAX_SOURCE_BYTES); one that cannot be read is a
    // ResourceParseException "<path>: why".
    static void forEachLineOfFile(const std::string& path, const LineReader& line);
    // The same over a file of the resource folder, read by readBelow.
    static void forEachLineBelow(const std::string& folder, const std::string& path, const LineReader& line);
    // IllegalArgumentException for a text longer than a string of the resource file holds.
    static void checkText(const std::string& text);
    // The value of the key in the identifier table (by its name, "ImageID"); an
    // IllegalArgumentException for a table or key that does not exist and for an alias.
    static int32_t idOf(std::string_view table, std::string_view key);
    // The number of values of the table: one past its last value (0 for no such table).
    static int32_t idCount(std::string_view table);
    // The identifier table of a string table's name ("string" -> "StringID").
    static std::string idTableOfStrings(std::string_view tableName);

private:
    std::vector<ImageEntry> mImages;
    std::vector<SoundEntry> mSounds;
    std::vector<FontEntry> mFonts;
    std::vector<StringTable> mStrings;
};

}  // namespace vrk::ge::gui
