// The game screen following the course of the game: the phases, the round boundary and the
// game's own events, as the rules announce them to the screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "InputSpy.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VRKAudio.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/StrMgr.h"
#include "support/QLZStateProbe.h"
#include "platform/Collections.h"

using namespace screenstest;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::event::GameEvent;

namespace {

// Seat 0 may place on a block of squares around (9, 8).
void allowBlockAroundNineEight(vrk::ge::QLZState& s) {
    vrk::ge::QLZState::PlacementBytes grid{};
    for (int32_t x = 6; x < 14; ++x) {
        for (int32_t y = 5; y < 12; ++y) grid[x][y] = static_cast<int8_t>(s.getCorp(0)->getPositionNum());
    }
    s.setFullPlacementInfo(grid);
}

class GamePhases : public GameScreen {
protected:
    // The event as the root hands it down; the screen's answer.
    bool send(int32_t id) { return deliver(GameEvent::create(id)); }
    bool send(int32_t id, int32_t value) { return deliver(GameEvent::create(id, value)); }
    bool deliver(const std::shared_ptr<GameEvent>& e) {
        const bool answer = game->processEventFromParent(*e);
        e->destroy();
        return answer;
    }
    void startRound(int32_t round) {
        Mgr::getPhaseMgr()->setRound(round);
        Mgr::getPhaseMgr()->setPhase(QLZPhases::ORDER_SUBMISSION);
        send(GameEvent::START_PHASE, QLZPhases::ORDER_SUBMISSION);
    }
    vrk::ge::gui::Audible* currentSound() { return h.display().getAudio()->getCurrentAudible(); }
    std::vector<int32_t> tickerKinds() {
        std::vector<int32_t> kinds;
        for (const auto& hl : game->getHeadlines().value_or(std::vector<std::shared_ptr<Headline>>{})) {
            kinds.push_back(hl->mEventId);
        }
        return kinds;
    }
    std::shared_ptr<vrk::ge::gui::CompanyLayer> layer() {
        return std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(h.widget("COMPANY LAYER"));
    }
    std::shared_ptr<vrk::ge::gui::Board> board() {
        return std::dynamic_pointer_cast<vrk::ge::gui::Board>(h.widget("BOARD"));
    }
};

}  // namespace

// The round opens once: a second order submission before the boundary keeps the orders
// given; the new-round sting and the automatic headlines come from the second round on; a
// zombie finds the deals button disabled at every round start.
TEST_F(GamePhases, OrderSubmissionOpensEachRoundOnce) {
    Executive* e = hire(0, 3, true);
    show();
    Mgr::getPlayerMgr()->getPlayer(0)->mIsZombie = true;
    startRound(1);
    EXPECT_FALSE(visible("HEADLINES"));
    EXPECT_NE(currentSound(), VCGame::mNewTurnSound);
    EXPECT_FALSE(enabled("DIPLOMACY"));
    EXPECT_TRUE(enabled("SUMMARY"));
    EXPECT_EQ(tickerKinds(), std::vector<int32_t>{Headline::NO_NEWS});

    auto order = vrk::ge::OrderMaker::baseOrder(0, e->getID(), companies[0]->getID());
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(game->addOrder(order), VCGame::ADD_ORDER_NOTHING);
    VCGame::addUsedExec(e->getID());
    child("DIPLOMACY")->setAttribute(VComponent::ENABLED, true);
    send(GameEvent::START_PHASE, QLZPhases::ORDER_SUBMISSION);
    EXPECT_EQ(game->getOrderSet()->getNumOrders(), 1) << "a second start in the round changes nothing";
    EXPECT_TRUE(VCGame::isExecUsed(e->getID()));
    EXPECT_TRUE(enabled("DIPLOMACY"));

    send(QLZRules::BOUNDARY);
    EXPECT_FALSE(enabled("SUMMARY"));
    EXPECT_EQ(game->getLayer(), vrk::ge::gui::GameScreenLink::LAYER_BETWEEN);
    startRound(2);
    EXPECT_EQ(game->getOrderSet()->getNumOrders(), 0);
    EXPECT_FALSE(VCGame::isExecUsed(e->getID()));
    EXPECT_TRUE(visible("HEADLINES"));
    EXPECT_EQ(currentSound(), VCGame::mNewTurnSound);
    EXPECT_FALSE(enabled("DIPLOMACY"));

    // The boundary closes the round's panels.
    send(QLZRules::BOUNDARY);
    EXPECT_FALSE(visible("HEADLINES"));
}

// A deal's headline held back at a boundary waits for the next one: it reaches the ticker a
// round after the headlines that arrived with it.
TEST_F(GamePhases, DealHeadlineAfterTheBoundaryWaitsARound) {
    show();
    startRound(1);
    send(QLZRules::BOUNDARY);
    for (int32_t kind : {Headline::MAKE_DEAL, Headline::EXEC_HIRED}) {
        auto hl = std::make_shared<Headline>(kind);
        deliver(GameEvent::create(QLZRules::HEADLINE, platform::Value(hl)));
    }
    deliver(GameEvent::create(QLZRules::HEADLINE, 7));  // no headline: nothing
    startRound(2);
    EXPECT_EQ(tickerKinds(), std::vector<int32_t>{Headline::EXEC_HIRED});
    send(QLZRules::BOUNDARY);
    startRound(3);
    EXPECT_EQ(tickerKinds(), std::vector<int32_t>{Headline::MAKE_DEAL});
}

// A new company gets its building only after the game's first set-up, and only when the id
// names a company.
TEST_F(GamePhases, NewCompanyNeedsTheSetUpAndACompany) {
    auto& s = state();
    auto* c = Mgr::getGameObjMgr()->getObjectAs<Company>(s.createCompany(1));
    ASSERT_TRUE(s.placeCompany(1, 9, 8, c));
    send(QLZRules::NEW_COMPANY, c->getID());
    EXPECT_EQ(layer()->getBuilding(c), nullptr) << "before the first set-up";
    show();
    send(QLZRules::NEW_COMPANY, -5);
    send(QLZRules::NEW_COMPANY, hire(0, 1)->getID());  // an executive's id
    send(QLZRules::NEW_COMPANY);
    EXPECT_EQ(layer()->getBuilding(c), nullptr);
    send(QLZRules::NEW_COMPANY, c->getID());
    EXPECT_NE(layer()->getBuilding(c), nullptr);
}

// The placement: its start selects the first company and shows the instruction; the
// player's click places one, the timer's end places the rest; a board that takes nothing
// still ends the placement once.
TEST_F(GamePhases, PlacementByHandThenByTheTimer) {
    screenstest::InputSpy spy;
    Mgr::getEventMgr()->addInputGameEventProcessor(&spy);
    auto& s = state();
    for (int32_t i = 0; i < 3; ++i) ASSERT_GE(s.createCompany(0), 0);
    std::vector<Company*> mine = s.getCorp(0)->getCompanies();
    ASSERT_EQ(mine.size(), 3u);
    allowBlockAroundNineEight(s);
    show();
    board()->initTiles();
    Mgr::getPhaseMgr()->setPhase(QLZPhases::INITIAL_PLACEMENT);
    send(GameEvent::START_PHASE, QLZPhases::INITIAL_PLACEMENT);
    EXPECT_EQ(game->getSelectedCompany(), mine[0]);
    EXPECT_EQ(std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(child("HELP"))->getText(),
              vrk::ge::util::StrMgr::get(vrk::ge::id::StringID::HELP_INITIAL_PLACEMENT).value());
    EXPECT_TRUE(visible("MFD BUILD INFO"));
    ASSERT_TRUE(game->placeCompany(9, 8));
    send(QLZRules::PLACEMENT_COMPLETE);
    EXPECT_EQ(game->getSelectedCompany(), nullptr);
    for (Company* c : mine) EXPECT_TRUE(c->getX() >= 0 && layer()->getBuilding(c)) << c->getID();
    h.run(100);
    EXPECT_EQ(std::count(spy.ids.begin(), spy.ids.end(), QLZRules::PLACEMENT_COMPLETE), 1);

    send(GameEvent::END_PHASE, QLZPhases::INITIAL_PLACEMENT);
    EXPECT_EQ(std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(child("HELP"))->getText(), "");

    // A board on which no square takes a company.
    spy.ids.clear();
    board()->initTiles();  // fresh squares: none marked for placing
    std::vector<Company*> more;
    for (int32_t i = 0; i < 2; ++i) {
        more.push_back(Mgr::getGameObjMgr()->getObjectAs<Company>(s.createCompany(0)));
    }
    game->setCompaniesToPlace(more);
    send(QLZRules::PLACEMENT_COMPLETE);
    EXPECT_EQ(game->getSelectedCompany(), nullptr);
    for (Company* c : more) EXPECT_EQ(c->getNode(), nullptr) << "not placed";
    h.run(100);
    Mgr::getEventMgr()->removeInputGameEventProcessor(&spy);
    EXPECT_EQ(std::count(spy.ids.begin(), spy.ids.end(), QLZRules::PLACEMENT_COMPLETE), 1);
}

// The bidding takes the board's place; the end of the game shows its dialog; deals blink;
// a cancelled game leaves for the main menu, whichever way it is cancelled.
TEST_F(GamePhases, BiddingGameOverDealsAndCancel) {
    show();
    Mgr::getPhaseMgr()->setPhase(QLZPhases::BID_IDEA);
    EXPECT_FALSE(send(GameEvent::START_PHASE, QLZPhases::BID_IDEA));
    EXPECT_TRUE(visible("BIDDING"));
    EXPECT_FALSE(visible("BOARD") || visible("COMPANY LAYER") || visible("MARQUEE"));
    EXPECT_FALSE(enabled("ORDERS"));
    send(GameEvent::GAME_OVER);
    EXPECT_TRUE(visible("GAME OVER"));
    EXPECT_TRUE(enabled("SUMMARY"));

    send(QLZRules::DIPLOMACY);
    EXPECT_TRUE(std::dynamic_pointer_cast<vrk::ge::gui::VButton>(child("DIPLOMACY"))->isBlinking());
    send(QLZRules::PLAYER_SUBMIT, 3);
    send(QLZRules::PLAYER_SUBMIT, 99);
    EXPECT_TRUE(game->hasPlayerSubmitted(3));

    EXPECT_TRUE(send(QLZRules::CANCEL_GAME));
    h.run(50);
    EXPECT_EQ(h.visibleScreen(), "MAIN");
    show();
    auto cancelled = vrk::ge::event::SystemEvent::create(vrk::ge::event::SystemEvent::GAME_CANCELLED);
    EXPECT_TRUE(game->processEventFromParent(*cancelled));
    cancelled->destroy();
    h.run(50);
    EXPECT_EQ(h.visibleScreen(), "MAIN");
}

namespace {

// A client's game screen, whose placements go through the host.
class ClientPlacement : public GameScreen {
protected:
    // This machine a client of a networked game.
    void joinAsClient() {
        vrk::ge::SessionMgr& session = *Mgr::getSessionMgr();
        session.putParameter("single_player", false);
        session.notifyAllObservers("single_player");
        session.setIsCreator(false);
        vrk::ge::QLZStateProbe::singlePlayer(state()) = false;
    }
    void deliver(const std::shared_ptr<GameEvent>& e) {
        game->processEventFromParent(*e);
        e->destroy();
    }
    // The host's word on the company's placement on (x, y), as the rules hand it to the
    // screens: a placement passed back (taken in this world first), or a refusal.
    void hostAnswers(int32_t id, Company* c, int32_t x, int32_t y) {
        if (id == QLZRules::PLACE_COMPANY) ASSERT_TRUE(state().placeCompanyInMarket(0, x, y, c));
        state().placementAnswered(c->getID());
        auto entries = std::make_shared<platform::ShortArray>(
            std::vector<int16_t>{0, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(c->getID())});
        deliver(GameEvent::create(id, platform::Value(entries)));
    }
    // A click on the game board's square.
    void clickSquare(int32_t x, int32_t y) {
        auto tile = board->getTile(x, y);
        ASSERT_NE(tile, nullptr);
        h.click(tile->getX() + tile->getWidth() / 2, tile->getY() + tile->getHeight() / 2);
        h.run(50);
    }
    bool built(Company* c) {
        return std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(h.widget("COMPANY LAYER"))->getBuilding(c) != nullptr;
    }
    std::shared_ptr<vrk::ge::gui::Board> board;
};

}  // namespace

// A click sends the placement to the host and draws nothing; the board takes no other click
// until the host's word. A refusal shows CANT_PLACE_COMPANY and the player places again; the
// placement passed back is drawn and the next company selected. The timer's end places
// nothing here: the host places what is left, and the screen draws it as it comes and ends
// the placement once.
TEST_F(ClientPlacement, EachPlacementWaitsForTheHostsWord) {
    screenstest::InputSpy spy;
    Mgr::getEventMgr()->addInputGameEventProcessor(&spy);
    auto& s = state();
    for (int32_t i = 0; i < 2; ++i) ASSERT_GE(s.createCompany(0), 0);
    std::vector<Company*> mine = s.getCorp(0)->getCompanies();
    allowBlockAroundNineEight(s);
    show();
    joinAsClient();
    board = std::dynamic_pointer_cast<vrk::ge::gui::Board>(game->getComponent("BOARD"));
    ASSERT_NE(board, nullptr);
    // The phase's start reaches the screens (the set-up screen makes the board's squares
    // anew), then the shown game screen starts its placement.
    Mgr::getPhaseMgr()->setPhase(QLZPhases::INITIAL_PLACEMENT);
    h.run(100);
    deliver(GameEvent::create(GameEvent::START_PHASE, QLZPhases::INITIAL_PLACEMENT));
    ASSERT_EQ(game->getSelectedCompany(), mine[0]);

    clickSquare(9, 8);
    EXPECT_EQ(s.placementAwaited(), mine[0]);
    EXPECT_EQ(mine[0]->getNode(), nullptr);
    EXPECT_FALSE(built(mine[0]));
    clickSquare(10, 8);  // refused while the first awaits the host
    EXPECT_EQ(s.placementAwaited(), mine[0]);
    EXPECT_TRUE(takeBoxes().empty());

    hostAnswers(QLZRules::PLACEMENT_REFUSED, mine[0], 9, 8);
    h.run(50);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{vrk::ge::util::StrMgr::get(vrk::ge::id::StringID::CANT_PLACE_COMPANY).value()});
    EXPECT_EQ(game->getSelectedCompany(), mine[0]);
    EXPECT_FALSE(built(mine[0]));

    clickSquare(9, 8);
    EXPECT_EQ(s.placementAwaited(), mine[0]);
    hostAnswers(QLZRules::PLACE_COMPANY, mine[0], 9, 8);
    h.run(50);
    EXPECT_TRUE(built(mine[0]));
    EXPECT_EQ(game->getSelectedCompany(), mine[1]);
    EXPECT_TRUE(takeBoxes().empty());

    deliver(GameEvent::create(QLZRules::PLACEMENT_COMPLETE));
    EXPECT_EQ(mine[1]->getNode(), nullptr);
    EXPECT_EQ(game->getSelectedCompany(), mine[1]);
    hostAnswers(QLZRules::PLACE_COMPANY, mine[1], 12, 10);
    EXPECT_TRUE(built(mine[1]));
    EXPECT_EQ(game->getSelectedCompany(), nullptr);
    h.run(100);
    Mgr::getEventMgr()->removeInputGameEventProcessor(&spy);
    EXPECT_EQ(std::count(spy.ids.begin(), spy.ids.end(), QLZRules::PLACEMENT_COMPLETE), 1);
}
