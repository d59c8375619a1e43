/*
 * Checks HistoryObject, the record of one order: how it is filled from an order id or an Order,
 * its byte layout, and the sentences made from it. The first fixture serves the record itself; the
 * one derived from it adds people, a company and record(), which fills the fields the sentences
 * read. Sentences are compared as echoes of the form S, text number and two arguments. The last
 * test gathers those echoes first and then swaps in the project's own texts, so both passes must
 * build the same records.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "TextFixture.h"
#include "support/Bytes.h"
#include "support/Golden.h"
#include "support/SerialFixture.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/gui/ResourceSources.h"

using vrk::ge::HistoryObject;
using vrk::ge::Order;
using vrk::ge::OrderConstants;
using vrk::ge::io::VRKDataInputStream;
using vrk::ge::io::VRKDataOutputStream;

namespace {

class HistoryObjectTest : public worldtest::TextFixture {
protected:
    worldtest::Bytes recordBytes(HistoryObject& h) {
        return bytesOf([&](VRKDataOutputStream& out) { h.write(out); });
    }
};

TEST_F(HistoryObjectTest, LayerFollowsTheOrderId) {
    // The cases sit on the edges of the id ranges: 0 to 30 and 77 give layer 0; 31 to 39, 69 and
    // 73 to 75 give 1; 40 to 56, 72 and 76 give 2; 57 to 67, 70 and 71 give 3.
    struct Case {
        int32_t id, layer;
    } cases[] = {{0, 0},   {30, 0},  {77, 0},  {31, 1},  {39, 1},  {69, 1},  {73, 1},  {74, 1},  {75, 1},
                 {40, 2},  {56, 2},  {72, 2},  {76, 2},  {57, 3},  {67, 3},  {70, 3},  {71, 3},
                 // kept: SELL_COMPANY and ids outside the catalogue
                 {68, 2},  {-1, 2},  {78, 2},  {127, 2}};
    for (const auto& c : cases) {
        HistoryObject h;
        // The layer passed in counts only where the id decides none. Id 0 turns SECURITY_LAYER
        // into 0, while 68 keeps it and reports 2.
        h.init(c.id, OrderConstants::SECURITY_LAYER, -1);
        EXPECT_EQ(h.getLayer(), c.layer) << c.id;
        EXPECT_TRUE(h.isLayer(c.layer));
        EXPECT_EQ(h.getRound(), 0);
        EXPECT_EQ(h.getStatus(), HistoryObject::ACTIVE);
        HistoryObject g;
        // This form of init takes no layer, so an id that decides none leaves the -1 of a new
        // record.
        g.init(c.id, 5, -1, true, true, 0);
        EXPECT_EQ(g.getLayer(), c.id == 68 || c.id < 0 || c.id > 77 ? -1 : c.layer) << c.id;
    }
}

TEST_F(HistoryObjectTest, OrderAndRecordLinkBothWaysAndTheTargetNameIsCopied) {
    auto acme = company("Acme", 2);
    auto order = std::make_shared<Order>(Order::SABOTAGE);
    order->mExecId = 77;
    order->mTargetCompId = acme->getID();
    auto h = std::make_shared<HistoryObject>();
    // Set beforehand to show that init overwrites it: the 4 must be gone afterwards, although the
    // company's name has been taken over.
    h->mDestPlayer = 4;
    ASSERT_TRUE(h->init(order));
    EXPECT_EQ(h->getOrder(), order);
    EXPECT_EQ(order->getHistoryObject(), h);
    EXPECT_EQ(h->mOrderID, Order::SABOTAGE);
    EXPECT_EQ(h->mSrcExecID, 77);
    EXPECT_EQ(h->mDestCompID, acme->getID());
    EXPECT_EQ(h->mDestCompName, std::optional<std::string>("Acme"));
    EXPECT_EQ(h->mDestPlayer, -1) << "reset after the name was copied";
    EXPECT_TRUE(h->isVisibleToExec() && h->isVisibleToCompany());
    EXPECT_EQ(h->mDuration, 1);
    // isContinued() changes the record, as it uses up one step of the duration per call. Starting
    // from 1 it answers true once and then false, so a second call made just to look again gets
    // another answer.
    EXPECT_TRUE(h->isContinued());
    EXPECT_FALSE(h->isContinued());

    HistoryObject fresh;
    EXPECT_FALSE(fresh.isContinued());
    // A new record starts with duration 0; the call above answered false and still counted down to
    // -1.
    EXPECT_EQ(fresh.mDuration, -1);
}

TEST_F(HistoryObjectTest, ACompanyLinkToAnythingButACompanyCountsAsNone) {
    auto acme = company("Acme", 1);
    auto stranger = std::make_shared<vrk::ge::Player>();
    // The registry is given a bare pointer, so the shared pointer above has to stay alive while
    // the id is looked up.
    registry().addObject(stranger.get());
    HistoryObject h;
    h.setDestCompID(acme->getID());
    const int8_t skin = h.mDestCompSkin;
    // None of the three leads to a company: no id, an id with nothing behind it, and the id of a
    // player. The new id is stored regardless, while name and skin stay those of Acme, so after
    // such a call id and name no longer belong together.
    for (int32_t id : {-1, 31999, stranger->getID()}) {
        h.setDestCompID(id);
        EXPECT_EQ(h.mDestCompID, id);
        EXPECT_EQ(h.mDestCompName, std::optional<std::string>("Acme"));
        EXPECT_EQ(h.mDestCompSkin, skin);
    }
    // The field is assigned directly because the dump has to cope with a bad id that no setter has
    // checked. It prints the id and says that the company is null, where a bad executive id makes
    // the whole dump fail.
    h.mSrcCompanyID = static_cast<int16_t>(stranger->getID());
    EXPECT_NE(h.toString().find(", mSrcCompanyID: " + std::to_string(stranger->getID()) + ", company is null"),
              std::string::npos)
        << h.toString();
}

TEST_F(HistoryObjectTest, RecordLayoutAndRoundTrip) {
    HistoryObject fresh;
    // A new record takes 25 + 11 bytes of fixed fields, 2 for the length of the empty name and 1
    // for the skin, 39 in all. The run of FF shows that the fields from round to cost start at -1.
    EXPECT_EQ(test::hexOf(recordBytes(fresh)),
              "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"  // 25: round .. cost
              " 00 00 00 00 FF FF 00 00 00 00 03"                                          // 11: duration .. status
              " 00 00 00");                                                                // name "", skin 0

    HistoryObject h;
    h.mRound = 7, h.mLayer = 2, h.mOrderID = 47, h.mSrcPlayer = 1, h.mSrcExecID = 300, h.mSrcCompanyID = 301;
    h.mSrcDeptType = 7, h.mDestPlayer = 6, h.mDestExecID = 302, h.mDestCompID = 303, h.mDestDeptType = 0;
    h.mValue = -20, h.mCost = 1500, h.mDuration = 1, h.mBoolean2 = true, h.mDestTileX = 9, h.mDestTileY = 11;
    h.mVisibleToExec = true, h.mSuccess = -1, h.mStatus = HistoryObject::ARCHIVE, h.mDestCompName = "Acme";
    h.mDestCompSkin = 3;
    const auto bytes = recordBytes(h);
    // The fixed part stays at 36 bytes; then come the 2-byte length, the 4 letters of Acme and the
    // skin, 43 in all. Only the name makes the size vary.
    EXPECT_EQ(bytes.size(), 36u + 2 + 4 + 1);
    HistoryObject back;
    ASSERT_TRUE(readFrom(bytes, [&](VRKDataInputStream& in) { back.read(in); }));
    EXPECT_EQ(recordBytes(back), bytes);
    EXPECT_EQ(back.mDestCompName, std::optional<std::string>("Acme"));
    EXPECT_EQ(back.getOrder(), nullptr);

    // As a value of the serializer, and cut short.
    iotest::LogCapture quiet;
    const auto typed = bytesOf([&](VRKDataOutputStream& out) { serial().writeToStream(out, h); });
    EXPECT_EQ(test::hexOf(worldtest::Bytes(typed.begin(), typed.begin() + 2)), "04 4C");
    // Dropping 3 bytes removes the skin and the last two letters of the name. The throw turns a
    // null result into a failure as well, so the check holds whether the serializer throws or
    // returns nothing.
    EXPECT_FALSE(readFrom(worldtest::Bytes(typed.begin(), typed.end() - 3), [&](VRKDataInputStream& in) {
        if (serial().readFromStream(in).isNull()) throw std::runtime_error("nothing read");
    }));
}

TEST_F(HistoryObjectTest, PercentSuffixAndVisibility) {
    HistoryObject h;
    // Both 0 and -1 give no suffix, since -1 is also what a record without a value holds. A real
    // change of minus one percent therefore can't be shown, while -5 gives (-5%).
    for (auto [value, text] : {std::pair{0, ""}, {-1, ""}, {12, " (+12%)"}, {-5, " (-5%)"}}) {
        h.mValue = value;
        EXPECT_EQ(h.getPercentIncrease(), text) << value;
    }
    // Visibility depends on who looks. With the local seat at 2, a theft by player 2 is shown and
    // one by player 3 is not.
    setLocalSeat(2);
    struct Case {
        int32_t id, srcPlayer;
        bool shown;
    } cases[] = {{Order::THEFT, 2, true},         {Order::THEFT, 3, false},    {Order::SCOPE, 3, false},
                 {Order::DUE_DILIGENCE, 2, true}, {OrderConstants::WIN_LAWSUIT, 2, false},
                 {OrderConstants::LOSE_LAWSUIT, 2, false}, {Order::SUE, 3, true}, {99, 3, true}};
    // The lawsuit results stay hidden even from the player they belong to, SUE is shown for
    // another player's record, and so is 99, which lies outside the catalogue.
    for (const auto& c : cases) {
        h.mOrderID = static_cast<int8_t>(c.id);
        h.mSrcPlayer = static_cast<int8_t>(c.srcPlayer);
        EXPECT_EQ(h.showHistory(), c.shown) << c.id;
    }
}

// ---- Texts --------------------------------------------------------------------------------

class HistoryTextTest : public HistoryObjectTest {
protected:
    void SetUp() override {
        HistoryObjectTest::SetUp();
        ann = exec("Ann");
        bob = exec("Bob");
        acme = company("Acme", 0);
    }
    // A record of the order id with every field a sentence may read.
    HistoryObject record(int32_t id) {
        // Bob is the target executive and Acme the target company, with departments 3 and 7 as
        // source and target. Since these differ, an echo reveals which field a sentence took its
        // argument from.
        HistoryObject h;
        h.init(id, 5, acme->getID(), true, true, 0);
        h.mSrcDeptType = 3;
        h.mDestDeptType = 7;
        h.mDestExecID = static_cast<int16_t>(bob->getID());
        h.mDestPlayer = 6;
        // The meaning of mValue depends on the order: an executive's id for SWAP_EXECS, the virus
        // kind for SIMPLE_VIRUS, and otherwise a number that sentences with a suffix show as
        // (+10%).
        h.mValue = id == Order::SWAP_EXECS ? ann->getID() : id == Order::SIMPLE_VIRUS ? 1 : 10;
        return h;
    }
    std::shared_ptr<vrk::ge::Executive> ann, bob;
    std::shared_ptr<vrk::ge::Company> acme;
};

TEST_F(HistoryTextTest, SentenceAndArgumentsOfEveryOrderId) {
    auto orderName = [](int32_t id) { return "O" + std::to_string(id); };
    // Expected text in the two executive modes. In the echo, null stands for a second argument
    // that was not given. Ids without a sentence fall to the default and show the order's name, as
    // 68 does with O68.
    auto exec = [&](int32_t id) -> std::string {
        const std::string pct = " (+10%)";
        switch (id) {
            case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8:
                return "S164:Dept" + std::to_string(id) + ":null";
            case 10: return "S165:Dept3:null";
            case 11: return "S166:Dept3:null";
            case 12: return "S167:Acme:null";
            case 16: return "S168:Acme:null";
            case 17: return "S169:Acme:null";
            case 18: return "S170:Bob:null";
            case 19: return "S171:Bob:null";
            case 20: return "S172:Acme:null";
            case 21: return "S173:Ann:Bob";
            case 22: return "S174:Startup:null";
            case 24: return "S175:Bob:Acme";
            case 25: return "S176:Startup:Bob";
            case 26: return "S177:Bob:null";
            case 27: return "S178:Acme:null";
            case 29: return "S179:Acme:null";
            case 30: return "S180:Startup:null";
            case 31: return "S181:Acme:null";
            case 32: return "S182:Acme:null";
            case 33: return "S183:Startup:null";
            case 34: return "S184:Acme:null";
            case 35: return "S185:Acme:null";
            case 36: return "S186:Startup:null";
            case 39: return "S187:Acme:null";
            case 40: case 41: case 42: case 43: case 45: case 46: case 49: case 51:
                // Text numbers run parallel to the ids from 40 to 55, so 40 gives S188 and 55
                // gives S203. Inserting a text into that stretch of the table would shift the
                // later ones.
                return "S" + std::to_string(id + 148) + ":Acme:null" + pct;
            case 44: case 47: return "S" + std::to_string(id + 148) + ":Dept7:Acme" + pct;
            case 48: case 50: case 52: case 53: case 54: case 55:
                return "S" + std::to_string(id + 148) + ":Bob:null" + pct;
            case 57: return "S204:Acme:null";
            case 59: case 60: case 61: case 62: return "S" + std::to_string(id + 150) + ":Acme:null";
            case 63: return "S213:Dept7:Acme";
            case 64: return "S214:Dept7:Acme";
            case 65: return "S216:Acme:null";
            case 66: return "S218:Acme:null";
            case 67: return "S219:Acme:null";
            default: return orderName(id);
        }
    };
    // Expected text in the company mode, which has fewer sentences. Where the echo keeps %0 and
    // %1, the sentence was fetched without arguments, so its text must not contain placeholders.
    auto company = [&](int32_t id) -> std::string {
        switch (id) {
            case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8:
                return "S220:Dept" + std::to_string(id) + ":null";
            case 10: return "S221:Dept3:null";
            case 11: return "S222:Dept3:null";
            case 12: return "S223:%0:%1";
            case 16: return "S224:%0:%1";
            case 17: return "S225:%0:%1";
            case 22: return "S226:%0:%1";
            case 24: return "S227:Bob:null";
            case 39: return "S228:%0:%1";
            case 43: return "S229:%0:%1";
            case 49: return "S230:%0:%1";
            case 57: return "S231:%0:%1";
            case 65: return "S237:%0:%1";
            case 66: return "S239:%0:%1";
            case 77: return "S240:%0:%1";
            default: return orderName(id);
        }
    };
    iotest::LogCapture log;
    // The loop runs past both ends of the catalogue, where the order's name has to serve too.
    for (int32_t id = -1; id <= 80; ++id) {
        const HistoryObject h = record(id);
        EXPECT_EQ(h.toString(HistoryObject::STRING_EXEC_RESUME), exec(id)) << id;
        EXPECT_EQ(h.toString(HistoryObject::STRING_EXEC_SUMMARY), exec(id)) << id;
        EXPECT_EQ(h.toString(HistoryObject::STRING_COMPANY), company(id)) << id;
    }
    EXPECT_EQ(log.text(), "") << "no sentence failed";
}

TEST_F(HistoryTextTest, FirewallFlagsChooseTheFirstMatchingSentence) {
    // A decoy wins over the other two flags, virus with damage has its own sentence, and only then
    // do the single flags count. The company text lies 27 above the executive one, for instance
    // 208 and 235.
    struct Case {
        bool decoy, virus, damage;
        int32_t execSentence, companySentence;
    } cases[] = {{true, true, true, 205, 232},    {true, false, false, 205, 232}, {false, true, true, 208, 235},
                 {false, true, false, 206, 233},  {false, false, true, 207, 234}, {false, false, false, 204, 231}};
    for (const auto& c : cases) {
        HistoryObject h = record(Order::FIREWALL);
        h.mBoolean1 = c.decoy, h.mBoolean2 = c.virus, h.mBoolean3 = c.damage;
        EXPECT_EQ(h.toString(HistoryObject::STRING_EXEC_RESUME), "S" + std::to_string(c.execSentence) + ":Acme:null");
        EXPECT_EQ(h.toString(HistoryObject::STRING_COMPANY), "S" + std::to_string(c.companySentence) + ":%0:%1");
    }
}

TEST_F(HistoryTextTest, AVirusKindOutsideTheThreeIsToldByTheOrderName) {
    // Kinds 0, 1 and 2 map to S215 to S217 for the executive and S236 to S238 for the company.
    // Kind 1 is missing here because record() already uses it.
    for (auto [kind, exec, comp] : {std::tuple{0, "S215:Acme:null", "S236:%0:%1"}, {2, "S217:Acme:null", "S238:%0:%1"},
                                    {3, "O65", "O65"}, {-1, "O65", "O65"}}) {
        HistoryObject h = record(Order::SIMPLE_VIRUS);
        h.mValue = kind;
        EXPECT_EQ(h.toString(HistoryObject::STRING_EXEC_RESUME), exec) << kind;
        EXPECT_EQ(h.toString(HistoryObject::STRING_COMPANY), comp) << kind;
    }
}

TEST_F(HistoryTextTest, ASentenceThatCannotBeBuiltFallsBackAndIsLogged) {
    for (int32_t target : {31999, static_cast<int32_t>(acme->getID())}) {  // nothing, a company
        HistoryObject h = record(Order::HIRE_PROSPECT);
        h.mDestExecID = static_cast<int16_t>(target);
        iotest::LogCapture log;
        // The two modes fall back differently: the résumé shows the order's name, while the
        // company text becomes an error string with mode and order id. Both failures are logged
        // once, with the same two numbers in the line.
        EXPECT_EQ(h.toString(HistoryObject::STRING_EXEC_RESUME), "O24");
        EXPECT_EQ(h.toString(HistoryObject::STRING_COMPANY), "error:3:24");
        EXPECT_EQ(log.count("HistoryObject:error:1:24:"), 1) << log.text();
        EXPECT_EQ(log.count("HistoryObject:error:3:24:"), 1) << log.text();
    }
    HistoryObject h = record(Order::SUE);
    // A mode outside the known ones yields a fixed text, whatever the record holds.
    EXPECT_EQ(h.toString(7), "<Exception in toString>");
    EXPECT_EQ(h.toString(-1), "<Exception in toString>");
}

TEST_F(HistoryTextTest, FieldDump) {
    HistoryObject fresh;
    // Fields still at -1, such as round and executive ids, leave no trace in the dump. Status,
    // duration and the two visibility flags appear even for a new record.
    EXPECT_EQ(fresh.toString(),
              "\nHistory:, mStatus: 3, mDuration: 0, mVisibleToExec: false, mVisibleToCompany: false");
    HistoryObject h = record(Order::THEFT);
    h.mSrcExecID = static_cast<int16_t>(ann->getID());
    h.mDestTileX = 4, h.mDestTileY = 5;
    EXPECT_EQ(h.toString(HistoryObject::STRING_DEFAULT),
              "\nHistory: mRound: 0, mLayer: 2, mOrderID: 47, name: O47, mSrcExecID: " + std::to_string(ann->getID()) +
                  ", name: Ann, mSrcDeptType: Dept3, mDestPlayer: 6, mDestExecID: " + std::to_string(bob->getID()) +
                  ", name: Bob, mDestCompID: " + std::to_string(acme->getID()) +
                  ", name: Acme, mDestDeptType: Dept7, mValue: 10, mStatus: 3, mDuration: 1, mDestTile: 4, 5"
                  ", mVisibleToExec: true, mVisibleToCompany: true");
    // An executive id that names a company is a failure of the dump.
    h.mDestExecID = static_cast<int16_t>(acme->getID());
    EXPECT_EQ(h.toString(), "<Exception in toString>");
}

// The project's own history sentences, put in the echoing table in place of their echoes:
// each sentence shows every argument its record gives it, leaves no placeholder behind, and
// keeps the crime's percent suffix at its end.
TEST_F(HistoryTextTest, TheAuthoredSentencesShowEveryArgumentTheyAreGiven) {
    using vrk::ge::id::StringID;
    std::vector<std::string> texts;
    // The default texts fill the places outside the history range, so department, order and other
    // names keep working after the table is replaced.
    for (int32_t i = 0; i < 400; ++i) texts.push_back(defaultText(i));
    std::ifstream file(test::testsPath("../assets/resources/strings/history.txt"));
    ASSERT_TRUE(file) << "the history sentences' source";
    // The raw string needs its own delimiter because the pattern contains a closing bracket
    // followed by a quote, which would end a plain raw string too early. Comments and blank lines
    // don't match and are skipped.
    const std::regex entry(R"re(^([A-Z0-9_]+) +"(.*)"$)re");
    int32_t authored = 0;
    for (std::string line; std::getline(file, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, entry)) continue;
        const int32_t id = vrk::ge::gui::ResourceSources::idOf("StringID", m[1].str());
        // The range check comes before the write, as the id is used directly as an index into
        // texts.
        if (id < StringID::HIST_EXEC_BUILD_DEPT || id > StringID::HIST_CORP_FOUNDED) continue;
        texts[id] = m[2].str();
        ++authored;
    }
    EXPECT_EQ(authored, StringID::HIST_CORP_FOUNDED - StringID::HIST_EXEC_BUILD_DEPT + 1);
    // No indefinite article stands right before an argument: "a" or "an" depends on the
    // name's first sound ("Admin", "Acquisitions", "Product"), which the sentence can't know.
    const std::regex articleBeforeArgument(R"((^|[^A-Za-z])[Aa]n? %[0-9])");
    // The pattern finds an article as a separate word, such as "built a %0". A word that merely
    // ends in a, as in "via %0", passes because a letter stands before it.
    for (int32_t id = StringID::HIST_EXEC_BUILD_DEPT; id <= StringID::HIST_CORP_FOUNDED; ++id)
        EXPECT_FALSE(std::regex_search(texts[id], articleBeforeArgument)) << texts[id];

    // The echo "S<id>:<arg>:<arg>[ suffix]" of each record's sentence, then its text.
    struct Told {
        int32_t id, mode;
        std::vector<std::string> args;
        std::string suffix;
    };
    std::vector<Told> told;
    // For id 44 in an executive mode the echo S192:Dept7:Acme (+10%) splits into 192, Dept7, Acme
    // and the suffix with its leading space. The third group stops at a blank, so the suffix can't
    // end up in the argument.
    const std::regex echo(R"(^S(\d+):([^:]*):([^ ]*)( \(.*\))?$)");
    for (int32_t id = -1; id <= 80; ++id) {
        for (int32_t mode : {HistoryObject::STRING_EXEC_RESUME, HistoryObject::STRING_COMPANY}) {
            const std::string text = record(id).toString(mode);
            std::smatch m;
            // An order name such as O68 has no text number and is left out, since no history
            // sentence was used for it.
            if (!std::regex_match(text, m, echo)) continue;
            Told t{id, mode, {}, m[4].str()};
            // Placeholders and null mark arguments that were never supplied, so the finished
            // sentence can't be expected to show them.
            for (int32_t a : {2, 3})
                if (m[a] != "null" && m[a] != "%0" && m[a] != "%1") t.args.push_back(m[a].str());
            told.push_back(t);
        }
    }
    // Guards against a loop that passes because it collected nothing. By the tables of the
    // sentence test above, 58 executive and 23 company sentences qualify, 81 in total.
    ASSERT_GT(told.size(), 60u);

    auto def = std::make_shared<vrk::ge::util::StrTbl>("string");
    for (const std::string& t : texts) def->add(t);
    // This has to follow the gathering loop: once the real texts are in place, no sentence matches
    // the echo pattern and told would stay empty.
    vrk::ge::util::StrMgr::addTable("string", def);
    for (const Told& t : told) {
        const std::string text = record(t.id).toString(t.mode);
        SCOPED_TRACE(std::to_string(t.id) + " mode " + std::to_string(t.mode) + ": " + text);
        // A match here would mean that the text is still the echo and the replacement table did
        // not take effect.
        EXPECT_FALSE(std::regex_match(text, echo));
        for (const std::string& a : t.args) EXPECT_NE(text.find(a), std::string::npos) << a;
        EXPECT_FALSE(std::regex_search(text, std::regex("%[0-9]")));
        if (!t.suffix.empty()) {
            // The length is checked first because the subtraction below is unsigned: with a text
            // shorter than the suffix it would wrap round and substr would throw.
            ASSERT_GE(text.size(), t.suffix.size());
            EXPECT_EQ(text.substr(text.size() - t.suffix.size()), t.suffix);
        }
    }
}

}  // namespace
