/*
 * Sends lobby and player records through the serial manager and checks both what comes back and
 * the exact bytes. The fixture's write half and read half are joined for round trips, or one is
 * used alone: the layout tests compare written hex, and the cut-record test feeds the reader
 * hand-made hex. Each test gets a fresh fixture, so its manager is initialised anew and shares no
 * state with another test. A two-byte class code leads the bytes, and the record's body follows
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "support/Bytes.h"
#include "vrk/ge/GameDescriptor.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/net/ClientDescriptor.h"

using platform::Value;
using vrk::ge::GameDescriptor;
using vrk::ge::net::ClientDescriptor;

namespace {

class NetRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Swallows what init prints. The capture must end here, since gtest allows one stdout
        // capture at a time and the cut-record test starts its own.
        testing::internal::CaptureStdout();
        mgr.init();
        testing::internal::GetCapturedStdout();
    }
    // The hex of the bytes without blanks.
    static std::string hex(const std::vector<uint8_t>& b) {
        std::string h = test::hexOf(b);
        h.erase(std::remove(h.begin(), h.end(), ' '), h.end());
        return h;
    }
    // A failed write is noted, but the test goes on with an empty vector, because a function that
    // returns a value cannot use ASSERT.
    std::vector<uint8_t> bytes(const platform::ObjectPtr& record) {
        auto b = mgr.writeToByteArray(Value(record));
        EXPECT_TRUE(b);
        return b.value_or(std::vector<uint8_t>{});
    }
    template <class T>
    std::shared_ptr<T> back(const std::vector<uint8_t>& b) {
        return mgr.readFromByteArray(b).tryAs<T>();
    }
    vrk::ge::io::SerialMgr mgr;
};

// Leaves mPlayerNames absent. The ping is non-zero so that reading back 0 proves it was not
// carried.
std::shared_ptr<GameDescriptor> sessionRecord() {
    auto d = std::make_shared<GameDescriptor>();
    d->mScenario = 3;
    d->mLength = 2;
    d->mDifficulty = 1;
    d->mAISetting = 2;
    d->mName = "Ada";
    d->mTimerSeconds = 120;
    d->mMaxPlayers = 6;
    d->mCurrentPlayers = 2;
    d->mHumanPlayers = 2;
    d->mHostIPAddress = "10.0.0.1";
    d->mPingTime = 77;
    return d;
}

TEST_F(NetRecordsTest, LobbyRecordTravelsFieldForFieldExceptThePing) {
    struct Case {
        const char* what;
        std::function<void(GameDescriptor&)> change;
        std::function<void(const GameDescriptor&)> check;
    };
    const std::vector<Case> cases = {
        {"the session's record", [](GameDescriptor&) {},
         [](const GameDescriptor& d) {
             // The expected text comes from a record whose ping is already 0, as a read leaves it.
             EXPECT_EQ(d.toString(), [] {
                 auto e = sessionRecord();
                 e->mPingTime = 0;
                 return e->toString();
             }());
         }},
        {"three names keep their order", [](GameDescriptor& d) { d.mPlayerNames = {{"a", std::nullopt, "c"}}; },
         [](const GameDescriptor& d) {
             // A failed ASSERT in a check leaves only the lambda, so the loop goes on to the next
             // case; the one in the loop itself ends the test.
             ASSERT_TRUE(d.mPlayerNames);
             EXPECT_EQ(*d.mPlayerNames, (std::vector<std::optional<std::string>>{"a", std::nullopt, "c"}));
         }},
        {"an empty list stays a list", [](GameDescriptor& d) { d.mPlayerNames.emplace(); },
         [](const GameDescriptor& d) {
             ASSERT_TRUE(d.mPlayerNames);
             EXPECT_TRUE(d.mPlayerNames->empty());
         }},
        {"narrow fields come back sign-extended",
         [](GameDescriptor& d) {
             // The scenario travels as one byte and the timer as two, both read as signed: 200 is
             // C8 and returns as 200 - 256 = -56, 40000 returns as -25536.
             d.mScenario = 200;
             d.mTimerSeconds = 40000;
         },
         [](const GameDescriptor& d) {
             EXPECT_EQ(d.mScenario, -56);
             EXPECT_EQ(d.mTimerSeconds, 40000 - 65536);
         }},
        {"absent strings", [](GameDescriptor& d) { d.mName.reset(), d.mHostIPAddress.reset(); },
         [](const GameDescriptor& d) {
             EXPECT_FALSE(d.mName);
             EXPECT_FALSE(d.mHostIPAddress);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = sessionRecord();
        c.change(*d);
        auto read = back<GameDescriptor>(bytes(d));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->mPingTime, 0);
        c.check(*read);
    }
}

TEST_F(NetRecordsTest, LobbyRecordLayout) {
    auto d = std::make_shared<GameDescriptor>();
    d->mScenario = 200;
    // In the bytes, 01 says the list is present and 0003 is its count. Each name is a two-byte
    // length and its text, so 00017A is "z". The closing 00 is the absent host address.
    d->mPlayerNames = {{"x", "y", "z"}};
    // Code 100, then the body: the names travel last first.
    EXPECT_EQ(hex(bytes(d)),
              "0064"
              "C80000000000000000000000"
              "01" "0003" "00017A" "000179" "000178"
              "00");
    // Every string absent: 14 bytes of body.
    EXPECT_EQ(bytes(std::make_shared<GameDescriptor>()).size(), 2u + 14u);
}

TEST_F(NetRecordsTest, CutLobbyRecordIsRefusedWithTheProgressLine) {
    struct Case {
        const char* hex;
        const char* line;
    };
    // The count 7FFF promises 32767 names, but only one empty name (0000) follows. In the last row
    // the address is flagged present, then just one byte of its two-byte length is there.
    const Case cases[] = {
        {"0064" "0300020102", "Exception in read at 4 EOFException"},  // cut after field 4
        {"0064" "0300020102" "01" "0001", "Exception in read at 100 "},  // in the name
        {"0064" "0300020102" "00" "0000" "06020200" "01" "FFFF", "Exception in read at 1001 "},  // negative count
        {"0064" "0300020102" "00" "0000" "06020200" "01" "7FFF" "0000", "Exception in read at 1001 "},
        {"0064" "0300020102" "00" "0000" "06020200" "00" "01" "00", "Exception in read at 10000 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        testing::internal::CaptureStdout();
        const Value v = mgr.readFromByteArray(test::bytesOf(c.hex));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(v.isNull()) << "a partly read record is handed on";
        // The blank that ends a progress line matters: without it "at 100" would also match "at
        // 1001" and "at 10000".
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
    }
}

TEST_F(NetRecordsTest, PlayerRecord) {
    ClientDescriptor unnamed("10.0.0.1:2346", std::nullopt);
    EXPECT_EQ(unnamed.getName(), "<unnamed>");
    EXPECT_NE(unnamed.toString().find(" FriendlyName:       <unnamed>"), std::string::npos);
    EXPECT_EQ(unnamed.getPlayerNumber(), -1);
    EXPECT_TRUE(unnamed.isConnected());

    // Identity is the universal name alone.
    EXPECT_TRUE(ClientDescriptor("a:1", "x", 1).equals(ClientDescriptor("a:1", "y", 2)));
    EXPECT_FALSE(ClientDescriptor("a:1", "x", 1).equals(ClientDescriptor("b:1", "x", 1)));

    // A copy of a disconnected record is connected.
    auto gone = std::make_shared<ClientDescriptor>("a:1", "Ada", 3);
    // Status and timestamp are moved off their starting values, so that a copy carrying them over
    // would fail below.
    gone->disconnect();
    gone->setTimestamp(99);
    auto copy = std::dynamic_pointer_cast<ClientDescriptor>(gone->copy());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isConnected());
    EXPECT_EQ(copy->getTimestamp(), 0);
    EXPECT_EQ(copy->getPlayerNumber(), 3);
}

TEST_F(NetRecordsTest, PlayerRecordTravelsWithoutStatusOrTimestamp) {
    auto record = std::make_shared<ClientDescriptor>("10.0.0.2:2346", "Bea", 4);
    record->setTimestamp(1234);
    const std::vector<uint8_t> b = bytes(record);
    EXPECT_EQ(hex(b), "0042" "000D31302E302E302E323A32333436" "0003426561" "00000004");
    auto read = back<ClientDescriptor>(b);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->equals(*record));
    // equals compares the universal name alone, so the name and number need checks of their own.
    EXPECT_EQ(read->getName(), "Bea");
    EXPECT_EQ(read->getPlayerNumber(), 4);
    EXPECT_EQ(read->getStatus(), 0);
    EXPECT_EQ(read->getTimestamp(), 0);

    // Missing names read as missing.
    auto nulls = back<ClientDescriptor>(test::bytesOf("0042" "FFFF" "FFFF" "00000001"));
    ASSERT_TRUE(nulls);
    EXPECT_FALSE(nulls->getUniversalName());
    EXPECT_FALSE(nulls->getName());
}

}  // namespace
