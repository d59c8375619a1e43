/*
 * Checks that the phase table, the phase manager and the player manager survive a trip through
 * their binary records. A test writes the live object to bytes, changes or empties it, reads the
 * bytes back and writes again, so equal hex stands for equal state. The tests for bad records
 * shorten or patch a good one and require that the read fails and leaves the object as it was. The
 * objects are the shared ones of the running game, so each read changes what the following lines
 * see, and the order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "support/Bytes.h"
#include "support/SerialFixture.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

using iotest::LogCapture;
using vrk::ge::io::SerialMgr;
using vrk::ge::io::VRKDataInputStream;
using vrk::ge::io::VRKDataOutputStream;
using Bytes = std::vector<uint8_t>;

namespace enginetest {
namespace {

class RecordTest : public EngineTest {
protected:
    // Runs write against an in-memory sink and hands back what arrived there. A failed stream is
    // reported as a test failure, but the bytes written so far are still returned.
    static Bytes bytesOf(const std::function<void(VRKDataOutputStream&)>& write) {
        vrk::ge::io::UnsyncByteArrayOutputStream sink;
        VRKDataOutputStream out(sink);
        write(out);
        EXPECT_FALSE(out.hasFailed());
        return sink.toByteArray();
    }
    // Whether read took the bytes whole.
    static bool readFrom(const Bytes& bytes, const std::function<void(VRKDataInputStream&)>& read) {
        // The verdict is the stream's failure flag, so a record that ends too early gives false.
        // The log is captured because refused records are an expected case here.
        vrk::ge::io::UnsyncByteArrayInputStream source(bytes);
        VRKDataInputStream in(source);
        LogCapture quiet;
        read(in);
        return !in.hasFailed();
    }
    // Shortens a copy, so the caller's record stays whole for the next case. drop must not exceed
    // the size: the subtraction is unsigned and would wrap round to a huge length.
    static Bytes cut(Bytes bytes, size_t drop) {
        bytes.resize(bytes.size() - drop);
        return bytes;
    }
    // A game of three seats on a client (the computer seats are driven elsewhere, so every
    // seat holds a plain player), in PHASE_2 of round 2 with the turn moved on once.
    void midGame() {
        // Role and parameters come before the game is created and started, because its seats and
        // rounds are built from them.
        setNetworked(false);
        session().putParameter("number_of_players", 3);
        session().putParameter("rounds", 4);
        game().createGame();
        game().startGame();
        phases().setRound(2);
        phases().nextPhase();
        // Marks seat 0 complete and passes the turn to seat 1, so the record holds a current
        // player and index of 1 and not their starting values.
        table().endPlayerPhase(0);
    }
    static Bytes phaseRecord() { return bytesOf([](auto& out) { phases().write(out); }); }
    static Bytes tableRecord() { return bytesOf([](auto& out) { table().write(out); }); }
    static Bytes playerRecord() { return bytesOf([](auto& out) { players().write(out); }); }
};

TEST_F(RecordTest, ThePhaseTableReadsBackToTheSameBytes) {
    // Before a game: no tables.
    const Bytes empty = tableRecord();
    ASSERT_TRUE(readFrom(empty, [](auto& in) { table().read(in); }));
    // Reading a record without tables has to leave no completion table at all, not an empty one.
    EXPECT_EQ(table().getPlayerComplete(), nullptr);
    EXPECT_EQ(test::hexOf(tableRecord()), test::hexOf(empty));

    midGame();
    const Bytes saved = tableRecord();
    // Moves the live table away from the saved state; otherwise a read that did nothing would pass
    // the checks below.
    phases().nextPhase();
    ASSERT_TRUE(readFrom(saved, [](auto& in) { table().read(in); }));
    EXPECT_EQ(table().getCurrentPhase(), GamePhases::PHASE_2);
    EXPECT_EQ(table().getCurrentPlayer(), 1);
    EXPECT_EQ(table().getCurrentIndex(), 1);
    EXPECT_TRUE(table().isPlayerComplete(0));
    EXPECT_EQ(test::hexOf(tableRecord()), test::hexOf(saved));
}

TEST_F(RecordTest, ABadPhaseTableRecordChangesNothing) {
    midGame();
    const Bytes saved = tableRecord();
    // Completion table of five entries.
    Bytes shortTable = saved;
    // The record opens with the length of the completion table, whose low byte is byte 3. Setting
    // it to 5 and erasing one entry keeps count and content in step, so the read has to refuse the
    // length itself and not a shortage of bytes.
    ASSERT_EQ(shortTable[3], 6);
    shortTable[3] = 5;
    shortTable.erase(shortTable.begin() + 4);
    // The live table must differ from the saved one, or values taken from a bad record before it
    // is refused would go unnoticed.
    phases().nextPhase();
    const Bytes before = tableRecord();
    for (const Bytes& bad : {shortTable, cut(saved, 1), cut(saved, 20)}) {
        EXPECT_FALSE(readFrom(bad, [](auto& in) { table().read(in); }));
        EXPECT_EQ(test::hexOf(tableRecord()), test::hexOf(before));
    }
}

TEST_F(RecordTest, ThePhaseManagerReadsBackIntoTheRunningTable) {
    midGame();
    const Bytes saved = phaseRecord();
    // Kept to show that reading fills the existing table: the manager must still hold this same
    // object afterwards.
    GamePhases* running = Mgr::getGamePhases();
    phases().nextPhase();
    phases().setRound(3);
    ASSERT_TRUE(readFrom(saved, [](auto& in) { phases().read(in); }));
    EXPECT_EQ(phases().getNumRounds(), 4);
    EXPECT_EQ(phases().getCurrentRound(), 2);
    EXPECT_EQ(phases().getNumPhases(), 3);
    EXPECT_EQ(phases().getCurrentPhase(), GamePhases::PHASE_2);
    EXPECT_EQ(phases().getCurrentPlayer(), 1);
    EXPECT_EQ(phases().getGamePhases(), running);
    EXPECT_EQ(test::hexOf(phaseRecord()), test::hexOf(saved));

    // As a typed value: read into the running manager, and only inside a trusted load.
    SerialMgr& serial = *Mgr::getSerialMgr();
    const std::optional<Bytes> typed = serial.writeToByteArray(platform::Value(Mgr::share(&phases())));
    ASSERT_TRUE(typed.has_value());
    // The typed form puts a two-byte type code in front, here 0x0096, which is 150.
    EXPECT_EQ(test::hexOf(*typed).substr(0, 5), "00 96");
    {
        LogCapture quiet;
        EXPECT_TRUE(serial.readFromByteArray(*typed).isNull());
    }
    // Stays in force to the end of the test, so the same bytes that gave null above now yield the
    // running manager itself, compared by address.
    SerialMgr::TrustedLoad trusted;
    EXPECT_EQ(serial.readFromByteArray(*typed).asObject().get(), &phases());
}

TEST_F(RecordTest, ABadPhaseManagerRecordLeavesManagerAndTableAsTheyWere) {
    midGame();
    const Bytes saved = phaseRecord();
    phases().nextPhase();
    const Bytes before = phaseRecord();
    Bytes otherCode = saved;
    // The bytes before this code are read first, so a manager that stored them at once would be
    // left half changed when the table is refused.
    otherCode[9] = 0x9F;  // the table's code 160 -> 159
    for (const Bytes& bad : {cut(saved, 1), cut(saved, 4), otherCode}) {
        EXPECT_FALSE(readFrom(bad, [](auto& in) { phases().read(in); }));
        EXPECT_EQ(test::hexOf(phaseRecord()), test::hexOf(before));
    }
}

TEST_F(RecordTest, ThePlayerManagerReadsBackInBothForms) {
    // Before a game every seat is empty: each seat travels with its own code.
    const Bytes empty = playerRecord();
    ASSERT_TRUE(readFrom(empty, [](auto& in) { players().read(in); }));
    EXPECT_EQ(test::hexOf(playerRecord()), test::hexOf(empty));
    EXPECT_EQ(players().getPlayer(0), nullptr);

    // Seats 0 and 2 taken while the game is set up, the others empty.
    game().createGame();
    ASSERT_TRUE(players().addPlayer(true, "Ann", 0));
    ASSERT_TRUE(players().addPlayer(false, "Bob", 2));
    const Bytes someSeats = playerRecord();
    players().reset();
    ASSERT_TRUE(readFrom(someSeats, [](auto& in) { players().read(in); }));
    EXPECT_EQ(players().getNumPlayers(), 2);
    ASSERT_NE(players().getPlayer(0), nullptr);
    EXPECT_EQ(players().getPlayer(0)->mName, "Ann");
    EXPECT_EQ(players().getPlayer(1), nullptr);
    // Two players were added, so the count is 2 although Bob sits in seat 2. It is raised to look
    // at that seat and then put back, as the record was taken with a count of 2.
    players().setNumPlayers(3);
    ASSERT_NE(players().getPlayer(2), nullptr);
    EXPECT_TRUE(players().getPlayer(2)->mIsAI);
    players().setNumPlayers(2);
    EXPECT_EQ(test::hexOf(playerRecord()), test::hexOf(someSeats));

    midGame();
    const Bytes inlineForm = playerRecord();
    EXPECT_EQ(test::hexOf(inlineForm).substr(0, 20), "00 00 00 00 00 00 6F");  // id 0, no links, Player[]
    // Used only to compare addresses: the inline form carries whole players, so reading it puts
    // new objects into the seats.
    Player* oldSeat = players().getPlayer(1);
    ASSERT_TRUE(readFrom(inlineForm, [](auto& in) { players().read(in); }));
    EXPECT_NE(players().getPlayer(1), oldSeat);
    EXPECT_EQ(players().getPlayer(1)->mName, "Player 1");
    EXPECT_TRUE(players().getPlayer(1)->mIsAI);
    EXPECT_EQ(players().getNumPlayers(), 3);
    EXPECT_EQ(test::hexOf(playerRecord()), test::hexOf(inlineForm));

    // During a save: the seats as links to the registered players.
    midGame();
    std::vector<Player*> seats;
    for (int32_t seat = 0; seat < 6; ++seat) seats.push_back(players().getPlayer(seat));
    // From here until the links are cleared a write emits links and not players. Reading such a
    // record brings back the links alone; restoreObjectLinks then turns them into seats, which is
    // why the very same player objects return even after the reset.
    players().saveObjectLinks();
    const Bytes linked = playerRecord();
    players().clearObjectLinks();
    players().reset();
    ASSERT_TRUE(readFrom(linked, [](auto& in) { players().read(in); }));
    EXPECT_TRUE(players().hasObjectLinks());
    players().restoreObjectLinks();
    EXPECT_FALSE(players().hasObjectLinks());
    for (int32_t seat = 0; seat < 3; ++seat) EXPECT_EQ(players().getPlayer(seat), seats[static_cast<size_t>(seat)]);
    players().saveObjectLinks();
    EXPECT_EQ(test::hexOf(playerRecord()), test::hexOf(linked));
    players().clearObjectLinks();
}

TEST_F(RecordTest, ABadPlayerManagerRecordLeavesTheSeats) {
    midGame();
    const Bytes saved = playerRecord();
    // The address is compared, so a seat refilled with an equal but new player would fail too.
    Player* seat0 = players().getPlayer(0);
    for (const Bytes& bad : {cut(saved, 1), cut(saved, 9), cut(saved, 30)}) {
        EXPECT_FALSE(readFrom(bad, [](auto& in) { players().read(in); }));
        EXPECT_EQ(players().getPlayer(0), seat0);
        EXPECT_EQ(players().getNumPlayers(), 3);
        EXPECT_FALSE(players().hasObjectLinks());
        EXPECT_EQ(players().getID(), 0);
    }
}

}  // namespace
}  // namespace enginetest
