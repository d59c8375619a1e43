/*
 * Turns the text tables of a resource folder into entry lists, resolving keys to ids but loading
 * none of the images, sounds or fonts named. For each kind, read gets the files from kindFiles,
 * has forEachLineBelow cut them into lines, and takes each line's tokens in a fixed order in a
 * lambda. The lambdas and token helpers throw plain exceptions without a place, because
 * forEachLine catches them and puts the file and line in front. Sorting and the search for
 * repeated ids wait until every file is read, since two files may name the same id.
 */
#include "vrk/ge/gui/ResourceSources.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "vrk/ge/gui/ResourceParseException.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/id/IdTableListing.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/VRKStringTokenizer.h"

namespace vrk::ge::gui {

namespace {

namespace fs = std::filesystem;

std::string where(const std::string& file, int32_t line) { return file + ":" + std::to_string(line); }

// Both file readers end here, so a file from outside the folder and one from within it obey the
// same line rules. The name is used for places in messages and entries, not to open anything.
void forEachLineOfBytes(const std::vector<uint8_t>& bytes, const std::string& name,
                        const ResourceSources::LineReader& line) {
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    ResourceSources::forEachLine(text, name, line);
}

// Null for an unknown table name: idOf turns that into an exception, idCount into 0.
const id::IdTableListing* listing(std::string_view table) {
    for (const id::IdTableListing& t : id::kIdTableListings)
        if (table == t.table) return &t;
    return nullptr;
}

// The token is kept as text so that the message can quote it when parseInt gives no value.
int32_t intToken(util::VRKStringTokenizer& tokens) {
    const std::string t = tokens.nextToken();
    const std::optional<int32_t> v = platform::num::parseInt(t);
    if (!v) throw platform::NumberFormatException("not a number: " + t);
    return *v;
}

// Takes exactly "true" or "false"; a word such as "True" or "1" is an error instead of counting as
// false.
bool boolToken(util::VRKStringTokenizer& tokens) {
    const std::string t = tokens.nextToken();
    if (t != "true" && t != "false") throw platform::IllegalArgumentException("not true or false: " + t);
    return t == "true";
}

// The entries of one kind, checked for ids given twice and sorted by id.
template <class Entry>
void sortById(std::vector<Entry>& entries, const std::string& what) {
    // By id, and entries of one id in the order they were read, so that the first names
    // where it was given first.
    std::vector<size_t> order(entries.size());
    // Indexes are sorted instead of entries, since the index serves as the tie-break that
    // std::sort does not give by itself. Ids 7, 3, 7 at positions 0, 1, 2 give the order 1, 0, 2.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return entries[a].id != entries[b].id ? entries[a].id < entries[b].id : a < b;
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    // Moving out is possible because order holds each index once, so no entry is taken twice.
    for (size_t i : order) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
    // After sorting, equal ids are neighbours, so comparing each entry with the one before finds
    // every repeat. An id given three times fails at its second place.
    for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].id == entries[i - 1].id)
            throw ResourceParseException(entries[i].where + ": " + what + " " + entries[i].key + " is given twice (first at " +
                                         entries[i - 1].where + ")");
    }
}

}  // namespace

// The parts are joined with nothing between them, so separators around the style have to come from
// styleWord.
std::string ResourceSources::FontEntry::file() const {
    return "art/font/" + name + VRKFont::styleWord(style) + std::to_string(size) + ".r16";
}

// The order of the result matters: it is the reading order, which decides the place reported as
// first for a repeated id and the order of the string tables.
std::vector<std::string> ResourceSources::kindFiles(const std::string& folder, const std::string& kind) {
    std::vector<std::string> files;
    const fs::path single = fs::path(folder) / (kind + ".txt");
    if (present(single.string())) files.push_back(single.string());
    const fs::path many = fs::path(folder) / kind;
    std::error_code ignored;
    // is_directory follows links, so a linked folder gets past this test and needs the check
    // below. The error_code form makes a missing folder a plain false instead of an exception.
    if (!fs::is_directory(many, ignored)) return files;
    // Only a folder below the resource folder is listed: each of its files is read below the
    // resource folder anyway, and the names of a folder elsewhere are none of the tree's.
    if (!platform::leadsBelow(folder, many))
        throw platform::IOException("cannot read " + many.string() + ": leads out of " + folder);
    std::vector<std::string> inside;
    for (const fs::directory_entry& e : fs::directory_iterator(many)) {
        if (e.path().extension() == ".txt") inside.push_back(e.path().string());
    }
    // A directory iterator gives its entries in no fixed order, so without the sort the result
    // could differ between machines. The comparison is by character: "10.txt" comes before
    // "2.txt".
    std::sort(inside.begin(), inside.end());
    files.insert(files.end(), inside.begin(), inside.end());
    return files;
}

// Counts bytes as modified UTF-8, which may be more than text.size(): a NUL takes two bytes there,
// and a character of four UTF-8 bytes takes six.
void ResourceSources::checkText(const std::string& text) {
    const size_t length = platform::str::modifiedUtf8Length(text);
    if (length > static_cast<size_t>(io::VRKDataOutputStream::MAX_UTF_LENGTH))
        throw platform::IllegalArgumentException("a text of " + std::to_string(length) +
                                                 " bytes; a text holds at most " +
                                                 std::to_string(io::VRKDataOutputStream::MAX_UTF_LENGTH));
}

void ResourceSources::forEachLine(std::istream& text, const std::string& name, const LineReader& line) {
    // Every token of a line: a quote that runs to the end of the line would take the rest
    // of it silently, and a text the file cannot hold would fail only at the write.
    const auto checkTokens = [](const std::string& s) {
        // Walks the line with a tokenizer of its own, so the one handed to the line reader still
        // stands before the first token.
        for (util::VRKStringTokenizer tokens(s); tokens.hasMoreTokens();) {
            const std::string token = tokens.nextToken();
            if (tokens.wasUnterminated()) throw platform::IllegalArgumentException("a double quote is not closed");
            checkText(token);
        }
    };
    std::string s;
    for (int32_t number = 1; std::getline(text, s); ++number) {
        // getline removes just the line feed, so a file with CRLF line ends leaves a carriage
        // return here.
        if (!s.empty() && s.back() == '\r') s.pop_back();
        util::VRKStringTokenizer tokens(s);
        if (!tokens.hasMoreTokens()) continue;
        // Looks at the first token through a temporary tokenizer, leaving tokens untouched. As
        // this comes before checkTokens, an unclosed quote inside a comment is not an error.
        if (util::VRKStringTokenizer(s).nextToken().rfind("//", 0) == 0) continue;
        try {
            checkTokens(s);
            line(tokens, s, where(name, number));
        } catch (const std::exception& e) {
            throw ResourceParseException(where(name, number) + ": " + platform::describe(e));
        }
    }
}

// symlink_status examines the link itself; fs::exists on the path would follow it and report a
// dangling link as absent.
bool ResourceSources::present(const std::string& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

std::vector<uint8_t> ResourceSources::readBelow(const std::string& folder, const std::string& path) {
    try {
        return platform::readFileBelow(folder, path, MAX_SOURCE_BYTES);
    } catch (const std::exception& e) {
        throw platform::IOException("cannot read " + path + ": " + platform::describe(e));
    }
}

void ResourceSources::forEachLineOfFile(const std::string& path, const LineReader& line) {
    std::vector<uint8_t> bytes;
    try {
        bytes = platform::readFile(path, MAX_SOURCE_BYTES);
    } catch (const std::exception& e) {
        throw ResourceParseException(path + ": " + platform::describe(e));
    }
    // Stands outside the try block: inside it, a failed line, which already carries its place,
    // would get the path in front a second time.
    forEachLineOfBytes(bytes, path, line);
}

// The file is read before forEachLine starts, so a read failure stays an IOException and is not
// turned into a ResourceParseException.
void ResourceSources::forEachLineBelow(const std::string& folder, const std::string& path, const LineReader& line) {
    forEachLineOfBytes(readBelow(folder, path), path, line);
}

// The first entry with the name decides, so an alias throws at once and the search does not go on.
int32_t ResourceSources::idOf(std::string_view table, std::string_view key) {
    const id::IdTableListing* t = listing(table);
    if (!t) throw platform::IllegalArgumentException("there is no identifier table " + std::string(table));
    for (int32_t i = 0; i < t->count; ++i) {
        const id::IdTableEntry& e = t->entries[i];
        if (key != e.name) continue;
        if (e.alias) throw platform::IllegalArgumentException(std::string(key) + " is an alias in " + t->table);
        return e.value;
    }
    throw platform::IllegalArgumentException(std::string(key) + " is not a key of " + t->table);
}

int32_t ResourceSources::idCount(std::string_view table) {
    const id::IdTableListing* t = listing(table);
    if (!t) return 0;
    // With first 0 and values 0, 1 and 5, last goes from -1 to 5 and the result is 6: gaps are
    // counted. A table without entries gives its first value.
    int32_t last = t->first - 1;
    for (int32_t i = 0; i < t->count; ++i) last = std::max(last, t->entries[i].value);
    return last + 1;
}

// Raises an ASCII lower-case letter and leaves any other first character alone, so "string" and
// "String" both give "StringID".
std::string ResourceSources::idTableOfStrings(std::string_view tableName) {
    std::string name(tableName);
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name + "ID";
}

ResourceSources ResourceSources::read(const std::string& folder) {
    ResourceSources s;
    // Each reader takes the entry's own tokens; the key and its place come first.
    auto entryLine = [](const char* table, util::VRKStringTokenizer& t, std::string& key, int32_t& id) {
        key = t.nextToken();
        id = idOf(table, key);
    };
    for (const std::string& file : kindFiles(folder, "images")) {
        // A line "KEY a.img true 30" gives file a.img, preload true and cacheSeconds 30. An extra
        // token fails at requireEnd, and one failed line ends the whole read, dropping s.
        forEachLineBelow(folder, file, [&](util::VRKStringTokenizer& t, const std::string&, const std::string& at) {
            ImageEntry e;
            e.where = at;
            entryLine("ImageID", t, e.key, e.id);
            e.file = t.nextToken();
            e.preload = boolToken(t);
            e.cacheSeconds = intToken(t);
            t.requireEnd("the line");
            s.mImages.push_back(std::move(e));
        });
    }
    for (const std::string& file : kindFiles(folder, "sounds")) {
        // Here the preload flag comes last, after type, value and volume, while an image line has
        // it right after the file.
        forEachLineBelow(folder, file, [&](util::VRKStringTokenizer& t, const std::string&, const std::string& at) {
            SoundEntry e;
            e.where = at;
            entryLine("SoundID", t, e.key, e.id);
            e.file = t.nextToken();
            e.type = intToken(t);
            e.value = intToken(t);
            e.volume = intToken(t);
            e.preload = boolToken(t);
            t.requireEnd("the line");
            s.mSounds.push_back(std::move(e));
        });
    }
    for (const std::string& file : kindFiles(folder, "fonts")) {
        // The second token is the font's name, not a path; FontEntry::file builds the path from
        // it.
        forEachLineBelow(folder, file, [&](util::VRKStringTokenizer& t, const std::string&, const std::string& at) {
            FontEntry e;
            e.where = at;
            entryLine("FontID", t, e.key, e.id);
            e.name = t.nextToken();
            e.style = intToken(t);
            e.size = intToken(t);
            t.requireEnd("the line");
            s.mFonts.push_back(std::move(e));
        });
    }
    for (const std::string& file : kindFiles(folder, "strings")) {
        // A file starts without a table: its first entry line must follow a .table line.
        StringTable* table = nullptr;
        forEachLineBelow(folder, file, [&](util::VRKStringTokenizer& t, const std::string&, const std::string& at) {
            std::string first = t.nextToken();
            if (first == ".table") {
                const std::string name = t.nextToken();
                t.requireEnd("the line");
                const std::string idTable = idTableOfStrings(name);
                // Checked at the .table line so that the error points there and not at the table's
                // first entry.
                if (idCount(idTable) == 0)
                    throw platform::IllegalArgumentException("string table " + name + " has no identifier table " + idTable);
                // A name seen before, even in an earlier file, continues that table instead of
                // starting another.
                auto found = std::find_if(s.mStrings.begin(), s.mStrings.end(),
                                          [&](const StringTable& st) { return st.name == name; });
                if (found == s.mStrings.end()) {
                    s.mStrings.push_back(StringTable{name, idTable, {}});
                    // push_back may move the vector's storage, so the iterator is taken anew.
                    found = s.mStrings.end() - 1;
                }
                // This pointer stays good for the entry lines that follow, because mStrings grows
                // only at a .table line, which sets the pointer again.
                table = &*found;
                return;
            }
            if (!table) throw platform::IllegalStateException("an entry before the file's first .table line");
            StringEntry e;
            e.where = at;
            e.key = std::move(first);
            e.id = idOf(table->idTable, e.key);
            e.text = t.nextToken();
            // The optional tokens go by position, so flags need an alternate before them: in KEY
            // "a" "b" 2 the flags are 2, but in KEY "a" 2 the alternate is "2".
            if (t.hasMoreTokens()) e.alternate = t.nextToken();
            if (t.hasMoreTokens()) e.flags = intToken(t);
            t.requireEnd("the line");
            table->entries.push_back(std::move(e));
        });
    }
    sortById(s.mImages, "image");
    sortById(s.mSounds, "sound");
    sortById(s.mFonts, "font");
    // Sorted table by table, so the same id number may occur in two string tables.
    for (StringTable& t : s.mStrings) sortById(t.entries, "string of " + t.name);
    return s;
}

// Searches from the front because the list is ordered by id, not by key. The pointer leads into
// this object's list and must not outlive it.
const ResourceSources::FontEntry* ResourceSources::font(std::string_view key) const {
    for (const FontEntry& e : mFonts)
        if (e.key == key) return &e;
    return nullptr;
}

// Null covers both an unknown table and an unknown key.
const ResourceSources::StringEntry* ResourceSources::string(std::string_view table, std::string_view key) const {
    for (const StringTable& t : mStrings) {
        if (t.name != table) continue;
        for (const StringEntry& e : t.entries)
            if (e.key == key) return &e;
    }
    return nullptr;
}

}  // namespace vrk::ge::gui
