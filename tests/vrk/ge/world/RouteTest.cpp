/*
 * Checks the board's route search and the route object it returns. A table of cases drives one
 * parameterized test, which lays out companies and lines, runs the search between two squares and
 * compares the points, length, registration and cost with what the case expects. The plain tests
 * cover searches that start on a square without a company, the route's text form, its round trip
 * through the serializer, and a record with wrong contents. The board's marks are compared before
 * and after searches, because a search has to leave the board as it found it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "BoardFixture.h"
#include "vrk/ge/Path.h"

namespace boardtest {
namespace {

using Points = std::vector<std::pair<int32_t, int32_t>>;

Points pointsOf(const Path& p) {
    Points out;
    for (const auto& q : p.getRoute()) out.emplace_back(q.x, q.y);
    return out;
}

// A route search on a board with a company on the start square and what is in the way.
struct RouteCase {
    const char* name;
    std::pair<int32_t, int32_t> from, to;
    Points companiesInTheWay;                       // squares taken by other companies
    std::vector<std::pair<Points::value_type, Points::value_type>> lines;  // segments laid
    std::optional<Points> route;                    // none: no route
    float length;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of the struct's raw bytes.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class RouteTest : public BoardTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RouteTest, FindsTheFirstCheapestRouteOrNone) {
    const RouteCase& c = GetParam();
    place(1, c.from.first, c.from.second, 1, 5);
    for (auto [x, y] : c.companiesInTheWay) place(2, x, y, 1, 5);
    for (auto [a, b] : c.lines) ASSERT_TRUE(market->addConnection(a.first, a.second, b.first, b.second, 3));
    // Both readings are taken after the setup, so that what the companies and lines add does not
    // count against the search.
    const std::string marksBefore = marks();
    const int32_t registered = Mgr::getGameObjMgr()->size();

    auto route = market->getShortPath(c.from.first, c.from.second, c.to.first, c.to.second);

    EXPECT_EQ(marks(), marksBefore);
    if (!c.route) {
        EXPECT_EQ(route, nullptr);
        EXPECT_EQ(Mgr::getGameObjMgr()->size(), registered);
        return;
    }
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(pointsOf(*route), *c.route);
    // The floats are compared exactly, so the cases write their lengths as sums in step order,
    // such as D + 1.0f + 1.0f for a diagonal step followed by two straight ones.
    EXPECT_EQ(route->getLength(), c.length);
    // Only the route returned takes an id.
    EXPECT_EQ(Mgr::getGameObjMgr()->size(), registered + 1);
    EXPECT_EQ(Mgr::getGameObjMgr()->getObject(route->getID()), route.get());
    // Its cost under the search measure is the least possible.
    float cost = 0;
    // Starts at 1 because a step joins two neighbouring points; a route of a single point costs 0.
    for (size_t i = 1; i < route->getRoute().size(); ++i)
        cost += Market::getSPDistance(route->getRoute()[i - 1], route->getRoute()[i]);
    EXPECT_EQ(cost, Market::getSPDistance(c.from.first, c.from.second, c.to.first, c.to.second));
}

constexpr float D = 1.4f;
using RouteSearchTest = BoardTest;

// A case without a route may still have a longer way round: (5,5) to (8,5) with a company on (7,5)
// expects none, since a detour would cost more than the least. From (10,10) to (12,11) the two
// cheapest routes pass (11,10) or (11,11), and the laid line holds both squares. A company on the
// target square does not block, while one on the first choice (6,6) moves the diagonal step one
// square later.
INSTANTIATE_TEST_SUITE_P(
    Board, RouteTest,
    ::testing::Values(
        RouteCase{"ToItself", {5, 5}, {5, 5}, {}, {}, Points{{5, 5}}, 0.0f},
        RouteCase{"DiagonalFirstTowardsTheLargerPositiveDx", {5, 5}, {8, 6}, {}, {},
                  Points{{5, 5}, {6, 6}, {7, 6}, {8, 6}}, D + 1.0f + 1.0f},
        RouteCase{"StraightFirstTowardsNegativeDy", {5, 5}, {8, 4}, {}, {}, Points{{5, 5}, {6, 5}, {7, 5}, {8, 4}},
                  1.0f + 1.0f + D},
        RouteCase{"StraightOnly", {10, 12}, {10, 8}, {}, {}, Points{{10, 12}, {10, 11}, {10, 10}, {10, 9}, {10, 8}}, 4.0f},
        RouteCase{"DiagonalOnly", {12, 12}, {9, 9}, {}, {}, Points{{12, 12}, {11, 11}, {10, 10}, {9, 9}},
                  D + D + D},
        RouteCase{"ToACompany", {5, 5}, {8, 6}, {{8, 6}}, {}, Points{{5, 5}, {6, 6}, {7, 6}, {8, 6}}, D + 1.0f + 1.0f},
        RouteCase{"AroundACompanyOnTheFirstChoice", {5, 5}, {8, 6}, {{6, 6}}, {},
                  Points{{5, 5}, {6, 5}, {7, 6}, {8, 6}}, 1.0f + D + 1.0f},
        RouteCase{"StraightRouteBlockedByACompany", {5, 5}, {8, 5}, {{7, 5}}, {}, std::nullopt, 0.0f},
        RouteCase{"EveryCheapestRouteBlockedByALine", {10, 10}, {12, 11}, {},
                  {{{11, 10}, {11, 11}}}, std::nullopt, 0.0f},
        RouteCase{"CrossingALaidDiagonal", {6, 6}, {7, 5}, {}, {{{6, 5}, {7, 6}}}, std::nullopt, 0.0f},
        RouteCase{"BesideALaidDiagonal", {6, 7}, {7, 6}, {}, {{{6, 5}, {7, 6}}}, std::nullopt, 0.0f},
        RouteCase{"ParallelToALaidDiagonal", {7, 5}, {8, 6}, {}, {{{6, 5}, {7, 6}}}, Points{{7, 5}, {8, 6}}, D}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RouteSearchTest, ASearchFromASquareWithoutCompanyLeavesEveryMark) {
    const std::string before = marks();
    ASSERT_TRUE(market->getShortPath(5, 5, 8, 6));
    EXPECT_EQ(marks(), before);
    ASSERT_TRUE(market->addConnection(11, 10, 11, 11, 3));
    const std::string withLine = marks();
    EXPECT_FALSE(market->getShortPath(10, 10, 12, 11));
    EXPECT_TRUE(market->getShortPath(11, 10, 13, 10));  // from a square a line runs through
    EXPECT_EQ(marks(), withLine);
    EXPECT_EQ(market->getShortPath(0, 0, 8, 6), nullptr);  // no square at the start
}

TEST_F(RouteSearchTest, RouteTextAndRecord) {
    auto p = std::make_shared<Path>();
    p->addPoint(5, 5);
    p->addPoint(6, 5);
    p->addPoint(7, 6);
    // One straight step of 1 and one diagonal step of 1.4 give the 2.4.
    EXPECT_EQ(p->toString(), "Length: 2.4\nRoute: (5,5),(6,5),(7,6),\n");
    EXPECT_EQ(p->getID(), -1);
    p->setID(77);
    auto bytes = Mgr::getSerialMgr()->writeToByteArray(platform::Value(p));
    ASSERT_TRUE(bytes);
    auto back = Mgr::getSerialMgr()->readFromByteArray(*bytes).as<Path>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getID(), 77);
    EXPECT_EQ(pointsOf(*back), pointsOf(*p));
    EXPECT_EQ(back->getLength(), p->getLength());
    p->init();
    EXPECT_EQ(p->getNumPoints(), 0);
    EXPECT_EQ(p->getLength(), 0.0f);
}

TEST_F(RouteSearchTest, ARouteRecordWithAnythingButPointsIsRefused) {
    // Code 1240, length 1.0f, a vector (code 46) of one int (code 21), id.
    const std::vector<uint8_t> record = {0x04, 0xd8, 0x3f, 0x80, 0, 0, 0, 46, 0, 1, 0, 21, 0, 0, 0, 5, 0, 0, 0, 9};
    iotest::LogCapture log;
    EXPECT_TRUE(Mgr::getSerialMgr()->readFromByteArray(record).isNull());
    EXPECT_EQ(log.count("Path was not read whole"), 1) << log.text();
}

}  // namespace
}  // namespace boardtest
