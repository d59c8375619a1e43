#pragma once

// The game screen shown as the corporation set-up shows it, over a small world of the
// harness: the fixture of the game screen's tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/NameFit.h"
#include "support/ScreenHarness.h"
#include "support/WidgetTree.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/VContainer.h"
#include "vrk/ge/gui/VMessageBox.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace screenstest {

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
    // The round opens as the rules open it: its number, the orders phase and START_PHASE to
    // the screen (no time passes: the running game would move the phase on).
    void openRound(int32_t round) {
        Mgr::getPhaseMgr()->setRound(round);
        Mgr::getPhaseMgr()->setPhase(vrk::ge::QLZPhases::ORDER_SUBMISSION);
        auto e = vrk::ge::event::GameEvent::create(vrk::ge::event::GameEvent::START_PHASE,
                                                   vrk::ge::QLZPhases::ORDER_SUBMISSION);
        game->processEventFromParent(*e);
        e->destroy();
    }
    // The game screen's own widget of that ID where it has one (a bound child or one in its
    // tree): other screens have widgets of the same IDs (CANCEL, say).
    std::shared_ptr<VComponent> child(const std::string& id) {
        if (auto bound = game->boundChild(id)) return bound;
        if (auto own = inTree(*game, id)) return own;
        return h.widget(id);
    }
    static std::shared_ptr<VComponent> inTree(const VContainer& c, const std::string& id) { return test::widgetIn(c, id); }
    // The texts of the message boxes now open, closed by their OK buttons.
    std::vector<std::string> takeBoxes() {
        std::vector<std::string> texts;
        auto dialogs = std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(h.widget("DIALOG MGR"));
        for (const auto& c : dialogs->getComponents())
            if (auto* box = dynamic_cast<vrk::ge::gui::VMessageBox*>(c.get()))
                if (box->getAttribute(VComponent::VISIBLE)) texts.push_back(box->getTextArea()->getText().value_or(""));
        for (const std::string& t : texts) h.click(t + ":OK*");
        h.run(100);
        return texts;
    }
    bool visible(const std::string& id) { return child(id)->getAttribute(VComponent::VISIBLE); }
    bool enabled(const std::string& id) { return child(id)->getAttribute(VComponent::ENABLED); }

    // A registered executive heading a company of the seat's corporation.
    Executive* hire(int32_t seat, int32_t orders, bool hq = false) {
        auto* corp = state().getCorp(seat);
        auto* c = Mgr::getGameObjMgr()->getObjectAs<Company>(corp->addCompany());
        c->setOwner(seat);
        c->setCorp(corp);
        c->setHQ(hq);
        nodes.push_back(std::make_shared<vrk::ge::Node>());
        c->setNode(nodes.back().get());
        execs.push_back(std::make_shared<Executive>());
        Executive* e = execs.back().get();
        Mgr::getGameObjMgr()->addObject(e);
        c->addExecutive(e);
        while (e->getNumOrders() < orders) e->cancelOrder();
        while (e->getNumOrders() > orders) e->useOrder();
        companies.push_back(c);
        return e;
    }

    // The executive's name becomes the one given: the name comes from the "CEO" table by
    // portrait, which a table of that name stands in for while the name is made.
    static void giveName(Executive& e, const std::string& name) {
        using vrk::ge::util::StrMgr;
        const auto ceo = StrMgr::getTable("CEO");
        auto given = std::make_shared<vrk::ge::util::StrTbl>("CEO");
        for (int32_t i = 0; i <= e.getImageIdx(); ++i) given->add(i == e.getImageIdx() ? name : ceo->get(i));
        StrMgr::addTable("CEO", given);
        e.createName();
        StrMgr::addTable("CEO", ceo);
    }
    // The executive's name becomes 24 of the widest letters of the font (of the font id).
    static void giveWidestName(Executive& e, int32_t fontId) {
        giveName(e, test::widestName(Mgr::getFontMgr()->get(fontId), 24));
    }

    // The executives and nodes outlive the game, which the harness ends.
    std::vector<std::shared_ptr<Executive>> execs;
    std::vector<std::shared_ptr<vrk::ge::Node>> nodes;
    std::vector<Company*> companies;
    test::ScreenHarness h;
    std::shared_ptr<VCGame> game;
};

class MultiplayerGameScreen : public GameScreen {
protected:
    MultiplayerGameScreen() : GameScreen({"-single_player", "false", "-name", "Ann"}) {}
};

class SixSeatGameScreen : public GameScreen {
protected:
    SixSeatGameScreen() : GameScreen({"-number_of_players", "6", "-rest_are_ai", "true"}) {}
};

}  // namespace screenstest
