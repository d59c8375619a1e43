/*
 * Draws areas for computer seat 0 on the market grid, lets the brain place the seat's companies
 * there, and checks positions, completion events and log text. A test first marks tiles with area,
 * then creates companies, then calls place, which runs one placement function while recording
 * events and log. Because draws may vary, many expectations test distances, membership of the area
 * and counts instead of exact tiles. The grid and companies belong to the shared game state, so a
 * test that runs several cases rebuilds the fixture between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AIFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AISetup.h"
#include "vrk/ge/util/VRKPoint.h"

using vrk::ge::Company;
using vrk::ge::CompanyConstants;
using vrk::ge::QLZRules;
using vrk::ge::QLZStateProbe;
using vrk::ge::ai::AIBrain;
using vrk::ge::ai::AISetup;

namespace {

using Tile = std::pair<int32_t, int32_t>;

// Seat 0, a computer seat at position 1, whose area the test draws on the board.
class AIBrainPlacementTest : public statetest::StateFixture, public aitest::AISeats {
protected:
    static constexpr int32_t POSITION = 1;

    void SetUp() override {
        StateFixture::SetUp();
        computerSeats({0});
        corp(0).setPositionNum(POSITION);
        area({});
    }

    // The seat's area: the tiles x0..x1 by y0..y1 (every other cell belongs to nobody).
    static void area(std::initializer_list<std::array<int32_t, 4>> boxes) {
        // The whole grid is wiped before the boxes are drawn, so a second call replaces the
        // earlier area instead of adding to it. An empty list leaves the seat without a tile.
        for (int32_t x = 0; x < AIBrain::GRID_SIZE; ++x)
            for (int32_t y = 0; y < AIBrain::GRID_SIZE; ++y) QLZStateProbe::placement(state(), x, y) = -1;
        for (const auto& b : boxes)
            for (int32_t x = b[0]; x <= b[1]; ++x)
                for (int32_t y = b[2]; y <= b[3]; ++y) QLZStateProbe::placement(state(), x, y) = POSITION;
    }
    // Companies of seat 0 with the departments given, the first the headquarters.
    static std::vector<Company*> companies(std::initializer_list<std::vector<int32_t>> depts) {
        // Each call flags its own first company as headquarters, so a test that calls this
        // repeatedly must reset the flags afterwards. The list must not be empty, since front() is
        // used below.
        std::vector<Company*> made;
        for (const auto& types : depts) {
            Company* c = registry().getObjectAs<Company>(state().createCompany(0));
            for (int32_t t : types) c->addDept(t);
            made.push_back(c);
        }
        made.front()->setHQ(true);
        return made;
    }
    static Tile at(const Company* c) { return {c->getX(), c->getY()}; }
    // Coordinates alone prove nothing: the tile they name must exist and point back to this same
    // company.
    static bool onBoard(const Company* c) {
        const vrk::ge::Tile* t = state().getMarket()->getTile(c->getX(), c->getY());
        return t && t->getCompany() == c;
    }
    // Counts king's moves, so a diagonal neighbour is 1 away: (11, 7) and (12, 6) are 1 apart,
    // (11, 7) and (14, 6) are 3.
    static int32_t apart(const Company* a, const Company* b) {
        return std::max(std::abs(a->getX() - b->getX()), std::abs(a->getY() - b->getY()));
    }
    // Runs a placement of seat 0: how many completions it sent, and its log.
    struct Run {
        int completions = 0;
        std::string log;
    };
    static Run place(void (*style)(int32_t)) {
        // The event log and the log capture must both exist before the placement runs, otherwise
        // what it sends and writes would be missed.
        statetest::EventLog events;
        Run run;
        iotest::LogCapture log;
        style(0);
        for (const auto& e : events.local())
            run.completions += e.id == QLZRules::PLACEMENT_COMPLETE && e.sender == 0 && e.input;
        run.log = log.text();
        return run;
    }
    // Every company stands on its own tile of the area.
    static void expectAllInArea(const std::vector<Company*>& cs) {
        const AIBrain::Area a = state().getPlacementInfo(0);
        std::set<Tile> tiles;
        for (const Company* c : cs) {
            // The assertion comes before the lookup because the coordinates are used as indexes
            // into the area.
            ASSERT_TRUE(onBoard(c)) << "company " << c->getID();
            EXPECT_TRUE(a[static_cast<size_t>(c->getX())][static_cast<size_t>(c->getY())]) << c->getX() << "," << c->getY();
            tiles.insert(at(c));
        }
        // The set drops duplicates, so two companies reporting the same tile would make it smaller
        // than the list.
        EXPECT_EQ(tiles.size(), cs.size());
    }
};

TEST_F(AIBrainPlacementTest, CentreAreaAndDirections) {
    AIBrain::Area a{};
    // With no tile there is nothing to average, and the expected centre is the fixed point (10,
    // 10).
    EXPECT_EQ(AIBrain::getPlacementArea(a), 0);
    EXPECT_EQ(std::make_pair(AIBrain::findCenterPlacement(a).x, AIBrain::findCenterPlacement(a).y), std::make_pair(10, 10));
    // The row has 6 tiles and the column 4, sharing (5, 12), hence 9. The x values sum to 48 and
    // the y values to 106, so the means 5.33 and 11.78 are cut down to (5, 11).
    for (int32_t x = 3; x <= 8; ++x) a[static_cast<size_t>(x)][12] = true;
    for (int32_t y = 10; y <= 13; ++y) a[5][static_cast<size_t>(y)] = true;
    EXPECT_EQ(AIBrain::getPlacementArea(a), 9);
    const vrk::ge::util::VRKPoint centre = AIBrain::findCenterPlacement(a);
    EXPECT_EQ(std::make_pair(centre.x, centre.y), std::make_pair(5, 11));

    // Directions 1 to 8 walk once round the neighbouring tiles, while 0 and 9 at either end both
    // mean no movement.
    const Tile steps[] = {{0, 0}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {0, 0}};
    for (int32_t d = 0; d <= 9; ++d) {
        const vrk::ge::util::VRKPoint p = AIBrain::getDirection(d);
        EXPECT_EQ(std::make_pair(p.x, p.y), steps[d]) << d;
    }
}

TEST_F(AIBrainPlacementTest, ThirtyTilesPutTheInnerCompanyNextToTheHeadquartersAndTheOuterTwoFromTheirAnchor) {
    area({{9, 13, 5, 10}});  // 30 tiles: step 1, centre (11, 7)
    // With four companies the inner ring has room for one; the company without products
    // takes it.
    const std::vector<Company*> cs =
        companies({{CompanyConstants::ADMIN}, {CompanyConstants::PRODUCT}, {CompanyConstants::LEGAL}, {CompanyConstants::PRODUCT}});
    const Run run = place(&AIBrain::placeCompanies);
    EXPECT_EQ(run.completions, 1);
    expectAllInArea(cs);
    EXPECT_EQ(at(cs[0]), Tile(11, 7));
    EXPECT_EQ(apart(cs[2], cs[0]), 1);
    // Either the headquarters or the inner company may be the anchor, so a distance of 2 from one
    // of them is enough.
    for (const Company* outer : {cs[1], cs[3]}) {
        const bool fromAnchor = apart(outer, cs[0]) == 2 || apart(outer, cs[2]) == 2;
        EXPECT_TRUE(fromAnchor) << outer->getX() << "," << outer->getY();
    }
}

TEST_F(AIBrainPlacementTest, TenCompaniesFillTheirRoomsAndAllStandInTheArea) {
    area({{8, 14, 4, 11}});  // 56 tiles: step 2
    std::vector<Company*> cs = companies({{CompanyConstants::ADMIN}, {CompanyConstants::LEGAL}, {CompanyConstants::SECURITY}});
    for (int i = 0; i < 7; ++i) cs.push_back(companies({{CompanyConstants::PRODUCT}}).front());
    // The repeated calls above flagged eight companies as headquarters; this leaves the flag on
    // the first alone.
    for (Company* c : cs) c->setHQ(c == cs.front());
    const Run run = place(&AIBrain::placeCompanies);
    EXPECT_EQ(run.completions, 1);
    expectAllInArea(cs);
    // The two inner companies (no products) stand a step from the centre, on opposite sides
    // when the second keeps the first's opposite direction.
    for (const Company* inner : {cs[1], cs[2]}) EXPECT_EQ(apart(inner, cs[0]), 2) << inner->getID();
}

TEST_F(AIBrainPlacementTest, TinyCrowdedAndEmptyAreasStillComplete) {
    // The expected number placed is the smaller of companies and tiles: 3 of 3 on four tiles, 2 of
    // 4 on two tiles, 0 of 3 on none.
    const struct {
        const char* name;
        std::initializer_list<std::array<int32_t, 4>> boxes;
        size_t companies;
        size_t placed;
    } cases[] = {
        {"four tiles, step 0", {{10, 11, 10, 11}}, 3, 3},
        {"two tiles for four companies", {{10, 10, 10, 11}}, 4, 2},
        {"no tile", {}, 3, 0},
    };
    for (void (*style)(int32_t) : {&AIBrain::placeCompanies, &AIBrain::placement2}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // This closes the set-up the framework or the previous round opened. The framework's
            // own TearDown then matches the last SetUp.
            TearDown();
            SetUp();
            area(c.boxes);
            std::vector<Company*> cs = companies({{CompanyConstants::ADMIN}});
            while (cs.size() < c.companies) cs.push_back(companies({{CompanyConstants::PRODUCT}}).front());
            for (Company* x : cs) x->setHQ(x == cs.front());
            const Run run = place(style);
            EXPECT_EQ(run.completions, 1);
            const auto placed = static_cast<size_t>(std::count_if(cs.begin(), cs.end(), onBoard));
            EXPECT_EQ(placed, c.placed);
            if (placed < cs.size()) {
                EXPECT_NE(run.log.find("stays off the board"), std::string::npos) << run.log;
            }
        }
    }
}

TEST_F(AIBrainPlacementTest, TheTemplateStylePlacesByOffsetsAndFallsBackWithoutATemplate) {
    area({{8, 14, 4, 11}});  // centre (11, 7)
    const std::vector<Company*> cs = companies({{CompanyConstants::ADMIN}, {CompanyConstants::PRODUCT}, {CompanyConstants::LEGAL}});
    // Without a template (a game loaded during the set-up): placed by draws, one completion.
    Run run = place(&AIBrain::placement2);
    EXPECT_EQ(run.completions, 1);
    EXPECT_NE(run.log.find("placed by draws"), std::string::npos) << run.log;
    expectAllInArea(cs);

    TearDown();
    SetUp();
    area({{8, 14, 4, 11}});
    const std::vector<Company*> ds = companies({{CompanyConstants::ADMIN}, {CompanyConstants::PRODUCT}, {CompanyConstants::LEGAL}});
    auto setup = std::make_shared<AISetup>(3);
    setup->mTypeKey = "3x3x1";
    setup->mNumDepts = 3;
    // An index of -1 measures the offset from the centre; other values name the company to measure
    // from. So company 0 stands at (11, 7) + (1, -1) = (12, 6), and company 1 at (12, 6) + (2, 0)
    // = (14, 6).
    setup->mParentIndexes = {-1, 0, 1};
    setup->mOffsets[0] = std::make_shared<vrk::ge::util::VRKPoint>(1, -1);
    setup->mOffsets[1] = std::make_shared<vrk::ge::util::VRKPoint>(2, 0);
    setup->mOffsets[2] = std::make_shared<vrk::ge::util::VRKPoint>(9, 9);  // off the area
    freshData(0).mSetup = setup;
    run = place(&AIBrain::placement2);
    EXPECT_EQ(run.completions, 1);
    expectAllInArea(ds);
    EXPECT_EQ(at(ds[0]), Tile(12, 6));
    EXPECT_EQ(at(ds[1]), Tile(14, 6));
    // The refused tile: the free allowed tile nearest the centre.
    EXPECT_EQ(apart(ds[2], ds[0]), 1) << ds[2]->getX() << "," << ds[2]->getY();

    // A template for fewer companies than the corporation has: placed by draws.
    TearDown();
    SetUp();
    area({{8, 14, 4, 11}});
    const std::vector<Company*> es = companies({{CompanyConstants::ADMIN}, {CompanyConstants::PRODUCT}, {CompanyConstants::LEGAL}, {CompanyConstants::PRODUCT}});
    // The same template describes three companies while this seat now has four, so it cannot be
    // used.
    freshData(0).mSetup = setup;
    run = place(&AIBrain::placement2);
    EXPECT_EQ(run.completions, 1);
    EXPECT_NE(run.log.find("placed by draws"), std::string::npos) << run.log;
    expectAllInArea(es);
}

}  // namespace
