/*
 * Checks how the player manager decides who is still in the game, which records it refuses, and
 * how a saved registry reconnects its seats. State is put into the manager by reading handmade
 * records, since that one path sets the seats, the number of players and the local seat together.
 * The same record then serves as the expected output when the manager is written again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RegistryFixture.h"
#include "support/Bytes.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"

using iotest::LogCapture;
using vrk::ge::Mgr;
using vrk::ge::Player;
using vrk::ge::PlayerMgr;
using worldtest::Bytes;

namespace {

class PlayerMgrTest : public worldtest::RegistryFixture {
protected:
    static PlayerMgr& players() { return *Mgr::getPlayerMgr(); }

    // A manager's record with its seats inline: the seats that the flags mark as zombies,
    // the number of players and this machine's seat.
    static Bytes inlineRecord(const std::vector<bool>& zombies, int32_t numPlayers, int32_t mySeat, int32_t seats = 6) {
        return bytesOf([&](auto& out) {
            out.writeInt(-1);
            out.writeBoolean(false);
            out.writeShort(111);  // an array of players
            out.writeShort(seats);
            for (int32_t i = 0; i < seats; ++i) {
                Player p;
                p.setID(100 + i);
                p.mIndex = i;
                // Seats beyond the end of the flag list count as active, so an empty list means no
                // zombies.
                p.mIsZombie = i < static_cast<int32_t>(zombies.size()) && zombies[static_cast<size_t>(i)];
                p.write(out);
            }
            out.writeInt(numPlayers);
            out.writeInt(mySeat);
            out.writeBoolean(true);
        });
    }
};

TEST_F(PlayerMgrTest, SeatsStillInTheGame) {
    ASSERT_TRUE(readFrom(inlineRecord({false, true, false}, 3, 2), [](auto& in) { players().read(in); }));
    EXPECT_EQ(players().getNumPlayers(), 3);
    EXPECT_EQ(players().getMyPlayerIndex(), 2);
    EXPECT_EQ(players().getMyPlayer(), players().getPlayer(2));
    EXPECT_TRUE(players().isMyPlayerActive());
    // Seat 1 is out as a zombie, and seats 3 and 4 because only three players take part, although
    // the record fills all six.
    const bool expected[] = {true, false, true, false, false};
    for (int32_t seat = 0; seat < 5; ++seat) EXPECT_EQ(players().isStillInGame(seat), expected[seat]) << seat;
    EXPECT_FALSE(players().isStillInGame(-1));
    EXPECT_TRUE(players().amAlive());
    EXPECT_EQ(players().getPlayer(3), nullptr);

    // Written inline and read back: the same bytes.
    const Bytes again = bytesOf([](auto& out) { players().write(out); });
    // The seats past the third player stay in the manager even though getPlayer hides them;
    // otherwise the six-seat record could not come out again unchanged.
    EXPECT_EQ(test::hexOf(again), test::hexOf(inlineRecord({false, true, false}, 3, 2)));
}

TEST_F(PlayerMgrTest, ASeatWithoutPlayerIsNotInTheGame) {
    setLocalSeat(0);  // six players, no seat filled
    LogCapture log;
    EXPECT_FALSE(players().isStillInGame(0));
    EXPECT_EQ(log.count("isStillInGame(0) Exception: NullPointerException"), 1);
}

TEST_F(PlayerMgrTest, RecordsWithImpossibleSeatsAreRefused) {
    // In turn: seven players for six seats, a local seat one past the last, a local seat below -1,
    // and an array of five seats instead of six.
    const Bytes bad[] = {inlineRecord({}, 7, 0), inlineRecord({}, 3, 6), inlineRecord({}, 3, -2), inlineRecord({}, 3, 0, 5)};
    for (const Bytes& record : bad) {
        LogCapture quiet;
        EXPECT_FALSE(readFrom(record, [](auto& in) { players().read(in); }));
        // The manager is shared by the four reads, so even a refused record must leave it with a
        // usable number of players.
        EXPECT_LE(players().getNumPlayers(), PlayerMgr::MAX_PLAYERS);
        EXPECT_FALSE(players().isStillInGame(6));
    }
}

TEST_F(PlayerMgrTest, ASavedRegistryRelinksTheSeatsToTheirPlayers) {
    players().init();  // registers the manager: id 0; its seat is then -1
    ASSERT_TRUE(readFrom(inlineRecord({}, 6, 1), [](auto& in) { players().read(in); }));
    // Reading the inline record replaced the manager's id with the -1 at its start. The id must be
    // 0 again before saving, as the registry holds the manager under that number.
    players().setID(0);
    for (int32_t seat = 0; seat < 6; ++seat) registry().addObject(players().getPlayer(seat), 100 + seat);
    bool failed = false;
    const Bytes saved = bytesOf([](auto& out) { registry().write(out); }, &failed);
    ASSERT_FALSE(failed);

    // The object must stay in scope until the registry has been read.
    vrk::ge::io::SerialMgr::TrustedLoad trusted;  // the record refills the running manager
    ASSERT_TRUE(readFrom(saved, [](auto& in) { registry().read(in); }));
    EXPECT_EQ(registry().getObject(0), &players());
    EXPECT_EQ(players().getPlayer(0), registry().getObject(100));
    EXPECT_EQ(players().getPlayer(5), registry().getObject(105));
    EXPECT_EQ(players().getMyPlayer(), players().getPlayer(1));
    // The link table is dropped once the seats are resolved, and a second save has to build an
    // equal one for the bytes to match.
    EXPECT_FALSE(players().hasObjectLinks());
    EXPECT_EQ(test::hexOf(bytesOf([](auto& out) { registry().write(out); })), test::hexOf(saved));
}

}  // namespace
