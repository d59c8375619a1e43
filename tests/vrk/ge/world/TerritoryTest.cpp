/*
 * Checks how Market::calcOwners shares out the squares between companies whose product reach
 * overlaps, and how patents, moves and range queries build on the result. A table of cases places
 * companies, runs the calculation once and reads the target square; the single tests then change
 * the board between runs. Tiles keep the result of the last run, so a change in quality or in the
 * companies on the board shows only after another calcOwners, except where companyMoved updates
 * the squares itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "BoardFixture.h"
#include "vrk/ge/Node.h"

namespace boardtest {
namespace {

// A company of a territory case: owner, position, product radius, effective quality, and
// the counts that decide ties.
struct Co {
    // Owners 0 to 5 are players and 6 is a startup. A radius of -1 stands for a company without
    // products, which reaches not even its own square; radius 0 would be a different case.
    int32_t owner, x, y, radius, quality;
    int32_t marketing = 0;
    int32_t depts = 0;
};

struct OwnershipCase {
    const char* name;
    std::vector<Co> companies;        // placed in this order
    std::array<int32_t, 6> stock{};   // stock price by player
    std::vector<std::pair<int32_t, int32_t>> removed;  // squares taken out of the market first
    std::pair<int32_t, int32_t> target;
    int32_t owner;                    // expected owner of the target (-1: none)
    int32_t prodCompany;              // index into companies, -1: none
    int32_t touchedBy;                // mask of players 0..5 expected to touch the target
    std::vector<int32_t> tiles;       // expected product-tile count of each company
};

// GoogleTest finds this overload through the type's namespace and prints the case by name instead
// of dumping its bytes.
void PrintTo(const OwnershipCase& c, std::ostream* os) { *os << c.name; }

class OwnershipTest : public BoardTest, public ::testing::WithParamInterface<OwnershipCase> {};

TEST_P(OwnershipTest, OwnerOfTheSquare) {
    const OwnershipCase& c = GetParam();
    // The squares go before the companies are placed and the owners calculated, so the calculation
    // meets the gap from the start.
    for (auto [x, y] : c.removed) market->removeTile(x, y);
    std::vector<Company*> placed;
    for (const Co& co : c.companies) {
        Company* company = place(co.owner, co.x, co.y, co.radius, co.quality);
        addDepts(company, co.marketing, co.depts);
        // Quality is set again after the departments are added, so that the case's figure is the
        // one that counts whatever the additions do to it.
        setQuality(company, co.quality);
        placed.push_back(company);
    }
    // A price of 0 means that the corporation's own stock price is left alone, not that it is
    // forced to zero.
    for (int32_t p = 0; p < 6; ++p)
        if (c.stock[static_cast<size_t>(p)]) corporation(p)->forceStockPrice(c.stock[static_cast<size_t>(p)]);

    market->calcOwners();

    const auto [x, y] = c.target;
    Tile* t = market->getTile(x, y);
    EXPECT_EQ(t->getOwner(), c.owner);
    Company* expected = c.prodCompany < 0 ? nullptr : placed[static_cast<size_t>(c.prodCompany)];
    EXPECT_EQ(t->getProdCompany(), expected);
    // A square that no company serves must also report quality 0, with nothing left from an
    // earlier claim.
    EXPECT_EQ(t->getQuality(), expected ? expected->getEffectiveQuality() : 0);
    // Touching is separate from owning: a company of quality 0 touches squares it cannot take. The
    // mask covers players 0 to 5 only, so a startup's reach does not appear in it.
    int32_t mask = 0;
    for (int32_t p = 0; p < 6; ++p) mask |= t->isTouchedBy(p) ? 1 << p : 0;
    EXPECT_EQ(mask, c.touchedBy);
    // The loop runs over the expected counts, so a case with an empty list skips this check.
    for (size_t i = 0; i < c.tiles.size(); ++i) EXPECT_EQ(placed[i]->getProductTiles(), c.tiles[i]) << "company " << i;
}

constexpr int32_t P1 = 1 << 1, P2 = 1 << 2;

// The cases follow the order of the decision: quality, then distance, marketing, departments and
// stock price, and on full equality the earlier company stays. Radius 1 covers 5 squares and
// radius 2 covers 13. Two companies of radius 1 at (9,10) and (11,10) share only (10,10), so the
// winner counts 5 squares and the loser 4.
INSTANTIATE_TEST_SUITE_P(
    Board, OwnershipTest,
    ::testing::Values(
        OwnershipCase{"ReachCoversTheOrthogonals", {{1, 10, 10, 1, 5}}, {}, {}, {11, 10}, 1, 0, P1, {5}},
        OwnershipCase{"ReachMissesTheDiagonals", {{1, 10, 10, 1, 5}}, {}, {}, {11, 11}, -1, -1, 0, {5}},
        OwnershipCase{"RadiusTwoTakesThirteen", {{1, 10, 10, 2, 5}}, {}, {}, {11, 11}, 1, 0, P1, {13}},
        OwnershipCase{"NoProductsTakeAndTouchNothing", {{1, 10, 10, -1, 5}}, {}, {}, {10, 10}, -1, -1, 0, {0}},
        OwnershipCase{"QualityZeroOnlyTouches", {{1, 10, 10, 1, 0}}, {}, {}, {10, 11}, -1, -1, P1, {0}},
        OwnershipCase{"InactiveSquareIsCleared", {{1, 10, 10, 1, 5}}, {}, {{11, 10}}, {11, 10}, -1, -1, 0, {4}},
        OwnershipCase{"HigherQualityTakesOver", {{1, 9, 10, 1, 5}, {2, 11, 10, 1, 6}}, {}, {}, {10, 10}, 2, 1, P1 | P2,
                      {4, 5}},
        OwnershipCase{"HigherQualityKeeps", {{1, 9, 10, 1, 6}, {2, 11, 10, 1, 5}}, {}, {}, {10, 10}, 1, 0, P1 | P2,
                      {5, 4}},
        OwnershipCase{"NearerKeepsAgainstALaterChallenger", {{1, 9, 10, 2, 5}, {2, 11, 11, 2, 5}}, {}, {}, {10, 10}, 1,
                      0, P1 | P2, {}},
        OwnershipCase{"NearerTakesFromAnEarlierClaim", {{2, 9, 9, 2, 5}, {1, 11, 10, 2, 5}}, {}, {}, {10, 10}, 1, 1,
                      P1 | P2, {}},
        OwnershipCase{"EqualDistanceMoreMarketingWins", {{1, 9, 10, 1, 5, 0, 1}, {2, 11, 10, 1, 5, 1, 1}}, {}, {},
                      {10, 10}, 2, 1, P1 | P2, {4, 5}},
        OwnershipCase{"EqualMarketingMoreDepartmentsWins", {{1, 9, 10, 1, 5, 1, 2}, {2, 11, 10, 1, 5, 1, 3}}, {}, {},
                      {10, 10}, 2, 1, P1 | P2, {4, 5}},
        OwnershipCase{"EqualDepartmentsHigherStockWins", {{1, 9, 10, 1, 5, 1, 2}, {2, 11, 10, 1, 5, 1, 2}},
                      {0, 10, 20, 0, 0, 0}, {}, {10, 10}, 2, 1, P1 | P2, {4, 5}},
        OwnershipCase{"LowerStockLoses", {{1, 9, 10, 1, 5, 1, 2}, {2, 11, 10, 1, 5, 1, 2}}, {0, 20, 10, 0, 0, 0}, {},
                      {10, 10}, 1, 0, P1 | P2, {5, 4}},
        OwnershipCase{"CompleteEqualityKeepsTheFirst", {{1, 9, 10, 1, 5, 1, 2}, {2, 11, 10, 1, 5, 1, 2}}, {}, {},
                      {10, 10}, 1, 0, P1 | P2, {5, 4}},
        OwnershipCase{"AStartupCountsItsOwnDepartmentsAndNoStock", {{1, 9, 10, 1, 5, 0, 2}, {6, 11, 10, 1, 5, 1, 1}},
                      {0, 50, 0, 0, 0, 0}, {}, {10, 10}, 6, 1, P1, {4, 5}},
        OwnershipCase{"AStartupLosesOnStock", {{6, 9, 10, 1, 5, 0, 1}, {1, 11, 10, 1, 5, 0, 1}},
                      {0, 50, 0, 0, 0, 0}, {}, {10, 10}, 1, 1, P1, {4, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

using TerritoryTest = BoardTest;

TEST_F(TerritoryTest, APatentHoldsWhileItsOwnerCoversTheSquare) {
    Company* a = place(1, 10, 10, 1, 5);
    market->calcOwners();
    market->setPatent(11, 10, true);
    // Quality 9 against 5 would win (11,10) for player 2 on an open square, so the result below
    // rests on the patent alone.
    Company* b = place(2, 12, 10, 1, 9);
    market->calcOwners();
    Tile* t = market->getTile(11, 10);
    EXPECT_EQ(t->getOwner(), 1);
    EXPECT_EQ(t->getProdCompany(), a);
    EXPECT_TRUE(t->isTouchedBy(1) && t->isTouchedBy(2));
    EXPECT_EQ(market->numInfringingEnemyPatents(2), 1);
    EXPECT_EQ(market->numInfringingEnemyPatents(1), 0);
    EXPECT_EQ(a->getProductTiles(), 5);
    // Five squares are in reach, less the patented one. That square still counts as touched, which
    // is what makes player 2 an infringer.
    EXPECT_EQ(b->getProductTiles(), 4);
    EXPECT_EQ(market->getInfringementOn(a->getID(), 2), 1);
    EXPECT_EQ(market->getInfringementOn(b->getID(), 1), 0);
    // An id that belongs to no company gives 0 infringements.
    EXPECT_EQ(market->getInfringementOn(-5, 2), 0);

    // Its product company gone, the patent lapses and the square goes to the best claim.
    market->removeCompany(10, 10);
    // The patent is dropped during the calculation, not when the company is removed, so the square
    // is read only after this run.
    market->calcOwners();
    EXPECT_FALSE(t->isPatented());
    EXPECT_EQ(t->getOwner(), 2);
    EXPECT_EQ(t->getProdCompany(), b);
}

TEST_F(TerritoryTest, APatentNobodyServesKeepsItsOwnerUntilTheNextRun) {
    Company* a = place(1, 10, 10, 1, 5);
    market->calcOwners();
    // Patents the squares served by the company at (10,10). (10,12) lies two squares away, outside
    // radius 1, and stays open.
    market->patentAll(util::VRKPoint(10, 10));
    EXPECT_TRUE(market->isPatented(10, 11));
    EXPECT_FALSE(market->isPatented(10, 12));
    market->patentAll(util::VRKPoint(0, 0));  // marks the squares without a product company
    EXPECT_FALSE(market->isPatented(10, 12));
    // Quality 0: the patents still hold (the company covers them) but nobody takes them.
    setQuality(a, 0);
    market->calcOwners();
    Tile* t = market->getTile(10, 11);
    EXPECT_TRUE(t->isPatented());
    EXPECT_EQ(t->getOwner(), 1);
    EXPECT_EQ(t->getProdCompany(), nullptr);
    // The run before left the square without a product company. This one finds nobody holding the
    // patent, so both the patent and the owner go.
    market->calcOwners();
    EXPECT_FALSE(t->isPatented());
    EXPECT_EQ(t->getOwner(), -1);
}

TEST_F(TerritoryTest, AMovedStartupKeepsItsSquares) {
    Company* s = place(6, 10, 10, 1, 5);
    market->calcOwners();
    market->removeCompany(10, 10);
    ASSERT_TRUE(market->addCompany(10, 12, s, false));
    // The market is told of the new place first and the company second; companyMoved comes after
    // both, when they agree.
    s->setX(10);
    s->setY(12);
    market->companyMoved(10, 10, 10, 12);
    // With radius 1 the startup no longer reaches (11,10) from (10,12). It keeps the square
    // because no calcOwners has run since the move.
    EXPECT_EQ(market->getTile(11, 10)->getProdCompany(), s);
    EXPECT_EQ(market->getTile(11, 10)->getOwner(), 6);
}

TEST_F(TerritoryTest, ExpectedTilesAndRanges) {
    // The three companies serve their squares at quality 5, 3 and 4, so a probe of quality 5 can
    // take from the other two but not from this one.
    Company* a = place(1, 10, 10, 1, 5);
    place(1, 12, 10, 2, 3);
    place(6, 10, 13, 3, 4);
    market->calcOwners();

    // From an open square: the squares within reach served below the company's quality.
    auto probe = Company::generateCompany();
    ASSERT_TRUE(probe->addDept(CompanyConstants::PRODUCT));
    setQuality(probe.get(), 5);
    EXPECT_EQ(market->getExpectedTiles(probe.get(), 14, 14), 5);
    // Of the five squares around (11,11), (10,11) and (11,10) are served at quality 5, which is
    // not below the probe's.
    EXPECT_EQ(market->getExpectedTiles(probe.get(), 11, 11), 3);  // all but a's two
    EXPECT_EQ(market->getExpectedTiles(probe.get(), 10, 10), 0);  // taken
    // (0,0) is off the board, so the count is 0 rather than an error.
    EXPECT_EQ(market->getExpectedTiles(probe.get(), 0, 0), 0);
    setQuality(a, 6);
    // The square that was taken for the probe is not taken for the company standing on it.
    EXPECT_EQ(market->getExpectedTiles(a, 10, 10), 5);  // where it stands
    // Two columns and one row apart: a range of 3 reaches, a range of 2 does not.
    EXPECT_TRUE(market->isInRange(10, 10, 12, 11, 3));
    EXPECT_FALSE(market->isInRange(10, 10, 12, 11, 2));
    // The squares are neighbours, but (0,0) is off the board, and that outweighs any range.
    EXPECT_FALSE(market->isInRange(0, 0, 1, 1, 5));
    EXPECT_EQ(Market::getDistance(a, companies[1].get()), 2.0f);
    // Distance counts a diagonal step as 1.4 and a straight one as 1, so two columns and one row
    // make one of each. The sum is written out in float so that the exact comparison holds.
    EXPECT_EQ(Market::getDistance(10, 10, 12, 11), 1.4f + 1.0f);
}

}  // namespace
}  // namespace boardtest
