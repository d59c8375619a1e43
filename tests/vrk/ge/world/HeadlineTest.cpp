/*
 * Checks the text and the stored form of Headline. The fixture puts two executives and a company
 * into the world, and full() fills a headline so that its kind finds the parameters it prints. The
 * tests then change single fields, render the headline, and compare an echo of text numbers and
 * arguments. A kind's title echoes as D plus the kind and its body as D plus the kind plus 42, so
 * MAKE_DEAL gives D31 and D73.
 */
#include <gtest/gtest.h>

#include <memory>
#include <cstdio>
#include <string>

#include "TextFixture.h"
#include "support/Bytes.h"
#include "support/SerialFixture.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/WorldText.h"
#include "vrk/ge/id/GameColor.h"

using vrk::ge::Headline;
using vrk::ge::io::VRKDataInputStream;
using vrk::ge::io::VRKDataOutputStream;

namespace {

class HeadlineTest : public worldtest::TextFixture {
protected:
    void SetUp() override {
        TextFixture::SetUp();
        ann = exec("Ann");
        // The level 3 and the two history records added below come back as the last two arguments
        // of the first body, D42(Justice|Ann|JUS|5|3|2), so changing either one here changes that
        // expectation.
        ann->setLevel(3);
        ann->getHistory()->addHistory(std::make_shared<vrk::ge::HistoryObject>());
        ann->getHistory()->addHistory(std::make_shared<vrk::ge::HistoryObject>());
        bob = exec("Bob");
        acme = company("Acme", 1);
    }
    // A headline of the kind with every parameter a body may read.
    Headline full(int32_t kind) const {
        Headline h(kind);
        h.mExecId = ann->getID();
        h.mStockPct = 12;
        h.mSrcCorpIdx = vrk::ge::QLZState::JUSTICE_DEPT;
        h.mDestCorpIdx = vrk::ge::QLZState::MAFIA;
        h.mScandalType = 1;
        h.mCondition = true;
        h.mCharming = "Charm";
        h.mArrested = "Cuffs";
        h.mNumTurns = 5;
        // This one field is an executive id for the hired and fired kinds, a company id from
        // BUILDING_LOST on, and a plain amount otherwise. The comparison relies on the order of
        // the kinds: one numbered after BUILDING_LOST receives the company id too.
        h.mIntParam1 = kind == Headline::EXEC_HIRED || kind == Headline::EXEC_FIRED ? bob->getID()
                       : kind >= Headline::BUILDING_LOST                            ? acme->getID()
                                                                                    : 1500;
        h.mIntParam2 = 7;
        return h;
    }
    // Gives the colour as the markup carries it, the ARGB word read as a signed 32-bit decimal.
    // With the top alpha bit set the number is negative; 0xFFFFFFFF, for example, would print as
    // -1.
    static std::string packed(int32_t skin) {
        return std::to_string(static_cast<int32_t>(vrk::ge::id::GameColor::get(skin).toARGB()));
    }
    std::shared_ptr<vrk::ge::Executive> ann, bob;
    std::shared_ptr<vrk::ge::Company> acme;
};

TEST_F(HeadlineTest, TitlesInTheThreeModes) {
    struct Case {
        int32_t kind;
        std::string tickers, names;
    } cases[] = {{Headline::STOCK_UP, "D4(JUS)", "D4(Justice)"},
                 {Headline::SUIT_JUDGEMENT, "D17(JUS|MAF)", "D17(Justice|Mafia)"},
                 {Headline::FIREBOMBED, "D37(MAF)", "D37(Mafia)"},
                 {Headline::NO_NEWS, "D33()", "D33()"}};
    // In the HTML title the white tag opens the text and returns after a coloured name, so that
    // the company's colour doesn't run on into the bar or the closing bracket.
    const std::string white = "<color 255 255 255>";
    const std::string alpha = "<color " + packed(8) + ">Justice" + white;
    const std::string beta = "<color " + packed(9) + ">Mafia" + white;
    const std::string html[] = {white + "D4(" + alpha + ")", white + "D17(" + alpha + "|" + beta + ")",
                                white + "D37(" + beta + ")", white + "D33()"};
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Headline h = full(cases[k].kind);
        EXPECT_EQ(cleanDialog(h.titleToString()), cases[k].tickers);
        EXPECT_EQ(cleanDialog(h.titleToString(Headline::HEADLINE_TICKER)), cases[k].tickers);
        EXPECT_EQ(cleanDialog(h.titleToString(Headline::HEADLINE_FULL)), cases[k].names);
        EXPECT_EQ(cleanDialog(h.titleToString(Headline::HEADLINE_FULL_HTML)), html[k]);
    }
    EXPECT_EQ(packed(8).front(), '-') << "a packed colour prints as a signed number";
}

TEST_F(HeadlineTest, TitlesOutOfRangeGiveAStandIn) {
    for (int32_t mode : {0, 1, 2}) {
        EXPECT_EQ(Headline(42).titleToString(mode), "headline 42");
        EXPECT_EQ(Headline(-1).titleToString(mode), "headline -1");
    }
    Headline h = full(Headline::MAKE_DEAL);
    h.mSrcCorpIdx = -3;
    h.mDestCorpIdx = -128;
    // The backslashes keep two question marks and a closing bracket from being taken for a
    // trigraph where the compiler still replaces them; the string itself holds plain question
    // marks.
    EXPECT_EQ(cleanDialog(h.titleToString(Headline::HEADLINE_TICKER)), "D31(?\?\?|?\?\?)");
    EXPECT_EQ(cleanDialog(h.bodyToString()), "D73(?\?\?|?\?\?)");
    EXPECT_EQ(Headline(42).bodyToString(), "headline id 42 has no text yet");
}

TEST_F(HeadlineTest, NamesAreEscapedInMarkupAndInsertedAsTyped) {
    // The justice department named like a player who types markup and placeholders.
    auto table = std::make_shared<vrk::ge::util::StrTbl>("string");
    // Entry 158 supplies the department's ticker and 161 its full name, as the expectations below
    // show. The other entries keep their default text, so Mafia and MAF still resolve.
    for (int32_t i = 0; i < 400; ++i) table->add(i == 158 ? "%0" : i == 161 ? "<color 0 0 0>%1" : defaultText(i));
    vrk::ge::util::StrMgr::addTable("string", table);
    Headline h = full(Headline::MAKE_DEAL);
    // The literal is split because a hex escape swallows the hex digits after it: unsplit, the c
    // of color would join B9. The percent sign is no hex digit, so %1 can follow directly.
    const std::string escaped = "\xE2\x80\xB9" "color 0 0 0\xE2\x80\xBA%1";
    // The %1 inside the first name survives although a second argument exists. If inserted text
    // were scanned again for placeholders, Mafia would appear there.
    EXPECT_EQ(cleanDialog(h.titleToString(Headline::HEADLINE_FULL)), "D31(<color 0 0 0>%1|Mafia)");
    EXPECT_EQ(cleanDialog(h.titleToString(Headline::HEADLINE_TICKER)), "D31(%0|MAF)");
    const std::string html = h.titleToString(Headline::HEADLINE_FULL_HTML);
    EXPECT_NE(html.find("<color " + packed(8) + ">" + escaped + "<color 255 255 255>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<color 0 0 0>"), std::string::npos);
    EXPECT_EQ(cleanDialog(h.bodyToString()), "D73(<color 0 0 0>%1|Mafia)");
    EXPECT_EQ(vrk::ge::WorldText::escapeMarkup("a<b>c"), "a\xE2\x80\xB9" "b\xE2\x80\xBA" "c");
}

TEST_F(HeadlineTest, BodyOfEveryKindWithItsArguments) {
    const std::string b = std::to_string(1500), bobName = "Bob";
    // The index is the kind, so the lines must stay in the order of the kind numbers.
    const std::string expected[] = {
        "D42(Justice|Ann|JUS|5|3|2)",
        "D43(Justice|Ann)",
        "D44(Justice|Ann|D89(Ann|Justice))",
        "D45(Justice|Ann|5|1500|D91(Justice|Ann|Trait12))",
        "D46(Justice|12%)",
        "D47(Justice|12%)",
        "D48(Justice|Ann)",
        "D49(Mafia|Justice|MAF|JUS|Ann)",
        "D50(Ann|Justice)",
        "D51()", "D52()", "D53()", "D54()", "D55()", "D56()",
        "D57(Justice|JUS|12%|D92(Justice|JUS|Charm)|D93(JUS|Cuffs))",
        "D58(JUS|MAF|D94(JUS|MAF))",
        "D59(JUS|MAF|$12)", "D60(JUS|MAF|$12)", "D61(JUS|MAF|$12)",
        "D62(Justice|$1,500)",
        "D63(Justice|Mafia|D87(Justice|Ann|$5))",
        "D64(Ann|Justice)",
        "D65(Justice|Ann|Bob|None.)",
        "D66(Justice|Ann|Bob)",
        "D67(Justice|Mafia|Ann|1500)",
        "D68(Justice|Ann|None.)",
        "D69(Justice|Mafia|1500|7|700|12|5)",
        "D70(Justice|1500)", "D71(Justice|1500)",
        "D72(Justice)",
        "D73(Justice|Mafia)", "D74(Justice|Mafia)",
        "D75()",
        "D76(Justice|Mafia|1500|7)",
        "D77(Justice|Mafia)",
        "D78(Mafia|Acme)",
        "D79(Mafia|Acme|7)",
        "D80(Mafia|Acme)", "D81(Mafia|Acme)", "D82(Mafia|Acme)", "D83(Mafia|Acme)",
    };
    // A kind added without a line above stops the build here, instead of letting the loop read
    // past the end of the array.
    static_assert(std::size(expected) == Headline::NUM_KINDS);
    for (int32_t kind = 0; kind < Headline::NUM_KINDS; ++kind)
        EXPECT_EQ(cleanDialog(full(kind).bodyToString()), expected[kind]) << kind;
}

TEST_F(HeadlineTest, SubSentencesFollowTheirConditions) {
    Headline h = full(Headline::KIDNAP_OVER);
    // Type 1, set by full(), adds D89 and type 0 adds D88. Type 3 adds nothing, and no empty
    // argument is left behind.
    h.mScandalType = 3;
    EXPECT_EQ(cleanDialog(h.bodyToString()), "D44(Justice|Ann)");
    h.mScandalType = 0;
    EXPECT_EQ(cleanDialog(h.bodyToString()), "D44(Justice|Ann|D88(Ann))");

    h = full(Headline::SCANDAL);
    h.mCharming.reset();
    EXPECT_EQ(cleanDialog(h.bodyToString()), "D57(Justice|JUS|12%|D93(JUS|Cuffs))");
    h.mArrested.reset();
    EXPECT_EQ(cleanDialog(h.bodyToString()), "D57(Justice|JUS|12%)");

    h = full(Headline::TAKEOVER);
    // mIntParam2 and mCondition together choose the extra sentences: 0 without the condition gives
    // D84, 2 with it gives D86 and D87, and the 7 from full() with it gives D87 alone.
    h.mIntParam2 = 0;
    h.mCondition = false;
    EXPECT_EQ(cleanDialog(h.bodyToString()), "D63(Justice|Mafia|D84(Justice|Mafia|$1,500|$12))");
    h.mIntParam2 = 2;
    h.mCondition = true;
    EXPECT_EQ(cleanDialog(h.bodyToString()), "D63(Justice|Mafia|D86(Justice)|D87(Justice|Ann|$5))");

    h = full(Headline::EXEC_PROMOTED);
    h.mCondition = false;
    EXPECT_EQ(cleanDialog(h.bodyToString()), "D45(Justice|Ann|5|1500)");

    h = full(Headline::BANKRUPTCY);
    h.mSrcCorpIdx = 6;
    // The minus sign goes before the currency sign, so -2500 reads -$2,500.
    h.mIntParam1 = -2500;
    EXPECT_EQ(cleanDialog(h.bodyToString()), "D62(Startup|-$2,500)");
}

TEST_F(HeadlineTest, ABodyThatCannotBeBuiltIsItsFailure) {
    Headline h = full(Headline::EXEC_DEAD);
    h.mExecId = acme->getID();  // not an executive
    const std::string body = h.bodyToString();
    // rfind with start 0 can match only at the front, which makes this a prefix test. The
    // exception's text becomes the body; it does not reach the caller.
    EXPECT_EQ(body.rfind("NullPointerException", 0), 0u) << body;
    h = full(Headline::SABOTAGED);
    h.mIntParam1 = ann->getID();  // not a company
    EXPECT_EQ(h.bodyToString().rfind("ClassCastException", 0), 0u);
}

TEST_F(HeadlineTest, RecordRoundTripKeepsMissingNames) {
    Headline h = full(Headline::SCANDAL);
    h.mCharming.reset();
    const auto bytes = bytesOf([&](VRKDataOutputStream& out) { h.write(out); });
    auto int32 = [](int32_t v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02X %02X %02X %02X", (v >> 24) & 0xff, (v >> 16) & 0xff, (v >> 8) & 0xff,
                      v & 0xff);
        return std::string(buf);
    };
    // In order: kind, executive id, percentage 12, the two company indices, scandal type,
    // condition, the missing name as length FF FF, Cuffs with length 5, turns, and the two int
    // parameters. A missing name thus differs from an empty one.
    EXPECT_EQ(test::hexOf(bytes), "0F " + int32(ann->getID()) +
                                      " 00 00 00 0C 08 09 01 01 FF FF 00 05 43 75 66 66 73 00 00 00 05 " + int32(1500) +
                                      " 00 00 00 07");
    Headline back;
    ASSERT_TRUE(readFrom(bytes, [&](VRKDataInputStream& in) { back.read(in); }));
    EXPECT_FALSE(back.mCharming.has_value());
    EXPECT_EQ(back.mArrested, std::optional<std::string>("Cuffs"));
    EXPECT_EQ(bytesOf([&](VRKDataOutputStream& out) { back.write(out); }), bytes);

    Headline cut;
    iotest::LogCapture log;
    // Twelve bytes are kind 1, executive id 4, percentage 4, and one each for the two indices and
    // the scandal type, so the read fails at the condition. Fields read before that keep their
    // values, which leaves the headline partly filled.
    EXPECT_FALSE(readFrom(worldtest::Bytes(bytes.begin(), bytes.begin() + 12), [&](VRKDataInputStream& in) { cut.read(in); }));
    EXPECT_EQ(cut.mEventId, Headline::SCANDAL);
    EXPECT_EQ(log.count("Headline:read() "), 1) << log.text();
}

}  // namespace
