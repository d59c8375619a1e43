/*
 * Checks the board itself: which squares exist, the order of their ids, the second coordinate
 * system, the text form, placing and removing companies, and saving. Most tests use the fixture's
 * market, a diamond of 207 squares inside a 20 x 20 grid; the test for placing builds its own
 * state and market so that it can switch the game to in progress. Sink stands at the receiving end
 * of the event manager and shows what a placement announces. The saving tests turn tiles into a
 * table of ids, send the board through the serializer and resolve the ids again, including tables
 * and grids that must be refused.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "BoardFixture.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Connection.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Path.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"

namespace boardtest {
namespace {

using MarketTest = BoardTest;

// Records the game events that reach the screens.
struct Sink : event::EventProcessor {
    bool processSystemEvent(const std::shared_ptr<event::SystemEvent>&) override { return true; }
    bool processGameEvent(const std::shared_ptr<event::GameEvent>& e) override {
        // Each event adds an id, but payloads are optional, so the three lists can differ in
        // length and must not be matched by index.
        ids.push_back(e->getID());
        if (e->hasPayloadInt()) payloads.push_back(e->getPayloadInt());
        if (e->hasPayload()) objects.push_back(e->getPayload());
        return true;
    }
    bool processChatEvent(const std::shared_ptr<event::ChatEvent>&) override { return true; }
    bool processUIEvent(const std::shared_ptr<event::UIEvent>&) override { return true; }
    bool flushEvents() override { return true; }
    std::vector<int32_t> ids, payloads;
    std::vector<platform::Value> objects;
};


TEST_F(MarketTest, BuildsTheDiamondInTheFixedOrderWithItsIds) {
    // The board registers first; then, from x = 19 and y = 19 downwards, each square's
    // spokes and then the square.
    EXPECT_EQ(market->getID(), 0);
    // The board holds id 0 and the first square's spokes hold 1, so the first square has 2 and
    // each later one is two higher: the 207th has 2 * 207 = 414.
    int32_t expected = 2;
    int32_t squares = 0;
    for (int32_t x = 19; x >= 0; --x) {
        for (int32_t y = 19; y >= 0; --y) {
            Tile* t = market->getTile(x, y);
            // The two sums bound one pair of diagonal sides and the two differences the other. At
            // x = 19 only y = 10 and y = 11 pass, so (19, 11) is the first square built.
            const bool inDiamond = x + y >= 8 && x + y <= 30 && x - y >= -8 && x - y <= 9;
            ASSERT_EQ(t != nullptr, inDiamond) << x << "," << y;
            EXPECT_EQ(market->coordsInBounds(x, y), inDiamond);
            if (!t) continue;
            ++squares;
            EXPECT_EQ(t->getID(), expected) << x << "," << y;
            EXPECT_EQ(t->getConnection()->getID(), expected - 1);
            EXPECT_TRUE(t->isActive() && t->isZoned());
            expected += 2;
        }
    }
    EXPECT_EQ(squares, 207);
    EXPECT_EQ(market->getTile(19, 11)->getID(), 2);
    EXPECT_EQ(market->getTile(0, 8)->getID(), 414);
    // One board plus a tile and its spokes for each square: 1 + 2 * 207 = 415 registered objects.
    EXPECT_EQ(Mgr::getGameObjMgr()->size(), 415);
    EXPECT_FALSE(market->coordsInBounds(0, 0));
    EXPECT_FALSE(market->coordsInBounds(20, 11));
    EXPECT_EQ(market->getNumActiveTiles(), 207);
}

TEST_F(MarketTest, RimSquaresHaveAnInactiveNeighbour) {
    for (int32_t c = 0; c <= 22; ++c) {
        for (int32_t r = 0; r <= 8; ++r) {
            auto p = market->getAltPoint(c, r);
            if (c == 0 || c == 22 || r == 0 || r == 8) {
                // All tiles are active here, so the neighbour found must be a place off the
                // diamond: those count as inactive too. For (8, 0), the place (7, 0) has the sum 7
                // and lies outside.
                EXPECT_TRUE(market->hasInactiveNeighbor(p->x, p->y)) << c << "," << r;
            }
        }
    }
}

TEST_F(MarketTest, AlternateCoordinatesCoverEverySquareOnce) {
    std::set<std::pair<int32_t, int32_t>> seen;
    for (int32_t c = 0; c <= 22; ++c) {
        for (int32_t r = 0; r <= 8; ++r) {
            auto p = market->getAltPoint(c, r);
            EXPECT_TRUE(market->coordsInBounds(p->x, p->y)) << c << "," << r;
            seen.insert({p->x, p->y});
        }
    }
    // The loops visit 23 * 9 = 207 pairs, so a set of 207 points means that no two pairs share a
    // square.
    EXPECT_EQ(seen.size(), 207u);
    auto first = market->getAltPoint(0, 0);
    auto last = market->getAltPoint(22, 8);
    EXPECT_EQ(std::make_pair(first->x, first->y), std::make_pair(8, 0));
    EXPECT_EQ(std::make_pair(last->x, last->y), std::make_pair(11, 19));
    auto column = market->getAltColumn(2);
    EXPECT_EQ(std::make_pair(column->x, column->y), std::make_pair(8, 1));
}

TEST_F(MarketTest, TextFormShowsShapeZoningAndActivity) {
    // Only the 7 x 7 window with x from 7 to 13 and y from 6 to 12 stays active, so the text shows
    // inactive squares as well as active ones.
    for (int32_t x = 0; x < 20; ++x)
        for (int32_t y = 0; y < 20; ++y)
            if (market->coordsInBounds(x, y) && (x < 7 || x > 13 || y < 6 || y > 12)) market->removeTile(x, y);
    // In the text, rows are y from 0 downwards and columns are x. An active square without zoning
    // is printed as 0, an inactive one as X, an active zoned one as A and a place off the diamond
    // as an underscore; both changed squares are in row 9.
    market->getTile(10, 9)->setZoned(false);
    market->removeTile(9, 9);
    const std::string golden =
        "________XX__________\n"
        "_______XXXX_________\n"
        "______XXXXXX________\n"
        "_____XXXXXXXX_______\n"
        "____XXXXXXXXXX______\n"
        "___XXXXXXXXXXXX_____\n"
        "__XXXXXAAAAAAAXX____\n"
        "_XXXXXXAAAAAAAXXX___\n"
        "XXXXXXXAAAAAAAXXXX__\n"
        "_XXXXXXAAX0AAAXXXXX_\n"
        "__XXXXXAAAAAAAXXXXXX\n"
        "___XXXXAAAAAAAXXXXXX\n"
        "____XXXAAAAAAAXXXXX_\n"
        "_____XXXXXXXXXXXXX__\n"
        "______XXXXXXXXXXX___\n"
        "_______XXXXXXXXX____\n"
        "________XXXXXXX_____\n"
        "_________XXXXX______\n"
        "__________XXX_______\n"
        "___________X________\n";
    EXPECT_EQ(market->toString(), golden);
}

TEST_F(MarketTest, PlacingACompany) {
    auto state = std::make_shared<QLZState>();
    // The market is tied to this state, so setGameInProgress() below changes how addCompany()
    // behaves.
    market = std::make_shared<Market>(state.get());
    market->init();
    Sink screens;
    // The manager is given the address of a local object, so the sink has to be taken out again
    // before the test returns.
    Mgr::getEventMgr()->addOutputGameEventProcessor(&screens);
    auto a = Company::generateCompany();
    auto b = Company::generateCompany();
    a->setOwner(1);

    market->removeTile(10, 10);  // zoned and empty, but not in the market
    EXPECT_FALSE(market->addCompany(10, 10, a.get(), true));
    EXPECT_FALSE(market->addCompany(0, 0, a.get(), true));
    EXPECT_FALSE(market->addCompany(25, 3, a.get(), true));

    // Before the game is in progress the caller sets the position and nothing is announced.
    ASSERT_TRUE(market->addCompany(5, 6, a.get(), true));
    EXPECT_EQ(market->getCompany(5, 6), a.get());
    EXPECT_EQ(market->getTile(5, 6)->getNetworkOwner(), 1);
    // The path grid has twice the resolution of the board: square (5, 6) sits at (10, 12).
    EXPECT_FALSE(market->isPathFree(10, 12));
    EXPECT_EQ(std::make_pair(a->getX(), a->getY()), std::make_pair(0, 0));
    // An occupied square refuses a second company and keeps the first.
    EXPECT_FALSE(market->addCompany(5, 6, b.get(), true));
    EXPECT_EQ(market->getCompany(5, 6), a.get());
    EXPECT_FALSE(market->canAddCompany(1, 5, 6));

    state->setGameInProgress(true);
    ASSERT_TRUE(market->addCompany(7, 8, b.get(), true));
    EXPECT_EQ(std::make_pair(b->getX(), b->getY()), std::make_pair(7, 8));
    // Events wait in a queue until animate() passes them on; without this call the sink would
    // still be empty.
    Mgr::getEventMgr()->animate(0);
    // A single event arrives, with b's id as payload, so the earlier placement of a queued nothing
    // to be delivered late.
    EXPECT_EQ(screens.ids, std::vector<int32_t>{405});
    EXPECT_EQ(screens.payloads, std::vector<int32_t>{b->getID()});

    EXPECT_TRUE(market->removeCompany(5, 6));
    EXPECT_EQ(market->getCompany(5, 6), nullptr);
    EXPECT_TRUE(market->isPathFree(10, 12));
    // Removing the company also gives back the path point and resets the network owner to -1.
    EXPECT_EQ(market->getTile(5, 6)->getNetworkOwner(), -1);
    EXPECT_FALSE(market->removeCompany(0, 0));
    Mgr::getEventMgr()->removeOutputGameEventProcessor(&screens);
}

TEST_F(MarketTest, StartupsNeedAnUnservedSquare) {
    place(2, 10, 10, 1, 5);
    // Network owners are worked out here from the placed company, and the startup checks below
    // depend on them.
    market->calcOwners();
    // Next to the company at (10, 10) a company may still be placed but a startup may not; three
    // squares away, at (10, 13), the startup is accepted.
    EXPECT_TRUE(market->canAddCompany(6, 10, 11));
    EXPECT_FALSE(market->canAddStartup(10, 11));
    EXPECT_TRUE(market->canAddStartup(10, 13));
    // A line through a square keeps companies off it.
    ASSERT_TRUE(market->addConnection(12, 12, 12, 13, 2));
    EXPECT_FALSE(market->canAddCompany(6, 12, 13));
    EXPECT_EQ(market->getNumOpenTiles(), 207 - 5 - 0);
}

// Writes the board as a typed value and reads it back.
platform::Value roundTrip(const platform::Value& v) {
    auto bytes = Mgr::getSerialMgr()->writeToByteArray(v);
    // A failed write gives back a default Value, as there are no bytes to read.
    if (!bytes) return platform::Value();
    return Mgr::getSerialMgr()->readFromByteArray(*bytes);
}

TEST_F(MarketTest, LinksAndRecordRoundTrip) {
    ASSERT_TRUE(market->addConnection(6, 5, 7, 6, 1));
    // The links must be saved before the board is written, because the copy gets its tiles from
    // this table of ids.
    market->saveObjectLinks();
    const auto ids = market->getObjectLinkTable()->get(platform::Value("MARKET")).as<platform::IntArray>();
    // One entry for each place of the 20 x 20 grid, indexed by x * 20 + y. Places without a tile
    // hold -1: 400 - 207 = 193.
    ASSERT_EQ(ids->length(), 400);
    int32_t missing = 0;
    for (int32_t i = 0; i < 400; ++i) missing += (*ids)[i] == -1;
    EXPECT_EQ(missing, 193);
    EXPECT_EQ((*ids)[19 * 20 + 11], 2);

    const platform::Value back = roundTrip(platform::Value(market));
    market->clearObjectLinks();
    auto copy = back.as<Market>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getID(), market->getID());
    // A connection blocks the point halfway between its ends, which on the doubled grid is the sum
    // of their coordinates: (6 + 7, 5 + 6) = (13, 11).
    EXPECT_FALSE(copy->isPathFree(13, 11));
    EXPECT_TRUE(copy->isPathFree(13, 13));
    // The ids are looked up among the registered objects, so the copy ends up with the very same
    // Tile objects as the original, which must still exist. A successful restore also drops the
    // table.
    copy->restoreObjectLinks();
    EXPECT_FALSE(copy->hasObjectLinks());
    EXPECT_EQ(copy->getTile(19, 11), market->getTile(19, 11));
    EXPECT_EQ(copy->toString(), market->toString());
}

TEST_F(MarketTest, LinksThatDoNotGiveTheDiamondAreRefused) {
    market->saveObjectLinks();
    auto table = market->getObjectLinkTable();
    // This is the array held by the table and not a duplicate, so the edits below change what
    // restoreObjectLinks() reads.
    auto ids = table->get(platform::Value("MARKET")).as<platform::IntArray>();
    Tile* before = market->getTile(8, 0);
    (*ids)[8 * 20 + 0] = -1;  // a square of the diamond missing
    market->restoreObjectLinks();
    // A refused table is kept and the tiles stay as they were, so the restore can be tried again
    // once the ids are put right.
    EXPECT_TRUE(market->hasObjectLinks());
    EXPECT_EQ(market->getTile(8, 0), before);
    (*ids)[8 * 20 + 0] = before->getID();
    (*ids)[0] = before->getID();  // a square off the diamond
    market->restoreObjectLinks();
    EXPECT_TRUE(market->hasObjectLinks());
    (*ids)[0] = -1;
    market->restoreObjectLinks();
    EXPECT_FALSE(market->hasObjectLinks());
}

TEST_F(MarketTest, AGridOfAnotherShapeIsRefused) {
    auto rows = std::make_shared<platform::ObjectArray>("[Z", 39);
    // Rows of 40 do not fit the path grid, so read() has to reject them.
    for (int32_t i = 0; i < 39; ++i) (*rows)[i] = std::make_shared<platform::BooleanArray>(40);
    std::vector<uint8_t> bytes{0};  // no links
    auto grid = Mgr::getSerialMgr()->writeToByteArray(platform::Value(rows));
    ASSERT_TRUE(grid);
    bytes.insert(bytes.end(), grid->begin(), grid->end());
    io::UnsyncByteArrayInputStream in(bytes);
    io::VRKDataInputStream data(in);
    Market m;
    m.read(data);
    // The mismatch is reported through the stream's failure flag, and the board's own path grid
    // stays usable.
    EXPECT_TRUE(data.hasFailed());
    EXPECT_TRUE(m.isPathFree(0, 0));
}

}  // namespace
}  // namespace boardtest
