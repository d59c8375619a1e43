#pragma once

// A player's game driven from the main menu through the real screens, rules and computer
// seats: the fixture of the game walks.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "ShellScreenTest.h"
#include "platform/Streams.h"
#include "support/Golden.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/BoardLinks.h"
#include "vrk/ge/gui/BoardTile.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/VButton.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/screens/LoadSaveGame.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Dice.h"

namespace walktest {

using vrk::ge::Company;
using vrk::ge::Mgr;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::gui::GameScreenLink;
using vrk::ge::gui::VComponent;
using vrk::ge::screens::ScreenActions;
using vrk::ge::screens::VCGame;
using Bytes = std::vector<uint8_t>;

class GameWalkTest : public shelltest::ShellScreenTest {
protected:
    static constexpr int64_t SEED = 31;
    static constexpr int32_t TIMER_SECONDS = 5;
    // extra: further settings after the walk's own.
    explicit GameWalkTest(std::vector<std::string> extra = {})
        : shelltest::ShellScreenTest(withWalkSettings(std::move(extra))) {}
    static std::vector<std::string> withWalkSettings(std::vector<std::string> extra) {
        std::vector<std::string> args = {"-name", "Ann", "-timer_seconds", std::to_string(TIMER_SECONDS)};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // Passes until done, within the limit (fake milliseconds).
    void runUntil(const std::function<bool()>& done, int32_t limitMillis = 30000) {
        for (int32_t t = 0; t < limitMillis && !done(); t += 100) h.run(100);
    }
    static int32_t phase() { return Mgr::getPhaseMgr()->getCurrentPhase(); }
    static int32_t round() { return Mgr::getPhaseMgr()->getCurrentRound(); }
    static int32_t me() { return ScreenActions::myPlayerIndex(); }
    static std::vector<Company*> mine() { return ScreenActions::state().getCorp(me())->getCompanies(); }
    std::shared_ptr<VCGame> game() { return std::dynamic_pointer_cast<VCGame>(screen("GAME")); }
    std::shared_ptr<vrk::ge::gui::Board> board() {
        return std::dynamic_pointer_cast<vrk::ge::gui::Board>(game()->getComponent("BOARD"));
    }
    bool enabledOnGame(const std::string& id) {
        auto w = game()->getComponent(id);
        return w && w->getAttribute(VComponent::ENABLED);
    }
    // The events of the id that this machine's seat sent to the rules.
    int count(int32_t id) const { return spy.count(id, me()); }

    // The menu's scenario (unless the menu's START was chosen already), the executive
    // screen's defaults, a quick setting (the first unless another is named): the board
    // shows for the placement.
    void toPlacement(const std::string& quick = "QUICK 1") {
        Mgr::getGameMgr()->getDice()->setSeed(SEED);
        if (h.visibleScreen() == "MAIN") {
            choose("MAIN", "SCENARIO");
            choose("SCENARIO", "START");
        }
        runUntil([&] { return h.visibleScreen() == "EXECUTIVE SETUP"; });
        choose("EXECUTIVE SETUP", "PROCEED");
        runUntil([&] { return h.visibleScreen() == "CORPORATION SETUP"; });
        choose("CORPORATION SETUP", quick);
        choose("CORPORATION SETUP", "START");
        runUntil([&] { return h.visibleScreen() == "GAME"; });
    }
    // The first square, in board order, that takes a company of this seat.
    std::shared_ptr<vrk::ge::gui::BoardTile> freeSquare() {
        for (int32_t x = 0; x < 20; ++x)
            for (int32_t y = 0; y < 20; ++y)
                if (auto t = board()->getTile(x, y);
                    t && t->canPlace() && ScreenActions::state().getMarket()->canAddCompany(me(), x, y))
                    return t;
        return nullptr;
    }
    // The host starts the turn timer for the last seat still placing, as in a networked game.
    void startTurnTimer() {
        auto lock = h.root()->lockTree();
        auto e = vrk::ge::event::GameEvent::create(QLZRules::START_TIMER,
                                                   Mgr::getPlayerMgr()->getMyPlayer()->mUniversalName);
        e->setOutput();
        Mgr::getGameMgr()->processGameEvent(e);
        e->destroy();
    }
    // A control of the game screen whose ID ends in SUBMIT (the turn summary's, which the
    // resource file does not hold yet).
    void addSubmitControl() {
        auto submit = std::make_shared<vrk::ge::gui::VButton>();
        submit->init();
        submit->setID("EXEC SUMMARY:SUBMIT");
        submit->setSize(40, 20);
        submit->setLocalLocation(300, 200);
        auto lock = h.root()->lockTree();
        game()->add(submit);
    }
    // Places the selected company on the first free square by a click; the square.
    std::shared_ptr<vrk::ge::gui::BoardTile> placeByClick() {
        const auto square = freeSquare();
        if (!square) {
            ADD_FAILURE() << "no free square";
            return nullptr;
        }
        h.click(*square->getID());
        h.runPass();
        return square;
    }
    // The computer seats place theirs; the timer runs out for the rest of this seat's.
    void placeTheRestByTheTimer() {
        h.run(3000);
        startTurnTimer();
        runUntil([&] { return phase() != QLZPhases::INITIAL_PLACEMENT; });
    }
    void submitTheRound() {
        runUntil([&] { return phase() == QLZPhases::ORDER_SUBMISSION; });
        addSubmitControl();
        h.run(200);
        h.click("EXEC SUMMARY:SUBMIT");
        h.run(200);
    }
    void toTheNextRound() {
        const int32_t next = round() + 1;
        runUntil([&] { return round() == next && phase() == QLZPhases::ORDER_SUBMISSION; });
        h.run(200);
    }
    // The walk below without its looks: two companies placed by clicks, the rest by the
    // timer, the first round submitted, the second round open.
    void playToTheSecondRound() {
        toPlacement();
        placeByClick();
        placeByClick();
        placeTheRestByTheTimer();
        submitTheRound();
        toTheNextRound();
    }
    // The whole game saved through the load and save screen's writer, with the game screen.
    Bytes saveGame(const std::string& name) {
        const std::string file = h.folder().file(name);
        auto lock = h.root()->lockTree();
        EXPECT_TRUE(vrk::ge::screens::LoadSaveGame::save(file, vrk::ge::screens::LoadSaveGame::gameScreen(), nullptr, "walk"));
        return platform::readFile(file, Mgr::MAX_SAVED_GAME_BYTES);
    }
    // The game saved into the first slot of the save folder, which the menu's LOAD GAME lists.
    void saveToSlot() {
        const std::string file = (std::filesystem::path(vrk::ge::screens::LoadSaveGame::saveFolder()) / "save_00.sav").string();
        auto lock = h.root()->lockTree();
        EXPECT_TRUE(vrk::ge::screens::LoadSaveGame::save(file, vrk::ge::screens::LoadSaveGame::gameScreen(), nullptr, "walk"));
    }
    // Escape and the escape menu's QUIT: the main menu.
    void quitToTheMenu() {
        h.key(SDLK_ESCAPE);
        h.run(100);
        ASSERT_TRUE(h.click("ESCAPE MENU:QUIT"));
        h.run(300);
        ASSERT_EQ(h.visibleScreen(), "MAIN");
    }
    // The menu's LOAD GAME, the first slot, START.
    void loadFromTheMenu() {
        choose("MAIN", "LOAD GAME");
        ASSERT_EQ(h.visibleScreen(), "LOAD SAVE");
        const auto slot = h.widget("SLOT0");
        ASSERT_NE(slot, nullptr);
        h.click(slot->getX() + 10, slot->getY() + 5);
        h.run(100);
        choose("LOAD SAVE", "START");
        h.run(300);
    }
    // What the game screen's help line says.
    std::string helpLine() {
        const auto line = std::dynamic_pointer_cast<vrk::ge::gui::VTextComponent>(game()->getComponent("HELP"));
        return line ? line->getText().value_or("") : "<no help line>";
    }
    bool loadGame(const std::string& name) {
        auto lock = h.root()->lockTree();
        return vrk::ge::screens::LoadSaveGame::load(h.folder().file(name), vrk::ge::screens::LoadSaveGame::gameScreen(), nullptr);
    }
    // The running world as the registry writes it.
    static Bytes world() {
        vrk::ge::io::UnsyncByteArrayOutputStream sink;
        vrk::ge::io::VRKDataOutputStream out(sink);
        EXPECT_TRUE(Mgr::saveGameState(out));
        return sink.toByteArray();
    }
    Bytes share() {
        vrk::ge::io::UnsyncByteArrayOutputStream sink;
        vrk::ge::io::VRKDataOutputStream out(sink);
        auto lock = h.root()->lockTree();
        EXPECT_TRUE(game()->saveGameState(out));
        return sink.toByteArray();
    }
    bool loadShare(const Bytes& bytes) {
        vrk::ge::io::UnsyncByteArrayInputStream source(bytes);
        vrk::ge::io::VRKDataInputStream in(source);
        auto lock = h.root()->lockTree();
        return game()->loadGameState(in);
    }
};

}  // namespace walktest
