/*
 * Checks when the game ends, who wins and in what order the seats finish, along with the scores,
 * rankings and report figures. A test seats corporations with chosen figures, writes the win rules
 * into the state through QLZStateProbe, and then runs checkWinConditions() or asks the state
 * directly. Endings are read back with gameOvers() and from the current phase. Table rows share
 * one world, so each row clears figureCorps, seats its own corporations and overwrites the
 * settings it depends on before the check.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "StandingsFixture.h"
#include "vrk/ge/GlobalHistoryItem.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/PlayerMgr.h"

namespace {

using namespace statetest;
using vrk::ge::Headline;
using vrk::ge::PhaseMgr;
using vrk::ge::QLZState;
using vrk::ge::QLZStateProbe;

class WinCheckTest : public StandingsFixture {
protected:
    // Three seats' departments, companies (0: out), cash, share percent and HQ level.
    static Figures f(int32_t depts, int32_t companies, int32_t cash = 0, int32_t pct = 0, int32_t level = 1) {
        // The figures go in by position, and the last one is the stock price, fixed at 20 here.
        // f(5, 1) is a corporation with 5 departments, one company, no cash, no share and HQ level
        // 1.
        return {0, cash, depts, false, companies, pct, level, 20};
    }
    // The phase as the round leaves it, without any phase's set-up.
    static void inPhase(int32_t phase) { phases().getGamePhases()->setCurrentPhase(phase); }
};

TEST_F(WinCheckTest, EachWinTypeEndsTheGameWithItsWinnerAndOrder) {
    struct Case {
        const char* name;
        std::vector<Figures> seats;
        int32_t instant = QLZState::NONE;
        // In the table this type decides the rows that have lastRound set: largest, most cash and
        // market share. The other rows end, or go on, for a different reason.
        int32_t atEnd = QLZState::LARGEST;
        bool lastRound = false;
        bool campaign = false;
        bool evilCeoGone = false;
        bool ends = true;
        // With ends set, -1 means the game is over without a winner, as when nobody is left or the
        // lead is tied.
        int32_t winner = -1;
        std::vector<int32_t> order;
    };
    // Winner and order are worked out separately. In the cash row seats 1 and 2 tie at 300, so
    // nobody wins, yet the order still runs 1, 2, 0. In the target row seat 2 scores 60, seat 0
    // scores 40 + 2 + 3 = 45 and seat 1 scores 9 + 1 + 1 = 11, which gives the order 2, 0, 1,
    // while seat 0 wins with 50 departments against 45. The campaign row has the seats of the
    // first row, and only its flag keeps the game going.
    const std::vector<Case> cases = {
        {"last man standing", {f(5, 1), f(9, 0), f(7, 0)}, QLZState::NONE, QLZState::MOST_CASH, false, false, false,
         true, 0, {0, 1, 2}},
        {"nobody left", {f(5, 0), f(9, 0), f(7, 0)}, QLZState::NONE, QLZState::LARGEST, false, false, false, true, -1,
         {0, 1, 2}},
        {"a campaign goes on", {f(5, 1), f(9, 0), f(7, 0)}, QLZState::NONE, QLZState::LARGEST, false, true, false,
         false, -1, {}},
        {"no win yet", {f(5, 1), f(9, 1), f(7, 1)}, QLZState::EVIL_CEO, QLZState::LARGEST, false, false, false, false, -1, {}},
        {"largest", {f(5, 1), f(9, 1), f(7, 1)}, QLZState::NONE, QLZState::LARGEST, true, false, false, true, 1,
         {1, 2, 0}},
        {"most cash, tied", {f(5, 1, 100), f(9, 1, 300), f(7, 1, 300)}, QLZState::NONE, QLZState::MOST_CASH, true,
         false, false, true, -1, {1, 2, 0}},
        {"market share", {f(5, 1, 0, 10), f(9, 1, 0, 30), f(7, 1, 0, 50)}, QLZState::NONE, QLZState::MKT_SHARE, true,
         false, false, true, 2, {2, 1, 0}},
        // Seat 2 hits the targets (score 40 + 10 + 10); seat 0 has the most departments.
        {"target levels", {f(50, 2, 0, 0, 3), f(9, 1), f(45, 10, 0, 0, 10)}, QLZState::TARGET_LVLS,
         QLZState::LARGEST, false, false, false, true, 0, {2, 0, 1}},
        // The most departments win; the order goes by share, and a later seat with more
        // share takes first place from the winner.
        {"evil CEO", {f(9, 1, 0, 10), f(5, 1, 0, 20), f(7, 1, 0, 30)}, QLZState::EVIL_CEO, QLZState::LARGEST, false,
         false, true, true, 0, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        figureCorps.clear();
        seat(c.seats);
        inPhase(vrk::ge::QLZPhases::UPDATE);
        QLZStateProbe::instantWin(state()) = c.instant;
        QLZStateProbe::gameOverWin(state()) = c.atEnd;
        QLZStateProbe::campaign(state()) = c.campaign;
        // The probe values above are written for every row, but this is only ever switched on
        // here. The one row that uses it comes last.
        if (c.evilCeoGone) state().evilCEOIsGone();
        events();
        {
            iotest::LogCapture quiet;
            state().checkWinConditions(c.lastRound);
        }
        const auto over = gameOvers();
        if (!c.ends) {
            EXPECT_TRUE(over.empty());
            // A check that finds no win must also leave the phase where it was.
            EXPECT_EQ(phases().getCurrentPhase(), vrk::ge::QLZPhases::UPDATE);
            continue;
        }
        ASSERT_EQ(over.size(), 1u);
        EXPECT_EQ(over[0].winner, c.winner);
        EXPECT_EQ(over[0].order, c.order);
        EXPECT_EQ(phases().getCurrentPhase(), PhaseMgr::GAME_OVER);
    }
}

TEST_F(WinCheckTest, TheGameEndsNowWhenTheSinglePlayerOrEveryHumanIsOut) {
    for (const bool singlePlayer : {true, false}) {
        SCOPED_TRACE(singlePlayer ? "single player out" : "no human left");
        figureCorps.clear();
        // Seats 1 and 2 both keep a company, so the game cannot end here because a single
        // corporation is left.
        seat({f(5, 0), f(9, 1), f(7, 1)});
        inPhase(vrk::ge::QLZPhases::UPDATE);
        QLZStateProbe::singlePlayer(state()) = singlePlayer;
        player(1).mIsAI = player(2).mIsAI = true;
        // In the first pass seat 0 is a human without companies in a single-player game. In the
        // second it is a computer seat too, so no human remains.
        if (!singlePlayer) player(0).mIsAI = true;
        events();
        {
            iotest::LogCapture quiet;
            state().checkWinConditions(false);
        }
        const auto over = gameOvers();
        ASSERT_EQ(over.size(), 1u);
        // Seat 1 leads seat 2 by 9 departments to 7.
        EXPECT_EQ(over[0].winner, 1);
    }
}

TEST_F(WinCheckTest, GameOverShowsEveryCompanyToAll) {
    seat({f(5, 1), f(9, 1)});
    vrk::ge::Company* hq = figures(1).getHQ();
    // The HQ has to be hidden from seat 0 beforehand, or the loop below would prove nothing.
    ASSERT_FALSE(hq->isVisibleTo(0));
    state().generateGameOver(1, {1, 0});
    EXPECT_EQ(phases().getCurrentPhase(), PhaseMgr::GAME_OVER);
    // Runs over every possible seat, not just the two seated here.
    for (int32_t p = 0; p < QLZState::MAX_PLAYERS; ++p) EXPECT_TRUE(hq->isVisibleTo(p)) << p;
}

// Domination holds after four checks in a row past round 20: single-player for this
// machine's player only; in a networked game for any human seat, which every machine tests
// alike; never for a computer seat.
TEST_F(WinCheckTest, DominationByAHumanSeatAfterFourRounds) {
    const struct {
        const char* name;
        bool singlePlayer;
        std::array<bool, 3> computer;  // per seat; this machine plays seat 0
        int32_t dominant;
        int32_t winner;  // -1: nobody wins
    } cases[] = {
        {"this machine's player", true, {false, true, true}, 0, 0},
        {"a computer seat, single-player", true, {false, true, true}, 2, -1},
        {"another machine's player", false, {false, false, true}, 1, 1},
        {"a computer seat, networked", false, {false, false, true}, 2, -1},
    };
    const auto checkRound = [&](int32_t round) {
        // The round is set before the check because rounds up to 20 do not count towards
        // domination.
        phases().setRound(round);
        iotest::LogCapture quiet;
        state().checkWinConditions(false);
        return gameOvers();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        figureCorps.clear();
        seat({f(5, 1, 0, 10), f(9, 1, 0, 10), f(7, 1, 0, 5)});
        // Raises one seat from 10 or 5 percent to 80, above the 75 that domination needs.
        figures(c.dominant).sharePct = 80;
        for (int32_t s = 0; s < 3; ++s) player(s).mIsAI = c.computer[static_cast<size_t>(s)];
        QLZStateProbe::singlePlayer(state()) = c.singlePlayer;
        QLZStateProbe::instantWin(state()) = QLZState::DOMINATION;
        // The count lives in the state, so each case has to start it from zero by hand.
        QLZStateProbe::turnsDominant(state()) = 0;
        inPhase(vrk::ge::QLZPhases::UPDATE);
        events();
        // The count starts after round 20: the earliest win comes in round 24.
        for (int32_t round = 15; round <= 23; ++round) EXPECT_TRUE(checkRound(round).empty()) << round;
        // Rounds 15 to 20 add nothing although the share is already 80. Rounds 21, 22 and 23 bring
        // the count to three, and this check is the fourth.
        const auto over = checkRound(24);
        if (c.winner < 0) {
            EXPECT_TRUE(over.empty());
            // For a computer seat the count itself must stay at zero; it is not enough that no win
            // is announced.
            EXPECT_EQ(QLZStateProbe::turnsDominant(state()), 0);
            continue;
        }
        ASSERT_EQ(over.size(), 1u);
        EXPECT_EQ(over[0].winner, c.winner);
        EXPECT_EQ(over[0].order[0], c.winner);
    }

    // One round below 75 % starts the count again.
    figureCorps.clear();
    seat({f(5, 1, 0, 80), f(9, 1, 0, 10)});
    QLZStateProbe::singlePlayer(state()) = true;
    QLZStateProbe::instantWin(state()) = QLZState::DOMINATION;
    QLZStateProbe::turnsDominant(state()) = 0;
    inPhase(vrk::ge::QLZPhases::UPDATE);
    events();
    for (int32_t round = 21; round <= 23; ++round) EXPECT_TRUE(checkRound(round).empty()) << round;
    // Three rounds are counted by now. At 74 percent round 24 does not become the fourth but sets
    // the count back to 0.
    figures(0).sharePct = 74;
    EXPECT_TRUE(checkRound(24).empty());
    EXPECT_EQ(QLZStateProbe::turnsDominant(state()), 0);
    // Exactly 75 percent counts. Rounds 25 to 27 make three again, and round 28 wins.
    figures(0).sharePct = 75;
    for (int32_t round = 25; round <= 27; ++round) EXPECT_TRUE(checkRound(round).empty()) << round;
    ASSERT_EQ(checkRound(28).size(), 1u);
}

TEST_F(WinCheckTest, ASeatWithoutCompaniesDropsOutOnceAndStaysCleared) {
    seat({f(5, 1), f(9, 1), f(7, 0)});
    player(2).mUniversalName = "gone";
    // The skin is held under the same name as player 2, so it must become free when that seat
    // drops out.
    state().setSkinTaken(3, "gone");
    // Cash and defense points start above zero so that the clearing can be seen.
    figures(2).setCash(500);
    figures(0).setDefensePts(2, 4);
    worldtest::HeadlineLog headlines;
    // Read before the first check, so the headline is compared with the executive who was in
    // office when the seat dropped out.
    const int32_t ceo = figures(2).getCeoId();
    for (int32_t check = 0; check < 2; ++check) {
        SCOPED_TRACE(check);
        {
            iotest::LogCapture quiet;
            state().checkWinConditions(false);
        }
        EXPECT_TRUE(player(2).mIsZombie);
        // Still 2 after the second check: a seat that is already out is not subtracted again.
        EXPECT_EQ(state().getActivePlayerCount(), 2);
        EXPECT_EQ(figures(2).getCash(), 0);
        EXPECT_EQ(figures(2).getStockPrice(), 0);
        EXPECT_EQ(figures(0).getDefensePts(2), 0);
        EXPECT_FALSE(state().isSkinTaken(3));
        // Taken in each pass, so the second one sees only headlines of its own check and must find
        // none.
        const auto seen = headlines.take();
        if (check == 0) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0]->mEventId, Headline::CORP_DISSOLVED);
            EXPECT_EQ(seen[0]->mSrcCorpIdx, 2);
            EXPECT_EQ(seen[0]->mExecId, ceo);
        } else {
            EXPECT_TRUE(seen.empty());
        }
        // Cleared again at the next check.
        figures(2).setCash(300);
        figures(0).setDefensePts(2, 4);
    }
}

TEST_F(WinCheckTest, LargestCorpBreaksTiesByCompaniesThenStockPrice) {
    struct Case {
        const char* name;
        int32_t winType;
        std::vector<Figures> seats;
        std::vector<int32_t> zombies;
        int32_t winner;
    };
    // Like f, but the stock price varies, because it is the last tie-break. Cash is 0 and the HQ
    // level 1 throughout.
    const auto g = [](int32_t depts, int32_t companies, int32_t price, int32_t pct = 0) {
        return Figures{0, 0, depts, false, companies, pct, 1, price};
    };
    // Tie-breaks apply only among the leaders. In the second row seats 0 and 1 have 12 departments
    // each and seat 0 wins by 4 companies to 3; seat 2 has 9 companies and a price of 90, but with
    // 3 departments it is not in the running. Market share ignores departments: 41 percent beats
    // 40 in spite of 5 departments against 12.
    const std::vector<Case> cases = {
        {"plain lead", QLZState::LARGEST, {g(5, 3, 20), g(12, 3, 20)}, {}, 1},
        {"more companies", QLZState::LARGEST, {g(12, 4, 20), g(12, 3, 20), g(3, 9, 90)}, {}, 0},
        {"higher price", QLZState::LARGEST, {g(12, 3, 20), g(12, 3, 30)}, {}, 1},
        {"still tied", QLZState::LARGEST, {g(12, 3, 20), g(12, 3, 20)}, {}, -1},
        {"a zombie does not lead", QLZState::LARGEST, {g(12, 3, 20), g(20, 3, 20)}, {1}, 0},
        {"market share", QLZState::MKT_SHARE, {g(12, 3, 20, 40), g(5, 3, 20, 41)}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        figureCorps.clear();
        seat(c.seats);
        // Has to follow seat(), which puts the corporation there. Seat 1 then has 20 departments
        // and still loses to seat 0 with 12.
        for (int32_t z : c.zombies) leave(z);
        EXPECT_EQ(state().getLargestCorp(c.winType), c.winner);
    }
}

TEST_F(WinCheckTest, ScoresCountTheSeatsOfTheScenario) {
    seat({f(45, 12, 0, 0, 11), f(9, 3, 0, 0, 4), f(7, 1)});
    const std::array<bool, QLZState::MAX_PLAYERS> active = {true, true, false};
    // Each target figure is capped, at 40 departments, 10 companies and level 10, so seat 0 gets
    // 40 + 10 + 10 = 60 from 45, 12 and 11. Seat 1 is below every cap and gets 9 + 3 + 4 = 16.
    // Seat 2 is inactive and gets 0.
    EXPECT_EQ(state().getScores(QLZState::TARGET_LVLS, active), (std::vector<int32_t>{60, 16, 0}));
    EXPECT_EQ(state().getScores(QLZState::LAST_MAN, active), (std::vector<int32_t>{0, 0, 0}));
    session().putParameter("scenario", QLZState::SWEEP_UP);
    // The length of the result follows the scenario: after the change there are two entries
    // instead of three. Departments are not capped for this type, so 45 stays 45.
    EXPECT_EQ(state().getScores(QLZState::LARGEST, active), (std::vector<int32_t>{45, 9}));
}

TEST_F(WinCheckTest, RankingsShareEqualPlacesUpToTheActivePlayers) {
    QLZStateProbe::activePlayers(state()) = 3;
    const std::vector<int32_t> values = {5, 9, 9, 2, 0, 0};
    // The two nines share place 1, and 5 has two values above it and takes place 3. The value 2
    // would come fourth, but places stop at the 3 active players, as they do for the zeros.
    const std::array<int32_t, 6> ranks = {3, 1, 1, 3, 3, 3};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(state().rankings(values, i), ranks[static_cast<size_t>(i)]) << i;
    EXPECT_THROW(state().rankings(values, 6), platform::IndexOutOfBoundsException);
}

TEST_F(WinCheckTest, CorporateReportComparesThisRoundWithTheLast) {
    seat({f(5, 1, 100), f(9, 1, 300), f(7, 1, 200)});
    QLZStateProbe::activePlayers(state()) = 3;
    auto& history = QLZStateProbe::history(state());
    history.clear();
    const auto item = [](int32_t c0, int32_t c1, int32_t c2) {
        auto h = std::make_shared<vrk::ge::GlobalHistoryItem>(6);
        // Each column gets the same three values, one per seat, so a whole report row can be
        // compared with a single number. The first * reaches the item's member and the second the
        // array it points to.
        for (auto* col : {&h->mCashFlow, &h->mCashReserves, &h->mExpenses, &h->mMarketShare, &h->mNumDepts,
                          &h->mStockPrices}) {
            (**col)[0] = c0;
            (**col)[1] = c1;
            (**col)[2] = c2;
        }
        return h;
    };
    history.push_back(item(10, 30, 20));
    history.push_back(item(40, 30, 20));
    using Row = std::array<int32_t, QLZState::REPORT_COLUMNS>;
    const auto row = [](int32_t v) { return Row{v, v, v, v, v, v}; };

    phases().setRound(1);
    auto report = state().corporateReport(0);
    // Row 0 is the round before, row 1 this round and row 2 the player's place. Round 1 reads the
    // first history entry and has none before it, so 10 stands in both rows. Among 10, 30 and 20
    // that is place 3.
    EXPECT_EQ(report[0], row(10));
    EXPECT_EQ(report[1], row(10));
    EXPECT_EQ(report[2], row(3));

    phases().setRound(2);
    report = state().corporateReport(0);
    // Round 2 reads the second entry, with the first as the round before: seat 0 goes from 10 to
    // 40 and passes 30 and 20 to place 1.
    EXPECT_EQ(report[0], row(10));
    EXPECT_EQ(report[1], row(40));
    EXPECT_EQ(report[2], row(1));

    // A round the history does not hold, or a player outside it: zeros.
    for (const auto& [round, player] : {std::pair{0, 0}, std::pair{5, 0}, std::pair{2, 7}}) {
        phases().setRound(round);
        report = state().corporateReport(player);
        // Round 0 still shows the first entry as the round before, and only its other two rows are
        // zero. Player 7 gets zeros in all three rows, although round 2 is in the history.
        if (round == 0) {
            EXPECT_EQ(report[0], row(10)) << round;
        } else if (round == 2) {
            EXPECT_EQ(report[0], row(0)) << player;
        }
        EXPECT_EQ(report[1], row(0)) << round;
        EXPECT_EQ(report[2], row(0)) << round;
    }
}

}  // namespace
