/*
 * Expands an asset source into a flat list of statements and offers the tools helpers to read that
 * list. Text is first split into raw lines; Expander then walks them, substitutes names, and calls
 * itself for the bodies of loops, macros and included files, appending what is left to one output
 * vector. Bodies stay raw until they run, so each round or use substitutes its own values. Every
 * level extends the place text, so that a fault can be traced back through its callers.
 * Script::blocks later groups the flat list by the tool's opening words.
 */
#include "asset_tools/Script.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>

#include "asset_tools/SourceError.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "vrk/ge/util/VRKStringTokenizer.h"

namespace asset_tools {

namespace {

namespace fs = std::filesystem;

// A line as written.
struct Raw {
    std::vector<std::string> words;
    std::string where;
};

// The body is stored unsubstituted, so its $NAMEs take the values in force at each use, not those
// at the definition.
struct Macro {
    std::vector<std::string> params;
    std::vector<Raw> body;
};

using Names = std::map<std::string, std::string>;

// The number advances for blank and comment lines too, so places match the text. A line without
// words is dropped here, and run and blockEnd rely on that when they read words[0] unchecked.
std::vector<Raw> readLines(const std::string& text, const std::string& name) {
    std::vector<Raw> lines;
    std::istringstream in(text);
    std::string s;
    for (int32_t number = 1; std::getline(in, s); ++number) {
        if (!s.empty() && s.back() == '\r') s.pop_back();
        vrk::ge::util::VRKStringTokenizer tokens(s);
        Raw raw{{}, name + ":" + std::to_string(number)};
        while (tokens.hasMoreTokens()) raw.words.push_back(tokens.nextToken());
        if (raw.words.empty() || raw.words[0].rfind("//", 0) == 0) continue;
        lines.push_back(std::move(raw));
    }
    return lines;
}

// Any standard exception while reading becomes a SourceError at where, which for an include is the
// place of the include statement.
std::string readSource(const std::string& path, const std::string& where) {
    try {
        const std::vector<uint8_t> bytes = platform::readFile(path, Script::MAX_SOURCE_BYTES);
        return std::string(bytes.begin(), bytes.end());
    } catch (const std::exception& e) {
        throw SourceError(where, "cannot read " + path + ": " + platform::describe(e));
    }
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The word with every $NAME, ${NAME} and $$ put in.
std::string substitute(const std::string& word, const Names& names, const std::string& where) {
    if (word.find('$') == std::string::npos) return word;
    std::string out;
    for (size_t i = 0; i < word.size();) {
        if (word[i] != '$') {
            out += word[i++];
            continue;
        }
        if (i + 1 < word.size() && word[i + 1] == '$') {
            out += '$';
            i += 2;
            continue;
        }
        size_t start = i + 1, end = start;
        // Braces mark where a name stops: "${n}b" looks up n, while "$nb" takes the longest run of
        // name characters and looks up nb.
        const bool braced = start < word.size() && word[start] == '{';
        if (braced) {
            end = word.find('}', start);
            if (end == std::string::npos) throw SourceError(where, "no closing } in " + word);
            ++start;
        } else {
            while (end < word.size() && isNameChar(word[end])) ++end;
        }
        const std::string name = word.substr(start, end - start);
        if (name.empty()) throw SourceError(where, "a $ without a name in " + word);
        const auto found = names.find(name);
        if (found == names.end()) throw SourceError(where, "$" + name + " names nothing here");
        // The value is not scanned again, so a $ inside it is kept as text. Words were split
        // before this point, so a value with blanks stays within one word.
        out += found->second;
        i = braced ? end + 1 : end;
    }
    return out;
}

// Integer expressions: a recursive descent over one word.
class Expr {
public:
    Expr(const std::string& text, const std::string& where) : mText(text), mWhere(where) {}

    // The whole text must be used up: "3x" parses 3 and then fails on "x". The cast loses nothing
    // because the steps below keep their results within 32 bits.
    int32_t value() {
        const int64_t v = sum();
        if (mPos != mText.size()) fail("unexpected " + mText.substr(mPos));
        return static_cast<int32_t>(v);
    }

private:
    [[noreturn]] void fail(const std::string& why) const {
        throw SourceError(mWhere, "not an integer expression: " + mText + " (" + why + ")");
    }
    // Called after each operation. Both operands then fit in 32 bits, so their 64-bit sum or
    // product cannot overflow before it is tested.
    static int64_t checked(int64_t v, const Expr& e) {
        if (v < INT32_MIN || v > INT32_MAX) e.fail("outside 32 bits");
        return v;
    }
    // Sums call products and products call unary terms, which gives * / % their precedence:
    // "2+3*4" is 14. The loops group from the left, so "10-3-2" is 5.
    int64_t sum() {
        int64_t v = product();
        while (mPos < mText.size() && (mText[mPos] == '+' || mText[mPos] == '-')) {
            const char op = mText[mPos++];
            const int64_t r = product();
            v = checked(op == '+' ? v + r : v - r, *this);
        }
        return v;
    }
    int64_t product() {
        int64_t v = unary();
        while (mPos < mText.size() && (mText[mPos] == '*' || mText[mPos] == '/' || mText[mPos] == '%')) {
            const char op = mText[mPos++];
            const int64_t r = unary();
            if (op != '*' && r == 0) fail("division by zero");
            v = checked(op == '*' ? v * r : op == '/' ? v / r : v % r, *this);
        }
        return v;
    }
    // Handles signs, parentheses and digits. The minus binds tighter than the operators, and as it
    // calls itself "--3" is 3.
    int64_t unary() {
        if (mPos < mText.size() && mText[mPos] == '-') {
            ++mPos;
            return checked(-unary(), *this);
        }
        if (mPos < mText.size() && mText[mPos] == '(') {
            ++mPos;
            const int64_t v = sum();
            if (mPos >= mText.size() || mText[mPos] != ')') fail("missing )");
            ++mPos;
            return v;
        }
        const size_t start = mPos;
        int64_t v = 0;
        while (mPos < mText.size() && std::isdigit(static_cast<unsigned char>(mText[mPos]))) {
            v = checked(v * 10 + (mText[mPos++] - '0'), *this);
        }
        if (mPos == start) fail(mPos < mText.size() ? "unexpected " + mText.substr(mPos) : "a number is missing");
        return v;
    }

    const std::string& mText;
    const std::string& mWhere;
    size_t mPos = 0;
};

// False for a faulty calculation as well as for plain text: "1/0" counts as no expression, so let
// and use pass it on as written.
bool isExpression(const std::string& text) {
    try {
        Expr(text, text).value();
        return true;
    } catch (const SourceError&) {
        return false;
    }
}

// Holds the state of one expansion. The macros and the output are shared by all levels of the
// recursion, while the names are handed down from call to call.
class Expander {
public:
    Expander(const std::set<std::string>& openers, std::vector<Statement>& out) : mOpeners(openers), mOut(out) {}

    // names is changed by let, so the caller decides the scope: loop and use pass a copy, whereas
    // include passes its own map. via is the trail of callers appended to each line's place.
    void run(const std::vector<Raw>& lines, Names& names, const std::string& via, int32_t depth) {
        // This is also what stops a macro that uses itself or a file that includes itself.
        if (depth > Script::MAX_DEPTH)
            throw SourceError(lines.empty() ? via : lines.front().where + via,
                              "uses, loops and includes nested deeper than " + std::to_string(Script::MAX_DEPTH));
        for (size_t i = 0; i < lines.size(); ++i) {
            const Raw& raw = lines[i];
            const std::string where = raw.where + via;
            const std::string& first = raw.words[0];
            // The script's keywords are recognised in the raw word, before substitution. A first
            // word that becomes "use" or "for" only through a $NAME goes to the tool as an
            // ordinary statement.
            if (first == "define") {
                const size_t end = blockEnd(lines, i, where);
                if (raw.words.size() < 2) throw SourceError(where, "define needs a name");
                Macro macro{{raw.words.begin() + 2, raw.words.end()}, {lines.begin() + i + 1, lines.begin() + end}};
                // Macros have no scope, so a define that is reached twice, such as in the second
                // round of a loop or in a file included twice, ends here.
                if (!mMacros.emplace(raw.words[1], std::move(macro)).second)
                    throw SourceError(where, "the macro " + raw.words[1] + " is defined twice");
                // Moves to the matching end, which the loop's increment then passes.
                i = end;
                continue;
            }
            Statement s{{}, where};
            for (const std::string& w : raw.words) s.words.push_back(substitute(w, names, where));
            if (first == "for") {
                const size_t end = blockEnd(lines, i, where);
                loop(s, {lines.begin() + i + 1, lines.begin() + end}, names, via, depth);
                i = end;
            } else if (first == "use") {
                use(s, names, via, depth);
            } else if (first == "let") {
                s.expectWords(3, 3);
                // Storing the value keeps later arithmetic right: after "let n 2+3", "$n*2"
                // becomes 5*2 = 10, where the bare text would give 2+3*2 = 8.
                names[s.words[1]] = isExpression(s.words[2]) ? std::to_string(s.number(2)) : s.words[2];
            } else if (first == "include") {
                s.expectWords(2, 2);
                // The file is taken from the raw place without its line number, so an include
                // inside a macro is resolved against the file where the macro was written, not
                // where it is used. rfind allows for colons in the path.
                include(raw.where.substr(0, raw.where.rfind(':')), s, names, via, depth);
            } else {
                // Counts the output of the whole expansion, so it also bounds nested loops that
                // each stay within their own limit. A tool's own end lands here too and is kept
                // for Script::blocks.
                if (mOut.size() >= static_cast<size_t>(Script::MAX_STATEMENTS))
                    throw SourceError(where, "more than " + std::to_string(Script::MAX_STATEMENTS) + " statements");
                mOut.push_back(std::move(s));
            }
        }
    }

private:
    // The index of the end that closes the block opened at line i.
    size_t blockEnd(const std::vector<Raw>& lines, size_t i, const std::string& where) const {
        // Counts openers against ends: for the lines for, sound, note, end, end the count goes 1,
        // 2, 2, 1, 0, so the last end is returned. Without the tool's openers the first end would
        // close the for.
        int32_t open = 0;
        for (size_t k = i; k < lines.size(); ++k) {
            const std::string& w = lines[k].words[0];
            if (w == "define" || w == "for" || mOpeners.count(w)) ++open;
            if (w == "end" && --open == 0) return k;
        }
        throw SourceError(where, lines[i].words[0] + " without its end");
    }

    void loop(const Statement& s, const std::vector<Raw>& body, const Names& names, const std::string& via,
              int32_t depth) {
        s.expectWords(4, 5);
        // 64 bits, so that last - first and the final v += step cannot overflow near the 32-bit
        // limits.
        const int64_t first = s.number(2), last = s.number(3);
        const int64_t step = s.size() > 4 ? s.number(4) : 1;
        if (step == 0) throw SourceError(s.where, "a loop step of 0");
        // With 10 0 -5 this is -10 / -5 + 1 = 3 rounds: 10, 5, 0. A range that runs against its
        // step, such as 3 1, gives no rounds and is no error.
        if ((last - first) / step + 1 > Script::MAX_STATEMENTS)
            throw SourceError(s.where, "a loop of more than " + std::to_string(Script::MAX_STATEMENTS) + " rounds");
        for (int64_t v = first; step > 0 ? v <= last : v >= last; v += step) {
            // A fresh copy each round, so a let in the body is gone by the next round and after
            // the loop.
            Names inner = names;
            inner[s.words[1]] = std::to_string(v);
            run(body, inner, " (" + s.words[1] + "=" + std::to_string(v) + " of " + s.where + ")", depth + 1);
        }
    }

    void use(const Statement& s, const Names& names, const std::string& via, int32_t depth) {
        s.expectWords(2, 1000);
        const auto found = mMacros.find(s.words[1]);
        if (found == mMacros.end()) throw SourceError(s.where, "no macro " + s.words[1]);
        // The reference stays valid while the body runs, even if the body defines more macros,
        // because inserting into a std::map does not move its entries.
        const Macro& macro = found->second;
        if (s.size() - 2 != macro.params.size())
            throw SourceError(s.where, s.words[1] + " takes " + std::to_string(macro.params.size()) + " values, not " +
                                           std::to_string(s.size() - 2));
        // The body sees the caller's names, with parameters hiding those of the same name. Its own
        // lets end with this copy.
        Names inner = names;
        // A value that is an integer expression is passed as its value, so that a parameter
        // can stand anywhere in an expression.
        for (size_t k = 0; k < macro.params.size(); ++k) {
            const std::string& arg = s.words[k + 2];
            inner[macro.params[k]] = isExpression(arg) ? std::to_string(Script::evaluate(arg, s.where)) : arg;
        }
        // s.where already holds the outer trail, so the new text replaces via instead of being
        // added to it.
        run(macro.body, inner, " (use of " + s.words[1] + " at " + s.where + ")", depth + 1);
    }

    void include(const std::string& fromFile, const Statement& s, Names& names, const std::string& via,
                 int32_t depth) {
        const fs::path relative(s.words[1]);
        if (relative.is_absolute() ||
            std::any_of(relative.begin(), relative.end(), [](const fs::path& p) { return p == ".."; }))
            throw SourceError(s.where, "an included file must lie below the including one's folder: " + s.words[1]);
        const std::string path = (fs::path(fromFile).parent_path() / relative).string();
        // names is passed on without a copy, so the lets of an included file remain in force after
        // the include.
        run(readLines(readSource(path, s.where), path), names, " (included at " + s.where + ")", depth + 1);
    }

    const std::set<std::string>& mOpeners;
    std::vector<Statement>& mOut;
    // Filled as define lines are reached, so a macro must be defined before the use that runs it.
    std::map<std::string, Macro> mMacros;
};

}  // namespace

const std::string& Statement::word(size_t i) const {
    if (i >= words.size()) throw SourceError(where, (words.empty() ? std::string("statement") : words[0]) +
                                                        " needs more values");
    return words[i];
}

int32_t Statement::number(size_t i) const { return Script::evaluate(word(i), where); }

// from and to count the keyword, while the message does not: expectWords(3, 3) reports "takes 2
// values". The statement needs at least its keyword.
void Statement::expectWords(size_t from, size_t to) const {
    if (words.size() < from || words.size() > to)
        throw SourceError(where, words[0] + " takes " + (from == to ? std::to_string(from - 1)
                                                                    : std::to_string(from - 1) + " to " + std::to_string(to - 1)) +
                                     " values, not " + std::to_string(words.size() - 1));
}

std::vector<Statement> Script::expand(const std::string& path, const std::set<std::string>& openers) {
    return expandText(readSource(path, path), path, openers);
}

// name also serves as the path that includes are resolved against: with "art/main.txt", "include
// trees.txt" reads art/trees.txt.
std::vector<Statement> Script::expandText(const std::string& text, const std::string& name,
                                          const std::set<std::string>& openers) {
    std::vector<Statement> out;
    Expander expander(openers, out);
    Names names;
    expander.run(readLines(text, name), names, "", 0);
    return out;
}

std::vector<Script::Block> Script::blocks(const std::vector<Statement>& statements, const std::string& word) {
    return blocks(statements, std::set<std::string>{word});
}

// Blocks do not nest here: the first end closes the block, whatever words its body holds. The
// result points into statements, which must outlive it and stay unchanged.
std::vector<Script::Block> Script::blocks(const std::vector<Statement>& statements, const std::set<std::string>& words) {
    std::string kinds;
    for (const std::string& w : words) kinds += (kinds.empty() ? "" : " or ") + w + "s";
    std::vector<Block> out;
    for (size_t i = 0; i < statements.size(); ++i) {
        const Statement& s = statements[i];
        if (!words.count(s.word(0))) throw SourceError(s.where, "a source holds " + kinds + ", not " + s.word(0));
        const std::string& word = s.word(0);
        const std::string& name = s.word(1);
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return isNameChar(c) || c == '-'; }))
            throw SourceError(s.where, "a " + word + " name is letters, digits, _ and -: " + name);
        Block block{&s, {}};
        // Leaves i on the end, or at size() when there is none. The outer loop's increment then
        // passes the end.
        for (++i; i < statements.size() && statements[i].word(0) != "end"; ++i) block.body.push_back(&statements[i]);
        if (i == statements.size()) throw SourceError(s.where, word + " without its end");
        statements[i].expectWords(1, 1);
        out.push_back(std::move(block));
    }
    return out;
}

int32_t Script::evaluate(const std::string& text, const std::string& where) { return Expr(text, where).value(); }

}  // namespace asset_tools
