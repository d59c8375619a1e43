/*
 * Checks that each resource id in use is either authored in the resource tables or listed as
 * pending. Check first gathers the authored ids, then the pending ones, then the uses from the
 * declared ranges, the widget tree and the C++ sources, and judge() compares the three maps at the
 * end. Ids are compared as table and value, so an alias and the key it stands for count as one.
 * Single findings are collected as faults and the check goes on, while an exception ends it and
 * becomes the only fault of the result.
 */
#include "asset_tools/IdUseCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string_view>

#include "platform/Exceptions.h"
#include "vrk/ge/gui/ResourceSources.h"
#include "vrk/ge/id/IdTableListing.h"

namespace asset_tools {

namespace {

namespace fs = std::filesystem;
using vrk::ge::gui::ResourceSources;
using vrk::ge::id::IdRange;
using vrk::ge::id::IdTableListing;

// The tables that the resource file fills; the colours are the code's own.
bool isResourceTable(std::string_view table) { return table != "GameColorID"; }

const IdTableListing* listing(std::string_view table) {
    for (const IdTableListing& t : vrk::ge::id::kIdTableListings)
        if (table == t.table) return &t;
    return nullptr;
}

// The value of a key (an alias too), none when the table has no such key.
std::optional<int32_t> valueOf(std::string_view table, std::string_view key) {
    if (const IdTableListing* t = listing(table))
        for (int32_t i = 0; i < t->count; ++i)
            if (key == t->entries[i].name) return t->entries[i].value;
    return std::nullopt;
}

// "ImageID GAME_BG (7)": the id by the key that holds its place.
std::string nameOf(const std::string& table, int32_t id) {
    std::string key = "?";
    if (const IdTableListing* t = listing(table))
        for (int32_t i = 0; i < t->count; ++i)
            if (!t->entries[i].alias && t->entries[i].value == id) key = t->entries[i].name;
    return table + " " + key + " (" + std::to_string(id) + ")";
}

using Id = std::pair<std::string, int32_t>;  // table, value

// The widget tree's keywords that take a key, and the key's table.
const std::map<std::string, std::string, std::less<>> kTreeKeys = {
    {".set_viewable", "ImageID"}, {".wallpaper", "ImageID"}, {".set_audible", "SoundID"}, {".set_font", "FontID"}};
// The keyword that names a string entry by its table and key.
constexpr const char* kTreeTextKey = ".set_text_entry";

// One pass over one set of inputs. The inputs are held by reference and must outlive the object,
// and run() moves the result out, so it is to be called once.
class Check {
public:
    explicit Check(const IdUseCheck::Inputs& in) : mIn(in) {}

    IdUseCheck::Result run() {
        // Without the authored ids nearly every use would look like a fault, so the check stops
        // with the one reason.
        if (!readAuthored()) return std::move(mResult);
        readPending();
        // Ranges go first, so an id inside one is reported under its range even when tree or code
        // names it too.
        for (const IdRange& r : mIn.ranges)
            for (int32_t id = r.first; id <= r.last(); ++id)
                use({r.table, id}, std::string("the range of ") + r.use + " (IdIndex)");
        const fs::path tree = fs::path(mIn.resources) / "tree.txt";
        if (fs::exists(tree)) readTree(tree, 0);
        for (const std::string& folder : mIn.code) readCode(folder);
        judge();
        return std::move(mResult);
    }

private:
    void fault(const std::string& text) { mResult.faults.push_back(text); }

    // Colour ids are dropped here, so callers may pass ids of whatever table they meet.
    void use(const Id& id, const std::string& where) {
        if (isResourceTable(id.first)) mUsed.emplace(id, where);  // the first use names the place
    }

    bool readAuthored() {
        try {
            const ResourceSources sources = ResourceSources::read(mIn.resources);
            for (const auto& e : sources.images()) mAuthored.emplace(Id{"ImageID", e.id}, e.where);
            for (const auto& e : sources.sounds()) mAuthored.emplace(Id{"SoundID", e.id}, e.where);
            for (const auto& e : sources.fonts()) mAuthored.emplace(Id{"FontID", e.id}, e.where);
            for (const auto& t : sources.stringTables())
                for (const auto& e : t.entries) mAuthored.emplace(Id{t.idTable, e.id}, e.where);
            return true;
        } catch (const std::exception& e) {
            // An entry whose key its table lacks, or a source that does not read.
            fault(std::string("the resource tables do not read: ") + e.what());
            return false;
        }
    }

    // Needs mAuthored filled, as it reports ids that are on both sides. A malformed line throws
    // rather than adding a fault, since the list could not be relied on after it.
    void readPending() {
        if (mIn.pending.empty()) return;
        ResourceSources::forEachLineOfFile(mIn.pending, [this](auto&, const std::string& line, const std::string& where) {
            std::istringstream words(line);
            std::string table, span, work, extra;
            words >> table >> span >> work;
            if (work.empty() || (words >> extra))
                throw platform::IllegalArgumentException("a line is TABLE KEY WORK or TABLE FIRST..LAST WORK");
            if (!listing(table) || !isResourceTable(table))
                throw platform::IllegalArgumentException("there is no resource table " + table);
            // Without ".." the span is a single key: find() gives npos, firstKey takes the whole
            // word and lastKey repeats it. Both ends belong to the span, so keys with the values 7
            // and 9 put 7, 8 and 9 on the list.
            const size_t dots = span.find("..");
            const std::string firstKey = span.substr(0, dots);
            const std::string lastKey = dots == std::string::npos ? firstKey : span.substr(dots + 2);
            const std::optional<int32_t> first = valueOf(table, firstKey), last = valueOf(table, lastKey);
            if (!first) throw platform::IllegalArgumentException(firstKey + " is not a key of " + table);
            if (!last) throw platform::IllegalArgumentException(lastKey + " is not a key of " + table);
            if (*last < *first) throw platform::IllegalArgumentException(span + " runs backwards");
            for (int32_t id = *first; id <= *last; ++id) {
                const auto authored = mAuthored.find({table, id});
                if (authored != mAuthored.end())
                    fault(nameOf(table, id) + " is authored (" + authored->second + ") and still pending for " + work +
                          " (" + where + "): take it off the pending list");
                // An id listed twice keeps the work of its first line.
                mPending.emplace(Id{table, id}, work);
            }
        });
    }

    // Follows includes depth first, so uses are met in reading order. Lines with other keywords
    // are skipped.
    void readTree(const fs::path& file, int32_t depth) {
        ResourceSources::forEachLineOfFile(file.string(), [&](auto&, const std::string& line, const std::string& where) {
            std::istringstream words(line);
            std::string keyword, key;
            words >> keyword >> key;
            if (keyword == ".include") {
                // The top file has depth 0 and files down to depth 8 are read; an include in one
                // of those throws. This also ends a file that includes itself.
                if (depth >= kMaxIncludeDepth) throw platform::IllegalStateException("includes nest too deep");
                // The path is taken from the folder of the including file, not from the resource
                // root.
                readTree(file.parent_path() / key, depth + 1);
                return;
            }
            std::string idTable;
            if (keyword == kTreeTextKey) {
                // ".set_text_entry Shell START": the string table, then the key.
                idTable = ResourceSources::idTableOfStrings(key);
                words >> key;
            } else if (const auto table = kTreeKeys.find(keyword); table != kTreeKeys.end()) {
                idTable = table->second;
            } else {
                return;
            }
            const std::optional<int32_t> id = valueOf(idTable, key);
            if (!id || !listing(idTable)) {
                // An unknown key is a fault of its own and never reaches mUsed, as it has no value
                // to look up.
                fault(where + ": the tree names " + key + ", which is not a key of " + idTable);
                return;
            }
            use({idTable, *id}, where);
        });
    }

    void readCode(const std::string& folder) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
        }
        // Directory iteration has no set order. Sorting makes the place named as first use the
        // same on each run.
        std::sort(files.begin(), files.end());
        // Groups: table, key, and a "+" after the key that is not part of "++". "ImageID::GAME_BG
        // + i" fills the third group, "ImageID::GAME_BG, 1" leaves it unmatched. A name with small
        // letters after its first capital does not match as a key.
        static const std::regex name(R"(\b([A-Za-z]+ID)::([A-Z][A-Z0-9_]*)\b(\s*\+(?!\+))?)");
        for (const fs::path& file : files) {
            std::ifstream text(file);
            std::string line;
            for (int32_t number = 1; std::getline(text, line); ++number) {
                line = codeOf(line);
                // A cheap test that spares most lines the regex.
                if (line.find("ID::") == std::string::npos) continue;
                const std::string where = file.string() + ":" + std::to_string(number);
                for (std::sregex_iterator m(line.begin(), line.end(), name), end; m != end; ++m) {
                    const std::string table = (*m)[1], key = (*m)[2];
                    const std::optional<int32_t> id = valueOf(table, key);
                    if (!id || !isResourceTable(table)) continue;  // not an identifier table's key
                    use({table, *id}, where);
                    // A sum can reach ids that no key in the code names. The declared ranges are
                    // what brings those into mUsed, so the starting id must lie in one.
                    if ((*m)[3].matched && !inRange(table, *id))
                        fault(where + ": the code reaches ids from " + nameOf(table, *id) +
                              " by arithmetic, but no range of IdIndex::RANGES holds it: declare the range there");
                }
            }
        }
    }

    // The line's code: up to a "//" outside a literal, with the insides of string and
    // character literals blanked (a key in a text names nothing).
    static std::string codeOf(const std::string& line) {
        // Blanks replace characters one for one, and the quotes themselves stay. The line
        // f("ImageID::A // b"); // c keeps its call with an empty-looking literal and loses only
        // the last comment.
        std::string code = line;
        char quote = 0;
        for (size_t i = 0; i < code.size(); ++i) {
            const char c = code[i];
            if (quote) {
                if (c == quote) {
                    quote = 0;
                    continue;
                }
                // A backslash is blanked together with the character after it, so an escaped quote
                // does not end the literal.
                if (c == '\\' && i + 1 < code.size()) code[i++] = ' ';
                code[i] = ' ';
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
                return code.substr(0, i);
            }
        }
        return code;
    }

    bool inRange(const std::string& table, int32_t id) const {
        return std::any_of(mIn.ranges.begin(), mIn.ranges.end(),
                           [&](const IdRange& r) { return table == r.table && r.contains(id); });
    }

    // Runs last, when all the maps are complete. Faults come out in map order, by table name and
    // then value. An authored or pending id that nothing uses is no fault.
    void judge() {
        for (const auto& [id, where] : mUsed) {
            if (mAuthored.count(id) || mPending.count(id)) continue;
            fault(nameOf(id.first, id.second) + ", used by " + where +
                  ", is neither authored nor pending: author it, or list it in the pending list with the work that "
                  "will");
        }
        // These count distinct ids, not places or lines: a pending span of three ids adds three.
        mResult.used = static_cast<int32_t>(mUsed.size());
        mResult.authored = static_cast<int32_t>(mAuthored.size());
        mResult.pending = static_cast<int32_t>(mPending.size());
    }

    static constexpr int32_t kMaxIncludeDepth = 8;
    const IdUseCheck::Inputs& mIn;
    IdUseCheck::Result mResult;
    std::map<Id, std::string> mAuthored, mPending, mUsed;
};

}  // namespace

IdUseCheck::Result IdUseCheck::run(const Inputs& inputs) {
    try {
        return Check(inputs).run();
    } catch (const std::exception& e) {
        // A new result, so faults found before the exception are not in it.
        IdUseCheck::Result failed;
        failed.faults.push_back(platform::describe(e));
        return failed;
    }
}

}  // namespace asset_tools
