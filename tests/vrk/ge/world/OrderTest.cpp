/*
 * Checks orders, order sets and auction bid records against the real serializer and object
 * registry. The round trips write a record, read it back and write it again, so equal bytes show
 * that the reader kept what the writer put out, while fixed hex strings pin the format itself.
 * Rolls and department ids both live in an order's parameter map: the rolls travel with the order,
 * and an order set uses the ids to set and clear mUsed on registered departments. Tests that roll
 * must first initialise the game manager, which brings the dice.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Collections.h"
#include "support/Bytes.h"
#include "support/SerialFixture.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/VRKPoint.h"
#include "RegistryFixture.h"

using platform::Value;
using vrk::ge::CompBid;
using vrk::ge::Dept;
using vrk::ge::Mgr;
using vrk::ge::Order;
using vrk::ge::OrderSet;
using vrk::ge::io::VRKDataInputStream;
using vrk::ge::io::VRKDataOutputStream;

namespace {

class OrderTest : public worldtest::RegistryFixture {
protected:
    // Writes through the serial manager, which puts the two-byte type code in front of the record.
    // Calling write or read on a record directly, as the refusal test for auctions does, works on
    // the fields without that code.
    worldtest::Bytes written(vrk::ge::io::VRKSerial& record) {
        return bytesOf([&](VRKDataOutputStream& out) { serial().writeToStream(out, record); });
    }
    // The record read back from its typed bytes as a T; null when it does not read whole.
    template <class T>
    std::shared_ptr<T> readBack(const worldtest::Bytes& bytes) {
        std::shared_ptr<T> result;
        const bool whole = readFrom(bytes, [&](VRKDataInputStream& in) { result = serial().readFromStream(in).tryAs<T>(); });
        // The lambda may have set result before the stream failed, so the outcome of the stream
        // decides: an object read from a short record must not pass for a good one.
        return whole ? result : nullptr;
    }

    // The golden bytes list the four parameters in the order they are added here, so moving or
    // adding one changes the expected string. Between them they cover plain ints, an int array
    // with a negative element and a vector of objects.
    std::shared_ptr<Order> theftWithEverything() {
        auto order = std::make_shared<Order>(Order::THEFT);
        order->mExecId = 1234;
        order->mTargetCompId = 5001;
        order->mParams->addWithKey(Value("deptId"), 42);
        auto depts = std::make_shared<platform::IntArray>(3);
        (*depts)[0] = 5, (*depts)[1] = -1, (*depts)[2] = 9;
        order->mParams->addWithKey(Value("depts"), Value(depts));
        auto tiles = std::make_shared<platform::Vector>();
        tiles->add(Value(std::make_shared<vrk::ge::util::VRKPoint>(3, 4)));
        tiles->add(Value(std::make_shared<vrk::ge::util::VRKPoint>(5, 6)));
        order->mParams->addWithKey(Value("tiles"), Value(tiles));
        order->mParams->addWithKey(Value("roll"), 77);
        return order;
    }
};

TEST_F(OrderTest, GoldenBytesOfAnOrderWithParametersRollsDepartmentsAndTiles) {
    auto order = theftWithEverything();
    // Keys and values in the map each start with a two-byte type code: 00 29 for a string, then
    // its length and characters, and 00 15 for an int. So the last entry is 00 29 00 04 with the
    // four letters of the key, then 00 15 00 00 00 4D for 77. The int array has one code and bare
    // four-byte elements, while each point in the vector repeats its own code, 00 5D.
    EXPECT_EQ(test::hexOf(written(*order)),
              "03 E8"                                                         // ORDER
              " 00 00 00 2F 00 00 04 D2 00 00 13 89"                          // THEFT, executive, company
              " 00 3D 00 04"                                                  // the map, 4 entries
              " 00 29 00 06 64 65 70 74 49 64 00 15 00 00 00 2A"              // "deptId" 42
              " 00 29 00 05 64 65 70 74 73 00 16 00 03"                       // "depts" [
              " 00 00 00 05 FF FF FF FF 00 00 00 09"                          //   5, -1, 9]
              " 00 29 00 05 74 69 6C 65 73 00 2E 00 02"                       // "tiles" (
              " 00 5D 00 00 00 03 00 00 00 04 00 5D 00 00 00 05 00 00 00 06"  //   (3,4), (5,6))
              " 00 29 00 04 72 6F 6C 6C 00 15 00 00 00 4D");                  // "roll" 77
}

TEST_F(OrderTest, WriteReadWriteIsByteIdenticalAndDropsTheHistoryLink) {
    auto order = theftWithEverything();
    auto record = std::make_shared<vrk::ge::HistoryObject>();
    // Initialising the history record with the order also sets the link on the order, which the
    // next assertion confirms; without it the null check after reading would prove nothing.
    record->init(order);
    ASSERT_EQ(order->getHistoryObject(), record);

    const auto first = written(*order);
    auto back = readBack<Order>(first);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mOrderNum, Order::THEFT);
    EXPECT_EQ(back->mExecId, 1234);
    EXPECT_EQ(back->mTargetCompId, 5001);
    EXPECT_EQ(back->mParams->getIntWithKey(Value("roll")), 77);
    // The link is not part of the record, so an order that was read back starts without one.
    EXPECT_EQ(back->getHistoryObject(), nullptr);
    EXPECT_EQ(written(*back), first);
}

// Both records have a valid code and valid leading fields, so it is the map that makes them fail.
// The second announces one entry (00 01) but ends right after the type code of its key.
TEST_F(OrderTest, ARecordWhoseParametersAreNotAMapDoesNotRead) {
    iotest::LogCapture quiet;
    // THEFT, executive, company, then an int where the map belongs.
    EXPECT_EQ(readBack<Order>(test::bytesOf("03 E8 00 00 00 2F 00 00 00 01 00 00 00 02 00 15 00 00 00 07")), nullptr);
    // Cut off inside the map.
    EXPECT_EQ(readBack<Order>(test::bytesOf("03 E8 00 00 00 2F 00 00 00 01 00 00 00 02 00 3D 00 01 00 29")), nullptr);
}

TEST_F(OrderTest, ARollIsDrawnOnceAndTravelsWithTheOrder) {
    Mgr::getGameMgr()->init();  // the dice
    Order order(Order::SABOTAGE);
    // The first call draws from 1 to 100 and stores the result in mParams under the key; later
    // calls with that key find it there. The twenty repeats would almost surely differ if each one
    // rolled again.
    const int32_t roll = order.getRandom("roll", 100);
    EXPECT_GE(roll, 1);
    EXPECT_LE(roll, 100);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order.getRandom("roll", 100), roll);
    // A stored value is returned as it is, whatever the sides: nothing is rolled.
    order.mParams->addWithKey(Value("crime"), 250);
    EXPECT_EQ(order.getRandom("crime", 6), 250);

    // The copy answers with the same roll because the stored value went out with the parameter
    // map.
    auto back = readBack<Order>(written(order));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getRandom("roll", 100), roll);
}

// The game manager is deliberately left uninitialised here. The key must stay absent after the
// exception, because a stored value would be returned by the next call as if it had been rolled.
TEST_F(OrderTest, RollingWithoutDiceFailsInsteadOfInventingANumber) {
    Order order(Order::SABOTAGE);
    EXPECT_THROW(order.getRandom("roll", 100), platform::IllegalStateException);
    EXPECT_FALSE(order.mParams->containsKey(Value("roll")));
}

TEST(OrderCatalogueTest, CategoriesAndClassesOfEveryId) {
    struct Case {
        // Each range is probed at both its ends, so a limit that is off by one shows up. Ids below
        // zero fall into category 0, while ids from 68 up give -1.
        int32_t id, category;
    } bounds[] = {{-1, 0}, {0, 0}, {11, 0}, {12, 1}, {14, 1}, {15, 2}, {17, 2}, {18, 3}, {22, 3}, {23, 4},
                  {26, 4}, {27, 5}, {30, 5}, {31, 6}, {39, 6}, {40, 7}, {56, 7}, {57, 8}, {67, 8}, {68, -1}, {77, -1}};
    for (const auto& c : bounds) EXPECT_EQ(Order::getCategory(c.id), c.category) << c.id;

    const std::string defensive = "22 33 34 35 36 37 39 40 41 42 43 57 58 59 60 61";
    const std::string offensive = "31 32 38 44 45 47 48 49 50 51 52 53 54 55 56 63 64 65 66 67";
    const std::string intel = "27 46 62";
    std::string d, o, i;
    // The loop runs past both ends of the valid ids, so an id outside the catalogue that claimed a
    // class would add itself to a string and break the comparison below.
    for (int32_t id = -5; id < 80; ++id) {
        const bool def = Order::isDefensive(id), off = Order::isOffensive(id), in = Order::isIntel(id);
        if (def) d += (d.empty() ? "" : " ") + std::to_string(id);
        if (off) o += (o.empty() ? "" : " ") + std::to_string(id);
        if (in) i += (i.empty() ? "" : " ") + std::to_string(id);
        // In a split category each valid id has exactly one of the three classes. Elsewhere a
        // class is optional but still exclusive: 22 is defensive, while 21, in the same category
        // 3, has none.
        if (Order::isSplitCategory(Order::getCategory(id)) && id >= 0 && id < Order::NUM_ORDERS)
            EXPECT_EQ(def + off + in, 1) << id;
        else
            EXPECT_LE(def + off + in, 1) << id;
    }
    EXPECT_EQ(d, defensive);
    EXPECT_EQ(o, offensive);
    EXPECT_EQ(i, intel);
    EXPECT_FALSE(Order::isSplitCategory(Order::ADMIN));

    // The parameter map exists from the start, though empty, so callers can add to it at once; -1
    // stands for no executive and no target company.
    Order fresh(15);
    EXPECT_EQ(fresh.mOrderNum, 15);
    EXPECT_EQ(fresh.mExecId, -1);
    EXPECT_EQ(fresh.mTargetCompId, -1);
    EXPECT_EQ(fresh.mParams->size(), 0);
    EXPECT_EQ(fresh.getHistoryObject(), nullptr);
}

TEST_F(OrderTest, TheDumpNamesTheOrderFromTheOrderTable) {
    auto names = std::make_shared<vrk::ge::util::StrTbl>("Order");
    // Order names start at index 9 of the table, so SUE, number 32, is found at 32 + 9 = 41.
    for (int k = 0; k < 9 + Order::NUM_ORDERS; ++k) names->add("name" + std::to_string(k));
    vrk::ge::util::StrMgr::addTable("Order", names);
    Order order(Order::SUE);
    order.mExecId = 7;
    const std::string text = order.toString();
    // Searching backwards from position 0 can match only at the very start, so this compares the
    // head of the dump and leaves the text after it open.
    EXPECT_EQ(text.rfind("\nOrder:name41\n mOrderNum: 32\n mExecId: 7\n mTargetCompId: -1\n is defensive: false"
                         "\n is offensive: true\n",
                         0),
              0u)
        << text;
    // 200 + 9 = 209 lies past the end of the table, and the lookup answers with a message instead
    // of failing.
    EXPECT_EQ(Order::getOrderName(200), "NULL string >>> StrTbl: Order index: 209");
}

// ---- Order sets ---------------------------------------------------------------------------

class OrderSetTest : public OrderTest {
protected:
    std::shared_ptr<Dept> dept() {
        auto d = std::make_shared<Dept>();
        // The registry is handed a raw pointer, so the test must hold the returned shared_ptr for
        // as long as the department may be looked up by id.
        registry().addObject(d.get());
        return d;
    }
    static std::shared_ptr<Order> withDept(int32_t id) {
        auto order = std::make_shared<Order>(Order::THEFT);
        order->mParams->addWithKey(Value("deptId"), id);
        return order;
    }
    static std::shared_ptr<Order> withDepts(std::initializer_list<int32_t> ids) {
        auto order = std::make_shared<Order>(Order::AD_CAMPAIGN);
        auto array = std::make_shared<platform::IntArray>(static_cast<int32_t>(ids.size()));
        int32_t k = 0;
        for (int32_t id : ids) (*array)[k++] = id;
        order->mParams->addWithKey(Value("depts"), Value(array));
        return order;
    }
};

TEST_F(OrderSetTest, MoreThanTwentyOrdersAreRefused) {
    OrderSet set;
    auto d = dept();
    // A set takes 21 orders, at indexes 0 to 20, and refuses the next. The refusal comes before
    // any marking, so the department of the rejected order stays unused.
    for (int i = 0; i < 21; ++i) ASSERT_TRUE(set.addOrder(std::make_shared<Order>(Order::SUE))) << i;
    EXPECT_EQ(set.getNumOrders(), 21);
    EXPECT_FALSE(set.addOrder(withDept(d->getID())));
    EXPECT_FALSE(d->mUsed);
    EXPECT_FALSE(set.addOrder(nullptr));
    EXPECT_EQ(set.getNumOrders(), 21);
    EXPECT_EQ(set.getOrderAt(21), nullptr);
    EXPECT_EQ(set.getOrderAt(-1), nullptr);
}

TEST_F(OrderSetTest, AddingAndRemovingMarkTheDepartments) {
    OrderSet set;
    auto a = dept(), b = dept(), c = dept();
    auto one = withDept(a->getID());
    // The -1 in the middle is skipped and does not end the list: the department after it is marked
    // as well.
    auto several = withDepts({b->getID(), -1, c->getID()});
    auto none = withDept(-1);
    ASSERT_TRUE(set.addOrder(one));
    ASSERT_TRUE(set.addOrder(several));
    ASSERT_TRUE(set.addOrder(none));
    EXPECT_TRUE(a->mUsed && b->mUsed && c->mUsed);

    EXPECT_TRUE(set.removeOrder(several));
    EXPECT_FALSE(b->mUsed || c->mUsed);
    b->mUsed = true;
    EXPECT_TRUE(set.removeOrder(several)) << "removing an order that is not held still unmarks";
    EXPECT_FALSE(b->mUsed);
    EXPECT_EQ(set.getNumOrders(), 2);

    // Only removeOrder takes marks away here. Once the set is empty it returns false before it
    // reaches the departments, so the mark on the first one outlives both calls.
    set.clear();
    EXPECT_TRUE(a->mUsed) << "clearing keeps the marks";
    EXPECT_FALSE(set.removeOrder(one)) << "an empty set refuses";
    EXPECT_TRUE(a->mUsed);
}

TEST_F(OrderSetTest, AnIdThatIsNotADepartmentStopsTheMarkingAndIsLogged) {
    auto a = dept(), b = dept();
    auto stranger = std::make_shared<vrk::ge::Player>();
    registry().addObject(stranger.get());
    OrderSet set;
    {
        iotest::LogCapture log;
        // The ids are handled in list order: the first department is marked, the player's id ends
        // the loop with one logged report, and the department behind it is never reached. The
        // order is still added.
        EXPECT_TRUE(set.addOrder(withDepts({a->getID(), stranger->getID(), b->getID()})));
        EXPECT_EQ(log.count("ClassCastException in markDept(B): "), 1) << log.text();
        EXPECT_EQ(log.count("--> Order num = 14"), 1);
        EXPECT_EQ(log.count("--> Dept id : " + std::to_string(stranger->getID())), 1);
        EXPECT_EQ(log.count("--> Actual type : vrk.ge.Player"), 1);
    }
    EXPECT_TRUE(a->mUsed);
    EXPECT_FALSE(b->mUsed);
    {
        iotest::LogCapture log;  // a single department id of another class: silent
        EXPECT_TRUE(set.addOrder(withDept(stranger->getID())));
        EXPECT_TRUE(set.addOrder(withDept(99999)));
        EXPECT_EQ(log.text(), "");
    }
    EXPECT_EQ(set.getNumOrders(), 3);
}

TEST_F(OrderSetTest, RoundTripKeepsTheOrdersAndRefusesAnOverfullSet) {
    OrderSet set;
    set.addOrder(theftWithEverything());
    set.addOrder(std::make_shared<Order>(Order::SUE));
    const auto first = written(set);
    // The set's code 03 F2 is followed by a vector code 00 2E, the count 00 02 and then the first
    // order with its own code 03 E8.
    EXPECT_EQ(test::hexOf(worldtest::Bytes(first.begin(), first.begin() + 8)), "03 F2 00 2E 00 02 03 E8");
    auto back = readBack<OrderSet>(first);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getNumOrders(), 2);
    EXPECT_EQ(back->getOrderAt(1)->mOrderNum, Order::SUE);
    EXPECT_EQ(written(*back), first);

    // 22 orders: more than a set ever holds.
    iotest::LogCapture quiet;
    // The count 00 16 is 22, one more than addOrder lets in. The orders themselves are complete,
    // each with number 32, two ids of -1 and an empty map, so the size alone is at fault.
    std::string hex = "03 F2 00 2E 00 16";
    for (int i = 0; i < 22; ++i) hex += " 03 E8 00 00 00 20 FF FF FF FF FF FF FF FF 00 3D 00 00";
    EXPECT_EQ(readBack<OrderSet>(test::bytesOf(hex)), nullptr);
    // The text consists of the two banners alone, although the set holds two orders.
    EXPECT_EQ(set.toString(),
              "\n*********************\n*** OrderSet IN\n*********************"
              "\n*********************\n*** OrderSet OUT\n*********************");
}

// ---- Acquisition auctions ---------------------------------------------------------------

TEST_F(OrderTest, AuctionRecordSizesAndRoundTrip) {
    CompBid bid;
    bid.init();
    bid.mCompId = 300;
    bid.mOwner = 2;
    const auto empty = written(bid);
    // code, 4 + 4 + 4 + 1, the bids (2 + 2 + 24), the orders (2 + 2 + 6 x 16).
    EXPECT_EQ(empty.size(), 2u + 13 + 28 + 4 + 6 * 16);
    // The bids start at offset 2 + 13 = 15 and take 28 bytes, which puts the orders at 43. Both
    // arrays write a type code and the count 6; the orders inside carry no code of their own,
    // hence 16 bytes each.
    EXPECT_EQ(test::hexOf(worldtest::Bytes(empty.begin() + 15, empty.begin() + 19)), "00 16 00 06");
    EXPECT_EQ(test::hexOf(worldtest::Bytes(empty.begin() + 43, empty.begin() + 47)), "03 E9 00 06");

    bid.mBids[1] = 500;
    bid.mNumBidders = 1;
    bid.mOrders[1] = theftWithEverything();
    bid.mMandatory = true;
    const auto full = written(bid);
    auto back = readBack<CompBid>(full);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mCompId, 300);
    EXPECT_EQ(back->mBids[1], 500);
    EXPECT_EQ(back->mOrders[1]->mExecId, 1234);
    EXPECT_EQ(written(*back), full);
    EXPECT_EQ(bid.toString(),
              "CompBid:\n\n mCompId: 300\n mOwner: 2\n mNumBidders: 1\n mMandatory: true\n mBids: "
              "\n0: 0\n1: 500\n2: 0\n3: 0\n4: 0\n5: 0\n");
}

TEST_F(OrderTest, AuctionRecordsThatDoNotFitAreRefused) {
    iotest::LogCapture quiet;
    CompBid bid;  // never initialised: no orders to write
    bool failed = false;
    bytesOf([&](VRKDataOutputStream& out) { bid.write(out); }, &failed);
    EXPECT_TRUE(failed);

    // Cut off after the mandatory flag: the arrays stay as they were.
    CompBid target;
    target.init();
    target.mBids[0] = 9;
    // The fields are assigned as they are read, so the company and the flag have already changed
    // when the stream ends. A failed read therefore leaves a mix of new fields and old arrays.
    EXPECT_FALSE(readFrom(test::bytesOf("00 00 00 01 00 00 00 02 00 00 00 00 01"),
                          [&](VRKDataInputStream& in) { target.read(in); }));
    EXPECT_EQ(target.mCompId, 1);
    EXPECT_TRUE(target.mMandatory);
    EXPECT_EQ(target.mBids[0], 9);
    ASSERT_NE(target.mOrders[0], nullptr);

    // Seven bids for six seats.
    EXPECT_FALSE(readFrom(test::bytesOf("00 00 00 01 00 00 00 02 00 00 00 00 01 00 16 00 07"
                                        " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                        " 00 00 00 00 00 00 00 00"),
                          [&](VRKDataInputStream& in) { target.read(in); }));
    // All seven bids are present as 28 bytes, yet the old bid survives: an array of the wrong
    // length does not replace the one in place.
    EXPECT_EQ(target.mBids[0], 9);
}

}  // namespace
