/*
 * Pins down which company, tile or verdict the static TacticalEval choosers return in patent and
 * lawsuit matters. Each test builds companies and map squares through the fixture, writes the
 * rivals' standing into data where it counts, calls a chooser and compares ids, coordinates or a
 * yes or no. State carries over inside a test, so the loops rewrite the inputs they vary, and
 * later steps undo leftovers that would disturb them. Where dice matter, dice.draws records the
 * draws and is cleared before a call whose draws are counted.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "WorldFixture.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/ai/TacticalEval.h"

using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::QLZStateProbe;
using vrk::ge::ai::QLZAIPData;
using vrk::ge::ai::TacticalEval;

namespace {

constexpr int32_t P = Company::PRODUCT, M = Company::MARKETING, L = Company::LEGAL;

class LegalChoosersTest : public aitest::ChooserFixture {
protected:
    // The square of the alternate indexing's column and row, owned by seat, touched by the
    // given seats.
    std::pair<int32_t, int32_t> square(int32_t col, int32_t row, int32_t owner, std::initializer_list<int32_t> touches,
                                       bool patented = false) {
        // The pair returned holds the map's own x and y, not the column and row passed in, so it
        // compares directly with what squares() reads from the tiles.
        const auto p = market->getAltPoint(col, row);
        vrk::ge::Tile* t = market->getTile(p->x, p->y);
        EXPECT_NE(t, nullptr);
        t->setOwner(owner, p->x, p->y);
        for (int32_t s : touches) t->addTouch(s);
        t->setPatent(patented);
        return {p->x, p->y};
    }
    // Keeps the order of the tiles, so a comparison checks the ranking as well as the selection.
    static std::vector<std::pair<int32_t, int32_t>> squares(const TacticalEval::Tiles& tiles) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const auto& t : tiles) out.emplace_back(t->x, t->y);
        return out;
    }

};

TEST_F(LegalChoosersTest, CompaniesAndPointsToUse) {
    EXPECT_EQ(TacticalEval::getCompToPatent(*mine), -1);
    EXPECT_EQ(TacticalEval::getCompWithLPs(*mine), -1);
    Company* hq = add(*mine, {P}, nullptr, 0);
    Company* a = add(*mine, {P}, hq, 4);
    // A twin of the company before it: the id expected below shows that the earlier of two equals
    // is kept.
    add(*mine, {P}, hq, 4);
    EXPECT_EQ(TacticalEval::getCompToPatent(*mine), a->getID());
    EXPECT_EQ(TacticalEval::getCompWithLPs(*mine), -1);
    a->setLegalPts(30);
    // Both companies now hold 30 points, and the headquarters wins the tie as the first one added,
    // although its points were set last.
    hq->setLegalPts(30);
    EXPECT_EQ(TacticalEval::getCompWithLPs(*mine), hq->getID());
    EXPECT_EQ(TacticalEval::LPsToConvert(a->getID()), 30);
    EXPECT_EQ(TacticalEval::LPsToConvert(-1), 0);
    EXPECT_EQ(TacticalEval::LPsToConvert(987654), 0);

    // One point per 100 spendable, cut toward zero: -250 gives -2, where rounding down would give
    // -3.
    for (auto [spend, lps] : std::vector<std::pair<int32_t, int32_t>>{{250, 2}, {-250, -2}, {99, 0}, {0, 0}}) {
        spendable(*mine, spend);
        EXPECT_EQ(TacticalEval::selectFirmLPs(*mine), lps) << spend;
    }
}

TEST_F(LegalChoosersTest, TilesToPatentAreTheMostTouchedOwnOnes) {
    Company* hq = add(*mine, {L});
    data.mBigThreatIdx = 3;
    square(0, 8, 0, {});                       // nobody touches it: 0 never enters
    const auto three = square(1, 4, 0, {1, 2, 4});
    const auto fiveA = square(2, 4, 0, {1, 2, 4, 5, 1});
    square(3, 4, 1, {1, 2, 3, 4, 5});          // a rival's
    const auto fiveB = square(4, 4, 0, {2, 4, 5, 1, 2});
    const auto guarded = square(5, 4, 0, {1, 3}, true);  // patented, the threat's touch: 2
    // The touch lists of fiveA and fiveB each repeat a seat, so the count is read from the tile
    // instead of being assumed. The ranking needs only that both are equal and above the
    // three-touch square.
    const int32_t fiveTouches = market->getTile(fiveA.first, fiveA.second)->getNumTouches();
    ASSERT_EQ(market->getTile(fiveB.first, fiveB.second)->getNumTouches(), fiveTouches);
    ASSERT_GT(fiveTouches, market->getTile(three.first, three.second)->getNumTouches());

    using Squares = std::vector<std::pair<int32_t, int32_t>>;
    // One tile per full 50 legal points: 149 / 50 = 2 returns two although four squares qualify,
    // 99 / 50 = 1 keeps the first of the two equals, and 49 or a debt returns none.
    const std::vector<std::pair<int32_t, Squares>> cases = {
        {149, {fiveA, fiveB}}, {100, {fiveA, fiveB}}, {99, {fiveA}}, {50, {fiveA}}, {49, {}}, {0, {}}, {-100, {}}};
    for (const auto& [lps, expected] : cases) {
        hq->setLegalPts(lps);
        EXPECT_EQ(squares(TacticalEval::getTilesToPatent(*mine, hq->getID(), data)), expected) << lps;
    }
    EXPECT_TRUE(TacticalEval::getTilesToPatent(*mine, -1, data).empty());

    // With only the patented one and the three-touch one left, both come back ranked.
    for (const auto& s : {fiveA, fiveB}) market->getTile(s.first, s.second)->setOwner(2, s.first, s.second);
    // 100 points pay for two tiles, just enough for both squares still owned; three touches rank
    // above the patented square's 2.
    hq->setLegalPts(100);
    EXPECT_EQ(squares(TacticalEval::getTilesToPatent(*mine, hq->getID(), data)), (Squares{three, guarded}));
}

TEST_F(LegalChoosersTest, TheRivalHeadquartersIsTheSuitTarget) {
    EXPECT_EQ(TacticalEval::selectCompIdToSue(data, *mine), -1);
    Company* hq = add(*rival, {P, P, M, M, L, L});
    for (int32_t i = 0; i < 3; ++i) add(*rival, {M}, hq);
    // 2 x 2 products + 4 companies + 6 / 2 = 11.
    struct Case {
        bool promised, promisedNot;
        int32_t conflict;
        int32_t expected;
    };
    // A target needs a score above 0: with a promise not to attack, a conflict of 19 gives 11 - 30
    // + 19 = 0 and no suit, while 20 gives 1 and names the headquarters.
    const std::vector<Case> cases = {
        {false, false, 0, hq->getID()},
        {false, true, 0, -1},          // 11 - 30
        {false, true, 19, -1},         // 0
        {false, true, 20, hq->getID()},
        {true, true, 0, hq->getID()},
        {false, false, -11, -1},
    };
    for (const Case& c : cases) {
        data.mOppData[1].mConflictRating = c.conflict;
        data.mOppData[1].mObligatedTo[vrk::ge::Proposal::LEGAL_ATTACK] = c.promised;
        data.mOppData[1].mObligatedNotTo[vrk::ge::Proposal::LEGAL_ATTACK] = c.promisedNot;
        EXPECT_EQ(TacticalEval::selectCompIdToSue(data, *mine), c.expected) << c.conflict;
    }
    // The seat's own companies are never sued.
    data.mOppData[1] = QLZAIPData::opponentData(&data);
    // The own seat gets a high rating and a company, so it would win if it were scanned; the rival
    // is held at 0 or less, leaving -1 as the only right answer.
    data.mOppData[0].mConflictRating = 50;
    add(*mine, {P});
    data.mOppData[1].mConflictRating = -11;
    EXPECT_EQ(TacticalEval::selectCompIdToSue(data, *mine), -1);
}

TEST_F(LegalChoosersTest, WhenASuitGoesToTrial) {
    Company* target = add(*rival, {P});
    Company* hq = add(*mine, {L});
    vrk::ge::Lawsuit suit;
    suit.mTargetCompany = target->getID();
    struct Case {
        int32_t points, patience, limit, round;
        bool legal;
        // How many dice the call may use: 0 means the verdict was fixed before the draw, which the
        // result alone could not show.
        size_t draws;
        bool go;
    };
    // The dice show 100: a draw goes only for x = (points - t) / 5 of 100 or more.
    const std::vector<Case> cases = {
        {3000, 5, 40, 10, true, 0, true},
        {3000, 5, 40, 40, true, 0, false},   // never in the limit's round
        {1750, 10, 40, 35, true, 1, false},  // t = 1500, x = 50
        {2000, 10, 40, 35, true, 1, true},   // x = 100
        {1499, 10, 40, 35, true, 0, false},  // below t
        {1499, 10, 10, 1, true, 0, false},   // beyond the last ten rounds too
        {1000, 0, 100, 1, true, 1, false},   // far from the end: t = 1000, x = 0
        {1500, 10, -1, 500, true, 1, true},  // no limit is far from the end: t = 1000, x = 100
        {999, 5, -1, 10, false, 0, false},   // no legal department, but below 1000
        {1000, 5, -1, 10, false, 1, true},   // no legal department, from 1000 on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, patience " << c.patience << ", limit " << c.limit
                                        << ", round " << c.round);
        suit.mResearchPts = c.points;
        data.mPatience = c.patience;
        // turnLimit is assigned through, so the limit changes in the state itself; together with
        // the round it decides how near the end of the game is.
        QLZStateProbe::turnLimit(*state) = c.limit;
        vrk::ge::Mgr::getPhaseMgr()->setRound(c.round);
        // The headquarters has one department at most here, so removing or restoring it switches
        // the legal department off and on between cases.
        if (!c.legal && hq->getNumDepts() > 0) hq->removeDept(0);
        if (c.legal && hq->getNumDepts() == 0) {
            ASSERT_TRUE(hq->addDept(L));
        }
        dice.draws.clear();
        EXPECT_EQ(TacticalEval::launchLawsuit(suit, data, *mine), c.go);
        EXPECT_EQ(dice.draws.size(), c.draws);
    }
    // A promise to attack that rival adds 60: x = 50 + 60.
    data.mOppData[1].mObligatedTo[vrk::ge::Proposal::LEGAL_ATTACK] = true;
    // The same inputs as the third case, which stayed out of court with x = 50; only the promise
    // differs, and 110 passes the 100 on the dice.
    suit.mResearchPts = 1750;
    data.mPatience = 10;
    QLZStateProbe::turnLimit(*state) = 40;
    vrk::ge::Mgr::getPhaseMgr()->setRound(35);
    // The last cases ran without a legal department, so it has to be put back before this check.
    if (hq->getNumDepts() == 0) {
        ASSERT_TRUE(hq->addDept(L));
    }
    EXPECT_TRUE(TacticalEval::launchLawsuit(suit, data, *mine));
    // The suit that just went to trial is held back once its target id names no company.
    suit.mTargetCompany = -1;
    EXPECT_FALSE(TacticalEval::launchLawsuit(suit, data, *mine));
}

TEST_F(LegalChoosersTest, RivalsPatentsInReachToDispute) {
    EXPECT_TRUE(TacticalEval::selectTilesToDispute(data, *mine).empty());
    square(1, 4, 1, {0}, false);                 // not patented
    square(2, 4, 0, {0}, true);                  // own
    square(3, 4, 1, {1}, true);                  // out of reach
    const auto one = square(4, 4, 1, {0}, true);
    // Only the patented square of another seat that seat 0 touches is left; the single draw
    // checked next shows that rejected squares use no dice.
    EXPECT_EQ(squares(TacticalEval::selectTilesToDispute(data, *mine)), (std::vector{one}));
    EXPECT_EQ(dice.draws, std::vector<int32_t>{5});
    // Three candidates: the top-face dice tie them at 5, the biggest threat's gains 5 and
    // pushes the first down, where it does not pass the equal second.
    const auto two = square(5, 4, 2, {0}, true);
    const auto three = square(6, 4, 3, {0}, true);
    // Seat 3 owns the last square, so its 5 becomes 10 and it leads; of the two left at 5, only
    // one still fits in the result.
    data.mBigThreatIdx = 3;
    dice.draws.clear();
    EXPECT_EQ(squares(TacticalEval::selectTilesToDispute(data, *mine)), (std::vector{three, two}));
    EXPECT_EQ(dice.draws, (std::vector<int32_t>{5, 5, 5}));
}

}  // namespace
