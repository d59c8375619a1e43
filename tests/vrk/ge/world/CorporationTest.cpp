/*
 * These tests pin down the rules of a corporation: how it takes tickers, prices and difficulties,
 * how its lawsuits, debt and evidence add up, and what its saved record holds. Most of them build
 * a small world through the fixture, change it by setters and read the result back. The record
 * tests write to bytes and read into a new object, and links between objects are stored as ids
 * that are looked up in the registry afterwards. Such a read needs restoreObjectLinks() once the
 * objects named by the ids are registered. The last tests place executives and departments to
 * check sums worked out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CorporationFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Evidence.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

using vrk::ge::Corporation;
using vrk::ge::Company;
using vrk::ge::CompanyConstants;
using vrk::ge::DiplomacyObject;
using vrk::ge::Evidence;
using vrk::ge::Executive;
using vrk::ge::HistoryObject;
using vrk::ge::Lawsuit;
using vrk::ge::TraitConstants;
using worldtest::Bytes;

namespace {

// Adds a builder for lawsuits to the shared fixture, so that a test can start with a suit in a
// chosen state instead of playing the rounds that lead to it.
class CorporationTest : public worldtest::CorporationFixture {
protected:
    // Sets the fields directly and gives the suit to no corporation; addLawsuit() does that. The
    // points, the progress flag and the number of turns are independent here, so a test can
    // combine them freely.
    static std::shared_ptr<Lawsuit> suit(int32_t target, int32_t pts, bool inProgress, int32_t turns) {
        auto s = std::make_shared<Lawsuit>();
        s->mTargetCompany = target;
        s->mResearchPts = pts;
        s->mInProgress = inProgress;
        s->mTurnsInProgress = turns;
        return s;
    }
};

// A ticker that is too long is refused whole, not shortened: the corporation keeps the "ABC" it
// got from makeCorp(). The limit is five UTF-16 units, whatever the number of UTF-8 bytes.
TEST_F(CorporationTest, TickerCountsSixteenBitUnits) {
    struct Case {
        std::string ticker;
        bool stored;
    };
    // The clef's literal ends before "CD" because a hex escape takes in every hex digit that
    // follows, and C and D are hex digits. Joined, they would become part of the last escape.
    const Case cases[] = {
        {"ABCDE", true},
        {"ABCDEF", false},
        {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA9", true},  // five letters, ten bytes
        {"AB\xF0\x9D\x84\x9E" "CD", false},                  // a clef takes two units: six
        {"", true},
    };
    // A new corporation for each case makes "ABC" the known earlier value, so a refused ticker
    // cannot be confused with one left by the case before.
    for (const Case& c : cases) {
        const auto corp = makeCorp();
        corp->setTicker(c.ticker);
        EXPECT_EQ(corp->getTicker(), c.stored ? c.ticker : "ABC") << c.ticker;
    }
}

// checkTicker() needs no corporation, so the test runs without the fixture. It is stricter than
// setTicker(), which takes an empty ticker: here fewer than three units is a fault too. The
// character '#' counts as a blank although it prints. The string holding a NUL is built with an
// explicit length, since a plain literal would end at the NUL and arrive as "A".
TEST(CorporationTicker, APlayersTickerIsThreeToFiveCharactersThatShow) {
    using Fault = Corporation::TickerFault;
    struct Case {
        std::string ticker;
        Fault fault;
    };
    // The blank test comes before the length: "A B" is a blank, not a length fault.
    const Case cases[] = {
        {"ABC", Fault::NONE},
        {"\xC3\x84\xC3\x96\xC3\x9C", Fault::NONE},  // three letters, six bytes
        {"AB", Fault::LENGTH},
        {"ABCD", Fault::NONE},
        {"ABCDE", Fault::NONE},
        {"ABCDEF", Fault::LENGTH},
        {"ABCD\xF0\x9D\x84\x9E", Fault::LENGTH},  // five characters, six units
        {"", Fault::LENGTH},
        {"A\xF0\x9D\x84\x9E", Fault::NONE},  // lengths count 16-bit units: a clef takes two
        {"A B", Fault::BLANK},
        {"AB\t", Fault::BLANK},
        {std::string("A\0B", 3), Fault::BLANK},
        {"A\x7F" "B", Fault::BLANK},
        {"A\xC2\xA0" "B", Fault::BLANK},        // no-break space
        {"A\xE2\x80\x8B" "B", Fault::BLANK},   // zero-width space
        {"A#B", Fault::BLANK},
    };
    for (const Case& c : cases) EXPECT_EQ(Corporation::checkTicker(c.ticker), c.fault) << c.ticker;
}

// Blanks are dropped before the three units are counted, so "a b c d" gives "ABC". The result is a
// suggestion and may still fail checkTicker(): "Jo" gives two characters and a blank name gives
// none. Upper case reaches beyond ASCII, as the accented letter shows.
TEST(CorporationTicker, ANameSuggestsItsFirstThreeCharactersThatShowInUpperCase) {
    const std::pair<std::string, std::string> cases[] = {
        {"Nimbus Systems", "NIM"}, {"a b c d", "ABC"}, {"Jo", "JO"}, {"  \t", ""}, {"\xC3\xA9ta", "\xC3\xA9TA"},
        // A character of two units stays whole: it does not fit after two others.
        {"ab\xF0\x9D\x84\x9E", "AB"},
    };
    for (const auto& [name, ticker] : cases) EXPECT_EQ(Corporation::tickerFromName(name), ticker) << name;
}

TEST_F(CorporationTest, StockPriceAndDifficultyRules) {
    const auto corp = makeCorp();
    // setStockPrice() holds a price between 5 and 100, both included: 150 becomes 100 and -20
    // becomes 5.
    const std::pair<int32_t, int32_t> prices[] = {{150, 100}, {3, 5}, {-20, 5}, {40, 40}, {100, 100}, {5, 5}};
    for (const auto& [given, kept] : prices) {
        corp->setStockPrice(given);
        EXPECT_EQ(corp->getStockPrice(), kept) << given;
    }
    // forceStockPrice() goes past the lower bound that setStockPrice() keeps; the same 3 given
    // above was raised to 5.
    corp->forceStockPrice(3);
    EXPECT_EQ(corp->getStockPrice(), 3);

    // A difficulty outside 0 to 2 falls back to the middle value 1 and is not moved to the nearer
    // end: both 3 and -1 become 1.
    const std::pair<int32_t, int32_t> difficulties[] = {{0, 0}, {2, 2}, {3, 1}, {-1, 1}};
    for (const auto& [given, kept] : difficulties) {
        corp->setDifficulty(given);
        EXPECT_EQ(corp->getDifficulty(), kept) << given;
    }
}

// Every value is first moved away from its default, so a field that reset() forgets, or one that
// it clears by mistake, shows up below.
TEST_F(CorporationTest, ResetKeepsWhatTheRoundFlowOwns) {
    const auto corp = makeCorp();
    corp->setSkin(3);
    corp->setColor(4);
    corp->addToOutlay(700);
    corp->setIncome(300);
    corp->setExpenses(200);
    corp->setCeoId(42);
    // Party 6 and party 2 are marked alike, yet reset() treats them differently: the suit by party
    // 6 survives and that by party 2 is cleared.
    corp->setBeingSuedBy(6, true);
    corp->setBeingSuedBy(2, true);
    corp->setName("Zorvane");
    corp->setTicker("ZRV");
    // Moves the password on from its first value, so that the 1 expected after reset() proves that
    // it was set back.
    corp->changePassword();

    corp->reset();
    EXPECT_EQ(corp->getSkin(), 3);
    EXPECT_EQ(corp->getColor(), 4);
    EXPECT_EQ(corp->getOutlay(), 700);
    EXPECT_EQ(corp->getIncome(), 300);
    EXPECT_EQ(corp->getExpenses(), 200);
    EXPECT_EQ(corp->getCeoId(), 42);
    EXPECT_TRUE(corp->isBeingSuedBy(6));
    EXPECT_FALSE(corp->isBeingSuedBy(2));
    EXPECT_EQ(corp->getTicker(), "ABC");
    EXPECT_EQ(corp->getName(), "");
    EXPECT_EQ(corp->getPassword(), 1);
    EXPECT_EQ(corp->getIndex(), -1);
    EXPECT_EQ(corp->getDifficulty(), 1);
    EXPECT_FALSE(corp->hasBoredHackers());
}

// A suit is ready from 1000 points on, that value included, but not once it is in progress. The
// points can be read in either state.
TEST_F(CorporationTest, SuitIsReadyAtItsThreshold) {
    struct Case {
        int32_t pts;
        bool inProgress;
        bool ready;
    };
    const Case cases[] = {{999, false, false}, {1000, false, true}, {2500, false, true}, {1000, true, false}};
    for (const Case& c : cases) {
        const auto corp = makeCorp();
        corp->addLawsuit(suit(77, c.pts, c.inProgress, 0));
        EXPECT_EQ(corp->hasReadySuit(), c.ready) << c.pts << " in progress " << c.inProgress;
        EXPECT_EQ(corp->getPtsInSuit(77), c.pts);
    }
}

// One suit is held per target company. The second suit against company 10 is dropped, so its 900
// points neither replace the 400 nor add to them; 400 + 600 then reaches the threshold of 1000
// exactly. Points for a company without a suit are refused with false and create no suit.
TEST_F(CorporationTest, SuitTableKeepsTheFirstSuitAndCountsTrials) {
    const auto corp = makeCorp();
    corp->addLawsuit(suit(10, 400, false, 0));
    corp->addLawsuit(suit(10, 900, false, 0));  // a second suit against the same company
    EXPECT_EQ(corp->getPtsInSuit(10), 400);
    EXPECT_TRUE(corp->addPtsToSuit(10, 600));
    EXPECT_TRUE(corp->hasReadySuit());
    EXPECT_FALSE(corp->addPtsToSuit(11, 600));
    EXPECT_EQ(corp->getPtsInSuit(11), 0);
    EXPECT_EQ(corp->getSuitAgainst(11), nullptr);

    // The two trial queries differ on purpose-built input: both suits are in progress, so the
    // count is 2, but the list leaves out the one with zero turns and returns just the suit
    // against company 30.
    corp->addLawsuit(suit(20, 1000, true, 0));  // filed this round
    corp->addLawsuit(suit(30, 1000, true, 2));
    EXPECT_EQ(corp->getNumSuitsInTrial(), 2);
    const auto trials = corp->getSuitsInTrial();
    ASSERT_EQ(trials.size(), 1u);
    EXPECT_EQ(trials[0]->mTargetCompany, 30);
}

TEST_F(CorporationTest, DefenceAndBeingSuedByParty) {
    const auto corp = makeCorp();
    // Each party gets its own corporation, so that isBeingSued() must answer for that party alone
    // and not for a flag left by the other.
    for (int32_t party : {6, 7}) {
        const auto other = makeCorp();
        other->setBeingSuedBy(party, true);
        EXPECT_TRUE(other->isBeingSued()) << party;
    }
    // Points for a defence add up (40 + 2 = 42) and are kept apart by party, while setDefensePts()
    // replaces: 15 becomes 5.
    corp->addPtsToDefense(3, 40);
    corp->addPtsToDefense(3, 2);
    corp->addPtsToDefense(vrk::ge::QLZState::JUSTICE_DEPT, 15);
    EXPECT_EQ(corp->getDefensePts(3), 42);
    EXPECT_EQ(corp->getDefensePts(vrk::ge::QLZState::JUSTICE_DEPT), 15);
    corp->setDefensePts(vrk::ge::QLZState::JUSTICE_DEPT, 5);
    EXPECT_EQ(corp->getDefensePts(vrk::ge::QLZState::JUSTICE_DEPT), 5);
    corp->setBeingSuedBy(vrk::ge::QLZState::JUSTICE_DEPT, true);  // the calamity state answers for it
    for (int32_t party = 0; party < Corporation::NUM_PARTIES; ++party) EXPECT_FALSE(corp->isBeingSuedBy(party)) << party;
}

// A stolen password is a copy of the number at the time of the theft. Two changes take the owner
// from 1 to 3, while the thief still holds the 2 taken in between, so comparing the two numbers is
// enough to tell that the theft is out of date. Zero stands for nothing stolen.
TEST_F(CorporationTest, ChangingThePasswordStalesStolenOnes) {
    const auto corp = makeCorp();
    const auto thief = makeCorp();
    corp->changePassword();
    thief->setStolenPassword(0, corp->getPassword());
    corp->changePassword();
    EXPECT_EQ(corp->getPassword(), 3);
    EXPECT_NE(thief->getStolenPassword(0), corp->getPassword());
    EXPECT_EQ(thief->getStolenPassword(1), 0);
}

}  // namespace

// ---- The record -----------------------------------------------------------------------------

namespace {

// The setter would turn a bad difficulty into 1 before it could be written, so the test writes a
// good record and patches its bytes. Read back, 7 gives the debt limit of the table's upper end,
// 2500, and -3 that of its lower end, 10000.
TEST_F(CorporationTest, DifficultyOutsideTheDebtTableIsClampedWhenRead) {
    const auto corp = makeCorp();
    corp->setDifficulty(2);
    // A conspicuous position number makes the place of the difficulty easy to find: the marker
    // below is the difficulty 2, the int after it and this number, each in four bytes with the
    // highest first. If the order of these fields in the record changes, the search fails and the
    // assertion stops the test before any byte is patched.
    corp->setPositionNum(0x5A5A5A5A);
    Bytes record = bytesOf([&](auto& out) { corp->write(out); });
    const Bytes marker = {0, 0, 0, 2, 0, 0, 0, 0, 0x5A, 0x5A, 0x5A, 0x5A};
    const auto at = std::search(record.begin(), record.end(), marker.begin(), marker.end());
    ASSERT_NE(at, record.end());

    const std::pair<uint8_t, int32_t> cases[] = {{7, 2500}, {0xFD, 10000}, {1, 5000}};
    // All four bytes are written in each pass, since the record is shared between the cases: after
    // -3 the upper three bytes hold 0xFF and must be back at zero for the difficulty 1 that
    // follows.
    for (const auto& [difficulty, limit] : cases) {
        *(at + 3) = difficulty;
        *(at + 2) = *(at + 1) = *at = difficulty == 0xFD ? 0xFF : 0;  // -3 as a whole int
        auto copy = std::make_shared<Corporation>();
        ASSERT_TRUE(readFrom(record, [&](auto& in) { copy->read(in); }));
        EXPECT_EQ(copy->getMaxDebt(), limit) << int(difficulty);
    }
}

}  // namespace

// ---- Object links ----------------------------------------------------------------------------------

namespace {

// Ids, unlike pointers, can still be compared after a read has replaced the objects.
std::vector<int32_t> idsOf(const Corporation::CompanyList& list) {
    std::vector<int32_t> ids;
    for (const Company* c : list) ids.push_back(c->getID());
    return ids;
}

std::shared_ptr<HistoryObject> record(int16_t round, int8_t order) {
    auto h = std::make_shared<HistoryObject>();
    h->mRound = round;
    h->mOrderID = order;
    return h;
}

// Saves and reads back the whole registry, not one corporation, so links are resolved among
// objects that were read too. The two deals name corporation 0 once as the first side and once as
// the second; both must return to the slot of the other side.
TEST_F(CorporationTest, SavedGameKeepsCompanyOrderDealSlotsAndHistories) {
    const auto corp = makeCorp(0);
    Company* hq = join(*corp, {CompanyConstants::ADMIN, CompanyConstants::PRODUCT});
    Company* b = join(*corp, {CompanyConstants::PRODUCT}, hq);
    Company* c = join(*corp, {CompanyConstants::LEGAL}, hq);
    Company* d = join(*corp, {CompanyConstants::MARKETING}, b);
    DiplomacyObject* with2 = makeDeal(0, 2);
    DiplomacyObject* with5 = makeDeal(5, 0);
    corp->setProposalWith(2, with2, true);
    corp->setProposalWith(5, with5, true);
    corp->addLawsuit(suit(c->getID() + 1000, 300, false, 0));
    corp->addToExecSummary(record(3, 7));
    corp->addToExecSummary(record(3, 9));
    corp->getHistory()->addHistory(record(1, 2));
    const std::vector<int32_t> order = {hq->getID(), b->getID(), c->getID(), d->getID()};
    ASSERT_EQ(idsOf(corp->getCompVector()), order);
    // The read replaces the world, which frees the objects made here: keep their ids.
    const int32_t with2Id = with2->getID(), with5Id = with5->getID(), suedId = c->getID() + 1000;

    // Starts as true, so the assertion below passes only if bytesOf() reports success itself.
    bool failed = true;
    const Bytes first = bytesOf([](auto& out) { registry().write(out); }, &failed);
    ASSERT_FALSE(failed);
    ASSERT_TRUE(readFrom(first, [](auto& in) { registry().read(in); }));

    auto* copy = registry().getObjectAs<Corporation>(corp->getID());
    ASSERT_NE(copy, nullptr);
    // The shared pointer still keeps the old corporation alive, which makes this comparison of
    // addresses meaningful: the registry must hold a new object under the old id.
    ASSERT_NE(copy, corp.get());
    EXPECT_EQ(idsOf(copy->getCompVector()), order);
    EXPECT_EQ(copy->getCompVector()[0], registry().getObject(order[0]));  // the objects read
    ASSERT_NE(copy->getNetwork(), nullptr);
    // The network and the company list must lead to the same object; two copies of the
    // headquarters would drift apart with the next change.
    EXPECT_EQ(copy->getNetwork()->comp, copy->getCompVector()[0]);
    const auto deals = copy->getProposals();
    // Slots without a deal count as -1, so a deal that lands in a wrong slot fails twice, once
    // where it is and once where it is missing.
    for (int32_t p = 0; p < 6; ++p) {
        const int32_t expected = p == 2 ? with2Id : p == 5 ? with5Id : -1;
        EXPECT_EQ(deals[static_cast<size_t>(p)] ? deals[static_cast<size_t>(p)]->getID() : -1, expected) << p;
    }
    EXPECT_EQ(copy->getPtsInSuit(suedId), 300);
    ASSERT_EQ(copy->getExecutiveSummary()->getSize(), 2);
    EXPECT_EQ((*copy->getExecutiveSummary()->getVector())[1]->mOrderID, 9);
    ASSERT_EQ(copy->getHistory()->getSize(), 1);
    // The table of ids is needed just until the links are restored, and must be gone afterwards.
    EXPECT_FALSE(copy->hasObjectLinks());

    // Writing the world that was read must give the same bytes. This covers fields that have no
    // check of their own above, as long as the record holds them.
    const Bytes second = bytesOf([](auto& out) { registry().write(out); });
    EXPECT_EQ(first, second);
}

TEST_F(CorporationTest, LinksToObjectsThatAreGoneAreSkippedAndLogged) {
    const auto corp = makeCorp(0);
    Company* hq = join(*corp, {CompanyConstants::ADMIN});
    Company* gone = join(*corp, {CompanyConstants::PRODUCT}, hq);
    Company* kept = join(*corp, {CompanyConstants::LEGAL}, hq);
    DiplomacyObject* deal = makeDeal(0, 1);
    corp->setProposalWith(1, deal, true);

    // Builds the table of ids. With it in place write() stores ids, and the test can swap in a
    // list of its own under "COMPANIES" before writing.
    corp->saveObjectLinks();
    // A company id that names a department: an object of the wrong class.
    auto ids = std::make_shared<platform::IntArray>(4);
    ids->data() = {hq->getID(), gone->getID(), hq->getDeptAt(0)->getID(), kept->getID()};
    corp->getObjectLinkTable()->put(platform::Value("COMPANIES"), platform::Value(ids));
    const Bytes bytes = bytesOf([&](auto& out) { corp->write(out); });
    // The original is done with its table; the copy works from the one in the bytes.
    corp->clearObjectLinks();
    // Three links now lead nowhere: a company, the network's root node and the deal. They account
    // for the three messages counted below; the department's id, which is still registered,
    // accounts for the one about the class. The headquarters itself stays registered although its
    // node goes.
    registry().removeObject(gone->getID());
    registry().removeObject(hq->getNode()->getID());
    registry().removeObject(deal->getID());
    auto copy = std::make_shared<Corporation>();
    ASSERT_TRUE(readFrom(bytes, [&](auto& in) { copy->read(in); }));
    iotest::LogCapture log;
    copy->restoreObjectLinks();
    // The two bad ids in the middle are left out and the remaining companies move up in their old
    // order, without a gap.
    EXPECT_EQ(idsOf(copy->getCompVector()), (std::vector<int32_t>{hq->getID(), kept->getID()}));
    EXPECT_EQ(copy->getNetwork(), nullptr);
    EXPECT_EQ(copy->getProposals()[1], nullptr);
    EXPECT_FALSE(copy->hasObjectLinks());
    EXPECT_EQ(log.count("which is not registered; the link is skipped"), 3);
    EXPECT_EQ(log.count("of the wrong class"), 1);
}

// Without a call to saveObjectLinks() the record holds the companies and deals themselves, so the
// copy has them at once and no registry is consulted. The network is not part of such a record and
// stays null.
TEST_F(CorporationTest, RecordWithoutLinksCarriesCompaniesAndDealsInline) {
    const auto corp = makeCorp(0);
    Company* hq = join(*corp, {CompanyConstants::ADMIN});
    join(*corp, {CompanyConstants::PRODUCT}, hq);
    corp->setProposalWith(3, makeDeal(0, 3), true);
    bool failed = true;
    const Bytes bytes = bytesOf([&](auto& out) { corp->write(out); }, &failed);
    ASSERT_FALSE(failed);
    auto copy = std::make_shared<Corporation>();
    ASSERT_TRUE(readFrom(bytes, [&](auto& in) { copy->read(in); }));
    EXPECT_EQ(copy->getNetwork(), nullptr);
    ASSERT_EQ(copy->getNumCompanies(), 2);
    EXPECT_EQ(copy->getCompany(0)->getName(), "ABC HQ");
    ASSERT_NE(copy->getProposals()[3], nullptr);
    EXPECT_EQ(copy->getProposals()[3]->getID(), corp->getProposals()[3]->getID());
}

TEST_F(CorporationTest, MalformedRecordsAreRefused) {
    const auto corp = makeCorp(0);
    corp->saveObjectLinks();
    const Bytes good = bytesOf([&](auto& out) { corp->write(out); });
    corp->clearObjectLinks();
    // Every cut is refused, and so is a history count that the record cannot hold.
    for (size_t cut : {good.size() - 1, good.size() / 2, size_t{1}}) {
        auto copy = std::make_shared<Corporation>();
        Bytes shorter(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        iotest::LogCapture quiet;
        EXPECT_FALSE(readFrom(shorter, [&](auto& in) { copy->read(in); })) << cut;
    }
    Bytes huge = good;
    // 0x7F in the highest byte makes the count at least 2,130,706,432. That is still positive, so
    // a check for negative counts would let it through; it has to be compared with what the record
    // can hold. The place counted from the end holds as long as the histories are empty and come
    // last.
    huge[huge.size() - 8] = 0x7F;  // the executive summary's count
    auto copy = std::make_shared<Corporation>();
    iotest::LogCapture quiet;
    EXPECT_FALSE(readFrom(huge, [&](auto& in) { copy->read(in); }));
}

// ---- Evidence ----------------------------------------------------------------------------------------

std::shared_ptr<Evidence> evidence(int32_t weight, std::initializer_list<int32_t> seenBy) {
    auto e = std::make_shared<Evidence>();
    e->mHushMoney = weight;
    for (int32_t p : seenBy) e->setVisibleTo(p);
    return e;
}

// What one player sees is merged into a single record: the department's evidence and the known
// flaws of the executive. The percentage is the sum divided by ten: 450 gives 45, and the 400 seen
// by player 3 gives 40.
TEST_F(CorporationTest, EvidenceSumsWhatOnePlayerSeesIncludingFlaws) {
    const auto corp = makeCorp(0);
    Company* hq = join(*corp, {CompanyConstants::ADMIN, CompanyConstants::SECURITY});
    vrk::ge::Dept* security = hq->getDeptAt(1);
    security->mEvidence = {evidence(250, {2}), evidence(400, {3})};
    const auto ceo = makeExec(2, {TraitConstants::DEBAUCHED, TraitConstants::FRAUD});
    hq->addExecutive(ceo.get());
    for (const auto& t : ceo->getTraits()) t->setVisibleTo(2, true);

    // With false the call just looks, so the percentages below still find the evidence in place.
    const auto seen = corp->getVisibleEvidence(2, false);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]->mHushMoney, 450);  // 250 + 200 for the flaw; fraud weighs nothing
    EXPECT_EQ(seen[0]->mPerpetrator, 0);
    EXPECT_EQ(corp->getMyEvidencePct(2), 45);
    EXPECT_EQ(corp->getMyEvidencePct(3), 40);
    EXPECT_FALSE(corp->hasVisibleEvidence(4));
    EXPECT_TRUE(corp->getVisibleEvidence(4, false).empty());

    // Used up: the record and both flaws leak, so nothing is left for player 2.
    corp->getVisibleEvidence(2, true);
    // The record that stays is the one seen by player 3; using up evidence touches just what the
    // asking player can see.
    EXPECT_EQ(security->mEvidence.size(), 1u);
    for (const auto& t : ceo->getTraits()) EXPECT_FALSE(t->isFlaw()) << t->getTraitNum();
    EXPECT_FALSE(corp->hasVisibleEvidence(2));
}

TEST_F(CorporationTest, AdjacentVisibleRecordsAreAllCountedAndRemoved) {
    const auto corp = makeCorp(0);
    Company* hq = join(*corp, {CompanyConstants::ADMIN, CompanyConstants::SECURITY});
    vrk::ge::Dept* security = hq->getDeptAt(1);
    // The first two records lie side by side and both go, so a removal that skips the element
    // moving into the gap would fail here. 100 + 150 + 30 = 280; the record of 70 is seen by
    // nobody and stays. The last one is seen by player 4 as well, and is gone for that player too.
    security->mEvidence = {evidence(100, {2}), evidence(150, {2}), evidence(70, {}), evidence(30, {2, 4})};
    const auto seen = corp->getVisibleEvidence(2, true);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]->mHushMoney, 280);
    ASSERT_EQ(security->mEvidence.size(), 1u);
    EXPECT_EQ(security->mEvidence[0]->mHushMoney, 70);
    EXPECT_TRUE(corp->getVisibleEvidence(2, true).empty());
}

// ---- Money and product reach ------------------------------------------------------------------------

TEST_F(CorporationTest, DebtLimitScandalAndLegalPoints) {
    const auto corp = makeCorp(0);
    Company* hq = join(*corp, {CompanyConstants::ADMIN});
    Company* b = join(*corp, {CompanyConstants::LEGAL}, hq);
    Company* c = join(*corp, {CompanyConstants::LEGAL}, hq);
    // Each banker doubles the limit, wherever in the corporation the executive works: 5000 x 2 x 2
    // = 20000. Each charming executive halves the scandal percentage, rounded down: 100, 25 with
    // two, 12 with three.
    EXPECT_EQ(corp->getMaxDebt(), 5000);
    EXPECT_EQ(corp->getScandalPct(), 100);
    const auto banker1 = makeExec(1, {Executive::BANKER, TraitConstants::CHARMING});
    const auto banker2 = makeExec(1, {Executive::BANKER, TraitConstants::CHARMING});
    const auto charmer = makeExec(1, {TraitConstants::CHARMING});
    hq->addExecutive(banker1.get());
    b->addExecutive(banker2.get());
    EXPECT_EQ(corp->getMaxDebt(), 20000);
    EXPECT_EQ(corp->getScandalPct(), 25);
    c->addExecutive(charmer.get());
    EXPECT_EQ(corp->getScandalPct(), 12);

    // What can be spent is the cash plus the debt limit less the outlay: -100 + 20000 - 19800 =
    // 100. After 500 more the sum is negative, yet a price of zero can still be paid.
    corp->setCash(-100);
    corp->addToOutlay(19800);
    EXPECT_EQ(corp->howMuchCanISpend(), 100);
    EXPECT_TRUE(corp->canAfford(100));
    EXPECT_FALSE(corp->canAfford(101));
    corp->addToOutlay(500);
    EXPECT_TRUE(corp->canAfford(0));

    // Points are taken from company to company: 100 from the first, nothing from the empty second,
    // the missing 50 from the third, which keeps 30. Asking for more than there is leaves zero and
    // no negative balance.
    hq->setLegalPts(100);
    b->setLegalPts(0);
    c->setLegalPts(80);
    corp->subtractLegalPts(150);
    EXPECT_EQ(hq->getLegalPts(), 0);
    EXPECT_EQ(b->getLegalPts(), 0);
    EXPECT_EQ(c->getLegalPts(), 30);
    corp->subtractLegalPts(500);
    EXPECT_EQ(corp->getTotalLegalPts(), 0);
}

TEST_F(CorporationTest, ProductReachIsTheOctileDistance) {
    const auto corp = makeCorp(0);
    Company* hq = join(*corp, {CompanyConstants::ADMIN, CompanyConstants::PRODUCT, CompanyConstants::PRODUCT});
    // Two product departments give a radius of 2 around (10, 10). A diagonal step counts about
    // 1.4, so (11, 11) is inside and (12, 12) is not; a distance of exactly 2 is still in range.
    hq->setX(10);
    hq->setY(10);
    ASSERT_EQ(hq->getProductRadius(), 2);
    EXPECT_FALSE(corp->hasProductInRange(12, 12));  // 2.8
    EXPECT_TRUE(corp->hasProductInRange(12, 10));
    EXPECT_TRUE(corp->hasProductInRange(11, 11));
    EXPECT_FALSE(corp->hasProductInRange(13, 10));
}

}  // namespace
