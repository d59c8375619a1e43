#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "support/SerialFixture.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/util/Group.h"



namespace enginetest {
namespace {

class PlayerMgrTest : public EngineTest {
protected:
    void newGame(int32_t numberOfPlayers, bool restAreAI) {
        session().putParameter("number_of_players", numberOfPlayers);
        session().putParameter("rest_are_ai", restAreAI);
        iotest::LogCapture quiet;
        players().newGame();
    }
    // One letter per seat: H human, A computer driven here, a computer driven elsewhere,
    // Z zombie; "-" for an empty seat.
    static std::string seats() {
        std::string out;
        for (int32_t seat = 0; seat < 6; ++seat) {
            const Player* p = seat < players().getNumPlayers() ? players().getPlayer(seat) : nullptr;
            if (!p) {
                out += players().getNumPlayers() <= seat ? 'Z' : '-';
                continue;
            }
            out += p->mIsZombie ? 'Z' : !p->mIsAI ? 'H' : players().IControlAI(seat) ? 'A' : 'a';
        }
        return out;
    }
};

TEST_F(PlayerMgrTest, ANewGameBuildsItsSeatsFromTheSession) {
    const std::string me = session().getMyUniversalName();
    struct Case {
        int32_t number;
        bool restAreAI;
        int32_t numPlayers;
        const char* seats;
    } cases[] = {
        {4, true, 4, "HAAAZZ"},
        {4, false, 1, "HZZZZZ"},
        {0, true, 1, "HZZZZZ"},  // no seat is no game: seat 0 is still this machine's human
        {-3, true, 1, "HZZZZZ"},
        {9, true, 6, "HAAAAA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        newGame(c.number, c.restAreAI);
        EXPECT_EQ(players().getNumPlayers(), c.numPlayers);
        EXPECT_EQ(seats(), c.seats);
        EXPECT_EQ(players().getMyPlayerIndex(), 0);
        EXPECT_EQ(players().getMyPlayer(), players().getPlayer(0));
        EXPECT_EQ(players().getPlayer(0)->mName, "Player 0");
        EXPECT_EQ(players().getPlayer(0)->mUniversalName, me);
        for (int32_t seat = 1; seat < 6; ++seat) {
            const Player* p = players().getPlayer(seat);
            if (p) {
                EXPECT_EQ(p->mName, "Player " + std::to_string(seat));
            }
        }
        // Every seat is a registered player with its seat as index.
        for (int32_t seat = 0; seat < c.numPlayers; ++seat) {
            const Player* p = players().getPlayer(seat);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->mIndex, seat);
            EXPECT_EQ(Mgr::getGameObjMgr()->getObject(p->getID()), p);
        }
    }
    // Seats of an earlier game leave the registry: three players of six seats, plus the
    // manager and the state.
    newGame(3, true);
    EXPECT_EQ(Mgr::getGameObjMgr()->size(), 8);
}

TEST_F(PlayerMgrTest, ComputerSeatsAreDrivenHereOnlyByTheCreator) {
    setNetworked(false);
    newGame(4, true);
    // A client: every seat is a computer seat driven elsewhere (no client is connected).
    EXPECT_EQ(seats(), "aaaaZZ");
    EXPECT_FALSE(players().anyHumansLeft());
    players().takeControlOfAIs();
    EXPECT_EQ(seats(), "aaaaZZ");
    setNetworked(true);
    players().takeControlOfAIs();
    EXPECT_EQ(seats(), "AAAAZZ");
    EXPECT_EQ(players().getPlayer(2)->mName, "Player 2");
    EXPECT_EQ(players().getPlayer(2)->getSerialType(), vrk::ge::io::VRKSerialTypes::AIPLAYER);

    // Reviving the empty seats one by one, as computer seats driven here.
    EXPECT_EQ(players().raiseDead(true), 4);
    EXPECT_EQ(players().getNumPlayers(), 5);
    EXPECT_EQ(players().raiseDead(false), 5);
    EXPECT_EQ(seats(), "AAAAAH");  // revived without control: a plain seat
    EXPECT_EQ(players().raiseDead(true), -1);
    EXPECT_EQ(players().getNumPlayers(), 6);

    players().setAI("Player 1", false);
    EXPECT_TRUE(players().IControlAI(1));  // a seat driven here stays so
    EXPECT_FALSE(players().IControlAI(-1));
    EXPECT_FALSE(players().IControlAI(6));
}

TEST_F(PlayerMgrTest, StillInTheGame) {
    newGame(3, false);
    EXPECT_TRUE(players().isStillInGame(0));
    EXPECT_TRUE(players().amAlive());
    EXPECT_FALSE(players().isStillInGame(1));
    EXPECT_FALSE(players().isStillInGame(-1));
    EXPECT_TRUE(players().anyHumansLeft());
    players().getPlayer(0)->mIsZombie = true;
    EXPECT_FALSE(players().amAlive());
    EXPECT_FALSE(players().anyHumansLeft());
    EXPECT_FALSE(players().isAI(0));
    EXPECT_FALSE(players().isAI(7));
}

TEST_F(PlayerMgrTest, PlayersJoinOnlyWhileTheGameIsSetUp) {
    EXPECT_FALSE(players().addPlayer(true, "Ann", 0));
    game().createGame();
    EXPECT_TRUE(players().addPlayer(true, "Ann", 0));
    EXPECT_TRUE(players().addPlayer(false, "Bob", 1));
    EXPECT_FALSE(players().addPlayer(true, "Cid", 6));
    EXPECT_EQ(players().getNumPlayers(), 2);
    EXPECT_EQ(players().getPlayer(0)->mName, "Ann");
    EXPECT_FALSE(players().isAI(0));
    EXPECT_TRUE(players().isAI(1));
    EXPECT_EQ(players().getPlayer(1)->mIndex, 1);
    // The count never passes the six seats.
    for (int i = 0; i < 8; ++i) players().addPlayer(true, "X", 2);
    EXPECT_EQ(players().getNumPlayers(), 6);
}

TEST_F(PlayerMgrTest, GroupsOfSeats) {
    platform::Vector names;
    for (const char* n : {"red", "blue", "red"}) names.add(platform::Value(std::string(n)));
    players().initGroups(3, names);
    EXPECT_TRUE(players().isValidGroup("blue"));
    EXPECT_FALSE(players().isValidGroup("green"));
    EXPECT_FALSE(players().addPlayerToGroup(1, "green"));
    EXPECT_TRUE(players().addPlayerToGroup(1, "red"));
    EXPECT_TRUE(players().addPlayerToGroup(1, "red"));
    EXPECT_EQ(players().getGroup("red")->size(), 1);
    EXPECT_TRUE(players().addPlayerToGroup(1, "blue"));
    EXPECT_EQ(players().getPlayerGroup(1), "blue");  // the last group that holds it
    EXPECT_EQ(players().getPlayerGroup(2), std::nullopt);
    EXPECT_TRUE(players().isPlayerInGroup(1, "red"));
    EXPECT_TRUE(players().removePlayerFromGroup(1, "red"));
    EXPECT_FALSE(players().isPlayerInGroup(1, "red"));
    EXPECT_FALSE(players().removePlayerFromGroup(1, "green"));
    // The groups survive a reset of the seats.
    players().reset();
    EXPECT_TRUE(players().isPlayerInGroup(1, "blue"));
    EXPECT_THROW(players().initGroups(4, names), std::exception);
}

}  // namespace
}  // namespace enginetest
