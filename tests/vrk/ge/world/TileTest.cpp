/*
 * Checks one square of the board: which companies it accepts, how it counts touches, whom it
 * reports as owner and what its records carry. Where neighbours matter, a test places a company
 * and calls calcOwners() before it asks for the product company or the owner location. The record
 * tests write a square, read it into another object and compare, using both the serial manager's
 * typed records and the plain saveGameState()/loadGameState() pair.
 */
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "vrk/ge/Connection.h"

namespace boardtest {
namespace {

using TileTest = BoardTest;
using worldtest::Bytes;

// init() registers the spokes first and the square right after them, so the two ids are
// neighbours. An owner of -1 stands for nobody, both for the square and for its network.
TEST_F(TileTest, StartsEmptyWithItsSpokesRegisteredJustBefore) {
    auto t = std::make_shared<Tile>();
    t->init();
    EXPECT_FALSE(t->isActive() || t->isZoned() || t->isPatented());
    EXPECT_EQ(t->getOwner(), -1);
    EXPECT_EQ(t->getNetworkOwner(), -1);
    EXPECT_EQ(t->getQuality(), 0);
    EXPECT_EQ(t->getCompany(), nullptr);
    EXPECT_EQ(t->getConnection()->getID(), t->getID() - 1);
    EXPECT_EQ(Mgr::getGameObjMgr()->getObject(t->getID()), t.get());
}

// A square holds one company at a time, so the second addCompany() is refused. While a spoke is
// drawn, removing the company keeps network owner 4; once reset() has taken the spokes away, the
// same removal drops the owner to -1.
TEST_F(TileTest, CompaniesNeedAZonedSquareAndLeaveTheNetworkOwnerToTheLines) {
    auto company = Company::generateCompany();
    company->setOwner(4);
    Tile* t = market->getTile(10, 10);
    t->setIsActive(false);
    EXPECT_TRUE(t->addCompany(company.get()));  // activity is the board's test
    EXPECT_EQ(t->getNetworkOwner(), 4);
    EXPECT_FALSE(t->addCompany(company.get()));
    t->getConnection()->addConnection(Connection::NE);
    t->removeCompany();
    EXPECT_EQ(t->getNetworkOwner(), 4);
    t->getConnection()->reset();
    t->addCompany(company.get());
    t->removeCompany();
    EXPECT_EQ(t->getNetworkOwner(), -1);
    t->setZoned(false);
    EXPECT_FALSE(t->addCompany(company.get()));
}

TEST_F(TileTest, TouchesAndOwnerWithoutProductCompany) {
    Tile* t = market->getTile(10, 10);
    // Index 6 is counted but isTouchedBy() answers false for it, while 8 and -1 add nothing, so
    // the four calls give a total of 2.
    t->addTouch(6);
    t->addTouch(1);
    t->addTouch(8);  // no such owner index
    t->addTouch(-1);
    EXPECT_FALSE(t->isTouchedBy(6));
    EXPECT_TRUE(t->isTouchedBy(1));
    EXPECT_EQ(t->getNumTouches(), 2);
    // reset() does not forget touches; it takes clearTouches() to bring the count to 0.
    t->reset();
    EXPECT_EQ(t->getNumTouches(), 2);
    t->setIsActive(true);
    t->setZoned(true);
    t->clearTouches();
    EXPECT_EQ(t->getNumTouches(), 0);

    // The company stands on the neighbouring square (11, 10), yet calcOwners() makes it the
    // product company of (10, 10) and records where it stands.
    Company* c = place(2, 11, 10, 1, 5);
    market->calcOwners();
    EXPECT_EQ(t->getProdCompany(), c);
    auto at = t->getOwnerLocation();
    EXPECT_EQ(std::make_pair(at->x, at->y), std::make_pair(11, 10));
    // Setting the owner by hand drops the product company and takes the given location, here (0,
    // 0), in place of (11, 10).
    t->setOwner(2, 0, 0);
    EXPECT_EQ(t->getOwner(), 2);
    EXPECT_EQ(t->getProdCompany(), nullptr);
    at = t->getOwnerLocation();
    EXPECT_EQ(std::make_pair(at->x, at->y), std::make_pair(0, 0));
}

TEST_F(TileTest, RecordInBothForms) {
    Company* c = place(3, 10, 10, 1, 5);
    Tile* t = market->getTile(10, 10);
    market->calcOwners();
    ASSERT_EQ(t->getProdCompany(), c);
    t->setQuality(7);
    t->setPatent(true);
    t->addTouch(3);
    t->getConnection()->addConnection(Connection::SE);

    // Linked: the references come back through the registry.
    t->saveObjectLinks();
    auto bytes = Mgr::getSerialMgr()->writeToByteArray(platform::Value(std::static_pointer_cast<Tile>(t->shared_from_this())));
    // Clearing the saved links decides the form of the next write: with them the record refers to
    // objects by reference, without them it contains the objects.
    t->clearObjectLinks();
    ASSERT_TRUE(bytes);
    auto linked = Mgr::getSerialMgr()->readFromByteArray(*bytes).as<Tile>();
    ASSERT_TRUE(linked);
    // The company is missing until restoreObjectLinks() looks it up, and then it is the very same
    // object, not an equal one.
    EXPECT_EQ(linked->getCompany(), nullptr);
    linked->restoreObjectLinks();
    EXPECT_EQ(linked->getCompany(), c);
    EXPECT_EQ(linked->getProdCompany(), c);
    EXPECT_EQ(linked->getConnection(), t->getConnection());
    EXPECT_EQ(linked->getID(), t->getID());
    EXPECT_EQ(linked->getOwner(), 3);
    EXPECT_EQ(linked->getQuality(), 7);
    EXPECT_TRUE(linked->isPatented() && linked->isActive() && linked->isZoned());
    EXPECT_TRUE(linked->isTouchedBy(3));

    // Nested: the company and the spokes travel whole, and the square holds them.
    auto nestedBytes = Mgr::getSerialMgr()->writeToByteArray(platform::Value(std::static_pointer_cast<Tile>(t->shared_from_this())));
    ASSERT_TRUE(nestedBytes);
    auto nested = Mgr::getSerialMgr()->readFromByteArray(*nestedBytes).as<Tile>();
    ASSERT_TRUE(nested);
    ASSERT_TRUE(nested->getCompany());
    // The nested company is a new object that carries the old id, so comparing pointers and
    // comparing ids give different answers here.
    EXPECT_NE(nested->getCompany(), c);
    EXPECT_EQ(nested->getCompany()->getID(), c->getID());
    EXPECT_EQ(nested->getConnection()->getNumSpokes(), 1);
    EXPECT_EQ(nested->getNetworkOwner(), 3);
}

// An owner of 42 can be set and written; it is the reading side that refuses it, giving a null
// value for the whole record and one log entry.
TEST_F(TileTest, OwnersOutsideTheKnownIndicesAreRefused) {
    Tile* t = market->getTile(10, 10);
    t->saveObjectLinks();
    t->setOwner(42, 0, 0);
    auto bytes = Mgr::getSerialMgr()->writeToByteArray(platform::Value(std::static_pointer_cast<Tile>(t->shared_from_this())));
    t->clearObjectLinks();
    ASSERT_TRUE(bytes);
    iotest::LogCapture log;
    EXPECT_TRUE(Mgr::getSerialMgr()->readFromByteArray(*bytes).isNull());
    EXPECT_EQ(log.count("Tile was not read whole"), 1) << log.text();
}

TEST_F(TileTest, ThePlainPairCarriesIdActivityOwnerAndZoningAndLogsACutRecord) {
    Tile* t = market->getTile(10, 10);
    t->setOwner(3, 0, 0);
    t->setIsActive(false);
    const Bytes tile = bytesOf([&](auto& out) { t->saveGameState(out); });
    const Bytes board = bytesOf([&](auto& out) { market->saveGameState(out); });
    // Four bytes of id, one of activity, four of owner and one of zoning make 10; the board's
    // plain record is its id alone.
    EXPECT_EQ(tile.size(), 4u + 1 + 4 + 1);
    EXPECT_EQ(board.size(), 4u);

    Tile copy;
    EXPECT_TRUE(readFrom(tile, [&](auto& in) { copy.loadGameState(in); }));
    EXPECT_EQ(copy.getID(), t->getID());
    EXPECT_FALSE(copy.isActive());
    EXPECT_EQ(copy.getOwner(), 3);
    EXPECT_TRUE(copy.isZoned());
    Market otherBoard;
    EXPECT_TRUE(readFrom(board, [&](auto& in) { otherBoard.loadGameState(in); }));
    EXPECT_EQ(otherBoard.getID(), market->getID());

    // A record cut after the owner: the fields read so far keep their new values.
    Tile cut;
    iotest::LogCapture log;
    // Nine of the ten bytes remain, so only the zoning is missing and keeps the false of a new
    // Tile. The board's record is left with three of its four id bytes.
    EXPECT_FALSE(readFrom(Bytes(tile.begin(), tile.end() - 1), [&](auto& in) { cut.loadGameState(in); }));
    EXPECT_FALSE(readFrom(Bytes(board.begin(), board.end() - 1), [&](auto& in) { otherBoard.loadGameState(in); }));
    EXPECT_EQ(cut.getID(), t->getID());
    EXPECT_EQ(cut.getOwner(), 3);
    EXPECT_FALSE(cut.isZoned());
    EXPECT_EQ(log.count("IOException in vrk.ge.Tile.loadGameState()"), 1) << log.text();
    EXPECT_EQ(log.count("IOException in vrk.ge.Market.loadGameState()"), 1) << log.text();
}

}  // namespace
}  // namespace boardtest
