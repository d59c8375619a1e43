/*
 * Checks how a computer seat bargains: what a term is worth to it, how it answers an offer, how it
 * steps a term up or down, which promises it holds itself to, and which offers it sends unasked.
 * The fixtures give two of three seats planning data, and the tests write straight into that live
 * data and into the game state before calling the static diplomacy functions. Where a die decides,
 * the game's dice are seeded just before the call so that the outcome is fixed. The later fixture
 * runs whole rounds of overtures and collects the offers from the local events, so its tests check
 * bounds and counts rather than exact deals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AIFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/ai/AIDiplomacy.h"
#include "vrk/ge/ai/Recon.h"
#include "vrk/ge/util/Dice.h"

using vrk::ge::Company;
using vrk::ge::DiplomacyObject;
using vrk::ge::Proposal;
using vrk::ge::QLZRules;
using vrk::ge::QLZState;
using vrk::ge::QLZStateProbe;
using vrk::ge::ai::AIDiplomacy;
using vrk::ge::ai::QLZAIPData;
using vrk::ge::ai::Recon;

namespace {

// The seat numbers must stay constant expressions: Term stores seats as int8_t, and brace
// initialisation accepts the narrowing from int32_t only for constants that fit.
constexpr int32_t SEAT = 1;     // the computer seat under test
constexpr int32_t HUMAN = 0;    // this machine's player
constexpr int32_t RIVAL = 2;    // the other computer seat
constexpr int32_t NO_ONE = -1;

// A term: actor promises target to do (or not to do) the action for rounds, amount value.
struct Term {
    int8_t actor;
    int8_t target;
    int16_t action;
    bool agreesTo;
    // Terms are written by position, so these two may be left off: {HUMAN, SEAT,
    // Proposal::HACKER_ATTACK, false} is a promise for 1 round with the amount 0. A new field
    // placed before them would shift the existing cases.
    int16_t rounds = 1;
    int16_t value = 0;
};

// Each call makes a separate object, so a test can change one deal's term without touching another
// deal built from the same Term.
std::shared_ptr<Proposal> termOf(const Term& t) {
    auto p = std::make_shared<Proposal>();
    p->mSrcPlayerIdx = t.actor;
    p->mDestPlayerIdx = t.target;
    p->mAction = t.action;
    p->mAgreesTo = t.agreesTo;
    p->mRounds = t.rounds;
    p->mValue = t.value;
    return p;
}

// A seed of the game's dice whose next draw of one die of the sides shows the face.
int64_t seedShowing(int32_t sides, int32_t face) {
    // Tries seeds 1, 2, 3 and so on, each on fresh dice, so the result is the smallest positive
    // seed that fits. The face must be one the die can show, or the search does not end. The seed
    // helps only if the code under test makes this very roll first.
    for (int64_t seed = 1;; ++seed) {
        vrk::ge::util::Dice d(seed);
        if (d.roll(1, sides) == face) return seed;
    }
}

// Seats 1 and 2 are computer seats with fresh planning data, neither seeing a biggest
// threat; seat 0 is this machine's human player. Three seats in the round's ORDER_SUBMISSION.
class AIDiplomacyTest : public statetest::RoundFixture, public aitest::AISeats {
protected:
    // The base set-up comes first, then the two seats become computer seats, and only then is
    // their planning data filled in. Derived fixtures must call this before changing anything of
    // their own.
    void SetUp() override {
        RoundFixture::SetUp();
        computerSeats({SEAT, RIVAL});
        for (int32_t s : {SEAT, RIVAL}) {
            QLZAIPData& d = freshData(s);
            // Seat 0 is a real player, so having no biggest threat has to be written as -1; an
            // index of 0 would name the human.
            d.mBigThreatIdx = NO_ONE;
            d.mDiplomacy = 5;
        }
    }
    static QLZAIPData& seat() { return data(SEAT); }
    // What the seat under test holds about one player, by reference, so a write here is what the
    // next call reads. The cast turns a negative index into a huge one, so NO_ONE must not be
    // passed in.
    static QLZAIPData::opponentData& view(int32_t player) { return seat().mOppData[static_cast<size_t>(player)]; }
    static vrk::ge::util::Dice& dice() { return *vrk::ge::Mgr::getGameMgr()->getDice(); }
    // The seat's corporation can spend exactly the amount.
    static void spendable(int32_t seatIndex, int32_t amount) {
        vrk::ge::Corporation& c = corp(seatIndex);
        // The bracket is what the corporation can spend beyond its cash. With 100 in cash and 5100
        // spendable it is 5000, so an amount of 10000 needs a cash of 5000. The assertion below
        // catches a gap that changes with the cash; being fatal only inside this helper, it does
        // not stop the calling test.
        c.setCash(amount - (c.howMuchCanISpend() - c.getCash()));
        ASSERT_EQ(c.howMuchCanISpend(), amount);
    }
    // An offer of the human to the seat: the human's term first, the seat's second.
    static std::shared_ptr<DiplomacyObject> offer(const Term& human, const Term& own, int16_t rounds = 1) {
        auto d = std::make_shared<DiplomacyObject>();
        d->init();
        d->setProposal(termOf(human), DiplomacyObject::FROM);
        d->setProposal(termOf(own), DiplomacyObject::TO);
        d->mRound = rounds;
        return d;
    }
    // Nothing left for buildGive to draw but the given option: every other option touches a
    // standing promise to the partner or the victim.
    static void promisedAllTo(std::initializer_list<int32_t> players) {
        // Filling both arrays means that doing an action and refraining from it each count as
        // promised already, which is what removes the options.
        for (int32_t p : players) {
            view(p).mObligatedTo.fill(true);
            view(p).mObligatedNotTo.fill(true);
        }
    }
};

// ---- Valuation ------------------------------------------------------------------------------------------

TEST_F(AIDiplomacyTest, TermsAreValuedFromTheSeatsSideAndClamped) {
    const struct Case {
        const char* name;
        Term term;
        int32_t threat;
        int32_t expected;
    } cases[] = {
        {"no criminal attack by the seat, 1 round", {SEAT, RIVAL, Proposal::CRIMINAL_ATTACK, false, 1}, NO_ONE, 0},
        {"no criminal attack by the seat, 5 rounds", {SEAT, RIVAL, Proposal::CRIMINAL_ATTACK, false, 5}, NO_ONE, -12},
        {"no criminal attack on the biggest threat, 5 rounds", {SEAT, RIVAL, Proposal::CRIMINAL_ATTACK, false, 5}, RIVAL, -37},
        {"no cash to the seat", {HUMAN, SEAT, Proposal::TRANSFER_CASH, true, 1, 0}, NO_ONE, -100},
        {"ideas withheld from the biggest threat", {HUMAN, RIVAL, Proposal::TRANSFER_IDEAS, false}, RIVAL, 15},
        {"ideas withheld from another player", {HUMAN, RIVAL, Proposal::TRANSFER_IDEAS, false}, NO_ONE, 10},
        {"never to sue the seat, 1 round", {HUMAN, SEAT, Proposal::LEGAL_ATTACK, false, 1}, NO_ONE, 25},
        {"a suit against the biggest threat, clamped", {HUMAN, RIVAL, Proposal::LEGAL_ATTACK, true, 1}, RIVAL, 100},
        {"an attack on the seat", {HUMAN, SEAT, Proposal::HACKER_ATTACK, true}, NO_ONE, -100},
        {"a promise to oneself", {HUMAN, HUMAN, Proposal::TRANSFER_CASH, true, 1, 500}, NO_ONE, -100},
        {"action 9", {HUMAN, SEAT, 9, true}, NO_ONE, -100},
        {"a target out of the game", {HUMAN, 4, Proposal::LEGAL_ATTACK, true}, NO_ONE, -100},
        {"the seat giving negative cash", {SEAT, HUMAN, Proposal::TRANSFER_CASH, true, 1, -500}, NO_ONE, -100},
        {"the seat giving no ideas", {SEAT, HUMAN, Proposal::TRANSFER_IDEAS, true, 1, 0}, NO_ONE, -100},
        {"the seat giving negative legal points", {SEAT, HUMAN, Proposal::TRANSFER_LEGAL_POINTS, true, 1, -1}, NO_ONE, -100},
        {"the seat withholding cash", {SEAT, RIVAL, Proposal::TRANSFER_CASH, false}, NO_ONE, -5},
        {"the seat hacking with a usable core", {SEAT, RIVAL, Proposal::HACKER_ATTACK, true, 4}, NO_ONE, -10},
    };
    // Pairs of cases show what the biggest threat changes: sparing a player from crime for 5
    // rounds costs 12, and 37 when that player is the threat, while ideas withheld from a player
    // rise from 10 to 15. The threat is set anew in each pass because the planning data outlives
    // the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seat().mBigThreatIdx = c.threat;
        // The function takes a bare pointer, so the shared pointer is kept in a variable that
        // lives through the call.
        const auto term = termOf(c.term);
        EXPECT_EQ(AIDiplomacy::evaluateProposal(SEAT, term.get()), c.expected);
    }
    EXPECT_EQ(AIDiplomacy::evaluateProposal(SEAT, nullptr), AIDiplomacy::NO_WAY);
}

// The predicates read the corporation while the test changes its departments through the
// headquarters, so each change must show through the same const reference. The steps build on one
// another and cannot be reordered freely.
TEST_F(AIDiplomacyTest, TheDepartmentPredicatesSeeDutiesLockoutsVirusesAndSuits) {
    const vrk::ge::Corporation& c = corp(SEAT);
    vrk::ge::Dept& legal = *hq[SEAT]->getDeptAt(2);
    vrk::ge::Dept& core = *hq[SEAT]->getDeptAt(3);
    EXPECT_TRUE(AIDiplomacy::hasLegalsToUse(c));
    legal.mScrutinizing = true;
    EXPECT_FALSE(AIDiplomacy::hasLegalsToUse(c));
    EXPECT_TRUE(AIDiplomacy::hasCCsToUse(c));
    EXPECT_FALSE(AIDiplomacy::hasLockedCCs(c));
    core.mLockoutPwd = c.getPassword();
    EXPECT_FALSE(AIDiplomacy::hasCCsToUse(c));
    EXPECT_TRUE(AIDiplomacy::hasLockedCCs(c));
    // Moves the number off the company's password, the value that locked the core above, before
    // the virus is added as the next reason for the core to be unusable.
    core.mLockoutPwd = c.getPassword() - 1;
    core.mVirus = std::make_shared<vrk::ge::Virus>();
    EXPECT_FALSE(AIDiplomacy::hasCCsToUse(c));

    EXPECT_FALSE(AIDiplomacy::isSuing(c, RIVAL));
    auto suit = std::make_shared<vrk::ge::Lawsuit>();
    // The suit names its target by company ID while isSuing() is asked by seat number, so the
    // check also covers the translation between the two.
    suit->mTargetCompany = hq[RIVAL]->getID();
    corp(SEAT).addLawsuit(suit);
    EXPECT_TRUE(AIDiplomacy::isSuing(c, RIVAL));
    EXPECT_FALSE(AIDiplomacy::isSuing(c, HUMAN));
}

// ---- Answers ---------------------------------------------------------------------------------------------

TEST_F(AIDiplomacyTest, TheTotalDecidesTheAnswerAndTheBandIsRolled) {
    // Both terms are worth 0 to the seat: the total is the partner's trust.
    const Term human{HUMAN, SEAT, Proposal::HACKER_ATTACK, false, 3};
    // Both terms run 3 rounds although the deal below runs 1; this lets the loop tell a term's own
    // length from the deal's.
    const Term own{SEAT, RIVAL, Proposal::HACKER_ATTACK, false, 3};
    const struct Case {
        const char* name;
        int32_t trust;
        int32_t face;  // the die the game's dice show next
        int16_t stage;
        int32_t opinion;
        bool rolled;
    } cases[] = {
        {"10 is accepted without a roll", 10, 20, DiplomacyObject::CONTRACT, 2, false},
        {"-10 is refused", -10, 1, DiplomacyObject::NOT_NOW, -1, false},
        {"0 against a 10 is accepted", 0, 10, DiplomacyObject::CONTRACT, 1, true},
        {"0 against an 11 is countered", 0, 11, DiplomacyObject::COUNTER, 1, true},
        {"9 against a 19 is accepted", 9, 19, DiplomacyObject::CONTRACT, 1, true},
        {"-9 against a 2 is countered", -9, 2, DiplomacyObject::COUNTER, 1, true},
    };
    // With 0 for both terms and for the opinion, the total equals the trust. From 10 up the offer
    // is accepted and from -10 down refused, without a roll. In between, a d20 of at most total +
    // 10 accepts: at 0 a 10 passes and an 11 does not, at 9 a 19 passes, and at -9 a 2 is already
    // more than 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each answer moves the opinion, by 2, 1 or -1 in these cases, and the opinion counts in
        // the next total, so it is put back to 0 every time.
        view(HUMAN).mOpinion = 0;
        view(HUMAN).mTrustworthiness = c.trust;
        const int64_t seed = seedShowing(20, c.face);
        // Nothing between this line and the answer may draw from the game's dice, or the die meant
        // for the decision would be spent.
        dice().setSeed(seed);
        const auto deal = offer(human, own, 1);
        const auto answer = AIDiplomacy::respondToOffer(SEAT, *deal, HUMAN);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->mAgreeValue, c.stage);
        EXPECT_EQ(answer->mIsContract, c.stage == DiplomacyObject::CONTRACT);
        EXPECT_EQ(view(HUMAN).mOpinion, c.opinion);
        // An answer is a deal of its own with its own ID, even when it repeats the offer's terms.
        EXPECT_NE(answer->getID(), deal->getID());
        // The die was taken only in the band.
        vrk::ge::util::Dice fresh(seed);
        // If no die was taken, the game's dice and fresh ones with the same seed stand at the same
        // point and give the same next roll. With 1000 sides, agreement by chance is unlikely.
        if (!c.rolled) {
            EXPECT_EQ(dice().roll(1, 1000), fresh.roll(1, 1000));
        }
        // A counter changes the terms, so the comparison below does not apply to it; its contents
        // are checked in a separate test.
        if (c.stage == DiplomacyObject::COUNTER) continue;
        // An answer in kind carries copies of the offer's terms, in order, running the deal.
        EXPECT_EQ(answer->mRound, 1);
        for (int32_t slot : {0, 1}) {
            const auto a = answer->getProposal(slot);
            const auto o = deal->getProposal(slot);
            ASSERT_TRUE(a && o);
            // This compares the pointers, not the contents: shortening a shared term to 1 round
            // would also shorten the offer.
            EXPECT_NE(a, o);
            EXPECT_EQ(a->mSrcPlayerIdx, o->mSrcPlayerIdx);
            EXPECT_EQ(a->mAction, o->mAction);
            EXPECT_EQ(a->mRounds, 1);
            EXPECT_EQ(o->mRounds, 3);  // the offer stays as every machine holds it
        }
    }
}

// The opinion is part of the total: -9 and a trust of -1 make -10, which is refused, while a trust
// of -1 alone would fall in the rolled band. The refusal then lowers the opinion from -9 to -10,
// and that turns NOT_NOW into NEVER.
TEST_F(AIDiplomacyTest, ARefusalAtAnOpinionOfMinusTenEndsTheSeatsWillingness) {
    const Term human{HUMAN, SEAT, Proposal::HACKER_ATTACK, false};
    const Term own{SEAT, RIVAL, Proposal::HACKER_ATTACK, false};
    view(HUMAN).mOpinion = -9;
    view(HUMAN).mTrustworthiness = -1;  // total -10
    auto answer = AIDiplomacy::respondToOffer(SEAT, *offer(human, own), HUMAN);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->mAgreeValue, DiplomacyObject::NEVER);
    EXPECT_EQ(view(HUMAN).mOpinion, -10);
    EXPECT_FALSE(view(HUMAN).mWillTakePropsFrom);
    // From now on NEVER at once, whatever the offer, with the opinion left alone.
    view(HUMAN).mTrustworthiness = 1000;
    // With a trust of 1000 the total would be about 990 and the deal accepted if it were weighed
    // at all, so NEVER here shows that the closed door is checked before the valuation.
    answer = AIDiplomacy::respondToOffer(SEAT, *offer(human, own), HUMAN);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->mAgreeValue, DiplomacyObject::NEVER);
    EXPECT_EQ(view(HUMAN).mOpinion, -10);
}

TEST_F(AIDiplomacyTest, GivingMoreOfTheSameThanItGetsSumsToNoWay) {
    // Both sides can afford their transfers, so the verdict comes from comparing 1000 received
    // with 2000 given and not from a lack of money.
    spendable(SEAT, 30000);
    spendable(HUMAN, 30000);
    const Term human{HUMAN, SEAT, Proposal::TRANSFER_CASH, true, 1, 1000};
    const Term own{SEAT, HUMAN, Proposal::TRANSFER_CASH, true, 1, 2000};
    // The first term is what the seat gives and the second what it gets. The order matters, as the
    // swapped call shows.
    EXPECT_TRUE(AIDiplomacy::highLevelStupidityCheck(SEAT, *termOf(own), *termOf(human)));
    EXPECT_FALSE(AIDiplomacy::highLevelStupidityCheck(SEAT, *termOf(human), *termOf(own)));
    // The sum is -100 exactly: trust 90 leaves -10 (refused), 110 leaves 10 (accepted).
    for (const auto& [trust, stage] : {std::pair{90, DiplomacyObject::NOT_NOW}, std::pair{110, DiplomacyObject::CONTRACT}}) {
        SCOPED_TRACE(trust);
        view(HUMAN).mOpinion = 0;
        view(HUMAN).mTrustworthiness = trust;
        const auto answer = AIDiplomacy::respondToOffer(SEAT, *offer(human, own), HUMAN);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->mAgreeValue, stage);
    }
}

// The term worth less to the seat is the one changed; at equal worth it is the partner's. A total
// within 5 of zero only steps that term, while a total of 5 replaces it with a new one.
TEST_F(AIDiplomacyTest, ACounterStepsOrRebuildsTheTermTheSeatValuesLess) {
    const Term noHackOfSeat{HUMAN, SEAT, Proposal::HACKER_ATTACK, false};  // worth 0 to the seat
    const Term noHackOfRival{SEAT, RIVAL, Proposal::HACKER_ATTACK, false};  // worth 0
    const Term ideasWithheld{HUMAN, RIVAL, Proposal::TRANSFER_IDEAS, false};  // worth 10
    // This one term sets the sum of the deal to -100, whatever the other is worth. Trusts of 100
    // and 105 therefore give totals of 0 and 5. Plain addition, 10 - 100 = -90, would give 10 and
    // 15, which are accepted without a roll and never countered.
    const Term suitOnHuman{SEAT, HUMAN, Proposal::LEGAL_ATTACK, true};       // -100: under 10 rounds
    using Check = std::function<void(const DiplomacyObject& answer, const Proposal& own, const Proposal& partner)>;
    const struct Case {
        const char* name;
        Term human, own;
        int32_t trust;
        int32_t face;
        Check check;
    } cases[] = {
        {"D >= 0, |total| < 5: a heavier step on the partner's term", noHackOfSeat, noHackOfRival, 0, 11,
         [](const DiplomacyObject& a, const Proposal& own, const Proposal& partner) {
             EXPECT_EQ(partner.mRounds, 3);
             // The step lengthened only the partner's promise, from 1 round to 3; the seat's term
             // and the deal follow, so that all three run equally long.
             EXPECT_EQ(own.mRounds, 3);
             EXPECT_EQ(a.mRound, 3);
             EXPECT_EQ(partner.mAction, Proposal::HACKER_ATTACK);
         }},
        {"D < 0, |total| < 5: a lighter step on the own term", ideasWithheld, suitOnHuman, 100, 11,
         [](const DiplomacyObject& a, const Proposal& own, const Proposal& partner) {
             // An attack becomes lighter by coming later, so here too the rounds grow from 1 to 3.
             EXPECT_EQ(own.mRounds, 3);
             EXPECT_EQ(partner.mRounds, 3);
             EXPECT_EQ(a.mRound, 3);
             EXPECT_EQ(own.mAction, Proposal::LEGAL_ATTACK);
         }},
        {"D >= 0, |total| 5: a new term asked of the partner", noHackOfSeat, noHackOfRival, 5, 20,
         [](const DiplomacyObject& a, const Proposal& own, const Proposal& partner) {
             // A new term keeps the deal at its 1 round; only a step changes the length.
             EXPECT_EQ(a.mRound, 1);
             EXPECT_EQ(partner.mSrcPlayerIdx, HUMAN);
             EXPECT_NE(partner.mDestPlayerIdx, HUMAN);
             EXPECT_GE(partner.mValue, 0);
             EXPECT_EQ(own.mAction, Proposal::HACKER_ATTACK);
             EXPECT_FALSE(own.mAgreesTo);
         }},
        {"D < 0, |total| 5: a new term of the seat's own", ideasWithheld, suitOnHuman, 105, 20,
         [](const DiplomacyObject& a, const Proposal& own, const Proposal& partner) {
             EXPECT_EQ(a.mRound, 1);
             EXPECT_EQ(own.mSrcPlayerIdx, SEAT);
             EXPECT_NE(own.mDestPlayerIdx, SEAT);
             // The rebuilt term may be another legal matter, but not the same suit again, since
             // that is the term the seat was unwilling to give.
             EXPECT_FALSE(own.mAction == Proposal::LEGAL_ATTACK && own.mAgreesTo);
             EXPECT_GE(own.mValue, 0);
             EXPECT_EQ(partner.mAction, Proposal::TRANSFER_IDEAS);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view(HUMAN).mOpinion = 0;
        view(HUMAN).mTrustworthiness = c.trust;
        // The faces lie just past what the totals allow, so that a counter results: 11 against 0 +
        // 10, and 20 against 5 + 10.
        dice().setSeed(seedShowing(20, c.face));
        const auto answer = AIDiplomacy::respondToOffer(SEAT, *offer(c.human, c.own), HUMAN);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->mAgreeValue, DiplomacyObject::COUNTER);
        EXPECT_FALSE(answer->mIsContract);
        // The seat's own term first: a counter is the seat's offer.
        const auto own = answer->getProposal(DiplomacyObject::FROM);
        // The slots swap sides: the human's term stood in FROM in the offer and stands in TO in
        // the seat's counter.
        const auto partner = answer->getProposal(DiplomacyObject::TO);
        ASSERT_TRUE(own && partner);
        EXPECT_EQ(own->mSrcPlayerIdx, SEAT);
        EXPECT_EQ(partner->mSrcPlayerIdx, HUMAN);
        c.check(*answer, *own, *partner);
    }
}

TEST_F(AIDiplomacyTest, OnlyAWellFormedDealOfTheOfferingPlayerAndTheSeatIsAnswered) {
    const Term human{HUMAN, SEAT, Proposal::HACKER_ATTACK, false};
    const Term own{SEAT, RIVAL, Proposal::HACKER_ATTACK, false};
    using Change = std::function<void(DiplomacyObject&, int32_t& offering)>;
    // The returned pointers lead to the deal's own terms, so a case edits the deal in place.
    auto from = [](DiplomacyObject& d) { return d.getProposal(DiplomacyObject::FROM); };
    auto to = [](DiplomacyObject& d) { return d.getProposal(DiplomacyObject::TO); };
    const struct Case {
        const char* name;
        Change change;
    } cases[] = {
        {"another player's term", [](DiplomacyObject&, int32_t& o) { o = RIVAL; }},
        {"the seat offering itself", [](DiplomacyObject&, int32_t& o) { o = SEAT; }},
        {"no term of the seat", [&](DiplomacyObject& d, int32_t&) { to(d)->mSrcPlayerIdx = HUMAN; }},
        {"a missing term", [](DiplomacyObject& d, int32_t&) { d.setProposal(nullptr, DiplomacyObject::TO); }},
        {"a target outside the seats", [&](DiplomacyObject& d, int32_t&) { from(d)->mDestPlayerIdx = 6; }},
        {"an unknown action", [&](DiplomacyObject& d, int32_t&) { to(d)->mAction = Proposal::NUM_ACTIONS; }},
        {"a negative action", [&](DiplomacyObject& d, int32_t&) { from(d)->mAction = -1; }},
        {"an amount below -1", [&](DiplomacyObject& d, int32_t&) { from(d)->mValue = -2; }},
        {"a deal of no rounds", [](DiplomacyObject& d, int32_t&) { d.mRound = 0; }},
        {"a term shorter than the deal", [&](DiplomacyObject& d, int32_t&) {
             // The deal and the seat's term now run 2 rounds while the human's term keeps its 1,
             // so only that one is too short.
             d.mRound = 2;
             to(d)->mRounds = 2;
         }},
    };
    // Both terms are worth 0, so a trust of 100 would have the deal accepted at once without a
    // roll. A null answer can then come only from the check of the deal's form.
    view(HUMAN).mTrustworthiness = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case spoils its deal, so each gets a new one; the offering player is a separate
        // variable because a case may change that instead.
        const auto deal = offer(human, own);
        int32_t offering = HUMAN;
        c.change(*deal, offering);
        iotest::LogCapture log;
        EXPECT_EQ(AIDiplomacy::respondToOffer(SEAT, *deal, offering), nullptr);
        EXPECT_EQ(log.count("respondToOffer(): no answer"), 1);
        // An offer thrown out for its form must not cost the human any goodwill. It also means
        // that the opinion needs no reset between these cases.
        EXPECT_EQ(view(HUMAN).mOpinion, 0);
    }
    // An amount of -1 (none) is well-formed.
    auto deal = offer(human, own);
    deal->getProposal(DiplomacyObject::FROM)->mValue = -1;
    EXPECT_NE(AIDiplomacy::respondToOffer(SEAT, *deal, HUMAN), nullptr);
    // A partner who has left the game gets no answer, without a word.
    leave(HUMAN);
    iotest::LogCapture log;
    EXPECT_EQ(AIDiplomacy::respondToOffer(SEAT, *offer(human, own), HUMAN), nullptr);
    EXPECT_EQ(log.count("respondToOffer()"), 0);
}

// A step is taken whole or not at all, never cut to fit. Cash moves by 1000, ideas by 1, legal
// points by 200, and rounds by 2, except a promised scan, which moves by 1. With 10000 to spend,
// 9000 becomes 10000, but 9001 would reach 10001 and stays.
TEST_F(AIDiplomacyTest, ModifyPropStepsAmountsAndLengthsWithinTheirLimits) {
    spendable(SEAT, 10000);
    // These holdings are the ceilings for the transfer cases. The assertions below fail early if
    // the seat did not start with no ideas, since the cases for 2 and 3 ideas rest on a stock of
    // exactly 3.
    for (int i = 0; i < 3; ++i) corp(SEAT).addIdea();
    hq[SEAT]->setLegalPts(1000);
    ASSERT_EQ(corp(SEAT).getNumIdeas(), 3);
    ASSERT_EQ(corp(SEAT).getTotalLegalPts(), 1000);
    const struct Case {
        int16_t action;
        bool agreesTo;
        bool heavier;
        int16_t rounds, value;
        int16_t newRounds, newValue;
    } cases[] = {
        // Attacks come sooner when heavier, later when lighter; never below 1.
        {Proposal::LEGAL_ATTACK, true, true, 5, 0, 3, 0},
        {Proposal::CRIMINAL_ATTACK, true, true, 2, 0, 2, 0},
        {Proposal::ACQUIRE_BUILDING, true, false, 5, 0, 7, 0},
        {Proposal::HACKER_ATTACK, true, false, 32766, 0, 32766, 0},
        // Promises not to act run longer when heavier, shorter when lighter.
        {Proposal::HACKER_ATTACK, false, true, 1, 0, 3, 0},
        {Proposal::TRANSFER_CASH, false, true, 32765, 0, 32767, 0},
        {Proposal::TRANSFER_CASH, false, true, 32766, 0, 32766, 0},
        {Proposal::VIRUS_SCAN, false, false, 3, 0, 1, 0},
        {Proposal::TRANSFER_IDEAS, false, false, 2, 0, 2, 0},
        // Transfers: what the actor can give, and not below one step.
        {Proposal::TRANSFER_CASH, true, true, 1, 9000, 1, 10000},
        {Proposal::TRANSFER_CASH, true, true, 1, 9001, 1, 9001},
        {Proposal::TRANSFER_CASH, true, false, 1, 1001, 1, 1},
        {Proposal::TRANSFER_CASH, true, false, 1, 1000, 1, 1000},
        {Proposal::TRANSFER_IDEAS, true, true, 1, 2, 1, 3},
        {Proposal::TRANSFER_IDEAS, true, true, 1, 3, 1, 3},
        {Proposal::TRANSFER_IDEAS, true, false, 1, 1, 1, 1},
        {Proposal::TRANSFER_LEGAL_POINTS, true, true, 1, 800, 1, 1000},
        {Proposal::TRANSFER_LEGAL_POINTS, true, true, 1, 801, 1, 801},
        {Proposal::TRANSFER_LEGAL_POINTS, true, false, 1, 201, 1, 1},
        {Proposal::TRANSFER_LEGAL_POINTS, true, false, 1, 200, 1, 200},
        // Scans come sooner when heavier.
        {Proposal::VIRUS_SCAN, true, true, 2, 0, 1, 0},
        {Proposal::VIRUS_SCAN, true, true, 1, 0, 1, 0},
        {Proposal::VIRUS_SCAN, true, false, 32767, 0, 32767, 0},
        // Anything else is left alone.
        {-1, true, true, 5, 5, 5, 5},
        {Proposal::NUM_ACTIONS, true, false, 5, 5, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << (c.agreesTo ? " to do" : " not to do")
                                        << (c.heavier ? " heavier" : " lighter") << " rounds " << c.rounds << " value " << c.value);
        // The seat is the actor, so its own cash, ideas and legal points limit the step; the
        // receiver's do not come into it.
        auto term = termOf({SEAT, HUMAN, c.action, c.agreesTo, c.rounds, c.value});
        AIDiplomacy::modifyProp(*term, c.heavier);
        EXPECT_EQ(term->mRounds, c.newRounds);
        EXPECT_EQ(term->mValue, c.newValue);
    }
    // The actor's means bound the step, not the 16-bit field alone: a rich actor stops at
    // the field's end.
    spendable(SEAT, 100000);
    auto rich = termOf({SEAT, HUMAN, Proposal::TRANSFER_CASH, true, 1, 32000});
    // 32000 + 1000 is affordable here but exceeds 32767, the largest 16-bit amount, so the term
    // stays unchanged instead of wrapping to a negative number.
    AIDiplomacy::modifyProp(*rich, true);
    EXPECT_EQ(rich->mValue, 32000);
}

// ---- Promises ---------------------------------------------------------------------------------------------

TEST_F(AIDiplomacyTest, PromiseFlagsFollowTheSeatsOwnUnfulfilledTermsOnly) {
    // Puts a finished contract straight into the game state, without an offer or an answer. The
    // log capture lives only inside the helper and keeps its messages out of the way.
    auto contract = [](Term a, Term b) {
        auto d = std::make_shared<DiplomacyObject>();
        d->init();
        d->setProposal(termOf(a), DiplomacyObject::FROM);
        d->setProposal(termOf(b), DiplomacyObject::TO);
        d->mIsContract = true;
        iotest::LogCapture quiet;
        state().addContract(d);
        return d;
    };
    // Setting the flags must rebuild them from nothing: a flag that no contract supports has to be
    // gone afterwards, not merely left alone.
    view(HUMAN).mObligatedTo[Proposal::VIRUS_SCAN] = true;  // stale: no contract holds it
    contract({SEAT, RIVAL, Proposal::CRIMINAL_ATTACK, true}, {RIVAL, SEAT, Proposal::TRANSFER_CASH, true, 1, 100});
    // Here the seat's term is in the second slot, and in the contract above in the first, so both
    // slots must be searched. The human's promise to the seat must raise no flag, since only what
    // the seat itself owes counts.
    contract({HUMAN, SEAT, Proposal::HACKER_ATTACK, false}, {SEAT, HUMAN, Proposal::ACQUIRE_BUILDING, false});
    const auto done = contract({SEAT, HUMAN, Proposal::TRANSFER_IDEAS, true, 1, 1}, {HUMAN, SEAT, Proposal::LEGAL_ATTACK, false});
    // The mark is set after the contract is added and before the flags are worked out. The seat's
    // transfer of ideas has then been made and no longer binds it.
    done->getProposal(DiplomacyObject::FROM)->mFulfilled = true;
    AIDiplomacy::setDiplomacyFlags(SEAT);
    std::array<bool, QLZAIPData::NUM_ACTIONS> none{}, crime{}, acquire{};
    crime[Proposal::CRIMINAL_ATTACK] = true;
    acquire[Proposal::ACQUIRE_BUILDING] = true;
    EXPECT_EQ(view(RIVAL).mObligatedTo, crime);
    EXPECT_EQ(view(RIVAL).mObligatedNotTo, none);
    EXPECT_EQ(view(HUMAN).mObligatedTo, none);
    EXPECT_EQ(view(HUMAN).mObligatedNotTo, acquire);
    EXPECT_EQ(view(SEAT).mObligatedTo, none);
}

// ---- Terms -------------------------------------------------------------------------------------------------

TEST_F(AIDiplomacyTest, GenerousCashStaysBetween200And20000) {
    promisedAllTo({HUMAN, RIVAL});  // only cash is left to give
    const struct {
        int32_t spendable, v, cash;
    } cases[] = {{100000, 60, 16650}, {100000, -60, 16650}, {30000, 85, 15000}, {20000, 12, 500}, {15000, 10, 200}};
    // Without ideas or legal points the seat cannot offer those either, so the draw can end only
    // in cash and the amounts below are comparable.
    ASSERT_EQ(corp(SEAT).getNumIdeas(), 0);
    hq[SEAT]->setLegalPts(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spendable << " and " << c.v);
        spendable(SEAT, c.spendable);
        // The third argument counts by size and not by sign: 60 and -60 both yield 16650 from
        // 100000. The last argument is the action asked in return, with -1 for none. The smallest
        // case, 10 with 15000 to spend, ends at the lower limit of 200.
        const auto term = AIDiplomacy::buildGive(SEAT, HUMAN, c.v, 1, -1);
        ASSERT_NE(term, nullptr);
        EXPECT_EQ(term->mSrcPlayerIdx, SEAT);
        EXPECT_EQ(term->mDestPlayerIdx, HUMAN);
        EXPECT_EQ(term->mAction, Proposal::TRANSFER_CASH);
        EXPECT_EQ(term->mValue, c.cash);
    }
    // Asked for cash in return, the seat gives none: nothing is left to draw.
    const auto nothing = AIDiplomacy::buildGive(SEAT, HUMAN, 60, 1, Proposal::TRANSFER_CASH);
    // Having nothing to give still yields a term object, marked by the action -1. A caller has to
    // look at the action or the value, since a null check would not notice.
    EXPECT_EQ(nothing->mAction, -1);
    EXPECT_EQ(AIDiplomacy::evaluateProposal(SEAT, nothing.get()), AIDiplomacy::NO_WAY);
}

TEST_F(AIDiplomacyTest, LongDealsGiveNoPromisesToLeaveThePartnerAlone) {
    // Only the promises to leave the partner alone and to withhold legal points are open.
    corp(SEAT).setCash(0);
    auto spared = [](int32_t rounds) {
        int n = 0;
        for (int i = 0; i < 100; ++i) {
            const auto t = AIDiplomacy::buildGive(SEAT, HUMAN, 50, rounds, -1);
            // Counts promises not to act against the partner. The two comparisons treat the
            // actions from CRIMINAL_ATTACK to ACQUIRE_BUILDING as one unbroken run, so a new
            // action numbered between them would be counted as well.
            n += !t->mAgreesTo && t->mAction >= Proposal::CRIMINAL_ATTACK && t->mAction <= Proposal::ACQUIRE_BUILDING;
        }
        return n;
    };
    // The option drawn varies, so a short deal need show such a promise only once in 100 draws,
    // while a deal of 12 rounds must not show one at all.
    EXPECT_GT(spared(5), 0);
    EXPECT_EQ(spared(12), 0);
}

TEST_F(AIDiplomacyTest, CashAskedOfARichPartnerStopsAt32700) {
    // The income concern, the two ideas and the missing rival together leave cash as the only
    // thing to ask for, so the amounts can be checked exactly.
    seat().mRecon->mConcerns[Recon::ENOUGH_INCOME].mPriority = 10;
    seat().mRecon->mConcerns[Recon::ENOUGH_INCOME].mValue = 0;
    corp(SEAT).addIdea();
    corp(SEAT).addIdea();
    leave(RIVAL);  // no victim: only cash can be asked at 0 rounds
    const struct {
        int32_t cash, v, asked;
    } cases[] = {{1000000, 100, 32700}, {100, 50, 500}, {20000, 40, 16000}, {-5000, 40, 500}};
    // 20000 at 40 gives 16000. A partner with 100, or with a debt of 5000, is still asked for 500,
    // so the request is not bound by what the partner holds. The upper stop of 32700 keeps the
    // amount inside the 16-bit field, which ends at 32767.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cash);
        corp(HUMAN).setCash(c.cash);
        const auto term = AIDiplomacy::buildReceive(SEAT, HUMAN, c.v, 0);
        EXPECT_EQ(term->mSrcPlayerIdx, HUMAN);
        EXPECT_EQ(term->mDestPlayerIdx, SEAT);
        EXPECT_EQ(term->mAction, Proposal::TRANSFER_CASH);
        EXPECT_EQ(term->mValue, c.asked);
    }
}

TEST_F(AIDiplomacyTest, TheNearestHeadquartersMustLieCloserThan23) {
    auto at = [&](int32_t s, int32_t x, int32_t y) {
        hq[static_cast<size_t>(s)]->setX(x);
        hq[static_cast<size_t>(s)]->setY(y);
    };
    // The limit is strict: 22 qualifies and 23 does not. Diagonally, 16 steps count as 22 and 17
    // as 24, so the two cases lie on either side of it. On a tie, 5 against 5, seat 0 wins over
    // seat 2, so a later seat must be strictly nearer to replace an earlier one.
    const struct {
        const char* name;
        int32_t rivalX, rivalY, humanX, humanY;
        int32_t centre, excluded, nearest;
    } cases[] = {
        {"22 straight", 22, 0, 40, 0, SEAT, NO_ONE, RIVAL},
        {"23 straight", 23, 0, 40, 0, SEAT, NO_ONE, NO_ONE},
        {"16 diagonal steps round to 22", 16, 16, 40, 0, SEAT, NO_ONE, RIVAL},
        {"17 diagonal steps round to 24", 17, 17, 40, 0, SEAT, NO_ONE, NO_ONE},
        {"the nearer of two", 10, 0, 5, 0, SEAT, NO_ONE, HUMAN},
        {"a tie goes to the lower seat", 5, 0, 0, 5, SEAT, NO_ONE, HUMAN},
        {"the excluded player is passed over", 10, 0, 5, 0, SEAT, HUMAN, RIVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With the seat at the origin, the other coordinates are directly the offsets from it. All
        // three positions are written in each pass because the buildings keep them from case to
        // case.
        at(SEAT, 0, 0);
        at(RIVAL, c.rivalX, c.rivalY);
        at(HUMAN, c.humanX, c.humanY);
        EXPECT_EQ(AIDiplomacy::nearestHQ(c.centre, c.excluded), c.nearest);
    }
    // A victim is the biggest threat when it is a third player still in the game, else the
    // partner's nearest neighbour other than the seat.
    at(RIVAL, 1, 0);
    at(HUMAN, 2, 0);
    seat().mBigThreatIdx = RIVAL;
    EXPECT_EQ(AIDiplomacy::pickVictim(SEAT, HUMAN), RIVAL);
    // The partner is itself the biggest threat here, so the neighbour rule applies: the human at 2
    // lies 1 from the rival at 1. The seat at 0 is equally near but is excluded.
    EXPECT_EQ(AIDiplomacy::pickVictim(SEAT, RIVAL), HUMAN);
    at(HUMAN, 30, 0);
    // At 30 the human is 29 away from the rival, beyond the limit, so there is no victim at all
    // and callers must expect NO_ONE.
    EXPECT_EQ(AIDiplomacy::pickVictim(SEAT, RIVAL), NO_ONE);
}

// ---- New offers ----------------------------------------------------------------------------------------

class OverturesTest : public AIDiplomacyTest {
protected:
    void SetUp() override {
        AIDiplomacyTest::SetUp();
        // A fixed limit of 5 bounds how long an offered deal may run, which the tests below rely
        // on. It is set after the base set-up so that it is not overwritten.
        QLZStateProbe::turnLimit(state()) = 5;
    }
    // The offers the seat sends in n rounds of overtures, each handed to the rules; the
    // steps the rules refused are counted in refused.
    std::vector<std::shared_ptr<DiplomacyObject>> offers(int rounds) {
        std::vector<std::shared_ptr<DiplomacyObject>> sent;
        for (int i = 0; i < rounds; ++i) {
            iotest::LogCapture log;
            events();
            AIDiplomacy::overtures(SEAT);
            for (const auto& e : events().local())
                if (e.id == QLZRules::DIPLOMACY && e.input && e.payloadInt == SEAT) {
                    // Other players' steps and other kinds of events have been filtered out by
                    // now, so the payload is a deal the seat sent.
                    auto d = e.payload.as<DiplomacyObject>();
                    if (d->mAgreeValue == DiplomacyObject::INITIAL_OFFER) sent.push_back(d);  // not an answer
                }
            // The count adds up over the rounds and over repeated calls within one test. It starts
            // at 0 in each test because the framework builds a new fixture object every time.
            refused += log.count("Failed condition(s) in QLZRules.diplomacy()");
        }
        return sent;
    }
    int refused = 0;
};

TEST_F(OverturesTest, NoOfferWithTwoPlayersInADuelOrWithoutDiplomacyOrCause) {
    seat().mDiplomacy = 10;
    // The control: in the plain set-up offers do appear, so an empty result further down comes
    // from the changed condition and not from a seat that never offers.
    ASSERT_FALSE(offers(30).empty());
    const struct {
        const char* name;
        std::function<void()> setup;
        std::function<void()> undo;
    } cases[] = {
        {"two active players", [] { QLZStateProbe::activePlayers(state()) = 2; }, [] { QLZStateProbe::activePlayers(state()) = 3; }},
        {"a duel", [] { QLZStateProbe::scenario(state()) = QLZState::DUEL; },
         [] { QLZStateProbe::scenario(state()) = QLZState::CAMPAIGN; }},
        {"diplomacy 0", [] { seat().mDiplomacy = 0; }, [] { seat().mDiplomacy = 10; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        EXPECT_TRUE(offers(50).empty());
        // Each case restores what it changed, so that the next one is stopped by its own condition
        // alone.
        c.undo();
    }
    seatPlayers(2);
    // The count of active players is put back to 3 while only two seats are filled, so the number
    // of seats must block the offers by itself.
    QLZStateProbe::activePlayers(state()) = 3;
    EXPECT_TRUE(offers(50).empty());
}

TEST_F(OverturesTest, ADiplomatOffersAboutOneRoundInFiveAndTheRulesTakeIt) {
    seat().mDiplomacy = 10;
    const auto sent = offers(200);
    // One round in five makes about 40 offers in 200 rounds. The bounds of 20 and 60 lie more than
    // three standard deviations away, so chance alone rarely breaks the test.
    EXPECT_GE(sent.size(), 20u);
    EXPECT_LE(sent.size(), 60u);
    for (const auto& d : sent) {
        EXPECT_EQ(d->mAgreeValue, DiplomacyObject::INITIAL_OFFER);
        EXPECT_EQ(d->getProposal(DiplomacyObject::FROM)->mSrcPlayerIdx, SEAT);
        EXPECT_GE(d->mRound, 1);
        // The deal may run no longer than the rounds that remain after the current one: with the
        // limit at 5 and round 1 running, at most 4.
        EXPECT_LE(d->mRound, 5 - phases().getCurrentRound());
    }
    EXPECT_EQ(refused, 0);
}

TEST_F(OverturesTest, ASuedSeatAsks500To1000LegalPointsForOneRound) {
    // A diplomacy of 0 stops ordinary offers, as shown above, so every offer collected here is
    // owed to the suit.
    seat().mDiplomacy = 0;
    corp(SEAT).setBeingSuedBy(RIVAL, true);
    const auto sent = offers(50);
    EXPECT_GE(sent.size(), 10u);
    EXPECT_LE(sent.size(), 30u);
    for (const auto& d : sent) {
        // In an offer of the seat its own term is in FROM, so what it asks of the partner is found
        // in TO.
        const auto asked = d->getProposal(DiplomacyObject::TO);
        ASSERT_NE(asked, nullptr);
        EXPECT_NE(asked->mSrcPlayerIdx, SEAT);
        EXPECT_EQ(asked->mDestPlayerIdx, SEAT);
        EXPECT_EQ(asked->mAction, Proposal::TRANSFER_LEGAL_POINTS);
        EXPECT_TRUE(asked->mAgreesTo);
        EXPECT_EQ(asked->mRounds, 1);
        EXPECT_EQ(d->mRound, 1);
        EXPECT_GE(asked->mValue, 500);
        EXPECT_LE(asked->mValue, 1000);
        EXPECT_EQ(asked->mValue % 100, 0);
    }
}

TEST_F(OverturesTest, NoPartnerOrNoRoundLeftMeansNoOffer) {
    seat().mDiplomacy = 10;
    view(HUMAN).mCanSendPropsTo = false;
    view(RIVAL).mCanSendPropsTo = false;
    // The refusal passes through three layers: no target is picked, so no offer is built, so
    // nothing is sent.
    EXPECT_EQ(AIDiplomacy::pickOfferTarget(SEAT, AIDiplomacy::NOTHING), NO_ONE);
    EXPECT_EQ(AIDiplomacy::buildNewOffer(SEAT, AIDiplomacy::NOTHING), nullptr);
    EXPECT_TRUE(offers(50).empty());
    view(HUMAN).mCanSendPropsTo = true;
    EXPECT_EQ(AIDiplomacy::pickOfferTarget(SEAT, AIDiplomacy::NOTHING), HUMAN);
    // The last round leaves no room for a promise; without a turn limit the length is free.
    QLZStateProbe::turnLimit(state()) = phases().getCurrentRound();
    // With the limit equal to the current round, 0 rounds remain and a deal needs at least 1, so
    // null comes back although a partner is available again.
    EXPECT_EQ(AIDiplomacy::buildNewOffer(SEAT, AIDiplomacy::NOTHING), nullptr);
    // A limit of -1 means that there is none; it must not be taken for a game already past its
    // end.
    QLZStateProbe::turnLimit(state()) = -1;
    int longest = 0;
    for (int i = 0; i < 100; ++i) {
        const auto d = AIDiplomacy::buildNewOffer(SEAT, AIDiplomacy::NOTHING);
        ASSERT_NE(d, nullptr);
        longest = std::max<int>(longest, d->mRound);
    }
    // A length above 5 could not occur under the earlier limit, so one such deal among the 100
    // shows that the bound is gone. Even then no deal may run longer than 13 rounds.
    EXPECT_GT(longest, 5);
    EXPECT_LE(longest, 13);
}

}  // namespace
