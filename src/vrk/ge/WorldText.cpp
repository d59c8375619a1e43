#include "vrk/ge/WorldText.h"

#include "vrk/ge/Corporation.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge {

namespace {
std::string missing(const std::string& table, int32_t id) {
    return "NULL string >>> StrTbl: " + table + " index: " + std::to_string(id);
}
}  // namespace

std::string WorldText::entry(const std::string& table, int32_t id, const std::vector<std::string>& args) {
    std::shared_ptr<util::StrTbl> tbl = util::StrMgr::getTable(table);
    if (!tbl) return missing(table, id);
    std::optional<std::string> text =
        tbl->get(id, std::vector<util::StrTbl::Arg>(args.begin(), args.end()));
    return text ? *text : missing(table, id);
}

std::string WorldText::defaultEntry(int32_t id, const std::vector<std::string>& args) {
    using util::StrMgr;
    std::optional<std::string> text;
    // StrMgr takes its arguments one by one, so the count picks the call: two arguments go to case
    // 2 as %0 and %1, and a fifth raises an exception rather than being dropped.
    switch (args.size()) {
        case 0: text = StrMgr::get(id); break;
        case 1: text = StrMgr::get(id, args[0]); break;
        case 2: text = StrMgr::get(id, args[0], args[1]); break;
        case 3: text = StrMgr::get(id, args[0], args[1], args[2]); break;
        case 4: text = StrMgr::get(id, args[0], args[1], args[2], args[3]); break;
        default: throw platform::IllegalArgumentException("more than four arguments for entry " + std::to_string(id));
    }
    if (text) return *text;
    // A missing entry: the plain look-up names the default table in its stand-in text.
    return StrMgr::get(id).value_or(std::string());
}

std::string WorldText::corpTicker(int32_t index) { return QLZState::get().getCorpTicker(index); }

std::string WorldText::corpName(int32_t index) { return QLZState::get().getCorpName(index); }

int32_t WorldText::corpSkin(int32_t index) { return QLZState::get().getSkin(index); }

std::string WorldText::corpTickerOrPlaceholder(int32_t index) {
    try {
        return corpTicker(index);
    } catch (const std::exception&) {
        return PLACEHOLDER;
    }
}

std::string WorldText::corpNameOrPlaceholder(int32_t index) {
    try {
        return corpName(index);
    } catch (const std::exception&) {
        return PLACEHOLDER;
    }
}

int32_t WorldText::currentRound() {
    PhaseMgr* phases = Mgr::getPhaseMgr();
    return phases ? phases->getCurrentRound() : -1;
}

int32_t WorldText::myPlayerIndex() {
    PlayerMgr* players = Mgr::getPlayerMgr();
    return players ? players->getMyPlayerIndex() : -1;
}

// Works byte by byte, which UTF-8 allows because an angle bracket's byte does not occur inside a
// multi-byte character. A bracket grows from one byte to three, so ten bytes with two brackets
// become fourteen and the reserved size is only a starting point.
std::string WorldText::escapeMarkup(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '<')
            out += "\xE2\x80\xB9";  // U+2039 single left-pointing angle quotation mark
        else if (c == '>')
            out += "\xE2\x80\xBA";  // U+203A single right-pointing angle quotation mark
        else
            out += c;
    }
    return out;
}

}  // namespace vrk::ge
