/*
 * Checks which phase follows which, whose turn it is, who may act and when a phase counts as over.
 * Some tests set the phase table directly, others start a game and then finish seats by hand,
 * without a tick. table().endPlayerPhase() changes only the completion flags and the turn, while
 * phases().endPhase() also moves the game on once the phase is over. PHASE_2 is played in turn; in
 * PHASE_1 and PHASE_3 the current player is SIMULTANEOUS and the flags decide.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "support/SerialFixture.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

using iotest::LogCapture;

namespace enginetest {
namespace {

class PhaseTableTest : public EngineTest {
protected:
    // A started game of six seats, moved on to the given phase of the base table.
    void playUntil(int32_t phase) {
        session().putParameter("rest_are_ai", true);
        game().createGame();
        // From here nextPhase() moves on without waiting for any seat, so the flags a test finds
        // are those set on entering the wanted phase. A phase the game does not reach would keep
        // the loop running.
        game().startGame();
        while (phases().getCurrentPhase() != phase) phases().nextPhase();
    }
    static std::vector<bool> flags() {
        std::vector<bool> out;
        for (int32_t seat = 0; seat < GamePhases::NUM_SEATS; ++seat) out.push_back(table().isPlayerComplete(seat));
        return out;
    }
};

TEST_F(PhaseTableTest, TheBaseTableCyclesThroughItsThreePhases) {
    // No game is started in this test, so the table is handed its completion flags and turn order,
    // six entries each, directly.
    table().setTables(std::make_shared<platform::BooleanArray>(6), std::make_shared<platform::IntArray>(6));
    table().setCurrentPhase(PhaseMgr::GAME_SETUP);
    std::vector<int32_t> seen;
    for (int i = 0; i < 5; ++i) {
        table().setCurrentPhase(table().getNextPhase());
        table().phaseInit();
        seen.push_back(table().getCurrentPhase());
        if (table().getCurrentPhase() == GamePhases::PHASE_2) {
            EXPECT_EQ(table().getCurrentPlayer(), 0);
            EXPECT_EQ(table().getCurrentIndex(), 0);
        } else {
            EXPECT_EQ(table().getCurrentPlayer(), PhaseMgr::SIMULTANEOUS);
        }
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1000, 1001, 1002, 1000, 1001}));
    // None of these belongs to the cycle, not even 1003, the number right after PHASE_3, so none
    // has a successor.
    for (int32_t phase : {PhaseMgr::NO_PHASE, PhaseMgr::GAME_OVER, PhaseMgr::LOAD_GAME, PhaseMgr::GAME_REFORMING, 1003}) {
        table().setCurrentPhase(phase);
        EXPECT_EQ(table().getNextPhase(), PhaseMgr::NO_PHASE) << phase;
    }
    LogCapture log;
    table().setCurrentPhase(PhaseMgr::GAME_OVER);
    table().phaseInit();
    EXPECT_EQ(log.count("Invalid phase passed to GamePhases.phaseInit()"), 1);
}

TEST_F(PhaseTableTest, TheTurnMovesWithEveryCompletionAndNeverLeavesTheOrder) {
    playUntil(GamePhases::PHASE_2);
    EXPECT_EQ(phases().getCurrentPlayer(), 0);
    table().endPlayerPhase(0);
    EXPECT_EQ(phases().getCurrentPlayer(), 1);
    // Another seat finishing out of turn moves the turn all the same.
    table().endPlayerPhase(3);
    EXPECT_TRUE(table().isPlayerComplete(3));
    EXPECT_EQ(phases().getCurrentPlayer(), 2);
    // The turn stands at position 2 here. Seat 4 moves it to 3, seat 5 to 4 and then to 5, and the
    // last call leaves it there: finishing the same seat again still advances the turn.
    for (int32_t seat : {4, 5, 5, 5}) table().endPlayerPhase(seat);
    // Past the last position the turn stays where it is.
    EXPECT_EQ(table().getCurrentIndex(), 5);
    EXPECT_EQ(phases().getCurrentPlayer(), 5);
    // Seats 1 and 2 are still open, so the flags decide the end of the phase, not the turn's
    // position.
    EXPECT_FALSE(table().isPhaseOver());
    table().endPlayerPhase(1);
    table().endPlayerPhase(2);
    EXPECT_TRUE(table().isPhaseOver());
    EXPECT_EQ(phases().getCurrentPlayer(), 5);
}

TEST_F(PhaseTableTest, OnlyTheGroupPlaysTheThirdPhase) {
    platform::Vector names;
    names.add(platform::Value(std::string("GROUP B")));
    // GROUP A is second in the list, so picking the group by position instead of by name would
    // fail the check below.
    names.add(platform::Value(std::string("GROUP A")));
    players().initGroups(2, names);
    players().addPlayerToGroup(2, "GROUP A");
    players().addPlayerToGroup(4, "GROUP B");
    playUntil(GamePhases::PHASE_3);
    EXPECT_EQ(flags(), (std::vector<bool>{true, true, false, true, true, true}));
    EXPECT_TRUE(phases().isPlayerActive(2));
    EXPECT_FALSE(phases().isPlayerActive(4));
}

TEST_F(PhaseTableTest, WhoMayStillAct) {
    {
        // Before a game there is no completion table: nobody may act.
        LogCapture log;
        EXPECT_EQ(phases().getCurrentPlayer(), PhaseMgr::SIMULTANEOUS);
        EXPECT_FALSE(phases().isPlayerActive(0));
        EXPECT_EQ(log.count("Exception in playerMgr.isPlayerActive(): "), 1);
    }
    start({{"number_of_players", "3"}});
    game().createGame();
    game().startGame();
    table().endPlayerPhase(1);
    // Seat 1 has just finished, and seats 3 to 5 count as complete from the start because only
    // three play.
    for (int32_t seat = 0; seat < 6; ++seat) EXPECT_EQ(phases().isPlayerActive(seat), seat == 0 || seat == 2) << seat;
    {
        LogCapture log;
        EXPECT_FALSE(phases().isPlayerActive(6));
        EXPECT_FALSE(phases().isPlayerActive(-1));
        EXPECT_EQ(log.count("Exception in playerMgr.isPlayerActive(): "), 2);
    }
    table().setCurrentPlayer(PhaseMgr::ENGINE);
    for (int32_t seat = 0; seat < 6; ++seat) EXPECT_FALSE(phases().isPlayerActive(seat)) << seat;
    // With a single current player the flags are not what counts: seat 4 is outside the three
    // players and already complete, yet it alone may act.
    table().setCurrentPlayer(4);
    for (int32_t seat = 0; seat < 6; ++seat) EXPECT_EQ(phases().isPlayerActive(seat), seat == 4) << seat;
}

TEST_F(PhaseTableTest, AnEndForAnotherPhaseMarksNobody) {
    start({{"number_of_players", "2"}});
    game().createGame();
    game().startGame();
    // The game is in PHASE_1, so this late or early end is ignored and seat 0 stays open.
    phases().endPhase(GamePhases::PHASE_2, 0);
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, true, true, true, true}));
    phases().endPhase(GamePhases::PHASE_1, 0);
    EXPECT_EQ(phases().getCurrentPhase(), GamePhases::PHASE_1);
    phases().endPhase(GamePhases::PHASE_1, 1);
    EXPECT_EQ(phases().getCurrentPhase(), GamePhases::PHASE_2);
}

TEST_F(PhaseTableTest, WithoutPerPhaseCountingOneCheckMarkEndsThePhase) {
    // A table record with per-phase counting off, in PHASE_3 with every seat incomplete.
    vrk::ge::io::UnsyncByteArrayOutputStream sink;
    vrk::ge::io::VRKDataOutputStream out(sink);
    // The fields must be written in the order and width in which read() takes them; one moved or
    // left out would shift all that follow.
    out.writeShort(2);
    out.writeShort(6);
    for (int i = 0; i < 6; ++i) out.writeBoolean(false);
    out.writeShort(22);
    out.writeShort(6);
    for (int i = 0; i < 6; ++i) out.writeInt(-1);
    out.writeInt(-1);
    out.writeInt(-1);
    out.writeBoolean(false);
    out.writeInt(GamePhases::PHASE_3);
    out.writeBoolean(false);
    const std::vector<uint8_t> bytes = sink.toByteArray();
    vrk::ge::io::UnsyncByteArrayInputStream source(bytes);
    vrk::ge::io::VRKDataInputStream in(source);
    table().read(in);
    ASSERT_FALSE(in.hasFailed());
    EXPECT_FALSE(table().isPerPhase());
    EXPECT_FALSE(table().isPhaseOver());
    // One seat of six is enough here: the check mark ends the phase although five flags are still
    // false. With per-phase counting it would wait for all six.
    table().endPlayerPhase(3);
    EXPECT_TRUE(table().isPhaseOver());
    EXPECT_TRUE(table().getCheckMark());
    // In the round's last phase the seat's own flag is set too.
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, false, true, false, false}));
}

}  // namespace
}  // namespace enginetest
