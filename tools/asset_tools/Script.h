#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "asset_tools/SourceError.h"

namespace asset_tools {

// One statement of an asset source once its macros are expanded: its words with every
// $name put in, and the place it was written ("file:line", followed by the places of the
// uses, loops and includes it came through).
struct Statement {
    std::vector<std::string> words;
    std::string where;

    size_t size() const { return words.size(); }
    // Word i; a SourceError naming the place when the statement is shorter.
    const std::string& word(size_t i) const;
    // Word i as an integer expression (Script::evaluate).
    int32_t number(size_t i) const;
    // A SourceError unless the statement has from .. to words (to included).
    void expectWords(size_t from, size_t to) const;
};

// The macro language shared by the asset tools. A source is read line by line; a line is
// split into words at blanks (a word in double quotes may hold blanks, a backslash takes
// the next character literally); blank lines and lines whose first word starts with "//"
// are skipped. These statements are the script's own; every other statement is handed to
// the tool in order:
//
//   define NAME PARAM...  ... end    a macro: the statements up to the matching end
//   use NAME ARG...                  the macro's statements, each $PARAM standing for its ARG
//                                    (an integer expression passed as its value)
//   for VAR FIRST LAST [STEP] ... end   the statements once for each value of VAR from FIRST
//                                    to LAST (both included), STEP 1 unless given
//   let NAME VALUE                   $NAME stands for VALUE from here on in this scope (an
//                                    integer expression is stored as its value)
//   include FILE                     the statements of FILE (a path below this file's folder)
//
// "$NAME" or "${NAME}" in any word is replaced by the value of the innermost parameter,
// loop variable or let of that name; "$$" is a dollar sign. A use or loop sees the names
// of the place it stands in. Integer expressions are decimal integers with + - * / % and
// parentheses, without blanks; division truncates towards zero.
//
// The tool names its own block words (such as "picture"), whose blocks also close with
// "end", so that an end is matched to the right opener. Every fault (an unknown macro or
// name, a missing end, a division by zero, an expansion beyond the caps) is a SourceError
// naming the place.
class Script {
public:
    // A block of a tool's statements: the opener, whose word 1 is the asset's name, and the
    // statements up to its end.
    struct Block {
        const Statement* opener;
        std::vector<const Statement*> body;
    };

    static constexpr int32_t MAX_STATEMENTS = 1000000;
    static constexpr int32_t MAX_DEPTH = 32;
    static constexpr int32_t MAX_SOURCE_BYTES = 4 << 20;

    // The statements of the file at path, expanded.
    static std::vector<Statement> expand(const std::string& path, const std::set<std::string>& openers);
    // The same over a text, named name in the places.
    static std::vector<Statement> expandText(const std::string& text, const std::string& name,
                                             const std::set<std::string>& openers);
    // The statements cut into blocks opened by the word: a SourceError for a statement
    // outside a block, a block without its end, an end with words after it, or a name that
    // is not letters, digits, _ and -.
    static std::vector<Block> blocks(const std::vector<Statement>& statements, const std::string& word);
    // The same for blocks opened by any of the words.
    static std::vector<Block> blocks(const std::vector<Statement>& statements, const std::set<std::string>& words);
    // The value of an integer expression; a SourceError naming where when it is none.
    static int32_t evaluate(const std::string& text, const std::string& where);
    // A SourceError at where when an asset made before (anything with a name and a place)
    // has the name already: each asset of a kind is made once.
    template <class Made>
    static void expectNew(const std::vector<Made>& made, const std::string& kind, const std::string& name,
                          const std::string& where) {
        for (const Made& m : made)
            if (m.name == name) throw SourceError(where, "the " + kind + " " + name + " is made twice (first at " + m.where + ")");
    }
};

}  // namespace asset_tools
