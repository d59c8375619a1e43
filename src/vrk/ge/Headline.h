#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

// One news item of the round: one of 42 kinds with the few parameters its texts need. The
// code that makes the news fills the fields directly and hands the headline to the game
// state's sendHeadline; the game screen shows its title and body, which come from the
// "Dialogs" string table (title entry = kind, body entry = kind + 42, sub-sentences 84..94).
//
// Record (type HEADLINE): the kind and the three small numbers as single bytes (so they
// must lie in -128..127), the rest as in write().
class Headline : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Headline")
    static constexpr const char* CNAME = "Headline";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = -1;
    static constexpr const char* DIALOGS_TABLE = "Dialogs";

    // Title modes: corporations by ticker, by name, or by name in their colour (markup).
    static constexpr int32_t HEADLINE_TICKER = 0;
    static constexpr int32_t HEADLINE_FULL = 1;
    static constexpr int32_t HEADLINE_FULL_HTML = 2;

    static constexpr int32_t EXEC_DEAD = 0;
    static constexpr int32_t EXEC_KIDNAPPED = 1;
    static constexpr int32_t KIDNAP_OVER = 2;
    static constexpr int32_t EXEC_PROMOTED = 3;
    static constexpr int32_t STOCK_UP = 4;
    static constexpr int32_t STOCK_DOWN = 5;
    static constexpr int32_t CORP_DISSOLVED = 6;
    static constexpr int32_t CORP_ABSORBED = 7;
    static constexpr int32_t NEW_CORP = 8;
    static constexpr int32_t JUSTICE_IN = 9;
    static constexpr int32_t JUSTICE_OUT = 10;
    static constexpr int32_t MAFIA_IN = 11;
    static constexpr int32_t MAFIA_OUT = 12;
    static constexpr int32_t PIRACY_IN = 13;
    static constexpr int32_t PIRACY_OUT = 14;
    static constexpr int32_t SCANDAL = 15;
    static constexpr int32_t SUIT_THROWN_OUT = 16;
    static constexpr int32_t SUIT_JUDGEMENT = 17;
    static constexpr int32_t SUIT_INJUNCTION = 18;
    static constexpr int32_t SUIT_SEVERANCE = 19;
    static constexpr int32_t BANKRUPTCY = 20;
    static constexpr int32_t TAKEOVER = 21;
    static constexpr int32_t RELEASED_PRISON = 22;
    static constexpr int32_t EXEC_HIRED = 23;
    static constexpr int32_t EXEC_FIRED = 24;
    static constexpr int32_t EXEC_STOLEN = 25;
    static constexpr int32_t EXEC_REPLACED = 26;
    static constexpr int32_t LAWSUIT_FILED = 27;
    static constexpr int32_t JUSTICE_ATTACKS = 28;
    static constexpr int32_t MAFIA_ATTACKS = 29;
    static constexpr int32_t PIRATE_ATTACKS = 30;
    static constexpr int32_t MAKE_DEAL = 31;
    static constexpr int32_t BREAK_DEAL = 32;
    static constexpr int32_t NO_NEWS = 33;
    static constexpr int32_t LAWSUIT_CONT = 34;
    static constexpr int32_t PATENT_DISP = 35;
    static constexpr int32_t BUILDING_LOST = 36;
    static constexpr int32_t FIREBOMBED = 37;
    static constexpr int32_t SABOTAGED = 38;
    static constexpr int32_t DATA_BOMBED = 39;
    static constexpr int32_t VIRUS_INFECTS = 40;
    static constexpr int32_t VIRUS_SPREADS = 41;
    static constexpr int32_t NUM_KINDS = 42;

    int32_t mEventId = 0;
    int32_t mExecId = 0;
    // The stock change in percent; an amount or count for other kinds.
    int32_t mStockPct = 0;
    int32_t mSrcCorpIdx = 0;
    int32_t mDestCorpIdx = 0;
    // KIDNAP_OVER: how the kidnapping ended, 0, 1 or 2.
    int32_t mScandalType = 0;
    // EXEC_PROMOTED, SUIT_THROWN_OUT, TAKEOVER: adds a sub-sentence.
    bool mCondition = false;
    // SCANDAL: the names for the two sub-sentences.
    std::optional<std::string> mCharming;
    std::optional<std::string> mArrested;
    int32_t mNumTurns = 0;
    int32_t mIntParam1 = 0;
    int32_t mIntParam2 = 0;

    Headline() = default;
    explicit Headline(int32_t kind) : mEventId(kind) {}

    std::string titleToString() const { return titleToString(HEADLINE_TICKER); }
    // The title of the kind with the corporations in the mode's form. A kind outside
    // 0..41 gives "headline " and the kind; a corporation index the game state cannot name
    // gives a stand-in for that corporation.
    std::string titleToString(int32_t mode) const;
    // The body of the kind with its arguments. A kind outside 0..41 gives "headline id <k>
    // has no text yet"; a failure while the arguments are gathered gives its description.
    std::string bodyToString() const;

    void write(io::VRKDataOutputStream& out) override;
    void read(io::VRKDataInputStream& in) override;
    int32_t getSerialType() const override { return io::QLZSerialTypes::HEADLINE; }

private:
    std::vector<std::string> bodyArguments() const;
};

}  // namespace vrk::ge
