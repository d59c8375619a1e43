/*
 * Checks how a computer player scores its own position and its rivals. The scorers of Recon are
 * static and return raw numbers; setConcernValues runs the whole assessment, stores each concern
 * held within -10 to 10, and writes what it learns about rivals into the planning data. Tests
 * therefore either call one scorer directly or run assess() and read the result through value()
 * and opp(). Opinions and attack counts add up from one assessment to the next, so how often
 * assess() runs in a test matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/ai/Recon.h"

using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::Mgr;
using vrk::ge::OrderConstants;
using vrk::ge::Proposal;
using vrk::ge::QLZState;
using vrk::ge::QLZStateProbe;
using vrk::ge::ai::QLZAIPData;
using vrk::ge::ai::Recon;

namespace {

constexpr int32_t P = Company::PRODUCT, R = Company::RES_AND_DEV, L = Company::LEGAL, S = Company::SECURITY,
                  C = Company::COMPUTER_CORE, M = Company::MARKETING;
constexpr int32_t ME = 0;
constexpr int32_t ROUND = 4;

// Fills all the player slots with corporations and makes slot 0 the assessing one. The
// corporations start without companies, so a test builds just the companies its numbers need, and
// data and recon are new for each test.
class AssessmentTest : public aitest::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        for (int32_t s = 0; s < Recon::NUM_PLAYER_SLOTS; ++s) corps[static_cast<size_t>(s)] = seat(s, "C" + std::to_string(s));
        mine = corps[ME];
        QLZStateProbe::activePlayers(*state) = 6;
        QLZStateProbe::scenario(*state) = QLZState::TAKEDOWN;
        Mgr::getPhaseMgr()->setRound(ROUND);
        data.init();
        recon.init();
    }

    // The whole assessment, its log kept; the log's text.
    std::string assess() {
        // The log is returned because a failure inside the assessment may show nowhere else: two
        // tests search the text for "Exception" to prove that the run got to its end.
        iotest::LogCapture log;
        recon.setConcernValues(*mine, data);
        return log.text();
    }
    // Reads the stored score, which is held within -10 to 10, where the static scorers return the
    // raw one: an income score of -28 is stored as -10.
    int32_t value(int32_t concern) const { return recon.mConcerns[static_cast<size_t>(concern)].mValue; }
    QLZAIPData::opponentData& opp(int32_t slot) { return data.mOppData[static_cast<size_t>(slot)]; }

    // A record of an order of the player against the company, in last round's history.
    static std::shared_ptr<vrk::ge::HistoryObject> hostile(Company& target, int32_t src, int32_t order,
                                                           bool visible = true, int32_t round = ROUND - 1) {
        // The defaults make a record that counts: visible to the company and dated round 3, one
        // before the current round 4. The record is returned so that a test can put the same
        // object into a second company's history.
        auto h = std::make_shared<vrk::ge::HistoryObject>();
        h->mRound = static_cast<int16_t>(round);
        h->mOrderID = static_cast<int8_t>(order);
        h->mSrcPlayer = static_cast<int8_t>(src);
        h->mVisibleToCompany = visible;
        target.addHistory(h);
        return h;
    }

    std::array<Corporation*, Recon::NUM_PLAYER_SLOTS> corps{};
    Corporation* mine = nullptr;
    QLZAIPData data;
    Recon recon;
};

// ---- Own concerns -----------------------------------------------------------------------------

TEST_F(AssessmentTest, IncomeScoresTheNetPerHundredLossOrPerThousandGain) {
    // A loss counts per 100 and a gain per 1000, both cut towards zero, and negative cash takes
    // off 3 more. So -2500 with cash -1 gives -25 - 3 = -28, stored as -10, while 999 gives 0.
    const struct {
        int32_t income, cash, score, stored;
    } cases[] = {{-250, 100, -2, -2}, {2500, 100, 2, 2}, {-2500, -1, -28, -10}, {999, 0, 0, 0}, {0, -5, -3, -3}};
    for (const auto& c : cases) {
        mine->setIncome(c.income);
        mine->setCash(c.cash);
        EXPECT_EQ(Recon::enoughIncome(*mine), c.score) << c.income << " / " << c.cash;
        assess();
        EXPECT_EQ(value(Recon::ENOUGH_INCOME), c.stored) << c.income << " / " << c.cash;
    }
}

TEST_F(AssessmentTest, PiracyBoresTheHackersWhateverTheirPoints) {
    Company* hq = add(*mine, {C});
    hq->setHackingPts(5000);
    // Points above 500 count against the score: (500 - 5000) / 50 = -90. Piracy replaces this sum
    // by a flat -8, which is why taking the points away afterwards changes nothing.
    EXPECT_EQ(Recon::noBoredHackers(*mine), (500 - 5000) / 50);
    state->getCalamities()->mPiracy = true;
    EXPECT_EQ(Recon::noBoredHackers(*mine), -8);
    hq->setHackingPts(0);
    EXPECT_EQ(Recon::noBoredHackers(*mine), -8);
}

TEST_F(AssessmentTest, VirusesAndAnOwedScanSinkTheHackingDefence) {
    Company* hq = add(*mine, {P, C});
    hq->getDeptAt(0)->addVirus(virus(0, 10, 10));
    // The infected department alone gives -10, and a virus scan owed to a rival takes off another
    // 10. The raw -20 is then stored as -10, so the stored value cannot tell the two situations
    // apart.
    EXPECT_EQ(Recon::hackDefense(*mine, data), -10);
    opp(3).mObligatedTo[static_cast<size_t>(Proposal::VIRUS_SCAN)] = true;
    EXPECT_EQ(Recon::hackDefense(*mine, data), -20);
    assess();
    EXPECT_EQ(value(Recon::HACK_DEFENSE), -10);
}

TEST_F(AssessmentTest, OneLegalDepartmentWithASuitReadyIsAsStrongAsLegalOffenceGets) {
    add(*mine, {P, L});
    EXPECT_EQ(Recon::legalOffense(*mine, data), 5);  // -(5 - 10)
    auto suit = std::make_shared<vrk::ge::Lawsuit>();
    suit->mTargetCompany = 12345;
    suit->mResearchPts = 1000;
    mine->addLawsuit(suit);
    // The single department with a ready suit is a case of its own: the sum used below would give
    // -(5 - 10 + 6) = -1, not -10. With three legal departments the sum applies again, 5 for each
    // and 6 for the suit, and gives -11.
    EXPECT_EQ(Recon::legalOffense(*mine, data), -10);
    add(*mine, {L, L}, mine->getHQ());
    EXPECT_EQ(Recon::legalOffense(*mine, data), -(15 - 10 + 6));
}

TEST_F(AssessmentTest, NeutralConcernsStayNeutral) {
    add(*mine, {P, R, M});
    // Values other than 0 are planted first, so that a 0 afterwards proves the assessment wrote
    // it. The rows about rivals are cleared, while the seat's row about itself is left alone and
    // keeps its 7.
    for (auto& row : recon.mPlyrConcerns)
        for (auto& c : row) c.setNewValue(7);
    recon.mConcerns[Recon::NO_GAPS_IN_MKT].setNewValue(5);
    recon.mConcerns[Recon::OVERALL_FEELING].setNewValue(-5);
    assess();
    EXPECT_EQ(value(Recon::NO_GAPS_IN_MKT), 0);
    EXPECT_EQ(value(Recon::OVERALL_FEELING), 0);
    for (int32_t p = 0; p < Recon::NUM_PLAYER_SLOTS; ++p)
        for (const auto& c : recon.mPlyrConcerns[static_cast<size_t>(p)]) EXPECT_EQ(c.mValue, p == ME ? 7 : 0) << p;
}

TEST_F(AssessmentTest, KnowledgeWithoutEnemyCompaniesIsNeutral) {
    add(*mine, {P});
    EXPECT_EQ(Recon::knowledgeLevel(*mine), 0);
    Company* seen = add(*corps[1], {P});
    add(*corps[1], {M}, seen);
    EXPECT_EQ(Recon::knowledgeLevel(*mine), -10);  // (0 - 50) / 5
    // The score compares the share of enemy companies the seat can see, in per cent, with 50. One
    // of two is 50 per cent and neutral; none of two is the worst case.
    seen->setVisibleTo(ME);
    EXPECT_EQ(Recon::knowledgeLevel(*mine), 0);  // (50 - 50) / 5
}

// What would divide by zero scores 0, and the assessment goes on to its end.
TEST_F(AssessmentTest, ZeroDenominatorsScoreZero) {
    // Wraps the scorers in one signature so that a single loop can run them all on a corporation
    // without companies. hackDefense needs the planning data as well and therefore comes in
    // through a lambda.
    const std::function<int32_t(const Corporation&)> noCompanies[] = {
        Recon::goodExecRatio, Recon::highQuality, Recon::noLawyerBloat, Recon::crimeDefense, Recon::prodsOnActive,
        Recon::noProdOverlap, Recon::knowledgeLevel,
        [this](const Corporation& c) { return Recon::hackDefense(c, data); }};
    for (size_t i = 0; i < std::size(noCompanies); ++i) EXPECT_EQ(noCompanies[i](*mine), 0) << "scorer " << i;

    // Companies without departments; product companies without share and without rival
    // tiles; no upkeep.
    Company* bare = add(*mine, {});
    EXPECT_EQ(Recon::goodExecRatio(*mine), 0);
    EXPECT_EQ(Recon::noLawyerBloat(*mine), 0);
    bare->adjustEffectiveQuality(50);
    EXPECT_EQ(Recon::highQuality(*mine), 0);
    EXPECT_EQ(Recon::prodsOnActive(*mine), 0);  // no product reach at all

    // Strengths of -999 and a threat in slot 5 cannot be results here, so finding 0 and -1
    // afterwards shows that the assessment got past the divisions and on to the rivals.
    for (auto& o : data.mOppData) o.mStrength = -999;
    data.mBigThreatIdx = 5;
    const std::string log = assess();
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    for (int32_t p = 1; p < Recon::NUM_PLAYER_SLOTS; ++p) EXPECT_EQ(opp(p).mStrength, 0) << p;
    EXPECT_EQ(data.mBigThreatIdx, -1);
}

TEST_F(AssessmentTest, AnEmptyCorporationIsAssessedToTheEnd) {
    // Only slot 2 owns anything: 9000 in cash counts 9, per 1000, in both its general and its
    // criminal strength. The strength and threat planted in the data must be overwritten by the
    // run.
    corps[2]->setCash(9000);
    data.mMyStrength = -1;
    data.mBigThreatIdx = 4;
    const std::string log = assess();
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    for (const auto& c : recon.mConcerns) {
        EXPECT_GE(c.mValue, -10);
        EXPECT_LE(c.mValue, 10);
    }
    EXPECT_EQ(data.mMyStrength, 0);
    EXPECT_EQ(opp(2).mStrength, 9);
    EXPECT_EQ(opp(2).mCrimeStrength, 9);
    EXPECT_EQ(data.mBigThreatIdx, -1);  // bravery 5: strength weighs nothing, and nobody is in conflict
}

TEST_F(AssessmentTest, AStartupNoNodeCanReachIsPassedOver) {
    auto startup = makeCompany({P});
    startup->setOwner(vrk::ge::Corporation::STARTUP);
    ASSERT_TRUE(market->addCompany(10, 10, startup.get(), false));
    startup->setX(10);
    startup->setY(10);
    state->changeToStartup(startup.get());
    ASSERT_EQ(state->getStartups().size(), 1u);
    // No company: nothing near, 10 - 0.
    EXPECT_EQ(Recon::nearbyStartup(*mine), 10);
    // A company two squares off: 5 - 2 = 3, 10 - 6.
    place(*mine, 12, 10, {P});
    EXPECT_EQ(Recon::nearbyStartup(*mine), 4);
    // In the campaign without acquisitions the startups press hardest.
    QLZStateProbe::scenario(*state) = QLZState::CAMPAIGN;
    EXPECT_EQ(Recon::nearbyStartup(*mine), -10);
}

TEST_F(AssessmentTest, TargetLevelsCountAHeadquartersWithoutExecutiveAsLevelZero) {
    QLZStateProbe::instantWin(*state) = QLZState::TARGET_LVLS;
    QLZStateProbe::gameOverWin(*state) = QLZState::NONE;
    add(*mine, {P, M});                       // 2 + 1 + level 0
    Company* rival = add(*corps[1], {P});    // 1 + 1 + level 4
    const auto exec = makeExec(4);
    rival->addExecutive(exec.get());
    // Levels of 3 against the rival's 6 are 50 per cent, so the last term is (50 - 100) / 10 = -5
    // and the whole score -5. The levels also land in mScore of both records, which the next step
    // builds on.
    EXPECT_EQ(Recon::winConditions(*mine, data), 2 - 2 * 1 + (100 * 3 / 6 - 100) / 10);
    EXPECT_EQ(opp(ME).mScore, 3);
    EXPECT_EQ(opp(1).mScore, 6);
    // Under conditions that score nothing the scratch scores stay as they are.
    QLZStateProbe::instantWin(*state) = QLZState::NONE;
    QLZStateProbe::gameOverWin(*state) = QLZState::LAST_MAN;
    opp(1).mScore = 1;
    // The seat's 3 is left over from the call above and the rival's 1 was set by hand: (300 - 100)
    // / 10 = 20, and with the 2 the raw score is 22, well over the stored limit of 10.
    EXPECT_EQ(Recon::winConditions(*mine, data), 2 - 0 + (100 * 3 / 1 - 100) / 10);
}

TEST_F(AssessmentTest, FitnessCountsTheMatchingNetworkDepartmentsOfEachSpecialistTrait) {
    Company* hq = add(*mine, {L, L, S});
    add(*mine, {S, C}, hq);
    // The values fit a rule of matching departments in the whole network less one for each
    // specialist trait. LAWYER finds two legal departments, 2 - 1 = 1; WHIZ_KID finds one computer
    // core, 1 - 1 = 0; ZORVANE finds none, -1. LOYAL adds nothing, so the last row is 0 - 1 + 1 =
    // 0.
    const struct {
        std::vector<int32_t> traits;
        int32_t fitness;
    } cases[] = {{{}, 0},
                 {{vrk::ge::Executive::LAWYER}, 1},
                 {{vrk::ge::Executive::SHADY, vrk::ge::Executive::CONNECTED}, 2},
                 {{vrk::ge::Executive::WHIZ_KID}, 0},
                 {{vrk::ge::Executive::ZORVANE}, -1},
                 {{vrk::ge::Executive::LOYAL, vrk::ge::Executive::ZORVANE, vrk::ge::Executive::LAWYER}, 0}};
    for (const auto& c : cases) {
        auto e = makeExec(2);
        for (int32_t t : c.traits) e->addTrait(t);
        EXPECT_EQ(Recon::getFitness(*e, *hq), c.fitness) << ::testing::PrintToString(c.traits);
    }
}

// ---- Rivals ------------------------------------------------------------------------------------

TEST_F(AssessmentTest, LastRoundsHostileActsLowerTheOpinionByHalfTheVindictiveness) {
    // An odd value shows the rounding: 7 / 2 takes 3 off for each hostile act. Slot 1 starts at 2
    // and ends at -1, and slot 5, counted in two companies, ends at -6.
    data.mVindictive = 7;
    Company* hq = add(*mine, {P});
    Company* branch = add(*mine, {M}, hq);
    hostile(*hq, 1, OrderConstants::SUE);
    hostile(*hq, 2, OrderConstants::SABOTAGE);
    hostile(*hq, 3, OrderConstants::DATA_BOMB);
    hostile(*hq, 4, OrderConstants::ACQUIRE_COMPANY);
    // The same record in two companies' histories counts twice.
    branch->addHistory(hostile(*hq, 5, OrderConstants::THEFT));
    // None of these count: the seat's own, nobody's, outside the slots, unseen, defensive,
    // of another round.
    hostile(*hq, ME, OrderConstants::SUE);
    // Sources -1 and 6 lie outside the slots of mOppData, so the assessment has to drop such
    // records before it uses the source as an index.
    hostile(*hq, -1, OrderConstants::SUE);
    hostile(*hq, 6, OrderConstants::SUE);
    hostile(*hq, 1, OrderConstants::SUE, false);
    hostile(*hq, 1, OrderConstants::LEGAL_DEFENSE);
    hostile(*hq, 2, OrderConstants::SECURITY_FORCE);
    hostile(*hq, 1, OrderConstants::SUE, true, ROUND);
    opp(1).mOpinion = 2;  // opinions and attacks add up over the game

    assess();
    const struct {
        int32_t slot, opinion, legal, crime, hack;
    } expected[] = {{1, -1, 1, 0, 0}, {2, -3, 0, 1, 0}, {3, -3, 0, 0, 1}, {4, -3, 0, 0, 0}, {5, -6, 0, 2, 0}};
    // A suit counts as a legal attack, sabotage and theft as criminal ones and a data bomb as
    // hacking. An acquisition lowers the opinion without adding to any of the three counters.
    for (const auto& e : expected) {
        EXPECT_EQ(opp(e.slot).mOpinion, e.opinion) << e.slot;
        EXPECT_EQ(opp(e.slot).mLegalAttacks, e.legal) << e.slot;
        EXPECT_EQ(opp(e.slot).mCrimeAttacks, e.crime) << e.slot;
        EXPECT_EQ(opp(e.slot).mHackAttacks, e.hack) << e.slot;
    }
    EXPECT_EQ(opp(ME).mOpinion, 0);
    // The attacks build the rival's strengths; a second round counts them again.
    EXPECT_EQ(opp(1).mLegalStrength, 5);
    EXPECT_EQ(opp(5).mCrimeStrength, 4);
    EXPECT_EQ(opp(3).mHackingStrength, 2);
    // The same records are still last round's, so a second run in the same round counts them
    // again: slot 5 goes from -6 to -12 and from 2 criminal attacks to 4.
    assess();
    EXPECT_EQ(opp(5).mOpinion, -12);
    EXPECT_EQ(opp(5).mCrimeAttacks, 4);
}

TEST_F(AssessmentTest, RivalStrengthsCountWhatTheSeatCanSee) {
    Company* seen = add(*corps[1], {L, L, S, C});
    seen->setVisibleTo(ME);
    seen->setHackingPts(250);
    add(*corps[1], {L, S, C}, seen);  // unseen
    corps[1]->setCash(4500);
    opp(1).mLegalAttacks = 1;
    Recon::setOppData(data, 1, ME);
    // The general strength takes in hidden companies too: 7 departments, 2 companies and 4500 /
    // 1000 = 4. The three strengths below count only what is seen: 5 for a fitting department, to
    // which come 5 for the earlier suit, 4 for cash and 250 / 100 = 2 for hacking points.
    EXPECT_EQ(opp(1).mStrength, 7 + 2 + 4);
    EXPECT_EQ(opp(1).mLegalStrength, 5 + 10);
    EXPECT_EQ(opp(1).mCrimeStrength, 5 + 4);
    EXPECT_EQ(opp(1).mHackingStrength, 5 + 2);
    EXPECT_FALSE(opp(1).mHaveEvidence);
    EXPECT_TRUE(opp(1).mWillTakePropsFrom);
    // With only two players left, the seat no longer takes proposals from its one rival; nothing
    // else changes between the two calls.
    QLZStateProbe::activePlayers(*state) = 2;
    Recon::setOppData(data, 1, ME);
    EXPECT_FALSE(opp(1).mWillTakePropsFrom);
}

TEST_F(AssessmentTest, TheConflictRatingCountsSquaresBothNetworksTouch) {
    Company* a = place(*mine, 10, 10, {P});
    Company* b = place(*corps[1], 12, 10, {P});
    a->adjustEffectiveQuality(10);
    b->adjustEffectiveQuality(10);
    // The qualities were changed after the companies were placed, so the market has to work out
    // its owners again before the squares are counted.
    market->calcOwners();
    int32_t both = 0;
    for (int32_t x = 0; x < vrk::ge::Market::MARKET_WIDTH; ++x)
        for (int32_t y = 0; y < vrk::ge::Market::MARKET_HEIGHT; ++y)
            both += market->isTouchedBy(x, y, ME) && market->isTouchedBy(x, y, 1);
    // Without a shared square the comparison below would be 0 with 0 and prove nothing.
    ASSERT_GT(both, 0);
    Recon::setOppData(data, 1, ME);
    EXPECT_EQ(opp(1).mConflictRating, both);
    Recon::setOppData(data, 2, ME);
    EXPECT_EQ(opp(2).mConflictRating, 0);
}

TEST_F(AssessmentTest, TheBiggestThreatFollowsTheSeatsBravery) {
    mine->setCash(3000);     // strength 3
    corps[1]->setCash(8000);  // 8
    corps[2]->setCash(3000);  // 3, and a bad opinion
    opp(2).mOpinion = -4;
    // The rows fit a weight of twice (5 - bravery) on the rival's lead in strength, plus twice a
    // bad opinion. At 0, slot 1 leads by 5 and gets 50 against slot 2's 8; at 10 the weight is
    // -10, so the penniless rivals, 3 behind, get 30 each.
    const struct {
        int32_t bravery, threat;
    } cases[] = {
        {0, 1},   // 10 x 5 beats the opinion's 8
        {5, 2},   // only conflict and opinion count
        {10, 3},  // the weak rivals 3, 4 and 5 tie at 30: the lowest slot
    };
    for (const auto& c : cases) {
        data.mBravery = c.bravery;
        assess();
        EXPECT_EQ(data.mMyStrength, 3);
        EXPECT_EQ(data.mBigThreatIdx, c.threat) << "bravery " << c.bravery;
    }
    // With the opinion back at 0 and bravery 5 no rival scores above 0, so there is no threat and
    // the index is -1, not some default slot.
    opp(2).mOpinion = 0;
    data.mBravery = 5;
    assess();
    EXPECT_EQ(data.mBigThreatIdx, -1);
}

}  // namespace
