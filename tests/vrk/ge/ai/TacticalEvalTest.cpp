/*
 * Checks the static choosers of TacticalEval, which answer where a corporation should add, close
 * or move something by returning an id, or -1 for none. A test builds a small network of companies
 * under seat 0, sets the figures a score reads (tiles, cash flow, upkeep, hush money) and compares
 * the returned id with the company or department expected. Up to the board section companies stand
 * off the map and get their tiles by hand; after it they are placed on squares, and
 * market->calcOwners() has to run before tile counts reflect real ownership.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/ai/TacticalEval.h"
#include "vrk/ge/util/VRKPoint.h"

using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::ai::AIConstants;
using vrk::ge::ai::QLZAIPData;
using vrk::ge::ai::TacticalEval;
using vrk::ge::util::VRKPoint;

namespace {

// Department lists are spelled with these, so {P, P, R} is two product departments and one
// research department. The order in a list is the slot order that getDeptAt() reads back.
constexpr int32_t P = Company::PRODUCT, M = Company::MARKETING, R = Company::RES_AND_DEV, A = Company::ADMIN,
                  H = Company::HR, L = Company::LEGAL, S = Company::SECURITY, C = Company::COMPUTER_CORE;

class TacticalEvalTest : public aitest::WorldFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because seat() works on the world it prepares.
        WorldFixture::SetUp();
        mine = seat(0, "MINE");
    }
    Corporation* mine = nullptr;
};

// Every chooser that picks one of a corporation's companies, by name.
struct CompanyChooser {
    // More than a label for failures: the test of full companies selects choosers by the prefix
    // "add" and exempts "addQALabTo" by its exact spelling, so renaming an entry changes what is
    // tested.
    const char* name;
    std::function<int32_t(const Corporation&)> choose;
};
const std::vector<CompanyChooser>& companyChoosers() {
    // The table is built once and shared by the tests that loop over it. selectDeptLocToRemove
    // needs a department type as well, so lambdas bind it: -1 for any type, L for legal. An entry
    // added here is also held to answering -1 for an empty corporation.
    static const std::vector<CompanyChooser> all = {
        {"addProductTo", TacticalEval::addProductTo},
        {"addRnDTo", TacticalEval::addRnDTo},
        {"addMarketingTo", TacticalEval::addMarketingTo},
        {"addQALabTo", TacticalEval::addQALabTo},
        {"addHRTo", TacticalEval::addHRTo},
        {"addAdminTo", TacticalEval::addAdminTo},
        {"addLegalTo", TacticalEval::addLegalTo},
        {"addCCTo", TacticalEval::addCCTo},
        {"takeProductFrom", TacticalEval::takeProductFrom},
        {"selectDeptLocToRemove any", [](const Corporation& c) { return TacticalEval::selectDeptLocToRemove(c, -1); }},
        {"selectDeptLocToRemove legal", [](const Corporation& c) { return TacticalEval::selectDeptLocToRemove(c, L); }},
        {"selectSecCompToRemove", TacticalEval::selectSecCompToRemove},
    };
    return all;
}

// The search starts from index 0 with 0 as the value to beat, and a later equal value does not
// replace an earlier one: {2, 7, 1, 7} gives 1. A result of 0 can therefore also mean that the
// list was empty or held nothing positive.
TEST(TacticalEvalGeneral, HighestIsTheFirstMaximumAboveZero) {
    const struct {
        std::vector<int32_t> values;
        int32_t index;
    } cases[] = {{{}, 0}, {{0, 0, 0}, 0}, {{-4, -1}, 0}, {{0, 3, 3}, 1}, {{2, 7, 1, 7}, 1}, {{-9, 0, 1}, 2}};
    for (const auto& c : cases) EXPECT_EQ(TacticalEval::highest(c.values), c.index) << ::testing::PrintToString(c.values);
}

// From n = 2 on, each value is the one before plus 4n: 5 + 8 = 13, 13 + 12 = 25, 25 + 16 = 41, 41
// + 20 = 61. Counts of 0 and below are held at the 5 of n = 1.
TEST(TacticalEvalGeneral, MaxTilesGrowsByFourKFromTwoOn) {
    const int32_t expected[] = {5, 5, 13, 25, 41, 61};
    for (int32_t n = 0; n < 6; ++n) EXPECT_EQ(TacticalEval::maxTiles(n), expected[n]) << n;
    EXPECT_EQ(TacticalEval::maxTiles(-3), 5);
}

TEST(TacticalEvalGeneral, PersonalityMatrixWeighsEachTraitInOrder) {
    QLZAIPData data;
    data.setTraits(QLZAIPData::AGGRESSIVE_ARR);  // 5, 7, 7, 7, 2, 8, 10, 5
    // Every summand is a weight times a trait, with zero weights left out; the total here is 43.
    // In the next case 24 is 3 x 8 and the total is 19.
    EXPECT_EQ(TacticalEval::applyPersMatrix(data, AIConstants::kStealExec), -5 + 14 + 7 + 7 + 20);
    EXPECT_EQ(TacticalEval::applyPersMatrix(data, AIConstants::kViolentCrime), 7 - 7 + 24 - 5);
    EXPECT_EQ(TacticalEval::applyPersMatrix(data, {0, 0, 0, 0, 0, 0, 0, 1}), 5);
}

// The score is 10 less one for each step up to the root, so a grandchild gets 10 - 2 = 8.
TEST_F(TacticalEvalTest, ProximityCountsParentStepsAndEndsOnALoopOfParents) {
    Company* hq = add(*mine, {P});
    Company* child = add(*mine, {M}, hq);
    Company* grandchild = add(*mine, {M}, child);
    EXPECT_EQ(TacticalEval::proxToHQ(*hq), 10);
    EXPECT_EQ(TacticalEval::proxToHQ(*child), 9);
    EXPECT_EQ(TacticalEval::proxToHQ(*grandchild), 8);
    auto loose = makeCompany({P});
    EXPECT_EQ(TacticalEval::proxToHQ(*loose), 10);

    // A damaged tree whose parents run in a circle: the climb stops at the depth limit.
    vrk::ge::Node* root = hq->getNode();
    root->parent = grandchild->getNode();
    int32_t prox = 0;
    {
        // The capture is confined to this block so that it sees just this climb, which must report
        // the depth limit exactly once.
        iotest::LogCapture log;
        prox = TacticalEval::proxToHQ(*child);
        EXPECT_EQ(log.count("proxToHQ(): the network tree is deeper than"), 1);
    }
    // The loop is undone before the test ends, so that nothing walking up the parents later goes
    // round in it.
    root->parent = nullptr;
    EXPECT_EQ(prox, 10 - Corporation::MAX_TREE_DEPTH);
}

TEST_F(TacticalEvalTest, AnEmptyCorporationGetsNoneFromEveryChooser) {
    for (const CompanyChooser& c : companyChoosers()) EXPECT_EQ(c.choose(*mine), -1) << c.name;
    EXPECT_FALSE(TacticalEval::canAddDept(*mine));
    EXPECT_FALSE(TacticalEval::worthRepositioning(*mine));
    EXPECT_EQ(TacticalEval::numFreeAdmins(*mine), 0);
    // The point is an output argument. When no company is chosen it must keep the caller's values,
    // hence a start that is neither zero nor a sentinel.
    VRKPoint point(3, 4);
    EXPECT_EQ(TacticalEval::selectCompToMove(*mine, point), -1);
    EXPECT_EQ(point.x, 3);
    EXPECT_EQ(point.y, 4);
}

TEST_F(TacticalEvalTest, FullCompaniesTakeNoDepartmentButAQualityLab) {
    // Six departments fill a company. The quality lab takes no department slot, and hq has the
    // product and research it asks for, so hq still qualifies while the other choosers find no
    // room.
    Company* hq = add(*mine, {P, P, R, M, M, M});
    full(*mine, L, hq);
    EXPECT_FALSE(TacticalEval::canAddDept(*mine));
    for (const CompanyChooser& c : companyChoosers()) {
        // rfind with position 0 is a starts-with test. The take and select choosers are left out
        // because they need no free slot.
        if (std::string(c.name).rfind("add", 0) == 0 && std::string(c.name) != "addQALabTo") {
            EXPECT_EQ(c.choose(*mine), -1) << c.name;
        }
    }
    EXPECT_EQ(TacticalEval::addQALabTo(*mine), hq->getID());
}

TEST_F(TacticalEvalTest, AddChoosersPickByTheirScoresFirstAmongEquals) {
    // hq (product) -- a (marketing, admin) -- b (HR, two legal)
    //    `-- c (product, research)
    Company* hq = add(*mine, {P});
    Company* a = add(*mine, {M, A}, hq);
    Company* b = add(*mine, {H, L, L}, a);
    Company* c = add(*mine, {P, R}, hq);
    const struct {
        const char* chooser;
        int32_t result;
        Company* expected;
    } cases[] = {
        {"addRnDTo", TacticalEval::addRnDTo(*mine), hq},              // the product company without research
        {"addMarketingTo", TacticalEval::addMarketingTo(*mine), hq},  // the only one whose children make products
        {"addQALabTo", TacticalEval::addQALabTo(*mine), c},           // the only one with product and research
        {"addHRTo", TacticalEval::addHRTo(*mine), a},                 // no product, nearest the root
        {"addAdminTo", TacticalEval::addAdminTo(*mine), b},           // a has its administration already
        {"addLegalTo", TacticalEval::addLegalTo(*mine), b},           // 8 + 2 legal beats 10 - 1 product
        {"addCCTo", TacticalEval::addCCTo(*mine), hq},                // 9 for hq and a: the first wins
    };
    for (const auto& k : cases) EXPECT_EQ(k.result, k.expected->getID()) << k.chooser;
}

TEST_F(TacticalEvalTest, AddChoosersAtTheirFloors) {
    // Every expandable company makes products: a score of 0 still beats the floor.
    Company* hq = full(*mine, P);
    Company* second = add(*mine, {P}, hq);
    EXPECT_EQ(TacticalEval::addHRTo(*mine), second->getID());
    EXPECT_EQ(TacticalEval::addAdminTo(*mine), second->getID());
    // A single company has no children to market for.
    Corporation* lone = seat(1, "LONE");
    add(*lone, {P, P});
    // Marketing has no such low floor: with four slots still free, the company is refused because
    // nothing below it makes products.
    EXPECT_EQ(TacticalEval::addMarketingTo(*lone), -1);
}

// The score is maxTiles(products) less the tiles held. A score of 0 still qualifies, a negative
// one does not, even when its company is the sole candidate, as the last corporation shows.
TEST_F(TacticalEvalTest, QualityLabGoesWhereTheTilesFallShortest) {
    Company* hq = add(*mine, {P, P, R}, nullptr, 13);    // maxTiles(2) - 13 = 0
    Company* over = add(*mine, {P, R}, hq, 6);          // 5 - 6: never
    EXPECT_EQ(TacticalEval::addQALabTo(*mine), hq->getID());
    Company* shortfall = add(*mine, {P, R}, over, 2);   // 5 - 2 = 3
    EXPECT_EQ(TacticalEval::addQALabTo(*mine), shortfall->getID());
    Corporation* other = seat(1, "OVER");
    add(*other, {P, R}, nullptr, 6);
    EXPECT_EQ(TacticalEval::addQALabTo(*other), -1);
}

// The score is (13 - tiles) x (products - 2) and must be above 0. With one product the second
// factor is -1, so a company scores by holding more than 13 tiles; with three it scores by holding
// fewer. The 13 stays the same in both cases.
TEST_F(TacticalEvalTest, ProductIsTakenWhereTilesAreFewestForTheProducts) {
    Company* hq = add(*mine, {P, P}, nullptr, 1);          // two products: 0, never
    add(*mine, {P, P, P}, hq, 13);                          // (13 - 13) x 1 = 0, never
    EXPECT_EQ(TacticalEval::takeProductFrom(*mine), -1);
    Company* spread = add(*mine, {P}, hq, 20);              // (13 - 20) x -1 = 7
    EXPECT_EQ(TacticalEval::takeProductFrom(*mine), spread->getID());
    Company* thin = add(*mine, {P, P, P}, hq, 5);           // 8 x 1 = 8
    EXPECT_EQ(TacticalEval::takeProductFrom(*mine), thin->getID());
}

TEST_F(TacticalEvalTest, DepartmentsCloseWhereMostMoneyIsLost) {
    // The concrete type is kept because cashFlow, which overrides the computed figure, is a member
    // of FigureCompany and not of Company.
    aitest::FigureCompany* hq = add(*mine, {P, M});
    aitest::FigureCompany* legal = add(*mine, {L}, hq);
    aitest::FigureCompany* earning = add(*mine, {P, S}, hq);
    hq->cashFlow = -101;  // halved: 50
    legal->cashFlow = -40;
    earning->cashFlow = 300;
    EXPECT_EQ(TacticalEval::selectDeptLocToRemove(*mine, -1), hq->getID());
    EXPECT_EQ(TacticalEval::selectDeptLocToRemove(*mine, L), legal->getID());
    EXPECT_EQ(TacticalEval::selectDeptLocToRemove(*mine, S), -1);  // the only one with security earns
    EXPECT_EQ(TacticalEval::selectDeptLocToRemove(*mine, C), -1);  // nobody has a computer core
    // The loss of hq counts as 101 / 2 = 50 after truncation, while that of legal counts in full.
    // Losses of 49 and 51 lie on either side of that 50, so the choice must flip between them.
    legal->cashFlow = -49;
    EXPECT_EQ(TacticalEval::selectDeptLocToRemove(*mine, -1), hq->getID());
    legal->cashFlow = -51;
    EXPECT_EQ(TacticalEval::selectDeptLocToRemove(*mine, -1), legal->getID());
}

TEST_F(TacticalEvalTest, TheDepartmentClosedIsTheDearestButNeverTheExecutivesAdministration) {
    Company* hq = add(*mine, {A, P, L, P});
    const auto exec = makeExec(3);
    hq->addExecutive(exec.get());
    // Slot by slot: administration, product, legal, product. With the executive seated the 900 is
    // out of reach and the 300 of legal wins; among the products 200 beats 0. Once the executive
    // leaves, the 900 is the dearest again.
    const int32_t upkeep[] = {900, 200, 300, 0};
    for (int32_t slot = 0; slot < 4; ++slot) hq->getDeptAt(slot)->mUpkeep = upkeep[slot];
    const int32_t id = hq->getID();
    EXPECT_EQ(TacticalEval::selectDeptIdToRemove(id, -1), hq->getDeptAt(2)->getID());
    EXPECT_EQ(TacticalEval::selectDeptIdToRemove(id, P), hq->getDeptAt(1)->getID());
    EXPECT_EQ(TacticalEval::selectDeptIdToRemove(id, A), -1);
    hq->removeExecutive();
    EXPECT_EQ(TacticalEval::selectDeptIdToRemove(id, -1), hq->getDeptAt(0)->getID());
    for (int32_t slot = 0; slot < 4; ++slot) hq->getDeptAt(slot)->mUpkeep = 0;
    // An upkeep of 0 never qualifies, so a company whose departments cost nothing closes none.
    EXPECT_EQ(TacticalEval::selectDeptIdToRemove(id, -1), -1);
    // Ids that name no company.
    for (int32_t bad : {-1, 999999, exec->getID(), hq->getDeptAt(0)->getID()}) {
        EXPECT_EQ(TacticalEval::selectDeptIdToRemove(bad, -1), -1) << bad;
        EXPECT_EQ(TacticalEval::selectSecDeptToRemove(bad), -1) << bad;
    }
}

TEST_F(TacticalEvalTest, SecurityIsGivenUpWhereTheHushMoneyIs) {
    Company* hq = add(*mine, {P});
    Company* one = add(*mine, {S, L, S}, hq);
    Company* two = add(*mine, {S, S, S}, hq);
    // With no hush money anywhere, three security departments beat two. A plain tie would have
    // gone to one, which was added earlier.
    EXPECT_EQ(TacticalEval::selectSecCompToRemove(*mine), two->getID());
    // Hush money of 0 everywhere: any security department qualifies, the first wins.
    EXPECT_EQ(TacticalEval::selectSecDeptToRemove(one->getID()), one->getDeptAt(0)->getID());
    EXPECT_EQ(TacticalEval::selectSecDeptToRemove(hq->getID()), -1);
    // A single payment of 300 now outweighs the larger number of departments, and within the
    // company it moves the choice from slot 0 to slot 2.
    one->getDeptAt(2)->mHushMoney = 300;
    EXPECT_EQ(TacticalEval::selectSecCompToRemove(*mine), one->getID());
    EXPECT_EQ(TacticalEval::selectSecDeptToRemove(one->getID()), one->getDeptAt(2)->getID());
}

TEST_F(TacticalEvalTest, FreeAdministrationsAreThoseWithoutExecutive) {
    Company* hq = add(*mine, {A, P});
    add(*mine, {A}, hq);
    add(*mine, {P}, hq);
    // The count is of administrations whose company has no executive: hq and the second company,
    // but not the third, which has no administration at all.
    EXPECT_EQ(TacticalEval::numFreeAdmins(*mine), 2);
    const auto exec = makeExec(2);
    hq->addExecutive(exec.get());
    EXPECT_EQ(TacticalEval::numFreeAdmins(*mine), 1);
    EXPECT_TRUE(TacticalEval::canAddDept(*mine));
}

// ---- On the board -----------------------------------------------------------------------------

TEST_F(TacticalEvalTest, TilesAroundCountWhatOthersHoldOrNobodyDoes) {
    Company* c = place(*mine, 10, 10, {P});
    // Radius 2 spans a square of 5 x 5 = 25 tiles.
    EXPECT_EQ(TacticalEval::tilesAvailAround(*c), 25);  // radius 2, nothing owned yet
    market->calcOwners();
    // An assertion that stops the test, because the next figure rests on it: 25 - 5 = 20.
    ASSERT_EQ(c->getProductTiles(), 5);
    EXPECT_EQ(TacticalEval::tilesAvailAround(*c), 20);  // its own five no longer count
    EXPECT_EQ(TacticalEval::addProductTo(*mine), c->getID());
}

TEST_F(TacticalEvalTest, ACompanyMovesWhereItGainsProductTiles) {
    Company* middle = place(*mine, 10, 10, {P});
    market->calcOwners();
    ASSERT_EQ(middle->getProductTiles(), 5);
    VRKPoint point(-1, -1);
    // Its network holds the squares around it, where it cannot stand: it stays.
    EXPECT_EQ(TacticalEval::selectCompToMove(*mine, point), middle->getID());
    EXPECT_EQ(point.x, 10);
    EXPECT_EQ(point.y, 10);
    EXPECT_FALSE(TacticalEval::worthRepositioning(*mine));

    // A product company on the board's rim, its territory not yet recomputed: three
    // product tiles where its reach falls off the board; a step inwards gains.
    Corporation* rim = seat(1, "RIM");
    place(*rim, 12, 14, {M});
    Company* edge = place(*rim, 8, 0, {P});
    // calcOwners() is not run again after the rim companies are placed, so the three tiles are
    // counted in by hand.
    for (int32_t i = 0; i < 3; ++i) edge->incrProductTiles();
    EXPECT_TRUE(TacticalEval::worthRepositioning(*rim));
    EXPECT_EQ(TacticalEval::selectCompToMove(*rim, point), edge->getID());
    EXPECT_TRUE(std::abs(point.x - 8) <= 1 && std::abs(point.y) <= 1) << point.x << "," << point.y;
    const int32_t best = market->getExpectedTiles(edge, point.x, point.y);
    EXPECT_GT(best, 3);
    // The chosen square must be at least as good as each of the nine within one step. The company
    // stands at y = 0, so dy is the row itself and -1 lies off the board. The check is "no better"
    // and not "worse" because several squares may tie.
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy) EXPECT_LE(market->getExpectedTiles(edge, 8 + dx, dy), best);

    // Companies without products never move.
    Corporation* none = seat(2, "NONE");
    place(*none, 14, 10, {M});
    EXPECT_FALSE(TacticalEval::worthRepositioning(*none));
    // Fresh values show that a refusal leaves the point alone, where the previous call had written
    // to it.
    point = VRKPoint(1, 2);
    EXPECT_EQ(TacticalEval::selectCompToMove(*none, point), -1);
    EXPECT_EQ(point.x, 1);
}

}  // namespace
