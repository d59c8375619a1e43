// What the player does on the game screen: clicks on its buttons, buildings and squares,
// the help line, the keys, and the submission of the round's orders.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "support/DialogRails.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "InputSpy.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/VDialog.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/StrMgr.h"

using namespace screenstest;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::event::UIEvent;

namespace {

class GameInput : public GameScreen {
protected:
    explicit GameInput(std::vector<std::string> args = {}) : GameScreen(std::move(args)) {}
    void SetUp() override {
        GameScreen::SetUp();
        Mgr::getSessionMgr()->putParameter("tool_tips", true);
    }
    std::string helpLine() {
        return std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(child("HELP"))->getText().value_or("");
    }
    static std::string text(int32_t id) { return vrk::ge::util::StrMgr::get(id).value_or("?"); }
    std::shared_ptr<vrk::ge::gui::DialogMgr> dialogs() {
        return std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(h.widget("DIALOG MGR"));
    }
    void selectFrom(const std::string& id) { fromChild(id, UIEvent::COMPONENT_SELECT); }
    void fromChild(const std::string& id, int32_t eventId) {
        auto own = inTree(*game, id);  // the bottom bar's button before the screen of its name
        auto e = UIEvent::create((own ? own : h.widget(id)).get(), eventId);
        game->processEventFromChild(*e);
        e->destroy();
    }
    // The screen's own child of that ID (the bottom bar has buttons named as some screens).
    bool shown(const std::string& id) { return game->boundChild(id)->getAttribute(VComponent::VISIBLE); }
    // The key in that phase (the running game moves the phase on between passes).
    void keyIn(int32_t p, int32_t key, uint16_t modifiers = 0) {
        phase(p);
        h.key(key, modifiers);
    }
    void phase(int32_t p) { Mgr::getPhaseMgr()->setPhase(p); }
};

class MultiplayerGameInput : public GameInput {
protected:
    MultiplayerGameInput() : GameInput({"-single_player", "false", "-name", "Ann"}) {}
};

}  // namespace

// Pointing at a button puts its help on the line, except during the placement.
TEST_F(GameInput, MouseOverHelp) {
    show();
    phase(QLZPhases::ORDER_SUBMISSION);
    struct Case {
        const char* id;
        int32_t text;
    };
    for (const Case& c : {Case{"LAYER 0", vrk::ge::id::StringID::HELP_CORP_LAYER},
                          Case{"LAYER 1", vrk::ge::id::StringID::HELP_LEGAL_LAYER},
                          Case{"DIPLOMACY", vrk::ge::id::StringID::HELP_DEAL},
                          Case{"SUMMARY", vrk::ge::id::StringID::HELP_PROCEED}}) {
        fromChild(c.id, UIEvent::MOUSE_OVER);
        EXPECT_EQ(helpLine(), text(c.text)) << c.id;
    }
    fromChild("SUMMARY", UIEvent::MOUSE_OFF);
    EXPECT_EQ(helpLine(), "");
    phase(QLZPhases::INITIAL_PLACEMENT);
    fromChild("SUMMARY", UIEvent::MOUSE_OVER);
    EXPECT_EQ(helpLine(), "");
}

// The editor hears CANCEL only while orders or executives are picked (an editor without a
// builder ignores CONFIRM); a hidden screen takes no clicks; the order and report buttons
// do nothing while placing.
TEST_F(GameInput, ForwardingAndHiddenScreen) {
    show();
    phase(QLZPhases::ORDER_SUBMISSION);
    VContainer::sendVisible(*game->boundChild("SINGLE ORDER"), nullptr, true);
    dialogs()->turnOffAllDialogs();  // no builder for no order: the editor said so
    game->setSelectMode(VCGame::SELECT_NORMAL);
    selectFrom("CANCEL");
    EXPECT_TRUE(shown("SINGLE ORDER"));
    game->setSelectMode(VCGame::SELECT_ORDERS);
    selectFrom("CONFIRM");
    EXPECT_TRUE(shown("SINGLE ORDER"));
    selectFrom("CANCEL");
    EXPECT_FALSE(shown("SINGLE ORDER"));
    EXPECT_TRUE(shown("ORDERS SCREEN")) << "the cancelled order's executive picks again";
    VContainer::sendVisible(*game->boundChild("ORDERS SCREEN"), nullptr, false);

    phase(QLZPhases::INITIAL_PLACEMENT);
    game->setSelectMode(VCGame::SELECT_NORMAL);
    selectFrom("CORP REPORT");
    selectFrom("ORDERS");
    EXPECT_EQ(game->getSelectMode(), VCGame::SELECT_NORMAL);
    EXPECT_FALSE(shown("ORDERS SCREEN"));

    phase(QLZPhases::ORDER_SUBMISSION);
    // The phase starts reach the set-up screens first, whose placement start shows the game.
    h.run(50);
    hide();
    selectFrom("CORP REPORT");
    selectFrom("CHAT BUTTON");
    EXPECT_EQ(game->getSelectMode(), VCGame::SELECT_NORMAL);
    EXPECT_FALSE(shown("CORP REPORT") || shown("CHAT"));
    show();
    phase(QLZPhases::ORDER_SUBMISSION);
    // Without a company selected there is no corporation to report on.
    selectFrom("CORP REPORT");
    EXPECT_FALSE(shown("CORP REPORT"));
    hire(0, 1, true);
    auto building = std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(game->boundChild("COMPANY LAYER"))
                        ->addCompany(companies.back());
    game->setSelectedBuilding(building);
    game->setCompanyAndExec(building, false);
    selectFrom("CORP REPORT");
    EXPECT_EQ(game->getSelectMode(), VCGame::SELECT_CORP_REPORT);
    EXPECT_TRUE(shown("CORP REPORT"));
    selectFrom("DIPLOMACY");
    EXPECT_TRUE(shown("DEAL LIST"));
    EXPECT_FALSE(shown("CORP REPORT"));
    EXPECT_EQ(game->getSelectMode(), VCGame::SELECT_NORMAL);
}

// A square that refuses the company says so and keeps the company selected; a lit one
// places it and selects the next.
TEST_F(GameInput, PlacementClicks) {
    auto& s = state();
    for (int32_t i = 0; i < 2; ++i) ASSERT_GE(s.createCompany(0), 0);
    std::vector<Company*> mine = s.getCorp(0)->getCompanies();
    vrk::ge::QLZState::PlacementBytes grid{};
    grid[9][8] = static_cast<int8_t>(s.getCorp(0)->getPositionNum());
    s.setFullPlacementInfo(grid);
    show();
    auto board = std::dynamic_pointer_cast<vrk::ge::gui::Board>(h.widget("BOARD"));
    board->initTiles();
    phase(QLZPhases::INITIAL_PLACEMENT);
    auto e = vrk::ge::event::GameEvent::create(vrk::ge::event::GameEvent::START_PHASE, QLZPhases::INITIAL_PLACEMENT);
    game->processEventFromParent(*e);
    e->destroy();
    ASSERT_EQ(game->getSelectedCompany(), mine[0]);

    std::string refusing;
    for (int32_t x = 0; x < 20 && refusing.empty(); ++x) {
        for (int32_t y = 0; y < 20 && refusing.empty(); ++y) {
            if (auto t = board->getTile(x, y); t && !t->canPlace()) refusing = *t->getID();
        }
    }
    ASSERT_TRUE(h.click(refusing));
    EXPECT_EQ(game->getSelectedCompany(), mine[0]);
    EXPECT_EQ(dialogs()->getOpenDialogCount(), 1);
    dialogs()->turnOffAllDialogs();
    ASSERT_TRUE(h.click(*board->getTile(9, 8)->getID()));
    EXPECT_EQ(game->getSelectedCompany(), mine[1]);
    EXPECT_EQ(dialogs()->getOpenDialogCount(), 0);
}

// The keys act only while the round takes input: F1 opens the help, its text and its Close
// button (as drawn, at its picture's size) clear of the frame's rails and corner plates.
TEST_F(GameInput, KeysOnlyInTheRound) {
    show();
    for (int32_t p : {QLZPhases::INITIAL_PLACEMENT, QLZPhases::ORDER_MODIFICATION}) {
        keyIn(p, SDLK_F1);
        EXPECT_EQ(dialogs()->getOpenDialogCount(), 0) << p;
    }
    keyIn(QLZPhases::TURN_PROCESSING, SDLK_c, KMOD_LALT);
    EXPECT_FALSE(shown("CHAT")) << "no chat in a single-player game";
    keyIn(QLZPhases::TURN_PROCESSING, SDLK_F1);
    EXPECT_TRUE(visible("HELP DIALOG"));
    // The whole help, not its first word.
    const auto help = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(h.widget("HELP DIALOG:TEXT"));
    ASSERT_NE(help, nullptr);
    EXPECT_NE(help->getText().value_or("").find("Alt+C"), std::string::npos) << help->getText().value_or("");
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/help_dialog.png", *h.widget("HELP DIALOG")));
    EXPECT_TRUE(test::insideTheRails(dynamic_cast<vrk::ge::gui::VDialog&>(*h.widget("HELP DIALOG"))));
    ASSERT_TRUE(h.click("HELP DIALOG:CLOSE*"));
    h.run(50);
    EXPECT_FALSE(visible("HELP DIALOG"));
}

// Alt+C opens and closes the chat of a network game, also while the open chat takes the
// keys first (this machine has no seat here); its button toggles it too; F4 does nothing
// there.
TEST_F(MultiplayerGameInput, AltCTogglesTheChat) {
    show();
    ASSERT_LT(Mgr::getPlayerMgr()->getMyPlayerIndex(), 0);
    keyIn(QLZPhases::ORDER_SUBMISSION, SDLK_c, KMOD_LALT);
    EXPECT_TRUE(shown("CHAT"));
    keyIn(QLZPhases::ORDER_SUBMISSION, SDLK_c, KMOD_LALT);
    EXPECT_FALSE(shown("CHAT"));
    selectFrom("CHAT BUTTON");
    EXPECT_TRUE(shown("CHAT"));
    selectFrom("CHAT BUTTON");
    EXPECT_FALSE(shown("CHAT"));
    keyIn(QLZPhases::ORDER_SUBMISSION, SDLK_F4);
    EXPECT_EQ(h.visibleScreen(), "GAME") << "no options in a network game";
}

// A control whose ID ends in SUBMIT sends the order set to this machine's rules, hides the
// timer and closes the order panels; the deals button then does nothing.
TEST_F(GameInput, SubmitSendsTheOrderSet) {
    screenstest::InputSpy spy;
    Mgr::getEventMgr()->addInputGameEventProcessor(&spy);
    show();
    phase(QLZPhases::ORDER_SUBMISSION);
    auto submit = std::make_shared<vrk::ge::gui::VButton>();
    submit->init();
    submit->setID("EXEC SUMMARY:SUBMIT");
    submit->setSize(40, 20);
    submit->setLocalLocation(300, 200);
    game->add(submit);
    VContainer::sendVisible(*h.widget("ORDERS SCREEN"), nullptr, true);
    ASSERT_TRUE(h.click("EXEC SUMMARY:SUBMIT"));
    EXPECT_FALSE(shown("ORDERS SCREEN"));
    EXPECT_FALSE(enabled("ORDERS"));
    EXPECT_TRUE(visible("ORDERS"));
    selectFrom("DIPLOMACY");
    EXPECT_FALSE(shown("DEAL LIST"));
    h.run(100);
    Mgr::getEventMgr()->removeInputGameEventProcessor(&spy);
    EXPECT_EQ(std::count(spy.ids.begin(), spy.ids.end(), QLZRules::SUBMIT_ORDERS), 1);
}
