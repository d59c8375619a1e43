/*
 * Checks in memory, without sockets, how the datagrams of the game search are built and
 * recognised. A find datagram must match byte for byte. An info datagram carries a serialized game
 * record behind the same four-byte prefix and is read back through the same serializer, which the
 * fixture sets up first. Records too long for the datagram, and datagrams cut short, give no
 * result instead of a partial one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vrk/ge/GameDescriptor.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/net/GameInfoMgr.h"

using vrk::ge::GameDescriptor;
using vrk::ge::net::GameInfoMgr;

namespace {

class GameInfoDatagramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // What init prints is captured and thrown away, which keeps it out of the test output.
        testing::internal::CaptureStdout();
        serial.init();
        testing::internal::GetCapturedStdout();
    }
    // Everything but the name is fixed, so the serialized size varies with the name alone.
    static GameDescriptor record(const std::string& name) {
        GameDescriptor d;
        d.mScenario = 3;
        d.mName = name;
        d.mMaxPlayers = 6;
        d.mCurrentPlayers = 2;
        d.mHostIPAddress = "127.0.0.2";
        return d;
    }
    vrk::ge::io::SerialMgr serial;
};

TEST_F(GameInfoDatagramTest, FindDatagramIsThePrefixAndTheGameCode) {
    const GameInfoMgr::FindDatagram find = GameInfoMgr::findDatagram();
    EXPECT_EQ(std::vector<uint8_t>(find.begin(), find.begin() + 4), (std::vector<uint8_t>{0xC0, 0xDE, 0x10, 0xDE}));
    EXPECT_EQ(std::string(find.begin() + 4, find.end()), "zorvanegames_beta");
}

TEST_F(GameInfoDatagramTest, OnlyExactlyTheFindDatagramMatches) {
    const GameInfoMgr::FindDatagram find = GameInfoMgr::findDatagram();
    std::vector<uint8_t> otherCode(find.begin(), find.end());
    // Flips one bit inside the game code, which starts at index 4 after the prefix.
    otherCode[10] ^= 1;
    std::vector<uint8_t> otherPrefix(find.begin(), find.end());
    otherPrefix[0] = 0;
    std::vector<uint8_t> longer(find.begin(), find.end());
    longer.push_back(0);
    // With the right length, the result is the index of the first differing byte, or -1 for a
    // match. The wrong lengths here all give 20, the last index of the 21-byte datagram (4 of
    // prefix, 17 of code), even for an empty one.
    const struct {
        std::vector<uint8_t> bytes;
        int32_t mismatch;
    } cases[] = {
        {std::vector<uint8_t>(find.begin(), find.end()), -1},
        {otherCode, 10},
        {otherPrefix, 0},
        {std::vector<uint8_t>(find.begin(), find.end() - 1), 20},  // a short one after a valid one
        {{find[0]}, 20},
        {{}, 20},
        {longer, 20},
    };
    for (const auto& c : cases) EXPECT_EQ(GameInfoMgr::findMismatch(c.bytes), c.mismatch) << c.bytes.size();
}

TEST_F(GameInfoDatagramTest, InfoDatagramCarriesTheRecordAndReadsBackFromTheBytesThatArrived) {
    GameDescriptor sent = record("Ada");
    const auto datagram = GameInfoMgr::makeInfoDatagram(serial, sent);
    ASSERT_TRUE(datagram);
    EXPECT_EQ((std::vector<uint8_t>(datagram->begin(), datagram->begin() + 6)),
              (std::vector<uint8_t>{0xC0, 0xDE, 0x10, 0xDE, 0, 100}));
    // A record this short does not reach the end of the datagram, so its last byte is zero.
    EXPECT_EQ(datagram->back(), 0);
    const auto back = GameInfoMgr::readInfoDatagram(serial, *datagram);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mName, "Ada");
    EXPECT_EQ(back->mHostIPAddress, "127.0.0.2");

    // Cut short: what arrived does not hold the record, and no stale byte completes it.
    testing::internal::CaptureStdout();
    // Twelve bytes keep the prefix and the first eight bytes after it; four keep the prefix alone.
    EXPECT_FALSE(GameInfoMgr::readInfoDatagram(serial, std::span(datagram->data(), 12)));
    EXPECT_FALSE(GameInfoMgr::readInfoDatagram(serial, std::span(datagram->data(), 4)));
    testing::internal::GetCapturedStdout();
    std::vector<uint8_t> otherPrefix(datagram->begin(), datagram->end());
    // The first three prefix bytes still match, so this fails unless the fourth is compared too.
    otherPrefix[3] = 0;
    EXPECT_FALSE(GameInfoMgr::hasPrefix(otherPrefix));
    EXPECT_FALSE(GameInfoMgr::readInfoDatagram(serial, otherPrefix));
}

TEST_F(GameInfoDatagramTest, RecordLongerThanTheDatagramMakesNone) {
    GameDescriptor fits = record("");
    // Size of the record with an empty name. Each 'a' adds one byte, so the names below make
    // records of exactly 252 bytes, the most that fits, and 253.
    const size_t base = serial.writeToByteArray(fits)->size();
    GameDescriptor most = record(std::string(252 - base, 'a'));
    EXPECT_TRUE(GameInfoMgr::makeInfoDatagram(serial, most));
    GameDescriptor over = record(std::string(253 - base, 'a'));
    EXPECT_FALSE(GameInfoMgr::makeInfoDatagram(serial, over));
}

}  // namespace
