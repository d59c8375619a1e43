/*
 * Checks the four spoke slots of a Connection through its public calls, then its round trip
 * through the serial manager. One helper copies the raw slot array, so the tests can see where
 * each spoke sits; the other drains a list, so they can see its order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BoardFixture.h"
#include "vrk/ge/Connection.h"

namespace boardtest {
namespace {

using ConnectionTest = BoardTest;

std::vector<int8_t> slots(const Connection& c) {
    const auto& data = c.getSpokesArray()->data();
    return std::vector<int8_t>(data.begin(), data.end());
}

// Takes the list by value because reading advances it; the caller's copy, even a const one, stays
// unread.
std::vector<int8_t> listed(Connection::ConnList list) {
    std::vector<int8_t> out;
    while (list.hasMoreElements()) out.push_back(*list.nextElement());
    EXPECT_FALSE(list.nextElement().has_value());
    return out;
}

TEST_F(ConnectionTest, SlotsFillLowestFirstAndAreReused) {
    auto c = std::make_shared<Connection>();
    c->init();
    EXPECT_TRUE(c->addConnection(Connection::NORTH));
    EXPECT_TRUE(c->addConnection(Connection::NE));
    EXPECT_TRUE(c->addConnection(Connection::NE));  // already there: one copy
    EXPECT_EQ(slots(*c), (std::vector<int8_t>{1, 2, 0, 0}));
    // Taken before the removal to show that a list is a snapshot: it still yields NORTH and NE
    // after slot 0 has passed to SOUTH.
    const Connection::ConnList before = c->getList();

    c->removeConnection(Connection::NORTH);
    EXPECT_EQ(slots(*c), (std::vector<int8_t>{0, 2, 0, 0}));
    EXPECT_TRUE(c->addConnection(Connection::SOUTH));
    EXPECT_EQ(listed(c->getList()), (std::vector<int8_t>{Connection::SOUTH, Connection::NE}));
    EXPECT_EQ(listed(before), (std::vector<int8_t>{Connection::NORTH, Connection::NE}));

    // NO_CONN counts as present while a slot is free: two of four are taken here, and WEST and NW
    // use up the rest.
    EXPECT_TRUE(c->hasConnection(Connection::NO_CONN));
    EXPECT_TRUE(c->addConnection(Connection::WEST));
    EXPECT_TRUE(c->addConnection(Connection::NW));
    EXPECT_TRUE(c->isFull());
    EXPECT_FALSE(c->hasConnection(Connection::NO_CONN));
    EXPECT_FALSE(c->addConnection(Connection::EAST));
    EXPECT_EQ(c->getNumSpokes(), 4);
    c->reset();
    EXPECT_EQ(c->getNumSpokes(), 0);
}

TEST_F(ConnectionTest, RecordRoundTripsAndRefusesMalformedSpokes) {
    auto c = std::make_shared<Connection>();
    c->init();
    c->addConnection(Connection::EAST);
    c->addConnection(Connection::SW);
    auto bytes = Mgr::getSerialMgr()->writeToByteArray(platform::Value(c));
    ASSERT_TRUE(bytes);
    auto back = Mgr::getSerialMgr()->readFromByteArray(*bytes).as<Connection>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getID(), c->getID());
    EXPECT_EQ(slots(*back), slots(*c));

    // Body: type code 1250, id, then the byte array (code 12, count, bytes).
    for (const std::vector<int8_t>& bad : {std::vector<int8_t>{3, 6, 0}, std::vector<int8_t>{3, 9, 0, 0}}) {
        // The first body has three spokes where four are needed; the second has four, one of them
        // 9. Each must give a null value and one log entry, not an exception.
        std::vector<uint8_t> record = {0x04, 0xe2, 0, 0, 0, 7, 0, 12, 0, static_cast<uint8_t>(bad.size())};
        for (int8_t b : bad) record.push_back(static_cast<uint8_t>(b));
        iotest::LogCapture log;
        EXPECT_TRUE(Mgr::getSerialMgr()->readFromByteArray(record).isNull());
        EXPECT_EQ(log.count("Connection:Exception in read()"), 1) << log.text();
    }
}

}  // namespace
}  // namespace boardtest
