/*
 * Runs the game state's shrinkMarket(), growMarket() and shatterCorp() on a live board and checks
 * the tiles, companies and log lines they leave behind. The two board passes take a HashVector of
 * keyed draws: handed over empty, it comes back filled by the pass; filled beforehand by
 * everyTry(), it steers the pass to one chosen cell. The tile tests pick a cell by its neighbours,
 * seed draws one higher than its coordinates, and then look at isActive() on the fixture's market.
 * The last test seats two corporations in turn and compares counts taken before and after each is
 * broken up.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CorporationFixture.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::util::HashVector;
using CC = vrk::ge::CompanyConstants;

namespace {

// The game state's board, every square active, and its corporations.
class MarketChangesTest : public worldtest::CorporationGameFixture {
protected:
    struct Cell {
        int32_t a, b, x, y;
    };
    // Every cell of the board diamond with its diagonal and place.
    std::vector<Cell> cells() const {
        std::vector<Cell> out;
        for (int32_t a = 0; a < 23; ++a)
            for (int32_t b = 0; b < 9; ++b) {
                const auto p = market->getAltPoint(a, b);
                out.push_back({a, b, p->x, p->y});
            }
        return out;
    }
    // The ring is two cells deep at both ends of a (0, 1, 21, 22) but one deep at b = 0 and b = 8,
    // so 4 * 9 + 19 * 2 = 74 of the 207 cells belong to it.
    static bool onRing(const Cell& c) { return c.a < 2 || c.a > 20 || c.b == 0 || c.b == 8; }
    // The bounds test comes first, so getTile() is not asked about places off the diamond.
    bool hasTile(int32_t x, int32_t y) const { return market->coordsInBounds(x, y) && market->getTile(x, y); }
    // Every try of a pass draws the pair (first, second): keys "m" + 3k + 1 and + 2.
    static HashVector everyTry(int32_t first, int32_t second, int32_t tries) {
        HashVector results;
        // Two tries give the keys m1, m2, m4 and m5; the numbers divisible by three are skipped,
        // and a key off by one would no longer steer the pass.
        for (int32_t k = 0; k < tries; ++k) {
            results.addWithKey(Value("m" + std::to_string(3 * k + 1)), first);
            results.addWithKey(Value("m" + std::to_string(3 * k + 2)), second);
        }
        return results;
    }
};

TEST_F(MarketChangesTest, TheRingModeTakesOnlyRingTilesAndSaysWhenItsTriesAreSpent) {
    HashVector results;
    iotest::LogCapture log;
    // 500 is more than the 74 ring cells, so the pass cannot reach its goal and has to end on its
    // limit of tries.
    state->shrinkMarket(results, 500, true);
    int32_t lost = 0;
    for (const Cell& c : cells()) {
        if (market->isActive(c.x, c.y)) continue;
        ++lost;
        EXPECT_TRUE(onRing(c)) << c.a << "," << c.b;
    }
    EXPECT_GT(lost, 0);
    // Two recorded draws for each of 67 tries; the last try has k = 66, which makes its first key
    // 3 * 66 + 1 = 199.
    EXPECT_EQ(results.size(), 2 * 67);
    EXPECT_TRUE(results.containsKey(Value("m199")));
    EXPECT_EQ(log.count("Loop counter problem in shrinkMarket()[A]"), 1);
}

TEST_F(MarketChangesTest, ErosionTakesATileWhoseMissingNeighbourIsDiagonalButNotOneWhoseInactiveOneIs) {
    // A border cell off the grid's edge whose orthogonal neighbours are all tiles, and an
    // inner cell with eight tiles around it.
    const Cell* border = nullptr;
    const Cell* inner = nullptr;
    // border and inner point into this vector, so it has to be a named local that outlives the
    // loop.
    const std::vector<Cell> all = cells();
    for (const Cell& c : all) {
        // Cells at 0 or 19 are skipped, so a missing neighbour is a gap in the diamond and not the
        // edge of the 20 x 20 grid.
        if (c.x == 0 || c.y == 0 || c.x == 19 || c.y == 19) continue;
        const bool orthogonal = hasTile(c.x - 1, c.y) && hasTile(c.x + 1, c.y) && hasTile(c.x, c.y - 1) && hasTile(c.x, c.y + 1);
        const bool diagonal = hasTile(c.x - 1, c.y - 1) && hasTile(c.x + 1, c.y - 1) && hasTile(c.x - 1, c.y + 1) &&
                              hasTile(c.x + 1, c.y + 1);
        if (orthogonal && !diagonal && !border) border = &c;
        if (orthogonal && diagonal && !inner && c.a > 8 && c.b > 2 && c.b < 6) inner = &c;
    }
    ASSERT_NE(border, nullptr);
    ASSERT_NE(inner, nullptr);

    // For shrinking, the draws are a and b counted from one, not x and y. A single try is enough
    // because the first one must already take the tile.
    HashVector atBorder = everyTry(border->a + 1, border->b + 1, 1);
    state->shrinkMarket(atBorder, 1, false);
    EXPECT_FALSE(market->isActive(border->x, border->y));

    // The diagonal neighbour turns inactive but its place still belongs to the diamond, which is
    // the one difference from the border case.
    market->removeTile(inner->x + 1, inner->y + 1);
    // The same pair is repeated so that the pass keeps landing on this cell and runs out of tries
    // instead of eroding another one.
    HashVector atInner = everyTry(inner->a + 1, inner->b + 1, 84);
    iotest::LogCapture log;
    state->shrinkMarket(atInner, 1, false);
    EXPECT_TRUE(market->isActive(inner->x, inner->y));
    EXPECT_EQ(log.count("Loop counter problem in shrinkMarket()[B]"), 1);
}

TEST_F(MarketChangesTest, GrowthNeedsAnActiveNeighbourInTheRowOrColumn) {
    // A dark 3 x 3 block in the middle with one corner lit again.
    const int32_t x = 10, y = 10;
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy) market->removeTile(x + dx, y + dy);
    market->addTile(x + 1, y + 1);

    // Growth draws are x and y counted from one, so (11, 11) means the square (10, 10). Its four
    // row and column neighbours are dark and only the diagonal (11, 11) is lit.
    HashVector centre = everyTry(x + 1, y + 1, 100);
    state->growMarket(centre, 1);
    EXPECT_FALSE(market->isActive(x, y));

    HashVector beside = everyTry(x + 2, y + 1, 1);  // (x + 1, y): below the lit corner
    state->growMarket(beside, 1);
    EXPECT_TRUE(market->isActive(x + 1, y));
    HashVector offBoard = everyTry(1, 1, 100);  // (0, 0) has no tile
    state->growMarket(offBoard, 1);
    EXPECT_FALSE(market->isActive(0, 0));
}

TEST_F(MarketChangesTest, AShatteredCorporationLeavesStartupsPooledExecutivesAndAZombieSeat) {
    struct Case {
        const char* name;
        bool rival;
    } cases[] = {{"a player's corporation", false}, {"the rival", true}};
    int32_t s = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seats 1 and 2 are used in turn, with companies on the rows y = 9 and y = 13, so the
        // second case does not collide with the startups left by the first.
        Corporation* corp = seat(s, "C" + std::to_string(s));
        corp->setEvilSoft(c.rival);
        Company* hq = place(*corp, 10, 5 + 4 * s, {CC::ADMIN, CC::PRODUCT});
        Company* second = place(*corp, 12, 5 + 4 * s, {CC::ADMIN}, hq);
        Company* third = place(*corp, 8, 5 + 4 * s, {CC::PRODUCT}, hq);
        // The vector owns the executives while the companies are handed raw pointers, so it must
        // live until the checks are done.
        std::vector<std::shared_ptr<vrk::ge::Executive>> execs = {makeExec(2), makeExec(1)};
        hq->addExecutive(execs[0].get());
        second->addExecutive(execs[1].get());
        auto deal = std::make_shared<vrk::ge::DiplomacyObject>();
        deal->init();
        auto from = std::make_shared<vrk::ge::Proposal>(), to = std::make_shared<vrk::ge::Proposal>();
        // The contract is a pair of mirrored proposals between seat s and seat 0; breaking up
        // either side's corporation has to drop it.
        from->mSrcPlayerIdx = to->mDestPlayerIdx = static_cast<int8_t>(s);
        from->mDestPlayerIdx = to->mSrcPlayerIdx = 0;
        deal->mProposal = {from, to};
        state->addContract(deal);
        // Counts are taken per case because the first case's startups and pooled executives are
        // still there in the second.
        const size_t startups = state->getStartups().size();
        const size_t pooled = state->getExecsInPool().size();

        state->shatterCorp(s);
        const std::vector<Company*> now = state->getStartups();
        ASSERT_EQ(now.size(), startups + 3);
        for (Company* co : {hq, second, third}) {
            EXPECT_EQ(co->getOwner(), Corporation::STARTUP);
            EXPECT_EQ(co->getCorp(), nullptr);
            // rfind() with position 0 can match only at the start, so this tests for the prefix "S
            // ".
            EXPECT_EQ(co->getName().rfind("S ", 0), 0u);
        }
        // Slots are handed out in the order in which the companies were placed, headquarters
        // first.
        EXPECT_LT(hq->getSlotNum(), second->getSlotNum());
        EXPECT_LT(second->getSlotNum(), third->getSlotNum());
        // Both executives of a player's corporation go to the pool, while the rival's add nothing
        // to it.
        EXPECT_EQ(state->getExecsInPool().size(), pooled + (c.rival ? 0 : 2));
        EXPECT_EQ(corp->getNumCompanies(), 0);
        EXPECT_EQ(corp->getNetwork(), nullptr);
        EXPECT_TRUE(vrk::ge::Mgr::getPlayerMgr()->getPlayer(s)->mIsZombie);
        EXPECT_TRUE(state->getAllContracts().empty());
        ++s;
    }
    iotest::LogCapture log;
    // A seat without a corporation and a negative index both end in the same log line.
    state->shatterCorp(6);
    state->shatterCorp(-1);
    EXPECT_EQ(log.count("shatterCorp(): no corporation in seat"), 2);
}

}  // namespace
