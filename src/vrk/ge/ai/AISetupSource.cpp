/*
 * Turns a line-based text into placement templates and tells which of a computed set of keys a
 * list lacks. In parse, "positions" and "layout" lines set state that lasts, and each "depts" line
 * combines it with its own codes into one template per position, so both must come before it. Line
 * splits and range-checks the words; makeTemplate fills the template and has isValid judge it. A
 * bad line throws an IOException that carries the source name and line number, so parse returns a
 * full list or none.
 */
#include "vrk/ge/ai/AISetupSource.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <sstream>

#include "platform/Exceptions.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AISetup.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge::ai {

namespace {

// The largest company count and offset a line may give.
constexpr int32_t MAX_COMPANIES = 100;
// Also limits the parent index, because parse reads the three numbers of a layout group with one
// range. Values of -20..20 fit the int8_t that makeTemplate casts the parent to.
constexpr int32_t MAX_OFFSET = 20;

// The fields stand in the order of the words in a layout group: an earlier company's index or -1,
// then the offset from it in tiles.
struct Placement {
    int32_t parent, dx, dy;
};

// One source line being read: its words and where errors point.
class Line {
public:
    Line(const std::string& text, const std::string& where) : mWhere(where) {
        // Text from "#" on is a comment. Without one, find gives npos and substr takes the whole
        // line; a line with nothing but a comment has no words and counts as empty.
        std::istringstream words(text.substr(0, text.find('#')));
        for (std::string w; words >> w;) mWords.push_back(w);
    }
    bool empty() const { return mWords.empty(); }
    bool atEnd() const { return mNext >= mWords.size(); }
    std::string word() {
        if (atEnd()) fail("the line ends early");
        return mWords[mNext++];
    }
    int32_t number(int32_t least, int32_t most) {
        const std::string w = word();
        int32_t v = 0;
        // The whole word must be used up, so "3a" is refused, as is a number too large for 32
        // bits.
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (ec != std::errc() || end != w.data() + w.size() || v < least || v > most)
            fail("\"" + w + "\" is not a number of " + std::to_string(least) + ".." + std::to_string(most));
        return v;
    }
    void expect(const std::string& w) {
        if (word() != w) fail("\"" + w + "\" expected");
    }
    // The groups after "=", split at "|".
    std::vector<std::vector<std::string>> groups() {
        expect("=");
        // Starts with one group, so "= 1 2 | 3" gives {1, 2} and {3}, while "=" alone gives one
        // empty group and a closing "|" adds another. The bar counts as a separator when blanks
        // set it apart as its own word.
        std::vector<std::vector<std::string>> all(1);
        while (!atEnd()) {
            const std::string w = word();
            if (w == "|") {
                all.emplace_back();
            } else {
                all.back().push_back(w);
            }
        }
        return all;
    }
    [[noreturn]] void fail(const std::string& why) const { throw platform::IOException(mWhere + ": " + why); }
    const std::string& where() const { return mWhere; }

private:
    std::string mWhere;
    std::vector<std::string> mWords;
    size_t mNext = 0;
};

// The words of one group read as numbers of the line.
std::vector<int32_t> numbers(const std::vector<std::string>& words, Line& line, int32_t least, int32_t most) {
    std::ostringstream joined;
    for (const std::string& w : words) joined << w << ' ';
    // A second Line over the group's words reuses the checks of number, and with the same position
    // its errors still point at the source line. An empty group gives no numbers.
    Line group(joined.str(), line.where());
    std::vector<int32_t> values;
    while (!group.atEnd()) values.push_back(group.number(least, most));
    return values;
}

std::shared_ptr<AISetup> makeTemplate(int32_t companies, int32_t depts, int32_t position,
                                      const std::vector<std::vector<int32_t>>& codes, const std::vector<Placement>& layout,
                                      const Line& line) {
    // The constructor sets all six slots to NO_DEPT, so codes 1 and 2 give 1, 2, -1, -1, -1, -1.
    // codes and layout must have an entry for each company; parse has compared both sizes with the
    // count.
    auto setup = std::make_shared<AISetup>(companies);
    setup->mTypeKey = std::to_string(companies) + "x" + std::to_string(depts) + "x" + std::to_string(position);
    setup->mNumDepts = depts;
    for (int32_t i = 0; i < companies; ++i) {
        const auto c = static_cast<size_t>(i);
        for (size_t j = 0; j < codes[c].size(); ++j) setup->mDeptDistribution[c][j] = static_cast<int8_t>(codes[c][j]);
        setup->mParentIndexes[c] = static_cast<int8_t>(layout[c].parent);
        setup->mOffsets[c] = std::make_shared<util::VRKPoint>(layout[c].dx, layout[c].dy);
    }
    std::string why;
    // Catches what the number ranges let through, such as company 1 naming itself as its parent.
    if (!setup->isValid(why)) line.fail("template " + *setup->mTypeKey + ": " + why);
    return setup;
}

}  // namespace

std::vector<std::shared_ptr<AISetup>> AISetupSource::parse(std::istream& text, const std::string& name) {
    std::vector<std::shared_ptr<AISetup>> list;
    // Keyed by the number of companies. A later layout for the same number replaces the earlier
    // one for the "depts" lines that follow; templates already made keep theirs.
    std::map<int32_t, std::vector<Placement>> layouts;
    std::vector<int32_t> positions;
    int32_t number = 0;
    for (std::string raw; std::getline(text, raw);) {
        // The number goes up before blank lines are skipped, so errors give the line's true place
        // in the text.
        Line line(raw, name + ":" + std::to_string(++number));
        if (line.empty()) continue;
        const std::string keyword = line.word();
        if (keyword == "positions") {
            // A new line replaces the positions instead of adding to them; one without numbers
            // empties them, and a "depts" line after it fails.
            positions.clear();
            while (!line.atEnd()) positions.push_back(line.number(0, MAX_COMPANIES));
        } else if (keyword == "layout") {
            const int32_t n = line.number(1, MAX_COMPANIES);
            std::vector<Placement> layout;
            for (const auto& group : line.groups()) {
                const std::vector<int32_t> v = numbers(group, line, -MAX_OFFSET, MAX_OFFSET);
                if (v.size() != 3) line.fail("a company's layout is <parent> <dx> <dy>");
                layout.push_back({v[0], v[1], v[2]});
            }
            if (static_cast<int32_t>(layout.size()) != n) line.fail("the layout of " + std::to_string(n) + " companies has " + std::to_string(layout.size()));
            layouts[n] = layout;
        } else if (keyword == "depts") {
            const std::string key = line.word();
            const size_t x = key.find('x');
            // "3x10" becomes the two words "3" and "10". With no "x" the second number is missing,
            // and in "3x10x5" the word "10x5" is no number, so both are refused.
            Line counts(x == std::string::npos ? key : key.substr(0, x) + " " + key.substr(x + 1), line.where());
            const int32_t n = counts.number(1, MAX_COMPANIES);
            const int32_t d = counts.number(0, AISetup::NUM_SLOTS * MAX_COMPANIES);
            if (!counts.atEnd()) line.fail("\"" + key + "\" is not <companies>x<departments>");
            std::vector<std::vector<int32_t>> codes;
            for (const auto& group : line.groups()) {
                codes.push_back(numbers(group, line, AISetup::NO_DEPT, AISetup::SCEN_BASED));
                if (codes.back().size() > static_cast<size_t>(AISetup::NUM_SLOTS)) line.fail("more than six codes for a company");
            }
            if (static_cast<int32_t>(codes.size()) != n) line.fail(key + " gives codes for " + std::to_string(codes.size()) + " companies");
            const auto layout = layouts.find(n);
            if (layout == layouts.end()) line.fail("no layout of " + std::to_string(n) + " companies before " + key);
            if (positions.empty()) line.fail("no positions before " + key);
            // The position changes nothing but the key: positions 1 and 2 with "3x10" give
            // "3x10x1" and "3x10x2", separate templates with equal contents.
            for (const int32_t p : positions) list.push_back(makeTemplate(n, d, p, codes, layout->second, line));
        } else {
            line.fail("unknown keyword \"" + keyword + "\"");
        }
    }
    return list;
}

std::vector<std::string> AISetupSource::buildableKeys() {
    std::vector<std::string> keys;
    // A company has from one to six departments, so 2 companies run from 2 to 12 departments, and
    // each pair gets every position from 1 to MAX_POSITION.
    for (int32_t c = 1; c <= MAX_SETUP_COMPANIES; ++c)
        for (int32_t d = c; d <= AISetup::NUM_SLOTS * c; ++d)
            for (int32_t p = 1; p <= MAX_POSITION; ++p)
                keys.push_back(std::to_string(c) + "x" + std::to_string(d) + "x" + std::to_string(p));
    keys.push_back(AIBrain::EVIL_TEMPLATE_KEY);
    return keys;
}

std::vector<std::string> AISetupSource::missingKeys(const std::vector<std::shared_ptr<AISetup>>& list) {
    std::vector<std::string> missing;
    // The result keeps the order of buildableKeys. Null entries are passed over, and an empty list
    // gives back every key.
    for (const std::string& key : buildableKeys())
        if (std::none_of(list.begin(), list.end(), [&](const auto& s) { return s && s->mTypeKey == key; }))
            missing.push_back(key);
    return missing;
}

}  // namespace vrk::ge::ai
