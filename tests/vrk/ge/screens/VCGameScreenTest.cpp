// The game screen in the running game: shown as the corporation set-up shows it, with its
// frame, ticker and bottom bar; its round bookkeeping, selection and ticker over a small
// world. TARVEL_UPDATE_GOLDEN=1 rewrites the goldens under tests/vrk/ge/screens/golden/
// (game_frame_*.png); look at them before committing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/ScreenHarness.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/QLZMarquee.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VStaticText.h"
#include "vrk/ge/screens/VCGame.h"

namespace {

using vrk::ge::Company;
using vrk::ge::Executive;
using vrk::ge::Headline;
using vrk::ge::Mgr;
using vrk::ge::gui::GameScreenLink;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;
using vrk::ge::screens::OrderTakings;
using vrk::ge::screens::VCGame;

class GameScreen : public ::testing::Test {
protected:
    explicit GameScreen(std::vector<std::string> args = {}) : h(std::move(args)) {}

    void SetUp() override {
        ASSERT_TRUE(h.startedUp()) << h.failure();
        game = std::dynamic_pointer_cast<VCGame>(h.widget("GAME"));
        ASSERT_NE(game, nullptr);
        Mgr::getPlayerMgr()->newGame();
        for (int32_t seat = 0; seat < 6; ++seat) {
            state().setSkin(seat, seat);
            if (auto* corp = state().getCorp(seat)) corp->setTicker(std::string("REDBLUGRNYELORGPUR").substr(3 * seat, 3));
        }
    }
    void TearDown() override {
        if (game) {
            game->setExec(nullptr);
            game->setSelectedBuilding(nullptr);
            game->setCompanyAndExec(nullptr, false);
            VCGame::mUndoBuildings.clear();
        }
        GameScreenLink::install(nullptr);
        VCGame::resetForNewGame();
    }

    vrk::ge::QLZState& state() { return dynamic_cast<vrk::ge::QLZState&>(*Mgr::getGameState()); }

    // The corporation set-up's hand-over: the front end hides its screen and shows "GAME".
    void show() {
        VContainer::sendVisible(*h.widget("MAIN"), nullptr, false);
        VContainer::sendVisible(*game, nullptr, true);
        h.run(100);
    }
    void hide() {
        VContainer::sendVisible(*game, nullptr, false);
        h.run(50);
    }
    bool visible(const std::string& id) { return h.widget(id)->getAttribute(VComponent::VISIBLE); }
    bool enabled(const std::string& id) { return h.widget(id)->getAttribute(VComponent::ENABLED); }

    // A registered executive heading a company of the seat's corporation.
    Executive* hire(int32_t seat, int32_t orders, bool hq = false) {
        auto* corp = state().getCorp(seat);
        auto* c = Mgr::getGameObjMgr()->getObjectAs<Company>(corp->addCompany());
        c->setOwner(seat);
        c->setCorp(corp);
        c->setHQ(hq);
        execs.push_back(std::make_unique<Executive>());
        Executive* e = execs.back().get();
        Mgr::getGameObjMgr()->addObject(e);
        c->addExecutive(e);
        while (e->getNumOrders() < orders) e->cancelOrder();
        while (e->getNumOrders() > orders) e->useOrder();
        companies.push_back(c);
        return e;
    }

    // The executives outlive the game, which the harness ends.
    std::vector<std::unique_ptr<Executive>> execs;
    std::vector<Company*> companies;
    test::ScreenHarness h;
    std::shared_ptr<VCGame> game;
};

class MultiplayerGameScreen : public GameScreen {
protected:
    MultiplayerGameScreen() : GameScreen({"-single_player", "false", "-name", "Ann"}) {}
};

}  // namespace

// The first show sets the screen up for the game and makes it the board's game screen; a
// second show of the same game keeps the bound children, the chat and the ticker's news.
TEST_F(GameScreen, SecondShowOnlyRepeatsThePerShowSteps) {
    auto box = std::dynamic_pointer_cast<vrk::ge::gui::VScrollableContainer>(h.widget("TEXT BOX"));
    ASSERT_NE(box, nullptr);
    const auto chatLine = [&](const std::string& id) {
        auto line = std::make_shared<vrk::ge::gui::VStaticText>();
        line->init();
        line->setID(id);
        box->add(line);
    };
    chatLine("LAST GAME");
    show();
    EXPECT_EQ(box->getInternalComponent("LAST GAME"), nullptr);
    EXPECT_EQ(h.visibleScreen(), "GAME");
    EXPECT_EQ(GameScreenLink::current(), game.get());
    EXPECT_TRUE(game->isInitialized());
    auto ticker = h.widget("MARQUEE");
    EXPECT_EQ(std::vector<int32_t>({ticker->getX(), ticker->getY(), ticker->getWidth(), ticker->getHeight()}),
              std::vector<int32_t>({0, 0, 800, 20}));
    EXPECT_TRUE(visible("DIPLOMACY"));
    EXPECT_FALSE(visible("DIPLOMACY MP"));
    EXPECT_FALSE(visible("CHAT BUTTON"));
    EXPECT_FALSE(enabled("ORDERS"));
    // The screens built later stand in the tree; the registry's screens are not there yet
    // and are each named once.
    EXPECT_EQ(game->missingChildren(), (std::set<std::string>{"EXEC SUMMARY", "LOAD SAVE", "OPTIONS",
                                                               "HISTORY DIALOG", "QUALITY DIALOG", "GRAPH"}));
    EXPECT_NE(game->boundChild("BOARD"), nullptr);

    chatLine("THIS GAME");
    game->sortAndFilterHeadlines();
    ASSERT_TRUE(game->getHeadlines().has_value());

    hide();
    EXPECT_EQ(GameScreenLink::current(), nullptr);
    EXPECT_FALSE(game->isInitialized());
    game->setSelectMode(VCGame::SELECT_ORDERS);
    show();
    EXPECT_EQ(GameScreenLink::current(), game.get());
    EXPECT_EQ(game->getSelectMode(), VCGame::SELECT_NORMAL);
    EXPECT_TRUE(game->getHeadlines().has_value()) << "the ticker was rebuilt";
    EXPECT_NE(box->getInternalComponent("THIS GAME"), nullptr) << "the chat was emptied";

    // The next game sets the screen up anew.
    hide();
    VCGame::resetForNewGame();
    show();
    EXPECT_FALSE(game->getHeadlines().has_value());
}

TEST_F(MultiplayerGameScreen, TickerMakesRoomForTheChatButton) {
    show();
    auto ticker = h.widget("MARQUEE");
    EXPECT_EQ(std::vector<int32_t>({ticker->getX(), ticker->getWidth()}), std::vector<int32_t>({40, 710}));
    EXPECT_FALSE(visible("DIPLOMACY"));
    EXPECT_TRUE(visible("DIPLOMACY MP"));
    EXPECT_TRUE(visible("CHAT BUTTON"));
}

// The frame in the local player's skin: red, then purple in the next game. The ticker shows
// the round and the quotes of the players' stock.
TEST_F(GameScreen, FrameInTheLocalSkin) {
    state().getCorp(0)->setStockPrice(42);
    show();
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/game_frame_red.png"));
    hide();
    VCGame::resetForNewGame();
    state().setSkin(0, 5);
    show();
    EXPECT_EQ(game->getSkinID(), 5);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/game_frame_purple.png"));
}
