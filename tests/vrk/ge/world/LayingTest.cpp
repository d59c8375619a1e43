/*
 * Checks how Market lays and lifts line segments between neighbouring squares. A segment puts a
 * spoke on the squares at both ends, gives them a network owner if they have none, and blocks
 * points on a finer path grid, where square (x, y) has its centre at (2x, 2y) and a segment its
 * midpoint at the sum of both ends. The tests compare a marks() snapshot of that grid before and
 * after, because a refused or lifted segment must leave no trace.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardFixture.h"
#include "vrk/ge/Connection.h"
#include "vrk/ge/Path.h"

namespace boardtest {
namespace {

using LayingTest = BoardTest;

// Returns a copy, so a snapshot keeps its values while the board changes. A square has four slots,
// and 0 stands for an empty one.
std::vector<int8_t> spokes(Tile* t) {
    const auto& data = t->getConnection()->getSpokesArray()->data();
    return std::vector<int8_t>(data.begin(), data.end());
}

TEST_F(LayingTest, DirectionsOfTheEightSteps) {
    EXPECT_EQ(Market::getDirection(5, 5, 6, 4), Connection::NORTH);
    EXPECT_EQ(Market::getDirection(5, 5, 6, 5), Connection::NE);
    EXPECT_EQ(Market::getDirection(5, 5, 6, 6), Connection::EAST);
    EXPECT_EQ(Market::getDirection(5, 5, 5, 6), Connection::SE);
    EXPECT_EQ(Market::getDirection(5, 5, 4, 6), Connection::SOUTH);
    EXPECT_EQ(Market::getDirection(5, 5, 4, 5), Connection::SW);
    EXPECT_EQ(Market::getDirection(5, 5, 4, 4), Connection::WEST);
    EXPECT_EQ(Market::getDirection(5, 5, 5, 4), Connection::NW);
    EXPECT_EQ(Market::getDirection(5, 5, 5, 5), Connection::NO_CONN);
    EXPECT_EQ(Market::getDirection(5, 5, 7, 5), Connection::NO_CONN);
    // Codes run from 1 to 8, so index 0 of the step tables is padding. The opposite lies four
    // codes on and wraps round: 1 gives 5, and 8 gives (11 % 8) + 1 = 4.
    for (int8_t d = 1; d <= 8; ++d) {
        // Seen from the other end every code turns into its opposite.
        const int32_t dx[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
        const int32_t dy[] = {0, -1, 0, 1, 1, 1, 0, -1, -1};
        EXPECT_EQ(Market::getDirection(5 + dx[d], 5 + dy[d], 5, 5), ((d + 3) % 8) + 1);
    }
    // A cell counts as its own neighbour although it has no direction, so this check alone does
    // not rule out a segment from a cell to itself.
    EXPECT_TRUE(Market::isNeighbor(5, 5, 5, 5));
    EXPECT_FALSE(Market::isNeighbor(5, 5, 7, 6));
}

TEST_F(LayingTest, ASegmentSetsSpokesOwnersAndMarksAndLiftingGivesThemBack) {
    const std::string free = marks();
    ASSERT_TRUE(market->addConnection(6, 5, 7, 6, 2));
    Tile* a = market->getTile(6, 5);
    Tile* b = market->getTile(7, 6);
    EXPECT_EQ(spokes(a), (std::vector<int8_t>{Connection::EAST, 0, 0, 0}));
    EXPECT_EQ(spokes(b), (std::vector<int8_t>{Connection::WEST, 0, 0, 0}));
    EXPECT_EQ(a->getNetworkOwner(), 2);
    EXPECT_EQ(b->getNetworkOwner(), 2);
    // The ends (6, 5) and (7, 6) block (12, 10) and (14, 12); the midpoint is (6 + 7, 5 + 6) =
    // (13, 11).
    EXPECT_FALSE(market->isPathFree(12, 10));
    EXPECT_FALSE(market->isPathFree(14, 12));
    EXPECT_FALSE(market->isPathFree(13, 11));
    // A square with a network owner keeps it.
    ASSERT_TRUE(market->addConnection(7, 6, 8, 6, 4));
    EXPECT_EQ(b->getNetworkOwner(), 2);
    EXPECT_EQ(market->getTile(8, 6)->getNetworkOwner(), 4);
    // Lifted first, so that the square in the middle has no other line left when the segment below
    // goes and can lose its owner.
    market->removeConnection(7, 6, 8, 6);

    market->removeConnection(6, 5, 7, 6);
    EXPECT_EQ(spokes(a), (std::vector<int8_t>{0, 0, 0, 0}));
    EXPECT_EQ(a->getNetworkOwner(), -1);
    EXPECT_EQ(b->getNetworkOwner(), -1);
    EXPECT_EQ(marks(), free);

    // A company's square keeps its mark and its network owner.
    place(5, 6, 5, 1, 5);
    ASSERT_TRUE(market->addConnection(6, 5, 7, 6, 5));
    market->removeConnection(6, 5, 7, 6);
    EXPECT_FALSE(market->isPathFree(12, 10));
    EXPECT_EQ(a->getNetworkOwner(), 5);
    EXPECT_TRUE(market->isPathFree(14, 12));
    EXPECT_TRUE(market->isPathFree(13, 11));
}

TEST_F(LayingTest, AFullSquareRefusesWithNothingChanged) {
    // Four segments take up the four slots of (10, 10).
    for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{{11, 10}, {10, 11}, {9, 10}, {10, 9}})
        ASSERT_TRUE(market->addConnection(10, 10, x, y, 1));
    Tile* hub = market->getTile(10, 10);
    Tile* other = market->getTile(11, 11);
    const std::string before = marks();
    const auto hubSpokes = spokes(hub);
    // The full square is tried as the far end and as the near end. In both cases the free end must
    // not be left with half a segment.
    EXPECT_FALSE(market->addConnection(11, 11, 10, 10, 3));
    EXPECT_FALSE(market->addConnection(10, 10, 11, 11, 3));
    EXPECT_EQ(marks(), before);
    EXPECT_EQ(spokes(hub), hubSpokes);
    EXPECT_EQ(spokes(other), (std::vector<int8_t>{0, 0, 0, 0}));
    EXPECT_EQ(other->getNetworkOwner(), -1);
    // A segment between cells that are not distinct neighbours changes nothing either.
    EXPECT_FALSE(market->addConnection(12, 12, 14, 12, 3));
    EXPECT_FALSE(market->addConnection(12, 12, 12, 12, 3));
    EXPECT_EQ(marks(), before);

    // A route whose third segment meets the full square keeps its first two.
    Path route;
    // The segments up to (11, 11) are laid, the one into (10, 10) is refused, and the last one to
    // (9, 9) is not tried. That gives 1, 2, 1 and 0 spokes along the route.
    for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{{13, 12}, {12, 12}, {11, 11}, {10, 10}, {9, 9}}) route.addPoint(x, y);
    EXPECT_FALSE(market->connectTiles(&route, 3));
    EXPECT_EQ(market->getTile(13, 12)->getConnection()->getNumSpokes(), 1);
    EXPECT_EQ(market->getTile(12, 12)->getConnection()->getNumSpokes(), 2);
    EXPECT_EQ(market->getTile(11, 11)->getConnection()->getNumSpokes(), 1);
    EXPECT_EQ(market->getTile(9, 9)->getConnection()->getNumSpokes(), 0);
    // Lifting runs over the entire route, including the parts that were not laid, and must leave
    // the four lines of the full square alone.
    market->removeConnections(&route);
    EXPECT_EQ(market->getTile(12, 12)->getConnection()->getNumSpokes(), 0);
    EXPECT_EQ(marks(), before);
}

TEST_F(LayingTest, MarksOfOtherLinesSurviveLiftingWhatIsNotTheirs) {
    ASSERT_TRUE(market->addConnection(6, 5, 7, 6, 2));
    const std::string laid = marks();
    // Both diagonals share the midpoint (13, 11), so lifting the one that is absent must not free
    // the point for the one that is there.
    market->removeConnection(7, 5, 6, 6);  // the crossing diagonal was never laid
    market->removeConnection(6, 5, 6, 6);
    EXPECT_EQ(marks(), laid);
    EXPECT_EQ(market->getShortPath(6, 6, 7, 5), nullptr);

    // A company leaving a square that a line still leaves keeps its centre used.
    place(2, 8, 7, 1, 5);
    ASSERT_TRUE(market->addConnection(7, 6, 8, 7, 2));
    EXPECT_TRUE(market->removeCompany(8, 7));
    EXPECT_FALSE(market->isPathFree(16, 14));
    // The line still holds the square, so its network owner stays until the last spoke is lifted
    // below.
    EXPECT_EQ(market->getTile(8, 7)->getNetworkOwner(), 2);
    market->removeConnection(7, 6, 8, 7);
    EXPECT_TRUE(market->isPathFree(16, 14));
    EXPECT_EQ(market->getTile(8, 7)->getNetworkOwner(), -1);
}

TEST_F(LayingTest, CoordinatesOutsideTheGridAreLoggedAndRefused) {
    iotest::LogCapture log;
    EXPECT_FALSE(market->addConnection(19, 11, 20, 11, 1));
    market->removeConnection(-1, 8, 0, 8);
    EXPECT_EQ(log.count("addConnection(): invalid index [19,11]/[20,11]"), 1) << log.text();
    EXPECT_EQ(log.count("removeConnection(): invalid index [-1,8]/[0,8]"), 1) << log.text();
    // These indices lie within the grid, so the refusal is silent and the count of log lines stays
    // at 2.
    EXPECT_FALSE(market->addConnection(0, 0, 1, 1, 1));  // no squares there: no log line
    EXPECT_EQ(log.count("invalid index"), 2);
    EXPECT_TRUE(market->connectTiles(nullptr, 1) == false);
    // A single point has no segment to lay, which counts as success, whereas a null route counts
    // as failure.
    Path single;
    single.addPoint(5, 5);
    EXPECT_TRUE(market->connectTiles(&single, 1));
}

}  // namespace
}  // namespace boardtest
