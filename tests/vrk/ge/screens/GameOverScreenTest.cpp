// The game-over screen: the result as GAME_OVER brings it (and as a host may garble it), the
// victory text, QUIT and EXAMINE.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "InputSpy.h"
#include "platform/Collections.h"
#include "platform/Strings.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/ShellID.h"
#include "vrk/ge/screens/DlgGameOver.h"
#include "support/DialogRails.h"
#include "support/NameFit.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/id/FontID.h"
#include "vrk/ge/util/StrMgr.h"

using namespace screenstest;
using vrk::ge::QLZRules;
using vrk::ge::event::GameEvent;
using vrk::ge::screens::DlgGameOver;

namespace {

class GameOver : public SixSeatGameScreen {
protected:
    void SetUp() override {
        SixSeatGameScreen::SetUp();
        over = std::dynamic_pointer_cast<DlgGameOver>(h.widget("GAME OVER"));
        ASSERT_NE(over, nullptr);
        const char* names[] = {"Redline Systems", "Bluewater Data", "Greenleaf Labs",
                               "Sunrise Devices", "Ember Works", "Violet Circuits"};
        for (int32_t seat = 0; seat < 6; ++seat) {
            state().getCorp(seat)->setName(names[seat]);
            state().getCorp(seat)->setCash(1000 * (seat + 1));
        }
    }
    // The rules' GAME_OVER: the winner and the seats best first.
    void end(int32_t winner, std::vector<int32_t> seats) {
        auto e = GameEvent::create(GameEvent::GAME_OVER, winner);
        e->setPayload(platform::Value(std::make_shared<platform::IntArray>(platform::IntArray::Storage(seats))));
        Mgr::getPhaseMgr()->setPhase(vrk::ge::PhaseMgr::GAME_OVER);
        game->processEventFromParent(*e);
        e->destroy();
        h.frame();
    }
    void press(const std::string& id) {
        auto c = inTree(*over, id);
        h.click(c->getX() + c->getWidth() / 2, c->getY() + c->getHeight() / 2);
        h.frame();
    }
    std::vector<int32_t> rows() {
        std::vector<int32_t> seats;
        for (auto* c : over->rankedCorps()) seats.push_back(c->getIndex());
        return seats;
    }
    bool shown(const std::string& id) { return child(id)->getAttribute(VComponent::VISIBLE); }

    std::shared_ptr<DlgGameOver> over;
};

}  // namespace

// The winner's skin and name, the controls clear of the skin's frame; the screen replaces the
// board.
TEST_F(GameOver, AWinner) {
    show();
    end(2, {2, 0, 1, 3, 4, 5});
    EXPECT_TRUE(shown("GAME OVER"));
    EXPECT_FALSE(shown("BOARD"));
    EXPECT_EQ(over->getWinner(), 2);
    EXPECT_EQ(over->getWinCorp(), state().getCorp(2));
    EXPECT_EQ(over->getSkinID(), state().getSkin(2));
    EXPECT_EQ(rows(), (std::vector<int32_t>{2, 0, 1, 3, 4, 5}));
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/game_over_winner.png"));
    EXPECT_TRUE(test::clearOfTheFrame(*over));
}

// The winner's name of the widest letters gives way in the title, which keeps its end on
// the screen, and stays in its column of the ranking, short of the cash.
TEST_F(GameOver, AWidestWinnersNameStaysInItsPlaces) {
    using vrk::ge::id::FontID;
    show();
    end(2, {2, 0, 1, 3, 4, 5});
    const platform::Picture plain = h.frame();
    {
        auto lock = h.root()->lockTree();
        state().getCorp(2)->setName(test::widestName(vrk::ge::gui::MFD::font(FontID::DISORDER_48), 32));
        over->addUpdateRegion();
    }
    h.snapshot("widest_name");
    // The title's row, short of the screen's edge; the winner's row of the names column.
    EXPECT_TRUE(test::changesOnlyInside(plain, h.frame(), {{0, 0, 790, 97}, {178, 340, 222, 30}}));
}

// The rules' own end of the game reaches the screen through this machine's events, with
// their ranking.
TEST_F(GameOver, TheRulesEndTheGame) {
    show();
    state().generateGameOver(3, {3, 1, 0, 2, 5, 4});
    h.run(100);
    EXPECT_TRUE(shown("GAME OVER"));
    EXPECT_EQ(over->getWinner(), 3);
    EXPECT_EQ(rows(), (std::vector<int32_t>{3, 1, 0, 2, 5, 4}));
}

// Nobody won: skin 6, no winner's corporation. What a host may send wrong: a winner outside
// the players counts as none, ranking entries outside 0..5 are left out, a ranking that is
// no int array leaves the last one.
TEST_F(GameOver, NoWinnerAndGarbledResults) {
    show();
    end(-1, {1, 0, 2, 3, 4, 5});
    EXPECT_EQ(over->getWinner(), -1);
    EXPECT_EQ(over->getWinCorp(), nullptr);
    EXPECT_EQ(over->getSkinID(), DlgGameOver::NO_WINNER_SKIN);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/game_over_nobody.png"));

    end(9, {7, 1, -3, 0, 6, 2});
    EXPECT_EQ(over->getWinner(), -1);
    EXPECT_EQ(over->getSkinID(), DlgGameOver::NO_WINNER_SKIN);
    EXPECT_EQ(rows(), (std::vector<int32_t>{1, 0, 2}));

    auto bare = GameEvent::create(GameEvent::GAME_OVER, 1);
    over->processEventFromParent(*bare);
    bare->destroy();
    EXPECT_EQ(rows(), (std::vector<int32_t>{1, 0, 2}));
}

// The victory text is the scenario's description after its last '>', all of it without one.
TEST_F(GameOver, VictoryText) {
    EXPECT_EQ(DlgGameOver::victoryText("TITLE<br><br>Win by cash."), "Win by cash.");
    EXPECT_EQ(DlgGameOver::victoryText("Plain text"), "Plain text");
    EXPECT_EQ(DlgGameOver::victoryText("ends with>"), "");
    Mgr::getSessionMgr()->putParameter("scenario", 4);
    show();
    end(0, {0, 1, 2, 3, 4, 5});
    const std::string description =
        vrk::ge::util::StrMgr::getTable("Shell")->get(vrk::ge::id::ShellID::SCENARIO_DESCRIPTION_4).value_or("");
    auto text = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(inTree(*over, "VICTORY TEXT"));
    EXPECT_EQ(text->getText(), DlgGameOver::victoryText(description));
    EXPECT_FALSE(text->getText().value_or("").empty());
}

// EXAMINE reveals every company to the local player and brings the board back on the
// corporate layer; the turn summary's WIN SCREEN shows the result again.
TEST_F(GameOver, ExamineRevealsTheBoard) {
    hire(1, 1, true);
    hire(2, 1);
    show();
    end(1, {1, 0, 2, 3, 4, 5});
    for (Company* c : companies) {
        c->resetVisibility();
        ASSERT_FALSE(c->isVisibleTo(0));
    }
    press("EXAMINE");
    EXPECT_FALSE(shown("GAME OVER"));
    for (Company* c : companies) EXPECT_TRUE(c->isVisibleTo(0)) << c->getID();
    EXPECT_TRUE(shown("BOARD"));
    EXPECT_TRUE(shown("COMPANY LAYER"));
    EXPECT_EQ(game->getLayer(), vrk::ge::gui::GameScreenLink::LAYER_CORP);
    EXPECT_EQ(h.visibleScreen(), "GAME");

    Mgr::getPhaseMgr()->setPhase(vrk::ge::PhaseMgr::GAME_OVER);
    ASSERT_TRUE(h.click("SUMMARY"));
    h.frame();
    ASSERT_TRUE(h.widget("EXEC SUMMARY:WIN SCREEN")->getAttribute(VComponent::VISIBLE));
    ASSERT_TRUE(h.click("EXEC SUMMARY:WIN SCREEN"));
    h.frame();
    EXPECT_TRUE(shown("GAME OVER"));
    EXPECT_FALSE(shown("BOARD"));
}

// QUIT posts CANCEL_GAME to this machine's rules and shows the main menu.
TEST_F(GameOver, QuitCancelsTheLocalGame) {
    InputSpy spy;
    Mgr::getEventMgr()->addInputGameEventProcessor(&spy);
    show();
    end(0, {0, 1, 2, 3, 4, 5});
    press("QUIT");
    h.run(100);
    Mgr::getEventMgr()->removeInputGameEventProcessor(&spy);
    const auto it = std::find(spy.ids.begin(), spy.ids.end(), QLZRules::CANCEL_GAME);
    ASSERT_NE(it, spy.ids.end());
    EXPECT_TRUE(spy.internal[static_cast<size_t>(it - spy.ids.begin())]);
    EXPECT_EQ(h.visibleScreen(), "MAIN");
}

// Every scenario's victory text wraps inside its box: each line of the paragraph is drawn
// whole, none of them shortened, and the lines together hold the whole text.
TEST_F(GameOver, EveryVictoryTextWrapsWithoutShortening) {
    using vrk::ge::QLZState;
    auto text = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(inTree(*over, "VICTORY TEXT"));
    ASSERT_NE(text, nullptr);
    show();
    for (int32_t scenario = QLZState::CAMPAIGN; scenario <= QLZState::ARMAGEDDON; ++scenario) {
        SCOPED_TRACE(scenario);
        Mgr::getSessionMgr()->putParameter("scenario", scenario);
        state().generateGameOver(0, {0, 1, 2, 3, 4, 5});
        h.run(100);
        ASSERT_TRUE(shown("GAME OVER"));
        const std::u16string all = platform::str::toUtf16(text->getText().value_or(""));
        const std::vector<int32_t>& breaks = text->getLineBreaks();
        ASSERT_GE(breaks.size(), 2u);
        std::u16string joined;
        for (size_t k = 0; k + 1 < breaks.size(); ++k) {
            std::u16string line = all.substr(static_cast<size_t>(breaks[k]), static_cast<size_t>(breaks[k + 1] - breaks[k]));
            joined += line;
            while (!line.empty() && line.back() == u' ') line.pop_back();
            // The box less its insets of one pixel on either side.
            EXPECT_LE(text->getFont()->stringWidth(line), text->getWidth() - 2) << platform::str::fromUtf16(line);
        }
        EXPECT_EQ(joined, all);
        EXPECT_LE(static_cast<int32_t>(breaks.size() - 1) * text->getLineHeight(), text->getHeight());
        // Back to the board for the next result.
        press("EXAMINE");
    }
    // The longest goal, of the clean sweep, as the player reads it.
    Mgr::getSessionMgr()->putParameter("scenario", QLZState::SWEEP_UP);
    state().generateGameOver(0, {0, 1, 2, 3, 4, 5});
    h.run(100);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/game_over_victory_text.png", *text));
}
