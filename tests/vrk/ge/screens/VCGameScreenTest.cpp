// The game screen in the running game: shown as the corporation set-up shows it, with its
// frame, ticker and bottom bar; its round bookkeeping, selection and ticker over a small
// world. TARVEL_UPDATE_GOLDEN=1 rewrites the goldens under tests/vrk/ge/screens/golden/
// (game_frame_*.png); look at them before committing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "InputSpy.h"
#include "support/QLZStateProbe.h"
#include "support/ScreenHarness.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VRKSound.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/QLZMarquee.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VScrollableContainer.h"
#include "vrk/ge/gui/VStaticText.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/IdIndex.h"
#include "vrk/ge/id/ImageID.h"
#include "vrk/ge/screens/VCGame.h"

#include "GameScreenFixture.h"

using namespace screenstest;

// The first show sets the screen up for the game and makes it the board's game screen; a
// second show of the same game keeps the bound children, the chat and the ticker's news.
TEST_F(GameScreen, SecondShowOnlyRepeatsThePerShowSteps) {
    // The chat's list (the headlines page has a TEXT BOX too).
    auto box = std::dynamic_pointer_cast<vrk::ge::gui::VScrollableContainer>(
        inTree(*std::dynamic_pointer_cast<VContainer>(child("CHAT")), "TEXT BOX"));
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
    // Every child the screen binds stands in the tree.
    EXPECT_EQ(game->missingChildren(), std::set<std::string>{});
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

// ---- Round bookkeeping ---------------------------------------------------------------------------

// What each executive has left decides what the editor does next and whether the bottom
// bar's ORDERS stays enabled.
TEST_F(GameScreen, AddOrderReportsWhoHasOrdersLeft) {
    struct Case {
        int32_t ordering, other;  // orders left before the order
        int32_t result;
        bool ordersEnabled;
    };
    const Case cases[] = {
        {2, 0, VCGame::ADD_ORDER_NOTHING, true},
        {1, 1, VCGame::ADD_ORDER_EXEC_DONE, false},
        {1, 0, VCGame::ADD_ORDER_ALL_DONE, false},
    };
    Executive* ordering = hire(0, 0, true);
    Executive* other = hire(0, 0);
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ordering << " and " << c.other << " left");
        while (ordering->getNumOrders() < c.ordering) ordering->cancelOrder();
        while (other->getNumOrders() < c.other) other->cancelOrder();
        while (other->getNumOrders() > c.other) other->useOrder();
        game->enableSubmit(!c.ordersEnabled);
        const auto before = game->getOrderSet()->getNumOrders();
        EXPECT_EQ(game->addOrder(vrk::ge::OrderMaker::baseOrder(0, ordering->getID(), companies[0]->getID())),
                  c.result);
        EXPECT_EQ(ordering->getNumOrders(), c.ordering - 1);
        EXPECT_EQ(game->getOrderSet()->getNumOrders(), before + 1);
        EXPECT_EQ(enabled("ORDERS"), c.ordersEnabled);
        while (ordering->getNumOrders() > 0) ordering->useOrder();
    }
    EXPECT_EQ(game->addOrder(nullptr), VCGame::ADD_ORDER_NOTHING);
}

// A full order set refuses the order, and so does the game screen take no order at all: the
// executive keeps its order, and what composing it took is given back.
TEST_F(GameScreen, AFullOrderSetRefusesAndGivesBack) {
    Executive* e = hire(0, 2, true);
    show();
    auto set = game->getOrderSet();
    while (set->getNumOrders() <= vrk::ge::OrderSet::MAX_ORDERS) {
        ASSERT_TRUE(set->addOrder(vrk::ge::OrderMaker::baseOrder(0, e->getID(), companies[0]->getID())));
    }
    auto* corp = state().getCorp(0);
    corp->addToOutlay(500);
    VCGame::addUsedExec(77);
    VCGame::addNewCompanyLocation(3, 4);
    bool markUndone = false;
    OrderTakings took{corp, 500, {77}, {{3, 4}}, {[&] { markUndone = true; }}};
    const int32_t outlay = corp->getOutlay();

    EXPECT_EQ(game->addOrder(vrk::ge::OrderMaker::baseOrder(0, e->getID(), companies[0]->getID()), took),
              VCGame::ADD_ORDER_REFUSED);
    EXPECT_EQ(e->getNumOrders(), 2);
    EXPECT_EQ(set->getNumOrders(), vrk::ge::OrderSet::MAX_ORDERS + 1);
    EXPECT_EQ(corp->getOutlay(), outlay - 500);
    EXPECT_FALSE(VCGame::isExecUsed(77));
    EXPECT_FALSE(VCGame::alreadyBuildingThere(3, 4));
    EXPECT_EQ(VCGame::mNewCompanyCount, 0);
    EXPECT_TRUE(markUndone);

    // No order at all: nothing is added, and what the attempt took goes back too.
    markUndone = false;
    corp->addToOutlay(300);
    EXPECT_EQ(game->addOrder(nullptr, OrderTakings{corp, 300, {}, {}, {[&] { markUndone = true; }}}),
              VCGame::ADD_ORDER_NOTHING);
    EXPECT_EQ(corp->getOutlay(), outlay - 500);
    EXPECT_TRUE(markUndone);
}

// Taking an order back from the turn summary leaves the round as it was before the order:
// the executive's order, the departments' marks, the outlay, the used executive, the planned
// company, the builder's marks, and its records.
TEST_F(GameScreen, RemovingAnOrderGivesBackAllItTook) {
    Executive* e = hire(0, 2, true);
    Company* target = companies[0];
    ASSERT_TRUE(target->addDept(0));
    vrk::ge::Dept* dept = target->getDeptAt(0);
    show();
    auto* corp = state().getCorp(0);
    const int32_t outlay = corp->getOutlay();

    // The builder's work, as the editor would hand it over.
    auto order = vrk::ge::OrderMaker::corporatePR(e->getID(), target->getID(), 10, dept->getID());
    corp->addToOutlay(300);
    VCGame::addUsedExec(55);
    VCGame::addNewCompanyLocation(6, 7);
    std::vector<std::string> undone;
    OrderTakings took{corp, 300, {55}, {{6, 7}},
                      {[&] { undone.push_back("first"); }, [&] { undone.push_back("second"); }}};
    auto record = std::make_shared<vrk::ge::HistoryObject>();
    ASSERT_TRUE(record->init(order));
    record->setDestCompID(target->getID());
    corp->addToExecSummary(record);
    target->notifyAddHistory(record);

    EXPECT_EQ(game->addOrder(order, took), VCGame::ADD_ORDER_NOTHING);
    EXPECT_TRUE(dept->isUsed());
    EXPECT_EQ(e->getNumOrders(), 1);

    game->removeOrder(record);
    EXPECT_EQ(game->getOrderSet()->getNumOrders(), 0);
    EXPECT_FALSE(dept->isUsed());
    EXPECT_EQ(e->getNumOrders(), 2);
    EXPECT_EQ(corp->getOutlay(), outlay);
    EXPECT_FALSE(VCGame::isExecUsed(55));
    EXPECT_FALSE(VCGame::alreadyBuildingThere(6, 7));
    EXPECT_EQ(VCGame::mNewCompanyCount, 0);
    EXPECT_EQ(undone, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(corp->getExecutiveSummary()->getSize(), 0);
    EXPECT_EQ(record->getStatus(), vrk::ge::HistoryObject::CANCELLED);

    // A second removal of the same record takes nothing more back.
    game->removeOrder(record);
    game->removeOrder(nullptr);
    EXPECT_EQ(corp->getOutlay(), outlay);
}

// Confirming settles the marks of the order being composed, cancelling drops them; a
// department an earlier order used stays used either way.
TEST_F(GameScreen, UndoBuildingsSettleOrRevert) {
    hire(0, 2, true);
    Company* c = companies[0];
    for (int32_t t : {0, 1, 2, 3}) ASSERT_TRUE(c->addDept(t));
    show();
    auto layer = std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(h.widget("COMPANY LAYER"));
    auto building = layer->addCompany(c);
    ASSERT_NE(building, nullptr);
    const auto states = [&] {
        std::vector<int32_t> s;
        for (int32_t i = 0; i < 4; ++i) s.push_back(building->getDeptState(i));
        return s;
    };
    for (bool revert : {true, false}) {
        SCOPED_TRACE(revert ? "cancel" : "confirm");
        building->setDeptState(0, 2);
        building->setDeptState(1, 1);
        building->setDeptState(2, 0);
        building->setDeptState(3, 0);
        building->setDownsizeDept(3, true);
        VCGame::addUndoBuilding(building);
        VCGame::addUndoBuilding(nullptr);  // logged and passed over
        VCGame::cleanupUndoBuildings(revert);
        EXPECT_EQ(states(), revert ? std::vector<int32_t>({2, 0, 0, 0}) : std::vector<int32_t>({2, 2, 0, 2}));
        EXPECT_TRUE(VCGame::mUndoBuildings.empty());
    }
}

// One human and five computer players: saving is offered once every computer player has
// submitted or left its seat empty.
TEST_F(SixSeatGameScreen, LoadAndSaveWaitForEveryComputerPlayer) {
    show();
    ASSERT_EQ(Mgr::getPlayerMgr()->getNumPlayers(), 6);
    Mgr::getSessionMgr()->putParameter("scenario", 0);
    game->resetSubmittedPlayers();
    EXPECT_TRUE(VCGame::mAllowLoadSave);  // scenario 0 before anyone submits
    game->setPlayerSubmitted(0);
    for (int32_t seat = 1; seat <= 4; ++seat) {
        game->setPlayerSubmitted(seat);
        EXPECT_FALSE(VCGame::mAllowLoadSave) << seat;
    }
    game->setPlayerSubmitted(5);
    EXPECT_TRUE(VCGame::mAllowLoadSave);

    game->resetSubmittedPlayers();
    Mgr::getPlayerMgr()->getPlayer(3)->mIsZombie = true;
    for (int32_t seat : {1, 2, 4}) game->setPlayerSubmitted(seat);
    EXPECT_FALSE(VCGame::mAllowLoadSave);
    game->setPlayerSubmitted(5);
    EXPECT_TRUE(VCGame::mAllowLoadSave);

    // Indices outside the seats change nothing.
    game->resetSubmittedPlayers();
    game->setPlayerSubmitted(-1);
    game->setPlayerSubmitted(6);
    for (int32_t seat = -1; seat <= 6; ++seat) EXPECT_FALSE(game->hasPlayerSubmitted(seat)) << seat;
}

// ---- Selection, layers and bottom-bar controls -------------------------------------------

// The executive button and ORDERS follow the company shown: a rival's executive is shown
// without ORDERS; one's own shows ORDERS, enabled only with orders left, in a phase that
// takes orders and before the round's submission.
TEST_F(GameScreen, SetExecShowsOrdersOnlyForOwnExecutivesWithOrdersLeft) {
    struct Case {
        const char* what;
        int32_t seat, ordersLeft, phase;
        bool submitted;
        bool shown, enabled;
    };
    const int32_t SUBMISSION = vrk::ge::QLZPhases::ORDER_SUBMISSION;
    const Case cases[] = {
        {"own, orders left", 0, 1, SUBMISSION, false, true, true},
        {"a rival's", 1, 2, SUBMISSION, false, false, false},
        {"own, no orders left", 0, 0, SUBMISSION, false, true, false},
        {"own, after the submission", 0, 1, SUBMISSION, true, true, false},
        {"own, no phase", 0, 1, vrk::ge::PhaseMgr::NO_PHASE, false, true, false},
        {"own, game over", 0, 1, vrk::ge::PhaseMgr::GAME_OVER, false, true, false},
    };
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Executive* e = hire(c.seat, c.ordersLeft, true);
        Mgr::getPhaseMgr()->setPhase(c.phase);
        game->setSubmittedThisTurn(c.submitted);
        game->setExec(companies.back());
        EXPECT_EQ(game->getNearestExecutive(), e);
        EXPECT_EQ(visible("ORDERS"), c.shown);
        EXPECT_EQ(enabled("ORDERS"), c.enabled);
        EXPECT_TRUE(visible("EXEC"));
        EXPECT_TRUE(h.widget("EXEC")->getParent()->getComponent("CORP REPORT")->getAttribute(VComponent::VISIBLE));
    }
    game->setExec(nullptr);
    EXPECT_EQ(game->getNearestExecutive(), nullptr);
    EXPECT_FALSE(visible("EXEC"));
    EXPECT_FALSE(visible("ORDERS"));
    EXPECT_FALSE(h.widget("EXEC")->getParent()->getComponent("CORP REPORT")->getAttribute(VComponent::VISIBLE));
}

// The right-hand buttons by selection mode; the corporation report's mode leaves them.
TEST_F(GameScreen, RightHandButtonsFollowTheSelectionMode) {
    show();
    const auto buttons = [&] {
        return std::vector<bool>{visible("HISTORY"), visible("CANCEL"), visible("CONFIRM")};
    };
    game->setSelectMode(VCGame::SELECT_ORDERS);
    EXPECT_EQ(buttons(), (std::vector<bool>{false, true, true}));
    game->setSelectMode(VCGame::SELECT_CORP_REPORT);
    EXPECT_EQ(buttons(), (std::vector<bool>{false, true, true}));
    game->setSelectMode(VCGame::SELECT_NORMAL);
    EXPECT_EQ(buttons(), (std::vector<bool>{true, false, false}));
    game->setSelectMode(VCGame::SELECT_EXECS);
    EXPECT_EQ(buttons(), (std::vector<bool>{false, true, true}));

    game->enableConfirm(true);
    EXPECT_TRUE(enabled("CONFIRM"));
    game->enableConfirm(false);
    EXPECT_FALSE(enabled("CONFIRM"));
    EXPECT_EQ(game->getConfirmButton(), h.widget("CONFIRM"));
}

// A click on a layer button changes the layer while the phase takes it; switchLayer moves
// the buttons' selection mark in any phase, and between rounds clears it.
TEST_F(GameScreen, LayerButtonsAndSwitchLayer) {
    show();
    auto layer = std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(h.widget("COMPANY LAYER"));
    // The layer buttons share one slot of the selected-object table.
    const int32_t slot = h.widget("LAYER 0")->getSelectedObjectIndex();
    const auto selected = [&](int32_t i) {
        return vrk::ge::gui::DisplayBuffer::getSelectedObject(slot) == h.widget("LAYER " + std::to_string(i));
    };
    Mgr::getPhaseMgr()->setPhase(vrk::ge::QLZPhases::ORDER_SUBMISSION);
    ASSERT_TRUE(h.click("LAYER 2"));
    EXPECT_EQ(game->getLayer(), GameScreenLink::LAYER_SEC);
    EXPECT_EQ(layer->getValue(), GameScreenLink::LAYER_SEC);

    Mgr::getPhaseMgr()->setPhase(vrk::ge::QLZPhases::ORDER_MODIFICATION);
    ASSERT_TRUE(h.click("LAYER 1"));
    EXPECT_EQ(game->getLayer(), GameScreenLink::LAYER_SEC) << "a phase without input ignores the buttons";

    game->switchLayer(GameScreenLink::LAYER_COMP);
    EXPECT_EQ(game->getLayer(), GameScreenLink::LAYER_COMP);
    EXPECT_TRUE(selected(3));
    EXPECT_FALSE(selected(1));

    game->switchLayer(GameScreenLink::LAYER_BETWEEN);
    EXPECT_EQ(game->getLayer(), GameScreenLink::LAYER_BETWEEN);
    for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(selected(i)) << i;
}

// The information panel shown: the old one closes, the executive button lights for the
// executive panel, and an unknown panel leaves none shown.
TEST_F(GameScreen, CurrentPanel) {
    show();
    game->setCurrentMFD("MFD BUILD INFO");
    EXPECT_TRUE(visible("MFD BUILD INFO"));
    game->setCurrentMFD("MFD EXEC");
    EXPECT_FALSE(visible("MFD BUILD INFO"));
    EXPECT_TRUE(visible("MFD EXEC"));
    EXPECT_TRUE(h.widget("EXEC")->getAttribute(VComponent::HIGHLIGHTED));
    game->setCurrentMFD("MFD EXEC");
    EXPECT_TRUE(visible("MFD EXEC"));
    game->setCurrentMFD("NO SUCH PANEL");
    EXPECT_EQ(game->getCurrentMFD(), nullptr);
    EXPECT_FALSE(visible("MFD EXEC"));
    EXPECT_FALSE(h.widget("EXEC")->getAttribute(VComponent::HIGHLIGHTED));
}

// The local player's companies go on the board one by one; the last announces the end of
// the placement once, to this machine, whatever the seat.
TEST_F(GameScreen, PlacingTheLastCompanyAnnouncesTheEndOnce) {
    screenstest::InputSpy spy;
    Mgr::getEventMgr()->addInputGameEventProcessor(&spy);
    auto& s = state();
    std::vector<Company*> mine;
    for (int32_t i = 0; i < 2; ++i) {
        mine.push_back(Mgr::getGameObjMgr()->getObjectAs<Company>(s.createCompany(0)));
        ASSERT_NE(mine.back(), nullptr);
    }
    show();
    Mgr::getPhaseMgr()->setPhase(vrk::ge::QLZPhases::INITIAL_PLACEMENT);
    game->setCompaniesToPlace(mine);
    EXPECT_EQ(game->getSelectedCompany(), mine[0]);
    EXPECT_FALSE(game->placeCompany(-1, 40)) << "off the board";
    EXPECT_EQ(game->getSelectedCompany(), mine[0]);
    ASSERT_TRUE(game->placeCompany(9, 8));
    EXPECT_EQ(game->getSelectedCompany(), mine[1]);
    EXPECT_TRUE(visible("MFD BUILD INFO"));
    ASSERT_TRUE(game->placeCompany(12, 10));
    EXPECT_EQ(game->getSelectedCompany(), nullptr);
    EXPECT_FALSE(game->placeCompany(14, 12)) << "nothing left to place";
    h.run(100);
    Mgr::getEventMgr()->removeInputGameEventProcessor(&spy);
    EXPECT_EQ(std::count(spy.ids.begin(), spy.ids.end(), vrk::ge::QLZRules::PLACEMENT_COMPLETE), 1);
    EXPECT_EQ(spy.internal, std::vector<bool>(spy.ids.size(), true));
    EXPECT_NE(std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(h.widget("COMPANY LAYER"))->getBuilding(mine[1]),
              nullptr);
}

// ---- Ticker ----------------------------------------------------------------------------------

namespace {

std::shared_ptr<Headline> news(int32_t kind, int32_t corp, int32_t tag = 0) {
    auto h = std::make_shared<Headline>(kind);
    h->mSrcCorpIdx = corp;
    h->mIntParam1 = tag;
    return h;
}

// The headlines as (kind, corporation, tag).
std::vector<std::vector<int32_t>> listed(const std::vector<std::shared_ptr<Headline>>& hs) {
    std::vector<std::vector<int32_t>> out;
    for (const auto& h : hs) out.push_back({h->mEventId, h->mSrcCorpIdx, h->mIntParam1});
    return out;
}

}  // namespace

// The round's news in ticker order: the outside forces (the highest index first), the local
// corporation's (seat 0 here), then the others by index, each group in arrival order; a
// death drops its corporation's latest promotion; a round without news says so.
TEST_F(GameScreen, HeadlinesAreFilteredAndOrdered) {
    using H = Headline;
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<Headline>> in;
        std::vector<std::vector<int32_t>> out;
    };
    const Case cases[] = {
        {"groups",
         {news(H::STOCK_UP, 3, 1), news(H::STOCK_UP, 0, 2), news(H::MAFIA_ATTACKS, 9, 3), news(H::STOCK_DOWN, 1, 4),
          news(H::JUSTICE_ATTACKS, 8, 5), news(H::PIRATE_ATTACKS, 10, 6), news(H::STOCK_DOWN, 0, 7),
          news(H::STOCK_UP, 1, 8)},
         {{H::PIRATE_ATTACKS, 10, 6}, {H::MAFIA_ATTACKS, 9, 3}, {H::JUSTICE_ATTACKS, 8, 5}, {H::STOCK_UP, 0, 2},
          {H::STOCK_DOWN, 0, 7}, {H::STOCK_DOWN, 1, 4}, {H::STOCK_UP, 1, 8}, {H::STOCK_UP, 3, 1}}},
        {"deaths and promotions",
         {news(H::EXEC_PROMOTED, 2, 1), news(H::EXEC_PROMOTED, 4, 2), news(H::EXEC_PROMOTED, 2, 3),
          news(H::EXEC_DEAD, 2, 4), news(H::EXEC_PROMOTED, 2, 5), news(H::EXEC_DEAD, 2, 6), news(H::EXEC_DEAD, 4, 7),
          news(H::EXEC_DEAD, 4, 8)},
         {{H::EXEC_PROMOTED, 2, 1}, {H::EXEC_DEAD, 2, 4}, {H::EXEC_DEAD, 2, 6}, {H::EXEC_DEAD, 4, 7},
          {H::EXEC_DEAD, 4, 8}}},
        {"an empty round", {}, {{H::NO_NEWS, 0, 0}}},
    };
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& h : c.in) game->addHeadline(h);
        game->sortAndFilterHeadlines();
        ASSERT_TRUE(game->getHeadlines().has_value());
        EXPECT_EQ(listed(*game->getHeadlines()), c.out);
        EXPECT_TRUE(game->getHeadlineVector().empty());
    }
}

// A deal's headline waits for the round boundary; the others go to the next ticker at once.
TEST_F(GameScreen, DealHeadlinesWaitForTheBoundary) {
    show();
    game->addHeadline(news(Headline::MAKE_DEAL, 1, 1));
    game->addHeadline(news(Headline::STOCK_UP, 1, 2));
    EXPECT_EQ(listed(game->getHeadlineVector()), (std::vector<std::vector<int32_t>>{{Headline::STOCK_UP, 1, 2}}));
    game->releaseDealHeadlines();
    EXPECT_EQ(listed(game->getHeadlineVector()),
              (std::vector<std::vector<int32_t>>{{Headline::STOCK_UP, 1, 2}, {Headline::MAKE_DEAL, 1, 1}}));
    EXPECT_TRUE(game->getDealCutVector().empty());
}

// The quotes: every player still in the game, but the sixth seat in scenario 2.
TEST_F(SixSeatGameScreen, TickerQuotesThePlayersInTheGame) {
    show();
    state().getCorp(2)->setStockPrice(42);
    EXPECT_EQ(game->createStockTicker(2), "[GRN 42]");
    auto* session = Mgr::getSessionMgr();
    session->putParameter("scenario", 0);
    EXPECT_EQ(VCGame::quotedPlayers(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    session->putParameter("scenario", 2);
    EXPECT_EQ(VCGame::quotedPlayers(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    Mgr::getPlayerMgr()->getPlayer(1)->mIsZombie = true;
    EXPECT_EQ(VCGame::quotedPlayers(), (std::vector<int32_t>{0, 2, 3, 4}));
    // The ticker rebuilds from them without a headline list yet, and with one.
    game->updateMarquee();
    game->sortAndFilterHeadlines();
    game->updateMarquee();
    h.run(100);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/game_frame_sweep_up.png"));
}

// The help line takes a text while tool tips are on, except during the initial placement.
TEST_F(GameScreen, HelpLine) {
    struct Case {
        bool toolTips;
        int32_t phase;
        bool shown;
    };
    const Case cases[] = {
        {true, vrk::ge::QLZPhases::ORDER_SUBMISSION, true},
        {false, vrk::ge::QLZPhases::ORDER_SUBMISSION, false},
        {true, vrk::ge::QLZPhases::INITIAL_PLACEMENT, false},
    };
    show();
    auto help = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(child("HELP"));
    ASSERT_NE(help, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.toolTips << " " << c.phase);
        help->setText(std::string("before"));
        Mgr::getSessionMgr()->putParameter("tool_tips", c.toolTips);
        Mgr::getPhaseMgr()->setPhase(c.phase);
        GameScreenLink::setHelp("after");
        EXPECT_EQ(help->getText().value_or(""), c.shown ? "after" : "before");
    }
}

// The legal, security and computer layer buttons light while their outside force is in the
// game; the corporate one never changes.
TEST_F(GameScreen, LayerButtonsShowTheActiveForces) {
    auto calamities = std::make_shared<vrk::ge::Calamities>();
    calamities->mMafia = true;
    vrk::ge::QLZStateProbe::calamities(state()) = calamities;
    show();
    auto* images = Mgr::getImageMgr();
    const auto shows = [&](const std::string& id, int32_t image) {
        return h.widget(id)->getViewable() == static_cast<vrk::ge::gui::Viewable*>(images->getImage(image));
    };
    using vrk::ge::id::ImageID;
    EXPECT_TRUE(shows("LAYER 0", ImageID::BUTTON_CORP));
    EXPECT_TRUE(shows("LAYER 1", ImageID::BUTTON_LEGAL));
    EXPECT_TRUE(shows("LAYER 2", ImageID::BUTTON_SECURITY_GB));
    EXPECT_TRUE(shows("LAYER 3", ImageID::BUTTON_COMPUTER));
    calamities->mMafia = false;
    calamities->mJusticeDept = true;
    calamities->mPiracy = true;
    game->checkLayerButtons();
    EXPECT_TRUE(shows("LAYER 1", ImageID::BUTTON_LEGAL_GB));
    EXPECT_TRUE(shows("LAYER 2", ImageID::BUTTON_SECURITY));
    EXPECT_TRUE(shows("LAYER 3", ImageID::BUTTON_COMPUTER_GB));
    h.run(100);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/game_frame_forces.png"));
}

// A square's sound is its owner's sting; an open square stops it; nothing plays while the
// orders screen is open or during the placement.
TEST_F(GameScreen, TileSounds) {
    show();
    auto& s = state();
    s.setSkin(0, 3);
    auto* c = Mgr::getGameObjMgr()->getObjectAs<Company>(s.createCompany(0));
    ASSERT_TRUE(s.placeCompany(0, 9, 8, c));
    ASSERT_TRUE(c->addDept(0));  // a product, whose reach owns the squares
    s.getMarket()->calcOwners();
    auto board = std::dynamic_pointer_cast<vrk::ge::gui::Board>(h.widget("BOARD"));
    board->initTiles();
    auto owned = board->getTile(9, 8);
    std::shared_ptr<vrk::ge::gui::BoardTile> open;
    for (int32_t x = 0; x < 20 && !open; ++x) {
        for (int32_t y = 0; y < 20 && !open; ++y) {
            if (auto t = board->getTile(x, y); t && t->getOwner() == -1) open = t;
        }
    }
    ASSERT_TRUE(owned && open);
    ASSERT_EQ(owned->getOwner(), 0);
    ASSERT_EQ(open->getOwner(), -1);
    vrk::ge::gui::Audible* sting = Mgr::getSoundMgr()->getSound(vrk::ge::id::IdIndex::skinSound(3, 4));
    Mgr::getPhaseMgr()->setPhase(vrk::ge::QLZPhases::ORDER_SUBMISSION);
    game->playTileSound(owned.get());
    EXPECT_EQ(game->getCurrentTileSound(), sting);
    game->playTileSound(open.get());
    EXPECT_EQ(game->getCurrentTileSound(), nullptr);
    VContainer::sendVisible(*h.widget("ORDERS SCREEN"), nullptr, true);
    game->playTileSound(owned.get());
    EXPECT_EQ(game->getCurrentTileSound(), nullptr);
    VContainer::sendVisible(*h.widget("ORDERS SCREEN"), nullptr, false);
    Mgr::getPhaseMgr()->setPhase(vrk::ge::QLZPhases::INITIAL_PLACEMENT);
    game->playTileSound(owned.get());
    EXPECT_EQ(game->getCurrentTileSound(), nullptr);
}

// Picking a building selects its company and executive; the bottom bar's HISTORY is open
// only for a company the local player can see into.
TEST_F(GameScreen, PickingABuildingOpensTheHistoryOfVisibleCompanies) {
    Executive* own = hire(0, 1, true);
    Executive* rival = hire(1, 2, true);
    companies[0]->setVisibleTo(0);
    show();
    auto layer = std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(h.widget("COMPANY LAYER"));
    for (auto [company, exec, open] : {std::tuple{companies[0], own, true}, std::tuple{companies[1], rival, false}}) {
        auto building = layer->addCompany(company);
        ASSERT_NE(building, nullptr);
        game->setSelectedBuilding(building);
        game->setCompanyAndExec(building, true);
        EXPECT_EQ(game->getSelectedCompany(), company);
        EXPECT_EQ(game->getNearestExecutive(), exec);
        EXPECT_EQ(enabled("HISTORY"), open);
    }
    game->setCompanyAndExec(nullptr, false);
    EXPECT_EQ(game->getSelectedCompany(), nullptr);
    EXPECT_FALSE(visible("EXEC"));
}

// A local player out of the game finds the deals button disabled at every show.
TEST_F(GameScreen, AnEliminatedPlayerCannotMakeDeals) {
    Mgr::getPlayerMgr()->getPlayer(0)->mIsZombie = true;
    show();
    EXPECT_FALSE(enabled("DIPLOMACY"));
    hide();
    h.widget("DIPLOMACY")->setAttribute(VComponent::ENABLED, true);
    show();
    EXPECT_FALSE(enabled("DIPLOMACY"));
}
