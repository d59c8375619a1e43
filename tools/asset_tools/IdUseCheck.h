#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vrk/ge/id/IdIndex.h"

namespace asset_tools {

// The check that every id the game uses has something behind it. An id is in use when
//  - a widget tree names its key (.set_viewable, .wallpaper, .set_audible, .set_font, and
//    .set_text_entry with a string table and a key; the tree is the resource folder's
//    tree.txt and the files it includes),
//  - the code names it (Table::KEY in a .h or .cpp file under the code folders; a comment
//    names nothing),
//  - it lies in one of the ranges that the code reaches from a base (IdIndex::RANGES).
// Each id in use must be authored (an entry of the resource folder's tables) or listed as
// pending, with the work that will author it, in the pending list (assets/pending_ids.txt:
// "TABLE KEY WORK" or "TABLE FIRST..LAST WORK", "//" comments).
//
// The faults, each naming the id by table and key: an id in use that is neither authored
// nor pending; an authored entry whose key its table does not have (the table sources do
// not read); a pending id that is authored; a key of the code followed by "+" (a base that
// the code reaches from) that lies in no declared range; an unknown key in a tree or in the
// pending list. Only the tables of the resource file are checked (not the colours).
class IdUseCheck {
public:
    struct Inputs {
        std::string resources;           // the resource sources' folder
        std::vector<std::string> code;   // folders searched for .h and .cpp files
        std::string pending;             // the pending list; none when empty
        std::span<const vrk::ge::id::IdRange> ranges{vrk::ge::id::IdIndex::RANGES};
    };
    struct Result {
        std::vector<std::string> faults;  // empty: the check passes
        int32_t used = 0, authored = 0, pending = 0;
    };

    static Result run(const Inputs& inputs);
};

}  // namespace asset_tools
