/*
 * Renders one news item as a title and a body from a string table, and carries it through the
 * record streams. The kind in mEventId steers everything: the title's table entry, the
 * corporations the title takes, the body's entry and the body's argument list, whose order has to
 * match the placeholders of that entry. The other fields are shared among the kinds, so one number
 * may be a percentage, an amount of money or a count. Texts are built on each call from the
 * current game state and are not stored.
 */
#include "vrk/ge/Headline.h"

#include <algorithm>
#include <iostream>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/WorldText.h"
#include "vrk/ge/id/DialogsID.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/MoneyFormat.h"

namespace vrk::ge {

using id::DialogsID;

namespace {
// Initialising this constant registers the factory for the record type; the factory makes a blank
// headline, which read then fills.
const bool kHeadlineRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::HEADLINE, Headline::CLASS_NAME,
                                                               [] { return std::make_shared<Headline>(); }, 256);

constexpr const char* kWhite = "<color 255 255 255>";

// The kinds whose title names no corporation, the source only, both, the destination only.
bool titleTakesNothing(int32_t kind) {
    // A kind found in none of the three switches gets the source-only title, so a new kind whose
    // title takes anything else must be added to one of them.
    switch (kind) {
        case Headline::CORP_DISSOLVED:
        case Headline::CORP_ABSORBED:
        case Headline::NEW_CORP:
        case Headline::JUSTICE_IN:
        case Headline::JUSTICE_OUT:
        case Headline::MAFIA_IN:
        case Headline::MAFIA_OUT:
        case Headline::PIRACY_IN:
        case Headline::PIRACY_OUT:
        case Headline::NO_NEWS: return true;
        default: return false;
    }
}
bool titleTakesBoth(int32_t kind) {
    // The three lists share no kind. titleToString asks them in turn, so a kind listed twice would
    // follow the first match.
    switch (kind) {
        case Headline::SUIT_THROWN_OUT:
        case Headline::SUIT_JUDGEMENT:
        case Headline::SUIT_INJUNCTION:
        case Headline::SUIT_SEVERANCE:
        case Headline::EXEC_STOLEN:
        case Headline::LAWSUIT_FILED:
        case Headline::MAKE_DEAL:
        case Headline::BREAK_DEAL:
        case Headline::LAWSUIT_CONT:
        case Headline::PATENT_DISP: return true;
        default: return false;
    }
}
bool titleTakesDestination(int32_t kind) {
    switch (kind) {
        case Headline::BUILDING_LOST:
        case Headline::FIREBOMBED:
        case Headline::SABOTAGED:
        case Headline::DATA_BOMBED:
        case Headline::VIRUS_INFECTS:
        case Headline::VIRUS_SPREADS: return true;
        default: return false;
    }
}

// A corporation as the title mode shows it. In the marked-up mode the name is escaped and
// wrapped in its colour, then white.
std::string corpTitleText(int32_t index, int32_t mode) {
    // The two plain modes return the name or ticker unescaped; any other mode value takes the
    // marked-up path.
    if (mode == Headline::HEADLINE_TICKER) return WorldText::corpTickerOrPlaceholder(index);
    if (mode == Headline::HEADLINE_FULL) return WorldText::corpNameOrPlaceholder(index);
    // The cast makes the packed colour a signed number: an ARGB value of 0xFFFFFFFF appears in the
    // tag as -1.
    int32_t packed = static_cast<int32_t>(id::GameColor::get(id::GameColorID::WHITE).toARGB());
    try {
        packed = static_cast<int32_t>(id::GameColor::get(WorldText::corpSkin(index)).toARGB());
    } catch (const std::exception&) {
        // A corporation the state cannot colour keeps the white.
    }
    // Only the name is escaped, before the tags are joined on. Escaping the whole string would
    // turn the colour tags into visible text, and leaving the name alone would let its characters
    // be taken for markup.
    return "<color " + std::to_string(packed) + ">" + WorldText::escapeMarkup(WorldText::corpNameOrPlaceholder(index)) +
           kWhite;
}

std::string dialog(int32_t id, const std::vector<std::string>& args) {
    return WorldText::entry(Headline::DIALOGS_TABLE, id, args);
}

std::string number(int32_t v) { return std::to_string(v); }
}  // namespace

std::string Headline::titleToString(int32_t mode) const {
    // Keeps the lookup inside the title entries. Title and body entries adjoin, so a kind of 42
    // would otherwise fetch the body of kind 0 as its title.
    if (mEventId < 0 || mEventId >= NUM_KINDS) return "headline " + std::to_string(mEventId);
    const std::string src = corpTitleText(mSrcCorpIdx, mode);
    const std::string dest = corpTitleText(mDestCorpIdx, mode);
    std::vector<std::string> args;
    if (titleTakesNothing(mEventId))
        ;
    else if (titleTakesBoth(mEventId))
        args = {src, dest};
    else if (titleTakesDestination(mEventId))
        args = {dest};
    else
        args = {src};
    const std::string text = dialog(mEventId, args);
    // The leading tag colours the text before the first corporation; corpTitleText returns to
    // white after each name.
    return mode == HEADLINE_FULL_HTML ? kWhite + text : text;
}

std::string Headline::bodyToString() const {
    if (mEventId < 0 || mEventId >= NUM_KINDS) return "headline id " + std::to_string(mEventId) + " has no text yet";
    // Gathering the arguments can throw, for example when the kind needs an executive who cannot
    // be found, so it sits inside the try together with the lookup.
    try {
        // A body whose last sub-sentences the headline does not carry would end in the
        // blanks before their empty placeholders.
        std::string body = dialog(mEventId + NUM_KINDS, bodyArguments());
        // For a body of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole
        // string is erased.
        body.erase(body.find_last_not_of(' ') + 1);
        return body;
    } catch (const std::exception& e) {
        std::cerr << util::Debug::getStackTrace(e) << "\n";
        return platform::describe(e);
    }
}

std::vector<std::string> Headline::bodyArguments() const {
    const int32_t me = WorldText::myPlayerIndex();
    const std::string srcTicker = WorldText::corpTickerOrPlaceholder(mSrcCorpIdx);
    const std::string srcName = WorldText::corpNameOrPlaceholder(mSrcCorpIdx);
    const std::string destTicker = WorldText::corpTickerOrPlaceholder(mDestCorpIdx);
    const std::string destName = WorldText::corpNameOrPlaceholder(mDestCorpIdx);
    // A null result is accepted here because many kinds involve no executive; execName and traits
    // throw once a kind really needs one.
    Executive* exec = WorldText::find<Executive>(mExecId);
    const std::string percent = number(mStockPct) + "%";
    auto execName = [&]() -> std::string {
        if (!exec) throw platform::NullPointerException("no executive with id " + number(mExecId));
        return exec->getName();
    };
    // Resolves a second executive by id, as in EXEC_HIRED, where mExecId names the first and
    // mIntParam1 the other.
    auto execOf = [&](int32_t id) { return WorldText::require<Executive>(id, "executive").getName(); };
    auto companyOf = [&](int32_t id) { return WorldText::require<Company>(id, "company").getName(); };
    // An executive of whom the player knows no trait says so rather than leave a bare ".".
    auto traits = [&]() -> std::string {
        if (!exec) throw platform::NullPointerException("no executive with id " + number(mExecId));
        const std::string list = exec->traitListToString(me);
        return list == "." ? WorldText::defaultEntry(id::StringID::NONE) + list : list;
    };
    // Taken once, so that all amounts in one body share a format.
    const util::MoneyFormat money = util::MoneyFormat::forSession();
    auto cash = [&](int32_t amount) { return money.format(amount); };

    // Arguments are positional. An optional sub-sentence is formatted first and appended as a
    // further argument; when it is left out the list is simply shorter, and bodyToString trims the
    // blanks this can leave.
    switch (mEventId) {
        case EXEC_DEAD: {
            // Runs before the return because it throws when exec is null; the level and history
            // below are read through that pointer.
            const std::string name = execName();
            return {srcName, name, srcTicker, number(mNumTurns), number(exec->getLevel()),
                    number(exec->getHistory()->getSize())};
        }
        case EXEC_KIDNAPPED: return {srcName, execName()};
        case KIDNAP_OVER: {
            std::vector<std::string> args{srcName, execName()};
            // args[1] is the executive's name, reused in the sub-sentence. A value outside 0..2
            // adds no sub-sentence.
            if (mScandalType == 0) args.push_back(dialog(DialogsID::DESC_EXEC_KIDNAP_RESOLVED0, {args[1]}));
            else if (mScandalType == 1) args.push_back(dialog(DialogsID::DESC_EXEC_KIDNAP_RESOLVED1, {args[1], srcName}));
            else if (mScandalType == 2) args.push_back(dialog(DialogsID::DESC_EXEC_KIDNAP_RESOLVED2, {args[1], srcName}));
            return args;
        }
        case EXEC_PROMOTED: {
            std::vector<std::string> args{srcName, execName(), number(mNumTurns), number(mIntParam1)};
            // With the condition set, mStockPct is an entry number in the "Traits" table rather
            // than a percentage.
            if (mCondition)
                args.push_back(dialog(DialogsID::DESC_EXEC_PROMOTED0,
                                      {srcName, args[1], WorldText::entry("Traits", mStockPct)}));
            return args;
        }
        case STOCK_UP:
        case STOCK_DOWN: return {srcName, percent};
        case CORP_DISSOLVED: return {srcName, execName()};
        // The destination comes before the source here, the reverse of TAKEOVER.
        case CORP_ABSORBED: return {destName, srcName, destTicker, srcTicker, execName()};
        case NEW_CORP: return {execName(), srcName};
        case SCANDAL: {
            // The fall of the stock, in percent: a scandal heavier than 100 takes the stock
            // to its floor, and says no more than 100. The arrested names each carry a
            // trailing separator, which the sentence does without.
            std::vector<std::string> args{srcName, srcTicker, number(std::min(mStockPct, 100)) + "%"};
            // Presence decides, not content: an empty string that is set still adds its sentence.
            // Without mCharming, the arrested sentence moves up to the fourth argument.
            if (mCharming) args.push_back(dialog(DialogsID::DESC_SCANDAL_ROCKS0, {srcName, srcTicker, *mCharming}));
            if (mArrested) {
                // Trims a copy, since the method is const and the headline may be shown or written
                // again: "A, B, " becomes "A, B".
                std::string arrested = *mArrested;
                while (arrested.ends_with(", ")) arrested.resize(arrested.size() - 2);
                args.push_back(dialog(DialogsID::DESC_SCANDAL_ROCKS1, {srcTicker, arrested}));
            }
            return args;
        }
        case SUIT_THROWN_OUT: {
            std::vector<std::string> args{srcTicker, destTicker};
            if (mCondition) args.push_back(dialog(DialogsID::DESC_LAWSUIT_THROWN_OUT0, {srcTicker, destTicker}));
            return args;
        }
        case SUIT_JUDGEMENT:
        case SUIT_INJUNCTION:
        // For these kinds mStockPct holds an amount of money, hence cash instead of percent.
        case SUIT_SEVERANCE: return {srcTicker, destTicker, cash(mStockPct)};
        case BANKRUPTCY: return {srcName, cash(mIntParam1)};
        case TAKEOVER: {
            std::vector<std::string> args{srcName, destName};
            // mIntParam2 picks the variant: 0 and 1 use these four terms, with the amounts from
            // mIntParam1 and mStockPct, while 2 needs the source name alone.
            const std::vector<std::string> terms{srcName, destName, cash(mIntParam1), cash(mStockPct)};
            if (mIntParam2 == 0) args.push_back(dialog(DialogsID::DESC_TAKEOVER0, terms));
            else if (mIntParam2 == 1) args.push_back(dialog(DialogsID::DESC_TAKEOVER1, terms));
            else if (mIntParam2 == 2) args.push_back(dialog(DialogsID::DESC_TAKEOVER2, {srcName}));
            // Here mNumTurns is an amount of money. The executive is looked up only in this
            // branch, so a takeover without the condition needs no valid mExecId.
            if (mCondition) args.push_back(dialog(DialogsID::DESC_TAKEOVER3, {srcName, execName(), cash(mNumTurns)}));
            return args;
        }
        case RELEASED_PRISON: return {execName(), srcName};
        case EXEC_HIRED: return {srcName, execName(), execOf(mIntParam1), traits()};
        case EXEC_FIRED: return {srcName, execName(), execOf(mIntParam1)};
        case EXEC_STOLEN: return {srcName, destName, execName(), number(mIntParam1)};
        case EXEC_REPLACED: return {srcName, execName(), traits()};
        case LAWSUIT_FILED:
            // The fifth argument is mIntParam2 times 100. Multiplying as unsigned makes an
            // overflow wrap instead of being undefined: 3 gives 300, and 30000000 gives
            // 3000000000, which becomes -1294967296 as a signed int.
            return {srcName,
                    destName,
                    number(mIntParam1),
                    number(mIntParam2),
                    number(static_cast<int32_t>(static_cast<uint32_t>(mIntParam2) * 100u)),
                    number(mStockPct),
                    number(mNumTurns)};
        case JUSTICE_ATTACKS:
        case MAFIA_ATTACKS: return {srcName, number(mIntParam1)};
        case PIRATE_ATTACKS: return {srcName};
        case MAKE_DEAL:
        case BREAK_DEAL:
        case PATENT_DISP: return {srcName, destName};
        case LAWSUIT_CONT: return {srcName, destName, number(mIntParam1), number(mIntParam2)};
        case BUILDING_LOST:
        case SABOTAGED:
        case DATA_BOMBED:
        case VIRUS_INFECTS:
        case VIRUS_SPREADS: return {destName, companyOf(mIntParam1)};
        case FIREBOMBED: return {destName, companyOf(mIntParam1), number(mIntParam2)};
        default: return {};  // JUSTICE_IN .. PIRACY_OUT, NO_NEWS
    }
}

void Headline::write(io::VRKDataOutputStream& out) {
    // The order and widths must match read call for call, because no field names or lengths are
    // written here to realign a reader. An exception does not leave the method; the caller learns
    // of it from the stream's failed mark.
    try {
        out.writeByte(mEventId);
        out.writeInt(mExecId);
        out.writeInt(mStockPct);
        out.writeByte(mSrcCorpIdx);
        out.writeByte(mDestCorpIdx);
        out.writeByte(mScandalType);
        out.writeBoolean(mCondition);
        out.writeUTF(mCharming);
        out.writeUTF(mArrested);
        out.writeInt(mNumTurns);
        out.writeInt(mIntParam1);
        out.writeInt(mIntParam2);
    } catch (const std::exception& e) {
        out.markFailed();
        util::Debug::out(CNAME, "write() " + platform::describe(e), 0);
        std::cerr << util::Debug::getStackTrace(e) << "\n";
    }
}

void Headline::read(io::VRKDataInputStream& in) {
    // Values go straight into the members, so after a failure the fields already read are new and
    // the rest keep their former values.
    try {
        // The kind is taken as it comes; its range is tested when a title or body is made.
        mEventId = in.readByte();
        mExecId = in.readInt();
        mStockPct = in.readInt();
        mSrcCorpIdx = in.readByte();
        mDestCorpIdx = in.readByte();
        mScandalType = in.readByte();
        mCondition = in.readBoolean();
        mCharming = in.readUTF();
        mArrested = in.readUTF();
        mNumTurns = in.readInt();
        mIntParam1 = in.readInt();
        mIntParam2 = in.readInt();
    } catch (const std::exception& e) {
        in.markFailed();
        util::Debug::out(CNAME, "read() " + platform::describe(e), 0);
        std::cerr << util::Debug::getStackTrace(e) << "\n";
    }
}

}  // namespace vrk::ge
