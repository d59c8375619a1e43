// A player's game from the corporation set-up to the second round: companies placed by
// clicks and by the turn timer, the round's orders submitted, the round boundary and the
// next round's start, all through the game's own screens, rules and computer seats; and
// games saved, loaded, quit and started again from the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "GameWalkFixture.h"
#include "vrk/ge/gui/Building.h"
#include "vrk/ge/gui/MFD.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/id/StringID.h"
#include "vrk/ge/util/StrMgr.h"

namespace {

using walktest::GameWalkTest;
using walktest::Bytes;
using vrk::ge::Company;
using vrk::ge::Mgr;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::gui::GameScreenLink;
using vrk::ge::screens::ScreenActions;

TEST_F(GameWalkTest, FromTheSetUpThroughPlacementSubmitAndTheBoundaryToTheNextRound) {
    toPlacement();
    ASSERT_EQ(h.visibleScreen(), "GAME");
    ASSERT_EQ(phase(), QLZPhases::INITIAL_PLACEMENT);
    const std::vector<Company*> companies = mine();
    ASSERT_EQ(companies.size(), 3u);
    // The screen, shown by the set-up after it heard the placement's start, selects the
    // first company and marks the squares it may take.
    ASSERT_EQ(game()->getSelectedCompany(), companies[0]);

    // Two companies placed by clicks on free squares, each selecting the next.
    for (size_t i = 0; i < 2; ++i) {
        const auto square = placeByClick();
        ASSERT_NE(square, nullptr);
        EXPECT_EQ(companies[i]->getX(), square->getMapX()) << i;
        EXPECT_EQ(companies[i]->getY(), square->getMapY()) << i;
        EXPECT_EQ(game()->getSelectedCompany(), companies[i + 1]);
    }
    EXPECT_EQ(count(QLZRules::PLACEMENT_COMPLETE), 0);

    // The computer seats place theirs; the timer places the last company when it runs out.
    h.run(3000);
    startTurnTimer();
    h.run(TIMER_SECONDS * 1000 - 1000);
    EXPECT_EQ(companies[2]->getNode(), nullptr) << "placed before the time ran out";
    runUntil([&] { return phase() != QLZPhases::INITIAL_PLACEMENT; });
    EXPECT_NE(companies[2]->getNode(), nullptr);
    EXPECT_EQ(game()->getSelectedCompany(), nullptr);
    EXPECT_EQ(count(QLZRules::PLACEMENT_COMPLETE), 1);
    auto layer = std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(game()->getComponent("COMPANY LAYER"));
    for (Company* c : companies) EXPECT_NE(layer->getBuilding(c), nullptr) << c->getID();

    // The first round's orders: the order set is the game state's own, empty; SUBMIT sends it
    // and the rules mark the seat.
    runUntil([&] { return phase() == QLZPhases::ORDER_SUBMISSION; });
    ASSERT_EQ(phase(), QLZPhases::ORDER_SUBMISSION);
    ASSERT_EQ(round(), 1);
    EXPECT_EQ(game()->getOrderSet(), ScreenActions::state().getOrderSet(me()));
    EXPECT_EQ(game()->getOrderSet()->getNumOrders(), 0);
    EXPECT_TRUE(enabledOnGame("SUMMARY"));
    EXPECT_FALSE(game()->hasPlayerSubmitted(me()));
    submitTheRound();
    EXPECT_EQ(count(QLZRules::SUBMIT_ORDERS), 1);
    EXPECT_TRUE(game()->hasPlayerSubmitted(me()));

    // The computer seats submit, the round is resolved, and its boundary puts the board
    // between layers; the next round's start opens the round again.
    runUntil([&] { return game()->getLayer() == GameScreenLink::LAYER_BETWEEN || round() > 1; });
    EXPECT_EQ(game()->getLayer(), GameScreenLink::LAYER_BETWEEN);
    toTheNextRound();
    ASSERT_EQ(round(), 2);
    ASSERT_EQ(phase(), QLZPhases::ORDER_SUBMISSION);
    for (int32_t seat = 0; seat < 6; ++seat) EXPECT_FALSE(game()->hasPlayerSubmitted(seat)) << seat;
    EXPECT_TRUE(game()->getHeadlines().has_value());
    EXPECT_EQ(game()->getOrderSet(), ScreenActions::state().getOrderSet(me()));
    EXPECT_TRUE(enabledOnGame("DIPLOMACY"));
    EXPECT_EQ(count(QLZRules::SUBMIT_ORDERS), 1) << "no second submission of the first round";

    // The screen's share of the game, saved between layers, read and written again: the
    // same bytes.
    ASSERT_EQ(game()->getLayer(), GameScreenLink::LAYER_BETWEEN);
    const Bytes saved = share();
    EXPECT_EQ(game()->getLayer(), GameScreenLink::LAYER_CORP);
    ASSERT_TRUE(loadShare(saved));
    EXPECT_EQ(share(), saved);
}

// The rules end the placement in their tick, and the screens hear of it at the event
// manager's next dispatch: a pulse of the player's headquarters that falls due between the
// two finds the board it pulses on and writes no error line.
TEST_F(GameWalkTest, TheHeadquartersPulsesOnItsBoardAsSoonAsThePlacementEnds) {
    toPlacement();
    placeByClick();
    placeByClick();
    h.run(3000);
    startTurnTimer();
    for (int32_t t = 0; t < 30000 && phase() == QLZPhases::INITIAL_PLACEMENT; t += test::ScreenHarness::PASS_MILLIS)
        h.runPass();
    ASSERT_NE(phase(), QLZPhases::INITIAL_PLACEMENT);
    const std::vector<Company*> companies = mine();
    const auto hq = std::find_if(companies.begin(), companies.end(), [](const Company* c) { return c->isHQ(); });
    ASSERT_NE(hq, companies.end());
    auto layer = std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(game()->getComponent("COMPANY LAYER"));
    const auto building = layer->getBuilding(*hq);
    ASSERT_TRUE(building && building->isMyHQ());

    testing::internal::CaptureStderr();
    building->animate(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(vrk::ge::gui::Building::getBoard(), board().get());
    EXPECT_EQ(board()->getTile((*hq)->getX(), (*hq)->getY())->getSequence(), vrk::ge::gui::BoardTile::OUTGOING);
}

// The whole game saved through the load and save screen with the game screen's share loads
// back into both and saves the same bytes; a file whose share names a company the saved
// world lacks is refused before the running world or the screen take anything.
TEST_F(GameWalkTest, ASavedGameLoadsIntoTheGameScreenWholeOrNotAtAll) {
    playToTheSecondRound();
    ASSERT_EQ(round(), 2);
    const Bytes file = saveGame("walk.sav");
    ASSERT_TRUE(loadGame("walk.sav"));
    EXPECT_EQ(saveGame("again.sav"), file);

    // The share inside the file: its first building's company id made one of nobody.
    const Bytes block = share();
    const auto at = std::search(file.begin(), file.end(), block.begin(), block.end());
    ASSERT_NE(at, file.end());
    const size_t first = static_cast<size_t>(at - file.begin()) + 4;  // after the building count
    const size_t idLength = size_t{file[first + 12]} << 8 | file[first + 13];
    const size_t company = first + 12 + 2 + idLength + 2 + 4;  // after the ID, state and image
    Bytes bad = file;
    for (size_t i = 0; i < 4; ++i) bad[company + i] = i == 0 ? 0x7F : 0xFF;
    platform::writeFileReplacing(h.folder().file("bad.sav"), bad.data(), bad.size());
    const Bytes worldBefore = world();
    const Bytes shareBefore = share();
    EXPECT_FALSE(loadGame("bad.sav"));
    EXPECT_EQ(world(), worldBefore);
    EXPECT_EQ(share(), shareBefore);
}

// The same seed and clicks play the same game: the saved files of two walks in fresh
// programs are the same bytes.
TEST(GameWalkDeterminismTest, TheSameSeedAndClicksSaveTheSameGame) {
    std::vector<Bytes> files;
    for (int run = 0; run < 2; ++run) {
        struct Walk : GameWalkTest {
            void TestBody() override {}
            Bytes walk() {
                SetUp();
                playToTheSecondRound();
                EXPECT_EQ(round(), 2);
                Bytes saved = saveGame("walk.sav");
                TearDown();
                return saved;
            }
        };
        Walk w;
        files.push_back(w.walk());
    }
    ASSERT_FALSE(files[0].empty());
    EXPECT_EQ(files[0], files[1]);
}

// The tutorial's saved game, as the build writes it, loads into the game screen: a game set
// up from the built-in scenario, standing at the first round's orders of the player, whose
// corporations have names of their own and whose companies and startups stand on the
// board, each with its building.
TEST_F(GameWalkTest, TheTutorialLoadsIntoTheGameScreen) {
    std::filesystem::create_directories(h.folder().file("tutorial"));
    std::filesystem::copy_file(test::buildPath("tutorial/tutorial.sav"),
                               vrk::ge::screens::LoadSaveGame::tutorialFile());
    choose("MAIN", "TUTORIAL");
    ASSERT_TRUE(h.click("TUT:OK"));
    h.run(200);
    ASSERT_EQ(h.visibleScreen(), "GAME");
    h.snapshot("tutorial");
    EXPECT_EQ(round(), 1);
    EXPECT_EQ(phase(), QLZPhases::ORDER_SUBMISSION);
    EXPECT_FALSE(Mgr::getPlayerMgr()->isAI(me()));
    EXPECT_TRUE(Mgr::getPhaseMgr()->isPlayerActive(me()));
    const auto layer = std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(game()->getComponent("COMPANY LAYER"));
    ASSERT_NE(layer, nullptr);
    std::vector<std::string> names;
    for (int32_t seat = 0; seat < Mgr::getPlayerMgr()->getNumPlayers(); ++seat) {
        const vrk::ge::Corporation* corp = ScreenActions::state().getCorp(seat);
        ASSERT_NE(corp, nullptr) << seat;
        if (corp->isEvilSoft() || !Mgr::getPlayerMgr()->isStillInGame(seat)) continue;
        EXPECT_FALSE(corp->getName().empty() || corp->getName().front() == '[') << corp->getName();
        EXPECT_EQ(std::count(names.begin(), names.end(), corp->getName()), 0) << corp->getName();
        names.push_back(corp->getName());
        EXPECT_FALSE(corp->getCompanies().empty()) << seat;
        for (Company* c : corp->getCompanies()) {
            EXPECT_NE(c->getNode(), nullptr) << seat;
            EXPECT_NE(layer->getBuilding(c), nullptr) << seat;
        }
    }
    EXPECT_GE(names.size(), 2u);
    for (Company* startup : ScreenActions::state().getStartups()) {
        const vrk::ge::Tile* tile = ScreenActions::state().getMarket()->getTile(startup->getX(), startup->getY());
        if (tile && tile->getCompany() == startup) EXPECT_NE(layer->getBuilding(startup), nullptr) << startup->getID();
    }
}

// A game loaded from the main menu and left through the escape menu, then a new game
// started from the menu: nothing of the loaded game stays selected, nor does a building kept
// from it name its company, once the menu starts the new one, which runs into its
// placement. Left there for a load, the game screen shows the loaded game alone: the help
// line has lost the placement's instruction, and the building panel's rows name the
// departments of the loaded company, not those of the game before.
TEST_F(GameWalkTest, ALoadedGameQuitForANewOneAndBackLeavesNothingBehind) {
    playToTheSecondRound();
    saveToSlot();
    quitToTheMenu();
    loadFromTheMenu();
    ASSERT_EQ(h.visibleScreen(), "GAME");
    ASSERT_EQ(round(), 2);
    ASSERT_NE(game()->getSelectedCompany(), nullptr);
    const auto building = game()->getSelectedBuilding();
    ASSERT_NE(building, nullptr);
    h.run(1000);
    quitToTheMenu();

    choose("MAIN", "SCENARIO");
    choose("SCENARIO", "START");
    EXPECT_EQ(game()->getSelectedCompany(), nullptr);
    EXPECT_EQ(game()->getNearestExecutive(), nullptr);
    EXPECT_EQ(building->getCompany(), nullptr);
    toPlacement("QUICK 2");
    ASSERT_EQ(h.visibleScreen(), "GAME");
    h.run(5000);
    EXPECT_EQ(phase(), QLZPhases::INITIAL_PLACEMENT);
    EXPECT_EQ(game()->getSelectedCompany(), mine().front());
    ASSERT_FALSE(helpLine().empty());
    quitToTheMenu();

    loadFromTheMenu();
    ASSERT_EQ(h.visibleScreen(), "GAME");
    h.frame();
    h.snapshot("loaded");
    EXPECT_EQ(helpLine(), "");
    const Company* shown = game()->getSelectedCompany();
    ASSERT_NE(shown, nullptr);
    const auto panel = game()->getCurrentMFD();
    ASSERT_NE(panel, nullptr);
    int32_t rows = 0;
    for (int32_t i = 0; i < 7; ++i) {
        const auto line = panel->getComponent("LINE " + std::to_string(i));
        const std::string help = line ? line->getHelpText().value_or("") : "";
        for (int32_t kind = 0; kind < 9; ++kind) {
            if (help != vrk::ge::util::StrMgr::get(vrk::ge::id::StringID::HELP_DEPT_PRODUCT + kind).value_or("")) continue;
            EXPECT_GT(shown->getNumDepts(kind), 0) << "row " << i << " names a department of kind " << kind;
            ++rows;
        }
    }
    EXPECT_GT(rows, 0);
}

}  // namespace
