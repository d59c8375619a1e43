// The escape menu, the autosave dialog and the cheat dialog over the game screen: which
// entries each offers when, what their buttons do to the game, and how a failed save shows.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "InputSpy.h"
#include "platform/Streams.h"
#include "support/DialogRails.h"
#include "support/FileSizeLimit.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/VDialog.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/screens/DlgAutosave.h"
#include "vrk/ge/screens/LoadSaveGame.h"
#include "vrk/ge/screens/SavedGameHeader.h"

using namespace screenstest;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::event::UIEvent;
using vrk::ge::id::StringID;
using vrk::ge::screens::DlgAutosave;
using vrk::ge::screens::LoadSaveGame;
using vrk::ge::util::StrMgr;
namespace fs = std::filesystem;

namespace {

class InGameDialogs : public GameScreen {
protected:
    explicit InGameDialogs(std::vector<std::string> args = {}) : GameScreen(std::move(args)) {}
    void TearDown() override {
        VCGame::mAllowLoadSave = false;
        VCGame::mPlayBuildingTileSound = true;
        GameScreen::TearDown();
    }
    bool open(const std::string& id) { return h.widget(id)->getAttribute(VComponent::VISIBLE); }
    bool on(const std::string& id) { return h.widget(id)->getAttribute(VComponent::ENABLED); }
    // Escape as the player presses it, in that phase of the round.
    void escape(int32_t phase) {
        Mgr::getPhaseMgr()->setPhase(phase);
        h.key(SDLK_ESCAPE);
        h.frame();
    }
    std::shared_ptr<vrk::ge::gui::DialogMgr> dialogs() {
        return std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(h.widget("DIALOG MGR"));
    }
    // The dialog opened for the game screen, as the screen opens it.
    void openForGame(const std::string& id) {
        dialogs()->displayDialog(std::dynamic_pointer_cast<vrk::ge::gui::ProcessEventInterface>(game), id);
        h.frame();
    }
    // Typing into a text field of a dialog: a click on it, then the keys.
    void typeInto(const std::string& id, const std::string& text) {
        ASSERT_TRUE(h.click(id));
        h.type(text);
    }
    std::string text(const std::string& id) {
        return std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(h.widget(id))->getText().value_or("");
    }
};

// ---- Escape menu ---------------------------------------------------------------------------

// PREF during the rounds of a single-player game; SAVE and LOAD only while the game screen
// offers them: order submission, mAllowLoadSave, no overlay open.
TEST_F(InGameDialogs, EscapeMenuEntriesFollowThePhaseAndTheOffer) {
    struct Case {
        int32_t phase;
        bool allowLoadSave, overlay;
        bool pref, saveLoad;
    };
    const Case cases[] = {
        {QLZPhases::ORDER_SUBMISSION, true, false, true, true},
        {QLZPhases::ORDER_SUBMISSION, false, false, true, false},
        {QLZPhases::ORDER_SUBMISSION, true, true, true, false},
        {QLZPhases::TURN_PROCESSING, true, false, true, false},
        {QLZPhases::INITIAL_PLACEMENT, true, false, false, false},
    };
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        VCGame::mAllowLoadSave = c.allowLoadSave;
        VCGame::mPlayBuildingTileSound = !c.overlay;
        escape(c.phase);
        ASSERT_TRUE(open("ESCAPE MENU"));
        EXPECT_EQ(on("ESCAPE MENU:PREF"), c.pref);
        EXPECT_EQ(on("ESCAPE MENU:SAVE"), c.saveLoad);
        EXPECT_EQ(on("ESCAPE MENU:LOAD"), c.saveLoad);
        ASSERT_TRUE(h.click("ESCAPE MENU:CANCEL"));
        h.frame();
        EXPECT_FALSE(open("ESCAPE MENU"));
        EXPECT_EQ(h.visibleScreen(), "GAME") << "CANCEL changes nothing";
    }
}

// The menu over the main menu does not open; over the game it shows the version line.
TEST_F(InGameDialogs, EscapeMenuPicture) {
    h.key(SDLK_ESCAPE);
    h.frame();
    EXPECT_FALSE(open("ESCAPE MENU")) << "not over the main menu";
    show();
    VCGame::mAllowLoadSave = true;
    escape(QLZPhases::ORDER_SUBMISSION);
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/escape_menu.png"));
    EXPECT_TRUE(test::insideTheRails(dynamic_cast<vrk::ge::gui::VDialog&>(*h.widget("ESCAPE MENU"))));
}

// QUIT cancels the game on this machine only, then the display buffer returns to the main
// menu.
TEST_F(InGameDialogs, QuitCancelsTheGameLocallyAndReturnsToTheMainMenu) {
    InputSpy spy;
    Mgr::getEventMgr()->addInputGameEventProcessor(&spy);
    show();
    escape(QLZPhases::ORDER_SUBMISSION);
    ASSERT_TRUE(h.click("ESCAPE MENU:QUIT"));
    h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + 100);
    Mgr::getEventMgr()->removeInputGameEventProcessor(&spy);
    ASSERT_EQ(spy.ids, std::vector<int32_t>{QLZRules::CANCEL_GAME});
    EXPECT_TRUE(spy.internal[0]);
    EXPECT_FALSE(open("ESCAPE MENU"));
    EXPECT_EQ(h.visibleScreen(), "MAIN");
}

// PREF opens the options in the game screen's place; Escape there opens no second menu.
TEST_F(InGameDialogs, PrefOpensTheOptions) {
    show();
    escape(QLZPhases::ORDER_SUBMISSION);
    ASSERT_TRUE(h.click("ESCAPE MENU:PREF"));
    h.frame();
    EXPECT_EQ(h.visibleScreen(), "OPTIONS");
    escape(QLZPhases::ORDER_SUBMISSION);
    EXPECT_FALSE(open("ESCAPE MENU"));
    EXPECT_EQ(h.visibleScreen(), "OPTIONS");
}

// F2 and F3 open the load and save screen in the game screen's place, to save and to load,
// only while the game offers it; its CANCEL comes back to the game.
TEST_F(InGameDialogs, F2AndF3OpenTheLoadAndSaveScreenWhenOffered) {
    show();
    Mgr::getPhaseMgr()->setPhase(QLZPhases::ORDER_SUBMISSION);
    h.key(SDLK_F2);
    h.frame();
    EXPECT_EQ(h.visibleScreen(), "GAME") << "not offered before the computer seats submitted";
    VCGame::mAllowLoadSave = true;
    auto screen = std::dynamic_pointer_cast<LoadSaveGame>(h.widget("LOAD SAVE"));
    for (const auto& [key, loading] : {std::pair{SDLK_F2, false}, std::pair{SDLK_F3, true}}) {
        h.key(key);
        h.frame();
        ASSERT_EQ(h.visibleScreen(), "LOAD SAVE");
        EXPECT_EQ(screen->isLoadMode(), loading);
        h.key(SDLK_ESCAPE);
        h.frame();
        EXPECT_FALSE(open("ESCAPE MENU")) << "no game menu over the load and save screen";
        ASSERT_EQ(h.visibleScreen(), "LOAD SAVE");
        const auto cancel = screen->getComponent("CANCEL");
        h.click(cancel->getX() + cancel->getWidth() / 2, cancel->getY() + cancel->getHeight() / 2);
        h.frame();
        EXPECT_EQ(h.visibleScreen(), "GAME");
    }
}

class MultiplayerDialogs : public InGameDialogs {
protected:
    MultiplayerDialogs() : InGameDialogs({"-single_player", "false", "-name", "Ann"}) {}
};

TEST_F(MultiplayerDialogs, EscapeMenuOffersNothingButQuitAndCancel) {
    show();
    VCGame::mAllowLoadSave = true;
    escape(QLZPhases::ORDER_SUBMISSION);
    ASSERT_TRUE(open("ESCAPE MENU"));
    for (const char* id : {"ESCAPE MENU:PREF", "ESCAPE MENU:SAVE", "ESCAPE MENU:LOAD"}) EXPECT_FALSE(on(id)) << id;
}

// ---- Autosave ----------------------------------------------------------------------------------

class AutosaveDialogs : public InGameDialogs {
protected:
    AutosaveDialogs() : InGameDialogs({"-autosave", "true"}) {}
    std::shared_ptr<DlgAutosave> autosave() { return std::dynamic_pointer_cast<DlgAutosave>(h.widget("AUTO SAVE")); }
};

// The dialog opens at the start of the orders from the second round; OK writes the round's
// automatic save with its description and closes.
TEST_F(AutosaveDialogs, OpensFromTheSecondRoundAndSavesTheRound) {
    hire(0, 2, true);
    show();
    openRound(7);
    h.frame();
    ASSERT_TRUE(open("AUTO SAVE"));
    EXPECT_TRUE(test::insideTheRails(*autosave()));
    const std::string file = LoadSaveGame::getNextAutoSaveName(7);
    ASSERT_TRUE(h.click("AUTO SAVE:OK"));
    h.frame();
    EXPECT_FALSE(open("AUTO SAVE"));
    vrk::ge::screens::SavedGameHeader header;
    ASSERT_TRUE(LoadSaveGame::readHeader(file, header)) << file;
    EXPECT_EQ(header.description, "Autosave Round 7");
    EXPECT_EQ(header.round, 7);
}

TEST_F(AutosaveDialogs, NotInTheFirstRound) {
    show();
    openRound(1);
    h.frame();
    EXPECT_FALSE(open("AUTO SAVE"));
}

// CANCEL closes it without a save.
TEST_F(AutosaveDialogs, CancelSkipsTheSave) {
    show();
    openRound(2);
    h.frame();
    ASSERT_TRUE(open("AUTO SAVE"));
    ASSERT_TRUE(h.click("AUTO SAVE:CANCEL"));
    h.frame();
    EXPECT_FALSE(open("AUTO SAVE"));
    EXPECT_FALSE(fs::exists(LoadSaveGame::getNextAutoSaveName(2)));
}

// A save that fails says so and leaves the dialog open; an older file of the round is kept,
// and the message tells of a kept game only where there was one.
TEST_F(AutosaveDialogs, AFailedSaveIsShownAndKeepsTheOlderFile) {
    show();
    const std::vector<uint8_t> older = {1, 2, 3};
    for (const bool hadOne : {true, false}) {
        SCOPED_TRACE(hadOne ? "over an older file" : "into a new file");
        const int32_t round = hadOne ? 3 : 4;
        Mgr::getPhaseMgr()->setRound(round);
        const std::string file = LoadSaveGame::getNextAutoSaveName(round);
        if (hadOne) platform::writeFileReplacing(file, older.data(), older.size());
        openForGame("AUTO SAVE");
        {
            const test::FileSizeLimit full(0);
            ASSERT_TRUE(h.click("AUTO SAVE:OK"));
            h.frame();
        }
        EXPECT_TRUE(open("AUTO SAVE"));
        EXPECT_EQ(dialogs()->getOpenDialogCount(), 2) << "a message box over the dialog";
        const int32_t message = hadOne ? StringID::SAVE_FAILED : StringID::SAVE_FAILED_NOTHING_KEPT;
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{StrMgr::get(message).value_or("?")});
        if (hadOne) EXPECT_EQ(platform::readFile(file, 100), older);
        else EXPECT_FALSE(fs::exists(file));
    }
}

// The bar advances a tenth for every 5000 bytes written and starts over after ten steps.
TEST_F(AutosaveDialogs, ProgressWidths) {
    show();
    openForGame("AUTO SAVE");
    auto dialog = autosave();
    ASSERT_NE(dialog->getProgressBar(), nullptr);
    EXPECT_EQ(dialog->getProgressBar()->getWidth(), 0);
    for (const auto& [bytes, width] : std::vector<std::pair<int32_t, int32_t>>{
             {0, 30}, {4999, 30}, {5000, 60}, {49999, 300}, {50000, 30}}) {
        auto e = UIEvent::create(dialog.get(), UIEvent::NOTIFY_WRITE, bytes);
        dialog->processEventFromChild(*e);
        e->destroy();
        EXPECT_EQ(dialog->getProgressBar()->getWidth(), width) << bytes;
        EXPECT_EQ(dialog->getProgressBar()->getHeight(), 14);
    }
    h.snapshot("autosave");
}

TEST_F(MultiplayerDialogs, NoAutosaveInANetworkedGame) {
    Mgr::getSessionMgr()->putParameter("autosave", true);
    show();
    openRound(2);
    h.frame();
    EXPECT_FALSE(open("AUTO SAVE"));
}

// ---- Cheat -------------------------------------------------------------------------------------

// Outside the orders CASH, CP and LP are hidden and SET stores a session parameter of any key.
TEST_F(InGameDialogs, CheatOutsideTheOrdersSetsParametersOnly) {
    hire(0, 2, true);
    show();
    Mgr::getPhaseMgr()->setPhase(QLZPhases::TURN_PROCESSING);
    const int32_t cash = state().getCorp(0)->getCash();
    ASSERT_TRUE(game->openCheatDialog());
    h.frame();
    ASSERT_TRUE(open("CHEAT"));
    for (const char* id : {"CHEAT:CASH", "CHEAT:CP", "CHEAT:LP"}) EXPECT_FALSE(open(id)) << id;
    typeInto("CHEAT:CHEAT", "cash");
    typeInto("CHEAT:VALUE", "1200");
    ASSERT_TRUE(h.click("CHEAT:SET"));
    EXPECT_EQ(state().getCorp(0)->getCash(), cash);
    EXPECT_EQ(Mgr::getSessionMgr()->getParameterString("cash"), std::optional<std::string>("1200"));
    EXPECT_TRUE(open("CHEAT")) << "SET leaves the dialog open";
}

// During the orders SET with the key "cash" in any case takes a decimal amount of 0 or more;
// anything else changes nothing.
TEST_F(InGameDialogs, CheatSetCashTakesOnlyADecimalAmount) {
    show();
    Mgr::getPhaseMgr()->setPhase(QLZPhases::ORDER_SUBMISSION);
    state().getCorp(0)->setCash(700);
    ASSERT_TRUE(game->openCheatDialog());
    h.frame();
    for (const char* id : {"CHEAT:CASH", "CHEAT:CP", "CHEAT:LP"}) EXPECT_TRUE(open(id)) << id;
    typeInto("CHEAT:CHEAT", "Cash");
    for (const auto& [value, cash] : std::vector<std::pair<std::string, int32_t>>{
             {"1200", 1200}, {"-5", 1200}, {"12x", 1200}, {"0", 0}}) {
        auto field = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(h.widget("CHEAT:VALUE"));
        field->setText(std::string());
        typeInto("CHEAT:VALUE", value);
        ASSERT_TRUE(h.click("CHEAT:SET"));
        EXPECT_EQ(state().getCorp(0)->getCash(), cash) << value;
    }
    EXPECT_FALSE(Mgr::getSessionMgr()->hasParameter("Cash"));
}

// LP gives points to the player's own companies only, and closes the dialog; VIEW shows a
// parameter and leaves it open; CASH gives the corporation 50000.
TEST_F(InGameDialogs, CheatButtons) {
    hire(0, 2, true);
    hire(0, 2);
    companies[1]->setOwner(1);
    show();
    Mgr::getPhaseMgr()->setPhase(QLZPhases::ORDER_SUBMISSION);
    ASSERT_TRUE(game->openCheatDialog());
    h.frame();
    typeInto("CHEAT:CHEAT", "scenario");
    ASSERT_TRUE(h.click("CHEAT:VIEW"));
    EXPECT_EQ(text("CHEAT:VALUE"), std::to_string(Mgr::getSessionMgr()->getParameterInt("scenario")));
    EXPECT_TRUE(open("CHEAT"));
    h.snapshot("cheat");
    EXPECT_TRUE(test::insideTheRails(dynamic_cast<vrk::ge::gui::VDialog&>(*h.widget("CHEAT"))));
    ASSERT_TRUE(h.click("CHEAT:LP"));
    h.frame();
    EXPECT_FALSE(open("CHEAT"));
    EXPECT_EQ(companies[0]->getLegalPts(), 5000);
    EXPECT_NE(companies[1]->getLegalPts(), 5000) << "a company of the corporation that another player owns";

    ASSERT_TRUE(game->openCheatDialog());
    h.frame();
    ASSERT_TRUE(h.click("CHEAT:CASH"));
    EXPECT_EQ(state().getCorp(0)->getCash(), 50000);
    EXPECT_FALSE(open("CHEAT"));
}

// A cheat on one machine of a networked game would part the machines.
TEST_F(MultiplayerDialogs, NoCheatInANetworkedGame) {
    show();
    EXPECT_FALSE(game->openCheatDialog());
    h.frame();
    EXPECT_FALSE(open("CHEAT"));
}

}  // namespace
