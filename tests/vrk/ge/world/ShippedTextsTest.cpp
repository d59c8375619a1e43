/*
 * Fills the game's shipped sentences with known arguments and checks that they read properly.
 * Tables of cases set up headlines, history records, deal captions and other entries, ask the game
 * code for the text, and hand it to expectReads with the arguments that should show. That helper
 * looks for each argument as a whole token and judges the words around it by the argument's role,
 * so that a number of rounds cannot turn up as a level. Some cases also check who is named first.
 * The fixture loads the shipped tables and creates the people and the company that the expected
 * texts name, so its values and the tables of cases have to change together.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CorporationFixture.h"
#include "support/ShippedStrings.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/WorldText.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/id/DialogsID.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ShellID.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/MoneyFormat.h"

using vrk::ge::Headline;
using vrk::ge::HistoryObject;
using vrk::ge::OrderConstants;
using vrk::ge::id::StringID;

namespace {

// What an argument is, and so where it may stand in a sentence.
enum class Role {
    Name,     // a corporation, ticker, executive, company or trait
    Dept,     // a kind of department: " department" follows it
    Money,    // an amount in the money format
    Amount,   // a plain number that counts nothing: a salary, cash, a version
    Percent,  // a number followed by "%"
    Rounds,   // a number of rounds: " round" follows it
    Points,   // legal points: " point" follows it
    Level,    // an executive's level: "level " comes before it
    Round,    // the number of a round: "round " comes before it
    Count,    // a number of the things that the argument's unit word names, nearby
};

// One value that a text has to show, in the exact spelling expected there. The role decides which
// neighbouring words are required or forbidden.
struct Arg {
    Role role;
    std::string value;
    // Compared with lower-cased text as a plain substring, so it has to be lower case and
    // singular: "deed" also matches "deeds". It is read for the role Count alone.
    std::string unit = {};  // what a Count counts
};

// The word that a value of the role stands right before (" round") or right after ("level ").
struct Anchor {
    Role role;
    const char* word;
    // True when the word comes before the value, as in "level 4"; false when it follows, as in "7
    // rounds".
    bool before;
    // Completes the failure message "is no ... here".
    const char* is;
};
// The space inside each word is part of the match and forces it to touch the value. The words are
// singular, so " round" accepts "1 round" and "7 rounds" alike. A role without an entry here has
// no required neighbour; Count is handled by a looser search in standsInItsRole.
const Anchor ANCHORS[] = {
    {Role::Dept, " department", false, "kind of department"},
    {Role::Rounds, " round", false, "number of rounds"},
    {Role::Points, " point", false, "number of points"},
    {Role::Level, "level ", true, "level"},
    {Role::Round, "round ", true, "round"},
};

// The words that a count or level stands beside; a name or an amount stands beside none.
const char* const UNIT_WORDS[] = {"round", "point", "department", "level", "deed", "square"};

// The cast matters: std::isalnum is undefined for a negative char, which a byte above 127 becomes
// where char is signed.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Where the value stands as a whole token (not inside a longer name or number); npos when
// it does not.
size_t findToken(const std::string& text, const std::string& value) {
    // After a rejected place the search moves on by one character, so a value that first turns up
    // inside a longer token can still be found later: "7" is passed over in "17" and accepted in
    // "17 of 7".
    for (size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + 1)) {
        // The start and the end of the text count as spaces, so a value may open or close it.
        const char before = at > 0 ? text[at - 1] : ' ';
        const size_t end = at + value.size();
        const char after = end < text.size() ? text[end] : ' ';
        const char next = end + 1 < text.size() ? text[end + 1] : ' ';
        // A comma or point goes on with the number when a digit follows it. "4" is therefore not
        // found in "4,000" or "4.5", but it is found in "level 4." and in "4, then".
        const bool numberGoesOn = (after == ',' || after == '.') && std::isdigit(static_cast<unsigned char>(next));
        // A "$" in front rejects the place, so a plain "2700" is not found in "$2700". A money
        // value brings its own "$", and then the character before that sign is the one tested.
        if (!isWordChar(before) && before != '$' && !isWordChar(after) && !numberGoesOn) return at;
    }
    return std::string::npos;
}

// With a start position of 0, rfind can match at the very beginning alone, so the rest of the
// string is not searched.
bool startsWithWord(const std::string& s, const std::string& word) { return s.rfind(word, 0) == 0; }
bool endsWithWord(const std::string& s, const std::string& word) {
    // The size test has to come first: for a shorter string the subtraction would wrap around and
    // compare would throw std::out_of_range.
    return s.size() >= word.size() && s.compare(s.size() - word.size(), word.size(), word) == 0;
}
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The argument shows in the text, and where its role puts it.
::testing::AssertionResult standsInItsRole(const std::string& text, const Arg& arg) {
    // The first whole-token place is the one judged. Values within a case should therefore differ
    // from other numbers in its sentence, or the neighbours of the wrong one are examined.
    const size_t at = findToken(text, arg.value);
    if (at == std::string::npos) return ::testing::AssertionFailure() << "\"" << arg.value << "\" is lost";
    // Lower case lets "Level 4" at the start of a sentence satisfy the anchor "level ". The value
    // itself is searched above in its exact case.
    const std::string before = lower(text.substr(0, at));
    const std::string after = lower(text.substr(at + arg.value.size()));
    auto fail = [&](const char* why) { return ::testing::AssertionFailure() << "\"" << arg.value << "\" " << why; };
    // A role with an anchor fails unless the word touches the value on the proper side. For Rounds
    // and the value "7", the text after it has to begin with " round".
    for (const Anchor& a : ANCHORS)
        if (a.role == arg.role && !(a.before ? endsWithWord(before, a.word) : startsWithWord(after, a.word)))
            return fail((std::string("is no ") + a.is + " here").c_str());
    if (arg.role == Role::Count) {
        // Within the clause around the number.
        const std::string near = before.substr(before.size() > 32 ? before.size() - 32 : 0) + "#" + after.substr(0, 32);
        if (near.find(arg.unit) == std::string::npos) return fail(("counts no " + arg.unit + " here").c_str());
    }
    // The reverse check: these roles count nothing, so a unit word right after them means that
    // arguments have changed places. A salary of 2700 followed by " rounds" fails here although
    // the value is present.
    if (arg.role == Role::Name || arg.role == Role::Money || arg.role == Role::Amount || arg.role == Role::Percent) {
        for (const char* unit : UNIT_WORDS)
            if (startsWithWord(after, std::string(" ") + unit))
                return fail(("stands as a number of " + std::string(unit) + "s").c_str());
        if (endsWithWord(before, "level ")) return fail("stands as a level");
        // Looks at the expected value and not at the sentence. Since the value was found in the
        // text, a "$" in it is also shown there.
        if (arg.role == Role::Money && arg.value.find('$') == std::string::npos) return fail("is no money");
    }
    return ::testing::AssertionSuccess();
}

// Both checks on one text, with the text in the message.
void expectReads(const std::string& text, const std::vector<Arg>& args, const std::string& what, bool sentence = true) {
    // Adds the case and its full text to the message of each failure below, which a loop over a
    // table needs to tell its cases apart.
    SCOPED_TRACE(what + ": \"" + text + "\"");
    EXPECT_TRUE(test::readsClean(text, sentence));
    for (const Arg& a : args) EXPECT_TRUE(standsInItsRole(text, a));
}

// Who acts is named before whom it is done to.
void expectActorFirst(const std::string& text, const std::string& actor, const std::string& other,
                      const std::string& what) {
    // Compares the first whole-token place of each name. Both have to be tested against npos,
    // which is the largest size_t: without that, a missing second name would pass as standing
    // last.
    const size_t a = findToken(text, actor), o = findToken(text, other);
    EXPECT_TRUE(a != std::string::npos && o != std::string::npos && a < o)
        << what << ": \"" << actor << "\" should act on \"" << other << "\" in \"" << text << "\"";
}

// The game's own string tables from its resource file, six corporations in play (seat 0,
// this machine's, "Nimbus Systems" NIM; seat 1 "Quarry Software" QRY), their executives and
// a company of QRY.
class ShippedTextsTest : public worldtest::CorporationGameFixture {
protected:
    // The base fixture has to be up before seats, executives and companies are made. If the
    // strings fail to load, the assertion leaves SetUp early and GoogleTest skips the test body,
    // so the null pointers below are not used.
    void SetUp() override {
        CorporationGameFixture::SetUp();
        // The string tables are shared static state, so they are emptied before the shipped ones
        // are loaded and again in TearDown, which keeps them out of other tests.
        vrk::ge::util::StrMgr::clear();
        ASSERT_TRUE(test::loadShippedStrings());
        nim = seat(0, "NIM");
        nim->setName("Nimbus Systems");
        qry = seat(1, "QRY");
        qry->setName("Quarry Software");

        // The level 4 and the three history entries added below are the "level 4" and "3 deeds"
        // expected of the assassination headline.
        ashford = person("A. Ashford", 4);
        ashford->addTrait(vrk::ge::Executive::SMART);
        ashford->addTrait(vrk::ge::Executive::FRUGAL);
        // Seat 0 may see the first trait and not the second. News of a hire is expected to show
        // "Quick Study." with its full stop, so a hidden trait listed after it would fail the
        // test.
        for (const auto& t : ashford->getTraits()) t->setVisibleTo(0, t->getTraitNum() == vrk::ge::Executive::SMART);
        for (int i = 0; i < 3; ++i) ashford->getHistory()->addHistory(std::make_shared<HistoryObject>());
        garby = person("M. Garby", 5);
        // Given no traits here, so the headline about hiring this executive is expected to say
        // "None.".
        ralmere = person("D. Ralmere", 1);
        park = makeCompany({vrk::ge::CompanyConstants::PRODUCT}, "Quarry Park");
        // Seat 1 is QRY. The cases about a start-up's company pass seat 6 as the owner in the
        // headline and leave this owner as it is.
        park->setOwner(1);
    }
    void TearDown() override {
        vrk::ge::util::StrMgr::clear();
        CorporationGameFixture::TearDown();
    }

    // The whole display name goes into mLastName, initial included, and the tests expect it back
    // in that form. The people list keeps a reference to each executive made here for as long as
    // the fixture lives.
    std::shared_ptr<vrk::ge::Executive> person(const std::string& name, int32_t level) {
        auto e = makeExec(level);
        e->mLastName = name;
        people.push_back(e);
        return e;
    }
    // Expected amounts go through the session's own money format, so the tests follow its grouping
    // and sign without repeating them.
    static std::string money(int64_t amount) { return vrk::ge::util::MoneyFormat::forSession().format(amount); }
    static std::string ticker(int32_t seat) { return vrk::ge::WorldText::corpTicker(seat); }
    static std::string name(int32_t seat) { return vrk::ge::WorldText::corpName(seat); }
    // An entry filled as the screens fill it: one argument per placeholder given.
    static std::string fill(const std::string& table, int32_t id, const std::vector<std::string>& args) {
        const auto t = vrk::ge::util::StrMgr::getTable(table);
        // A missing table or entry gives a marker text instead of stopping the test. The expected
        // arguments are not found in it, so the case fails with the marker in its message.
        if (!t) return "NULL string: no table " + table;
        std::optional<std::string> text;
        // StrTbl takes one or two arguments directly and a larger number as a vector, so the size
        // picks the overload.
        switch (args.size()) {
            case 0: text = t->get(id); break;
            case 1: text = t->get(id, args[0]); break;
            case 2: text = t->get(id, args[0], args[1]); break;
            default: text = t->get(id, std::vector<vrk::ge::util::StrTbl::Arg>(args.begin(), args.end()));
        }
        return text.value_or("NULL string");
    }

    // Set in SetUp from the seats of the game; the fixture uses these pointers and does not delete
    // them.
    vrk::ge::Corporation* nim = nullptr;
    vrk::ge::Corporation* qry = nullptr;
    std::shared_ptr<vrk::ge::Executive> ashford, garby, ralmere;
    std::shared_ptr<vrk::ge::Company> park;
    std::vector<std::shared_ptr<vrk::ge::Executive>> people;
};

// Every kind of headline, with its fields as the code that publishes it sets them: its
// title names the corporations it is about, and its body shows every argument in its role.
TEST_F(ShippedTextsTest, EveryHeadlineTellsItsNews) {
    const int32_t ash = ashford->getID();
    const Arg nimName{Role::Name, "Nimbus Systems"}, qryName{Role::Name, "Quarry Software"};
    // Seat 6 lies beyond the six seats in play, 0 to 5, and its name is the one expected for
    // start-ups.
    const Arg nimTicker{Role::Name, "NIM"}, qryTicker{Role::Name, "QRY"}, startup{Role::Name, name(6)};
    const Arg ashName{Role::Name, "A. Ashford"}, garbyName{Role::Name, "M. Garby"},
        ralmereName{Role::Name, "D. Ralmere"};
    const Arg parkName{Role::Name, "Quarry Park"};
    struct NewsCase {
        std::string what;
        int32_t kind;
        // Sets the message's fields on a new headline. The same field means different things from
        // kind to kind, so each case fills them in the way its own kind reads them.
        std::function<void(Headline&)> fields;
        std::vector<int32_t> titleCorps;  // the seats the title names
        // The arguments that the body has to show. Several kinds print tickers in the body where
        // others print full names, and the lists follow that.
        std::vector<Arg> body;
        std::pair<std::string, std::string> actorFirst = {};  // in the body, and the title when it names both
    };
    const auto about = [&](int32_t src, int32_t dest = 0) {
        // The inner lambda copies its captures because it runs later, from the loop, when the
        // parameters of this call no longer exist.
        return [=](Headline& h) {
            h.mSrcCorpIdx = src;
            h.mDestCorpIdx = dest;
        };
    };
    // A verdict of NIM's suit: the damages that the defendant pays.
    const auto verdict = [&](int32_t defendant) {
        return [=](Headline& h) {
            about(0, defendant)(h);
            // mStockPct carries an amount of money in this kind of news, not a percentage, and is
            // expected back in the money format.
            h.mStockPct = 3100;
        };
    };
    // NIM's takeover, by A. Ashford, of a company of the seller at a minimum price of 4000:
    // the terms as the auction's outcome gives them, and a raider's saving of 270.
    const auto takeover = [&](int32_t seller, int32_t bid, int32_t terms, bool raider) {
        return [=](Headline& h) {
            about(0, seller)(h);
            // mIntParam1 is the bid and mStockPct the minimum price. The cases pass 0 as terms for
            // an offer that could not be refused, 1 for one accepted and 2 for a start-up, where
            // no prices are expected.
            h.mExecId = ash, h.mIntParam1 = bid, h.mIntParam2 = terms, h.mStockPct = 4000;
            h.mCondition = raider;
            // The saving is set for a raider alone; the other cases leave mNumTurns as the
            // constructor set it.
            if (raider) h.mNumTurns = 270;
        };
    };
    // Something that happened at Quarry Park, of the owner given: its owner, the company and
    // the departments hit.
    const auto atPark = [&](int32_t owner, int32_t hit = 0) {
        // The id is copied when the case is built, so the stored function does not reach back into
        // the fixture for the company. The owner is written to both corporation fields.
        return [=, id = park->getID()](Headline& h) {
            about(owner, owner)(h);
            h.mIntParam1 = id;
            h.mIntParam2 = hit;
        };
    };
    // A kind whose wording depends on its fields has one case per wording tested, such as the
    // three endings of a kidnapping chosen by mScandalType 0, 1 and 2. A kind without any case is
    // reported by the check after the loop.
    const NewsCase cases[] = {
        {"an assassination",
         Headline::EXEC_DEAD,
         [&](Headline& h) { h.mExecId = ash, h.mSrcCorpIdx = 0, h.mNumTurns = 7; },
         {0},
         {nimName, ashName, nimTicker, {Role::Rounds, "7"}, {Role::Level, "4"}, {Role::Count, "3", "deed"}}},
        {"a kidnapping",
         Headline::EXEC_KIDNAPPED,
         [&](Headline& h) { h.mExecId = ash, h.mSrcCorpIdx = 0; },
         {0},
         {nimName, ashName}},
        {"a kidnapping that ends with a release",
         Headline::KIDNAP_OVER,
         [&](Headline& h) { h.mExecId = ash, h.mSrcCorpIdx = 0, h.mStockPct = 3, h.mScandalType = 0; },
         {0},
         {nimName, ashName}},
        {"a kidnapping that ends with a return",
         Headline::KIDNAP_OVER,
         [&](Headline& h) { h.mExecId = ash, h.mSrcCorpIdx = 0, h.mStockPct = 3, h.mScandalType = 1; },
         {0},
         {nimName, ashName}},
        {"a kidnapping that ends with a death",
         Headline::KIDNAP_OVER,
         [&](Headline& h) { h.mExecId = ash, h.mSrcCorpIdx = 0, h.mStockPct = 3, h.mScandalType = 2; },
         {0},
         {nimName, ashName}},
        {"a promotion with a new trait",
         Headline::EXEC_PROMOTED,
         [&](Headline& h) {
             // Here mIntParam1 is the new level and mNumTurns the rounds.
             h.mExecId = ash, h.mSrcCorpIdx = 0, h.mNumTurns = 7, h.mIntParam1 = 4;
             // mCondition announces a new trait and mStockPct holds its number, which the body is
             // expected to show as "Raider". The plain promotion below leaves both unset and
             // expects no trait.
             h.mCondition = true, h.mStockPct = vrk::ge::Executive::ZORVANE;
         },
         {0},
         {nimName, ashName, {Role::Rounds, "7"}, {Role::Level, "4"}, {Role::Name, "Raider"}}},
        {"a promotion",
         Headline::EXEC_PROMOTED,
         [&](Headline& h) { h.mExecId = ash, h.mSrcCorpIdx = 0, h.mNumTurns = 7, h.mIntParam1 = 4; },
         {0},
         {nimName, ashName, {Role::Rounds, "7"}, {Role::Level, "4"}}},
        {"a rising stock",
         Headline::STOCK_UP,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mStockPct = 20; },
         {0},
         {nimName, {Role::Percent, "20%"}}},
        {"a falling stock",
         Headline::STOCK_DOWN,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mStockPct = 20; },
         {0},
         {nimName, {Role::Percent, "20%"}}},
        {"a corporation out of the game",
         Headline::CORP_DISSOLVED,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mExecId = ash; },
         {},
         {nimName, ashName}},
        {"a headquarters taken over",
         Headline::CORP_ABSORBED,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mDestCorpIdx = 1, h.mExecId = ash; },
         {},
         {nimName, qryName, nimTicker, qryTicker, ashName},
         {"Nimbus Systems", "Quarry Software"}},
        {"a new corporation",
         Headline::NEW_CORP,
         [&](Headline& h) { h.mExecId = ash, h.mSrcCorpIdx = 0; },
         {},
         {ashName, nimName},
         {"A. Ashford", "Nimbus Systems"}},
        {"the justice department arrives", Headline::JUSTICE_IN, about(8), {}, {}},
        {"the justice department leaves", Headline::JUSTICE_OUT, about(8), {}, {}},
        {"the mafia arrives", Headline::MAFIA_IN, about(9), {}, {}},
        {"the mafia leaves", Headline::MAFIA_OUT, about(9), {}, {}},
        {"the hackers arrive", Headline::PIRACY_IN, about(10), {}, {}},
        {"the hackers leave", Headline::PIRACY_OUT, about(10), {}, {}},
        {"a scandal too heavy to count, with charm and arrests",
         Headline::SCANDAL,
         [&](Headline& h) {
             // A weight of 974 is expected to read as "100%", so the percentage shown stops there.
             // The next case gives exactly 100, and the small scandal's 35 passes through
             // unchanged.
             h.mSrcCorpIdx = 0, h.mStockPct = 974, h.mExecId = ash;
             h.mCharming = "M. Garby, D. Ralmere";
             // The list arrives with a trailing ", " after the last name, while the expected
             // argument ends with the name itself.
             h.mArrested = "A. Ashford, K. Hartwell, ";
         },
         {0},
         {nimName,
          nimTicker,
          {Role::Percent, "100%"},
          {Role::Name, "M. Garby, D. Ralmere"},
          {Role::Name, "A. Ashford, K. Hartwell"}}},
        {"a scandal with arrests",
         Headline::SCANDAL,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mStockPct = 100, h.mExecId = ash, h.mArrested = "A. Ashford, "; },
         {0},
         {nimName, nimTicker, {Role::Percent, "100%"}, ashName}},
        {"a small scandal",
         Headline::SCANDAL,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mStockPct = 35; },
         {0},
         {nimName, nimTicker, {Role::Percent, "35%"}}},
        {"a suit thrown out with a countersuit",
         Headline::SUIT_THROWN_OUT,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mDestCorpIdx = 1, h.mCondition = true; },
         {0, 1},
         {nimTicker, qryTicker}},
        {"a suit thrown out", Headline::SUIT_THROWN_OUT, about(0, 1), {0, 1}, {nimTicker, qryTicker}},
        {"a judgement",
         Headline::SUIT_JUDGEMENT,
         verdict(1),
         {0, 1},
         {nimTicker, qryTicker, {Role::Money, money(3100)}}},
        {"a judgement against a start-up",
         Headline::SUIT_JUDGEMENT,
         verdict(6),
         {0, 6},
         {nimTicker, startup, {Role::Money, money(3100)}}},
        {"an injunction",
         Headline::SUIT_INJUNCTION,
         verdict(1),
         {0, 1},
         {nimTicker, qryTicker, {Role::Money, money(3100)}}},
        {"a severance",
         Headline::SUIT_SEVERANCE,
         verdict(1),
         {0, 1},
         {nimTicker, qryTicker, {Role::Money, money(3100)}}},
        {"a forced sale",
         Headline::BANKRUPTCY,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mExecId = ash, h.mIntParam1 = 6400; },
         {0},
         {nimName, {Role::Money, money(6400)}}},
        {"a takeover that could not be refused, by a raider",
         Headline::TAKEOVER,
         takeover(1, 9000, 0, true),
         {0},
         {nimName, qryName, {Role::Money, money(9000)}, {Role::Money, money(4000)}, ashName, {Role::Money, money(270)}},
         {"Nimbus Systems", "Quarry Software"}},
        {"a takeover accepted",
         Headline::TAKEOVER,
         takeover(1, 5000, 1, false),
         {0},
         {nimName, qryName, {Role::Money, money(5000)}, {Role::Money, money(4000)}},
         {"Nimbus Systems", "Quarry Software"}},
        {"a start-up taken over",
         Headline::TAKEOVER,
         takeover(6, 5000, 2, false),
         {0},
         {nimName, startup},
         {"Nimbus Systems", name(6)}},
        {"a release from prison",
         Headline::RELEASED_PRISON,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mExecId = ash; },
         {0},
         {ashName, nimName}},
        {"a hire",
         Headline::EXEC_HIRED,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mExecId = ash, h.mIntParam1 = garby->getID(); },
         {0},
         {nimName, ashName, garbyName, {Role::Name, "Quick Study."}}},
        {"a hire of whom nothing is known",
         Headline::EXEC_HIRED,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mExecId = ralmere->getID(), h.mIntParam1 = garby->getID(); },
         {0},
         {nimName, ralmereName, garbyName, {Role::Name, "None."}}},
        {"a firing",
         Headline::EXEC_FIRED,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mExecId = ash, h.mIntParam1 = garby->getID(); },
         {0},
         {nimName, ashName, garbyName},
         {"M. Garby", "A. Ashford"}},
        {"an executive lured away",
         Headline::EXEC_STOLEN,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mDestCorpIdx = 1, h.mExecId = ash, h.mIntParam1 = 2700; },
         {0, 1},
         {nimName, qryName, ashName, {Role::Amount, "2700"}}},
        {"a new chief",
         Headline::EXEC_REPLACED,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mExecId = ash; },
         {0},
         {nimName, ashName, {Role::Name, "Quick Study."}}},
        {"a suit filed",
         Headline::LAWSUIT_FILED,
         [&](Headline& h) {
             // The 6 squares of mIntParam2 are expected twice: as the count 6 and as 600 points,
             // which is 100 points a square. The 1300 of mIntParam1 is a number of points already.
             h.mSrcCorpIdx = 0, h.mDestCorpIdx = 1, h.mIntParam1 = 1300, h.mIntParam2 = 6;
             // Both fields hold legal points here, in spite of their names. The undecided suit
             // further down shows the same two numbers from mIntParam1 and mIntParam2.
             h.mStockPct = 1450, h.mNumTurns = 820;
         },
         {0, 1},
         {nimName,
          qryName,
          {Role::Points, "1300"},
          {Role::Count, "6", "square"},
          {Role::Points, "600"},
          {Role::Points, "1450"},
          {Role::Points, "820"}},
         {"Nimbus Systems", "Quarry Software"}},
        {"the justice department sues",
         Headline::JUSTICE_ATTACKS,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mDestCorpIdx = 0, h.mIntParam1 = 1150; },
         {0},
         {nimName, {Role::Points, "1150"}}},
        {"the mafia takes its cut",
         Headline::MAFIA_ATTACKS,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mIntParam1 = 1750; },
         {0},
         {nimName, {Role::Amount, "1750"}}},
        {"the hackers strike", Headline::PIRATE_ATTACKS, about(0), {0}, {nimName}},
        {"a deal", Headline::MAKE_DEAL, about(0, 1), {0, 1}, {nimName, qryName}},
        {"a deal broken by QRY",
         Headline::BREAK_DEAL,
         about(0, 1),
         {0, 1},
         {nimName, qryName},
         {"Quarry Software", "Nimbus Systems"}},
        {"a quiet round", Headline::NO_NEWS, about(0), {}, {}},
        {"a suit undecided",
         Headline::LAWSUIT_CONT,
         [&](Headline& h) { h.mSrcCorpIdx = 0, h.mDestCorpIdx = 1, h.mIntParam1 = 1450, h.mIntParam2 = 820; },
         {0, 1},
         {nimName, qryName, {Role::Points, "1450"}, {Role::Points, "820"}},
         {"Nimbus Systems", "Quarry Software"}},
        {"patents disputed",
         Headline::PATENT_DISP,
         about(0, 1),
         {0, 1},
         {nimName, qryName},
         {"Nimbus Systems", "Quarry Software"}},
        {"a company lost to the shrinking market", Headline::BUILDING_LOST, atPark(1), {1}, {qryName, parkName}},
        {"a firebombing",
         Headline::FIREBOMBED,
         atPark(1, 2),
         {1},
         {qryName, parkName, {Role::Count, "2", "department"}}},
        {"a sabotage", Headline::SABOTAGED, atPark(1), {1}, {qryName, parkName}},
        {"a data bomb", Headline::DATA_BOMBED, atPark(1), {1}, {qryName, parkName}},
        {"a virus", Headline::VIRUS_INFECTS, atPark(1), {1}, {qryName, parkName}},
        {"a virus spreading", Headline::VIRUS_SPREADS, atPark(1), {1}, {qryName, parkName}},
        {"a virus spreading among start-ups", Headline::VIRUS_SPREADS, atPark(6), {6}, {startup, parkName}},
    };
    // Indexed by kind, so the kinds have to be numbered from 0 up to NUM_KINDS - 1.
    std::vector<bool> seen(Headline::NUM_KINDS);
    for (const NewsCase& c : cases) {
        // A new headline for each case keeps the fields of one case from showing up in the next.
        Headline h(c.kind);
        c.fields(h);
        seen[static_cast<size_t>(c.kind)] = true;
        // The title has a short form with tickers and a full form with names. Both expected lists
        // come from the same seats, so a case states them once.
        std::vector<Arg> tickers, names;
        for (int32_t s : c.titleCorps) {
            tickers.push_back({Role::Name, ticker(s)});
            names.push_back({Role::Name, name(s)});
        }
        const std::string body = h.bodyToString(), title = h.titleToString(Headline::HEADLINE_FULL);
        expectReads(h.titleToString(Headline::HEADLINE_TICKER), tickers, c.what + ", ticker");
        expectReads(title, names, c.what + ", title");
        expectReads(body, c.body, c.what + ", body");
        // An empty first name means that the order is not checked.
        if (!c.actorFirst.first.empty()) {
            expectActorFirst(body, c.actorFirst.first, c.actorFirst.second, c.what + ", body");
            // The title's order is tested when it names two corporations. A takeover's title lists
            // the buyer alone, and the names in the firing case are people whom the title need not
            // mention.
            if (c.titleCorps.size() == 2) expectActorFirst(title, c.actorFirst.first, c.actorFirst.second, c.what);
        }
    }
    // Reports by number a kind that has no case above, for example one newly added to Headline.
    for (int32_t kind = 0; kind < Headline::NUM_KINDS; ++kind) EXPECT_TRUE(seen[static_cast<size_t>(kind)]) << kind;
}

// The executive's and the company's history sentence of every order kind: the names the
// record holds show, and a kind without a sentence of its own shows its order's name.
TEST_F(ShippedTextsTest, EveryHistorySentenceNamesWhatTheRecordHolds) {
    using OC = OrderConstants;
    // What a record shows: D the department of the order's own type, S of the source type,
    // T of the target type, C the company, E the target executive, V the executive whose
    // id is the value, K the target player's ticker, N its name, % the outcome, O the
    // order's name.
    struct HistoryCase {
        std::vector<int32_t> orders;
        // One letter per argument expected. In this table an empty company string means that the
        // company sentence is not asked for; it does not mean that the sentence takes no
        // arguments.
        std::string resume, company;
    };
    // Orders on one row expect the same arguments, though their sentences may differ. In the first
    // row the order number is itself a department type, which is why "D" looks up the department
    // by mOrderID.
    const HistoryCase cases[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, "D", "D"},
        {{OC::DOWNSIZE_DEPT, OC::TRANSFER_DEPT}, "S", "S"},
        {{OC::REPOSITION_COMP, OC::RELEASE_SOURCE, OC::BUILD_QA_LAB, OC::PATENT_RULING}, "C", ""},
        {{OC::RESTRUCTURE_CORP, OC::DUE_DILIGENCE, OC::POISON_PILL, OC::RESEARCH_LAWSUIT, OC::SUE, OC::LEGAL_SCRUTINY,
          OC::CLEAR_SCRUTINY, OC::CHANGE_PASSWORDS, OC::SECURE_PASSWORDS, OC::VIRUS_SCAN, OC::SCOPE,
          OC::DESTROY_FIREWALL},
         "C",
         "O"},
        {{OC::FIREWALL, OC::LOCKOUT}, "C", ""},
        {{OC::MOVE_EXEC, OC::EXEC_TRAINING, OC::FIRE_EXEC}, "E", "O"},
        {{OC::SWAP_EXECS}, "VE", "O"},
        {{OC::HIRE_OUTSIDE_FIRM}, "K", ""},
        {{OC::ACQUIRE_COMPANY, OC::RESEARCH_DEFENSE}, "K", "O"},
        {{OC::STEAL_EXEC}, "KE", "O"},
        {{OC::HIRE_PROSPECT}, "EC", "E"},
        {{OC::LEGAL_DEFENSE}, "N", "O"},
        {{OC::SECURITY_FORCE, OC::BODYGUARDS, OC::LOCKDOWN, OC::FIREBOMB, OC::CASE, OC::INFILTRATE_COMP}, "C%", "O"},
        {{OC::PURGE, OC::INFILTRATE_GRD}, "C%", ""},
        {{OC::SABOTAGE, OC::THEFT}, "TC%", "O"},
        {{OC::BLACKMAIL, OC::BRIBE_EXEC, OC::ASSASSINATE, OC::KIDNAP_EXEC, OC::FRAME_EXEC, OC::INVESTIGATE}, "E%", "O"},
        {{OC::DATA_RUN, OC::DATA_BOMB}, "TC", "O"},
        {{OC::BUILD_NEW_COMPANY, OC::CORPORATE_PR, OC::AD_CAMPAIGN, OC::CREATE_IDEA, OC::FIND_PROSPECT,
          OC::BUY_BACK_STOCK, OC::ESTABLISH_PATENT, OC::DISPUTE_PATENT, OC::LEAK_EVIDENCE, OC::NETWORK_FIREWALL},
         "O",
         "O"},
    };
    // Relies on the department names having consecutive ids in the order of the types: type 0
    // gives the entry DEPT_PRODUCT itself, type 2 the second one after it.
    const auto dept = [](int32_t type) { return vrk::ge::WorldText::defaultEntry(StringID::DEPT_PRODUCT + type); };
    // Turns the letters into arguments, asks the record for the sentence of the given mode and
    // checks it. With no letters the sentence still has to read clean.
    const auto check = [&](const HistoryObject& h, int32_t mode, const std::string& shows, const std::string& what) {
        std::vector<Arg> args;
        for (char c : shows) {
            // The names are fixed because the records below are filled with the same people,
            // company and seats. A letter without a case would add no argument, so a new letter
            // needs an entry here.
            switch (c) {
                case 'D': args.push_back({Role::Dept, dept(h.mOrderID)}); break;
                case 'S': args.push_back({Role::Dept, dept(h.mSrcDeptType)}); break;
                case 'T': args.push_back({Role::Dept, dept(h.mDestDeptType)}); break;
                case 'C': args.push_back({Role::Name, "Quarry Park"}); break;
                case 'E': args.push_back({Role::Name, "A. Ashford"}); break;
                case 'V': args.push_back({Role::Name, "M. Garby"}); break;
                case 'K': args.push_back({Role::Name, "QRY"}); break;
                case 'N': args.push_back({Role::Name, "Quarry Software"}); break;
                // The loop stores 15 as the value, and the sentence is expected to show it with
                // its sign.
                case '%': args.push_back({Role::Percent, "+15%"}); break;
                case 'O': args.push_back({Role::Name, vrk::ge::Order::getOrderName(h.mOrderID)}); break;
            }
        }
        const std::string text = h.toString(mode);
        expectReads(text, args, what);
        // The outcome has to close the sentence in parentheses, with no full stop after it.
        if (shows.find('%') != std::string::npos) EXPECT_TRUE(endsWithWord(text, "(+15%)")) << text;
    };
    std::vector<bool> seen(OC::NUM_ORDERS);
    for (const HistoryCase& c : cases) {
        for (int32_t order : c.orders) {
            seen[static_cast<size_t>(order)] = true;
            HistoryObject h;
            // The record stores the order in an int8_t, so an order number has to fit into that
            // type.
            h.mOrderID = static_cast<int8_t>(order);
            h.mSrcPlayer = 0;
            h.mDestPlayer = 1;
            // The source and target types differ, as the two players do, so a sentence that takes
            // the wrong one fails.
            h.setSrcDeptType(vrk::ge::CompanyConstants::LEGAL);
            h.setDestDeptType(vrk::ge::CompanyConstants::SECURITY);
            h.setDestExecID(ashford->getID());
            h.setDestCompID(park->getID());
            // A swap keeps the second executive's id in the value, which "V" checks as "M. Garby".
            // The other orders get 15, which rows with "%" expect as "+15%".
            h.mValue = order == OC::SWAP_EXECS ? garby->getID() : 15;
            const std::string what = "order " + std::to_string(order);
            check(h, HistoryObject::STRING_EXEC_RESUME, c.resume, what + ", resume");
            if (!c.company.empty()) check(h, HistoryObject::STRING_COMPANY, c.company, what + ", company");
        }
    }
    // SIMPLE_VIRUS is exempt because its sentence depends on the value; the block below covers it.
    for (int32_t order = 0; order < OC::NUM_ORDERS; ++order)
        if (order != OC::SIMPLE_VIRUS) EXPECT_TRUE(seen[static_cast<size_t>(order)]) << order;

    // The variants chosen by the record's value and flags.
    HistoryObject h;
    // The same record serves for the virus and the firewall checks, so the company set here stays
    // in place for both.
    h.setDestCompID(park->getID());
    h.mOrderID = OC::SIMPLE_VIRUS;
    // The value selects the virus sentence here. The resume has to name the company, while the
    // company's own sentence is asked merely to read clean.
    for (int32_t kind = 0; kind < 3; ++kind) {
        h.mValue = kind;
        check(h, HistoryObject::STRING_EXEC_RESUME, "C", "virus " + std::to_string(kind));
        check(h, HistoryObject::STRING_COMPANY, "", "virus " + std::to_string(kind));
    }
    h.mOrderID = OC::FIREWALL;
    // The bits of the counter give the seven combinations with at least one flag set: 5, for
    // example, sets mBoolean1 and mBoolean3 and leaves mBoolean2 off. The company sentence, left
    // out of the table above for this order, is checked here.
    for (int32_t flags = 1; flags < 8; ++flags) {
        h.mBoolean1 = flags & 1, h.mBoolean2 = flags & 2, h.mBoolean3 = flags & 4;
        check(h, HistoryObject::STRING_EXEC_RESUME, "C", "firewall " + std::to_string(flags));
        check(h, HistoryObject::STRING_COMPANY, "", "firewall " + std::to_string(flags));
    }
    // A new record is used so that no company id or flags from the checks above carry over.
    HistoryObject founded;
    founded.mOrderID = OC::CORP_FOUNDED;
    check(founded, HistoryObject::STRING_COMPANY, "", "a corporation founded");
}

// The other entries that take arguments, filled as the screens fill them: deal captions,
// round lines, the game-over title, the version, a player leaving, the auction's
// instruction, the set-up's reminder, the trait help and the order help.
TEST_F(ShippedTextsTest, EveryOtherEntryWithArgumentsTakesThemAsGiven) {
    using vrk::ge::DiplomacyObject;
    DiplomacyObject* deal = makeDeal(0, 1);
    for (int32_t stage :
         {DiplomacyObject::INITIAL_OFFER, DiplomacyObject::COUNTER, DiplomacyObject::NOT_NOW, DiplomacyObject::NEVER}) {
        // The agreement value selects the caption. The deal itself stays the same, so the four
        // captions are expected to show the same tickers.
        deal->mAgreeValue = static_cast<int16_t>(stage);
        expectReads(deal->offerToString(), {{Role::Name, deal->getTickers()}}, "deal stage " + std::to_string(stage));
    }
    expectReads(vrk::ge::WorldText::defaultEntry(StringID::OFFER_TO, {name(1)}), {{Role::Name, name(1)}},
                "deal editor");

    struct EntryCase {
        // Name of the table to look in. An id has meaning within its own table alone, so the two
        // belong together.
        std::string table;
        int32_t id;
        // Passed in placeholder order, already as text.
        std::vector<std::string> args;
        // Lists what has to be visible and in which role. It is kept apart from args because an
        // argument alone does not tell how it should read.
        std::vector<Arg> shows;
        bool sentence = true;  // false for a caption that begins with the game's own name
    };
    const std::string player = "Ann";
    // The total in "12 of 20" is an Amount and not a Rounds, so a text that put " rounds" right
    // after the 20 would fail. The purge order's description gets a formatted amount, so it has to
    // supply no "$" of its own.
    const std::vector<EntryCase> cases = {
        {"string", StringID::ROUND, {"12"}, {{Role::Round, "12"}}},
        {"string", StringID::TURN_BLAH, {"12"}, {{Role::Round, "12"}}},
        {"string", StringID::TURN_BLAH_OF_BLAH, {"12", "20"}, {{Role::Round, "12"}, {Role::Amount, "20"}}},
        {"string", StringID::BLAH_WINS, {player}, {{Role::Name, player}}},
        {"string",
         StringID::VERSION,
         {vrk::ge::SessionMgr::VERSION_STRING},
         {{Role::Amount, vrk::ge::SessionMgr::VERSION_STRING}},
         false},
        {"string", StringID::CLIENT_VOLUNTARY, {player}, {{Role::Name, player}}},
        {"string", StringID::CLIENT_ERROR, {player}, {{Role::Name, player}}},
        {"string", StringID::CREATOR_VOLUNTARY, {player}, {{Role::Name, player}}},
        {"string", StringID::CREATOR_ERROR, {player}, {{Role::Name, player}}},
        {"string",
         StringID::BID_INSTRUCTION_OFFER_TITLE,
         {name(1), "Quarry Park"},
         {{Role::Name, name(1)}, {Role::Name, "Quarry Park"}}},
        {"Order",
         vrk::ge::id::IdIndex::orderDescription(OrderConstants::PURGE),
         {money(10000)},
         {{Role::Money, money(10000)}}},
    };
    // One and two test the singular and the plural. The word is looked up by number and passed in
    // as the second argument, and the unit "department" matches either form.
    for (int32_t n : {1, 2}) {
        const std::string word = vrk::ge::util::StrMgr::get(StringID::DEPARTMENT, n).value_or("");
        expectReads(fill("Shell", vrk::ge::id::ShellID::ERR_NOT_FINISHED_SETTING_UP, {std::to_string(n), word}),
                    {{Role::Count, std::to_string(n), "department"}}, "set-up reminder");
    }
    for (const EntryCase& c : cases)
        expectReads(fill(c.table, c.id, c.args), c.shows, c.table + " entry " + std::to_string(c.id), c.sentence);

    // A trait's help shows the executive's value of it exactly when there is one.
    const auto traits = vrk::ge::util::StrMgr::getTable(vrk::ge::Executive::TRAITS_TABLE);
    // The loop below reads through this pointer, so a missing table has to end the test here.
    ASSERT_NE(traits, nullptr);
    // Set before the values are read, so that a value which goes by level is taken at level 3.
    ashford->setLevel(3);
    // Goes through the trait numbers in full, not just the two that this executive was given, so
    // the help of traits without a value is read as well.
    for (int32_t t = 0; t < vrk::ge::Trait::NUM_TRAITS; ++t) {
        const std::string value = std::to_string(ashford->getTraitValue(t));
        const std::string text = traits->get(t + vrk::ge::gui::MFD::TRAIT_HELP_OFFSET, value).value_or("");
        // A value of "0" expects no argument, so this call checks just that the text reads clean.
        // The comparison below then looks for a shown 0.
        const std::vector<Arg> shows = value == "0" ? std::vector<Arg>{} : std::vector<Arg>{{Role::Amount, value}};
        expectReads(text, shows, "trait help " + std::to_string(t));
        // Filling an entry that has no placeholder changes nothing, so the text with the argument
        // has to equal the text without it. A difference means that the 0 went into the sentence.
        if (value == "0")
            EXPECT_EQ(traits->get(t + vrk::ge::gui::MFD::TRAIT_HELP_OFFSET).value_or(""), text)
                << "trait " << t << " shows a value of 0";
    }
}

}  // namespace
