/*
 * Pins the byte layout of the small world records (players, viruses, firewalls, traits, lawsuits
 * and evidence) and their rules of visibility. One table pairs a way to make each record with its
 * expected hex and a check of the record read back. The round-trip test runs the whole row, while
 * the truncation test uses just the hex and cuts it short. Further tests feed visibility arrays of
 * a wrong shape and follow how flaws become visible, so a change to a field's order or width shows
 * up here first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "support/Bytes.h"
#include "vrk/ge/Evidence.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/Virus.h"

using iotest::LogCapture;
using vrk::ge::Evidence;
using vrk::ge::Firewall;
using vrk::ge::Lawsuit;
using vrk::ge::Player;
using vrk::ge::Trait;
using vrk::ge::Virus;
using worldtest::Bytes;

namespace {

// Turns records into hex text and back through the registry's serial manager, so that a failed
// comparison prints bytes a reader can line up with the table.
class WorldRecordsTest : public worldtest::RegistryFixture {
protected:
    // The typed form (code and body) of a record.
    std::string enc(platform::Object& record) {
        // The cast to a reference throws when the record is not serialisable. A failed write gives
        // "none", which equals no hex in the table, so the comparison fails without touching
        // missing bytes.
        auto bytes = serial().writeToByteArray(dynamic_cast<vrk::ge::io::VRKSerial&>(record));
        return bytes ? test::hexOf(*bytes) : "none";
    }
    platform::Value dec(const std::string& hex) { return serial().readFromByteArray(test::bytesOf(hex)); }
};

// One row of the table: hex is both what the made record must write and what is read back, so it
// has to be the complete record, type code included.
struct RoundTrip {
    const char* name;
    // A function instead of a finished record, so that the object is made inside the running test.
    // A row that calls init() registers its object, which needs the registry to be set up.
    std::function<std::shared_ptr<platform::Object>()> make;
    const char* hex;
    // Checks the record read back (beyond writing the same bytes again).
    std::function<void(const platform::Value&)> check;
};

// In the hex, the first two bytes are the type code and numbers stand with their high byte first.
// A visibility array has a two-byte element type (00 02), a two-byte length (00 06) and then one
// byte for each seat.
std::vector<RoundTrip> roundTrips() {
    return {
        {"player",
         [] {
             auto p = std::make_shared<Player>();
             p->setID(12);
             // A string is written as a two-byte length and its characters: "Ann" becomes 00 03 41
             // 6E 6E. The score of -5 further on becomes FF FF FF FB.
             p->mName = "Ann";
             p->mUniversalName = "host:1";
             p->mIndex = 2;
             p->mScore = -5;
             p->mIsAI = true;
             p->mIsDisconnected = true;
             return p;
         },
         "00 6E 00 00 00 0C 00 03 41 6E 6E 00 06 68 6F 73 74 3A 31 00 00 00 02 FF FF FF FB 01 00",
         [](const platform::Value& v) {
             auto p = v.as<Player>();
             EXPECT_EQ(p->getID(), 12);
             EXPECT_EQ(p->toString(), "Ann : -5");
             EXPECT_FALSE(p->mIsDisconnected);  // never written
         }},
        {"player after init",
         [] {
             // A player that was only initialised has no index yet, written as FF FF FF FF, and
             // its empty name and universal name are two zero lengths.
             auto p = std::make_shared<Player>();
             p->init();  // registers: id 0
             return p;
         },
         "00 6E 00 00 00 00 00 00 00 00 FF FF FF FF 00 00 00 00 00 00",
         [](const platform::Value& v) { EXPECT_EQ(v.as<Player>()->toString(), " : 0"); }},
        {"virus",
         [] {
             auto v = std::make_shared<Virus>();
             // The kind takes a single byte (02), while the two strengths take four bytes each: 40
             // is 00 00 00 28 and 60 is 00 00 00 3C.
             v->mType = Virus::REPLICATING;
             v->mStrength = 40;
             v->mBaseStrength = 60;
             return v;
         },
         "04 38 02 00 00 00 28 00 00 00 3C", [](const platform::Value& v) { EXPECT_EQ(v.as<Virus>()->mType, 2); }},
        {"virus kind beyond int8",
         [] {
             auto v = std::make_shared<Virus>();
             // Just the low byte of the kind is written. 200 is C8, and reading it as a signed
             // byte gives 200 - 256 = -56, so a kind above 127 does not come back as it was.
             v->mType = 200;
             return v;
         },
         "04 38 C8 00 00 00 00 00 00 00 00", [](const platform::Value& v) { EXPECT_EQ(v.as<Virus>()->mType, -56); }},
        {"firewall",
         [] {
             auto f = std::make_shared<Firewall>();
             // 300 needs more than one byte (01 2C), which shows that the strength is written as a
             // full int. The two shields follow it as 01 and 00.
             f->mStrength = 300;
             f->mVirusShield = true;
             return f;
         },
         "04 EC 00 00 01 2C 01 00",
         [](const platform::Value& v) {
             EXPECT_EQ(v.as<Firewall>()->toString(), "\nFirewall: \n\n mStrength: 300\n mVirusShield: true\n mDamageShield: false\n\n");
         }},
        {"trait", [] { return std::make_shared<Trait>(Trait::WHIZ_KID); }, "04 2E 03 00 00 02 00 06 01 01 01 01 01 01",
         [](const platform::Value& v) { EXPECT_TRUE(v.as<Trait>()->isVisibleTo(5)); }},
        {"hidden flaw", [] { return std::make_shared<Trait>(Trait::FRAUD); }, "04 2E 10 00 00 02 00 06 00 00 00 00 00 00",
         [](const platform::Value& v) { EXPECT_TRUE(v.as<Trait>()->isFlaw()); }},
        {"no trait",
         [] {
             // A trait without a kind is written as FF and is visible to nobody, so its six seats
             // are all 00.
             auto t = std::make_shared<Trait>();
             t->init();
             return t;
         },
         "04 2E FF 00 00 02 00 06 00 00 00 00 00 00",
         [](const platform::Value& v) { EXPECT_EQ(v.as<Trait>()->getTraitNum(), Trait::NO_TRAIT); }},
        {"lawsuit filed this round",
         [] {
             auto s = std::make_shared<Lawsuit>();
             // 99 is 00 00 00 63 and 1000 is 00 00 03 E8; the turns in progress come last and are
             // still 0 in the round of filing.
             s->mTargetCompany = 99;
             s->mResearchPts = 1000;
             s->mInProgress = true;
             return s;
         },
         "04 CE 00 00 00 63 00 00 03 E8 01 00 00 00 00",
         [](const platform::Value& v) {
             EXPECT_TRUE(v.as<Lawsuit>()->mInProgress);
             EXPECT_EQ(v.as<Lawsuit>()->mTurnsInProgress, 0);
         }},
        {"evidence",
         [] {
             auto e = std::make_shared<Evidence>();
             // The perpetrator is left unset and appears as FF. Victim and crime are single bytes
             // (03 and 2C), whereas location, hush money and turn are ints.
             e->mVictim = 3;
             e->mLocation = 17;
             e->mCrime = 44;
             e->mHushMoney = 50;
             e->mSuccess = true;
             e->mTurnNum = 7;
             // Seat 3 is the fourth flag, so the six flags read 00 00 00 01 00 00.
             e->setVisibleTo(3);
             return e;
         },
         "04 24 FF 03 00 00 00 11 2C 00 00 00 32 01 00 00 00 07 00 02 00 06 00 00 00 01 00 00",
         [](const platform::Value& v) {
             auto e = v.as<Evidence>();
             EXPECT_EQ(e->mPerpetrator, -1);
             EXPECT_TRUE(e->isVisibleTo(3));
             EXPECT_FALSE(e->isVisibleTo(2));
         }},
        {"evidence as constructed", [] { return std::make_shared<Evidence>(); },
         "04 24 FF FF FF FF FF FF FF 00 00 00 00 00 FF FF FF FF 00 02 00 06 00 00 00 00 00 00",
         [](const platform::Value& v) {
             EXPECT_EQ(v.as<Evidence>()->toString(),
                       "Evidence:\n\n mPerpetrator: -1\n mVictim: -1\n mLocation: -1\n mCrime: -1\n mHushMoney: 0\n"
                       " mSuccess: false\n mTurnNum: -1\n");
         }},
    };
}

// Writing is compared before and after reading. The second write catches a field that is read
// wrongly or dropped, even when the row's own check does not look at it.
TEST_F(WorldRecordsTest, RecordsRoundTripWithTheirLayoutAndTypeCode) {
    for (const RoundTrip& c : roundTrips()) {
        SCOPED_TRACE(c.name);
        auto record = c.make();
        EXPECT_EQ(enc(*record), c.hex);
        const platform::Value back = dec(c.hex);
        // This has to stop the test, since the lines below use the object inside the value.
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.asObject()->className(), record->className());
        EXPECT_EQ(enc(*back.asObject()), c.hex);
        c.check(back);
    }
}

TEST_F(WorldRecordsTest, ATruncatedRecordIsAReportedError) {
    for (const RoundTrip& c : roundTrips()) {
        const Bytes whole = test::bytesOf(c.hex);
        // The cuts leave the type code alone, half the record, and all but its last byte. For the
        // 11 bytes of a virus that is 2, 5 and 10.
        for (size_t cut : {size_t{2}, whole.size() / 2, whole.size() - 1}) {
            SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(cut));
            LogCapture log;
            EXPECT_TRUE(serial().readFromByteArray(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut))).isNull());
            EXPECT_NE(log.text().find("Exception"), std::string::npos);
        }
    }
}

// The length must be exactly six and the elements must be booleans. The third record has the right
// length but int elements, and is refused as well.
TEST_F(WorldRecordsTest, AVisibilityArrayOfAnotherLengthFailsTheRecord) {
    const char* bad[] = {
        "04 2E 03 00 00 02 00 07 01 01 01 01 01 01 01",                               // trait, seven seats
        "04 2E 03 00 00 02 00 00",                                                    // trait, none
        "04 2E 03 00 00 16 00 06 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01",  // ints
        "04 24 FF 03 00 00 00 11 2C 00 00 00 32 01 00 00 00 07 00 02 00 05 00 00 00 01 00",  // evidence, five
    };
    for (const char* hex : bad) {
        LogCapture log;
        EXPECT_TRUE(dec(hex).isNull()) << hex;
    }
}

// Asked on a trait object, isFlaw() depends on whether the trait has leaked; the static isFlaw()
// goes by the kind alone. Showing a flaw to one seat reveals it there, and setLeaked() reveals it
// to all six seats and ends its being a flaw.
TEST_F(WorldRecordsTest, FlawsStayHiddenUntilTheyLeak) {
    Trait flaw(Trait::FELONIOUS);
    EXPECT_TRUE(flaw.isFlaw());
    EXPECT_TRUE(Trait::isFlaw(Trait::FRAUD));
    EXPECT_FALSE(Trait::isFlaw(Trait::GREEDY));
    for (int p = 0; p < 6; ++p) EXPECT_FALSE(flaw.isVisibleTo(p));
    flaw.setVisibleTo(2, true);
    EXPECT_TRUE(flaw.isVisibleTo(2));
    flaw.setLeaked();
    EXPECT_FALSE(flaw.isFlaw());
    for (int p = 0; p < 6; ++p) EXPECT_TRUE(flaw.isVisibleTo(p));

    Trait tight(Trait::TIGHT);
    EXPECT_FALSE(tight.isFlaw());
    tight.setVisibleTo(6, false);  // outside the seats: ignored
    // Asking about a seat outside the range answers false instead of throwing, even for a trait
    // that is openly visible.
    EXPECT_FALSE(tight.isVisibleTo(-1));
    EXPECT_TRUE(tight.isVisibleTo(0));

    Evidence e;
    // Marking the same seat twice changes nothing, so the mark is a setting and not a toggle.
    e.setVisibleTo(3);
    e.setVisibleTo(3);
    EXPECT_TRUE(e.isVisibleTo(3));
    EXPECT_FALSE(e.isVisibleTo(4));
    // Evidence is stricter than Trait: a seat past the last one throws here, where the trait above
    // ignored it.
    EXPECT_THROW(e.setVisibleTo(6), platform::IndexOutOfBoundsException);
}

}  // namespace
