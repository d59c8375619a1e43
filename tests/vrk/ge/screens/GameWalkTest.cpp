// A player's game from the corporation set-up to the second round: companies placed by
// clicks and by the turn timer, the round's orders submitted, the round boundary and the
// next round's start, all through the game's own screens, rules and computer seats.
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
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/screens/LoadSaveGame.h"
#include "vrk/ge/screens/ScreenActions.h"
#include "vrk/ge/screens/VCGame.h"
#include "vrk/ge/util/Dice.h"

namespace {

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
    GameWalkTest() : shelltest::ShellScreenTest({"-name", "Ann", "-timer_seconds", std::to_string(TIMER_SECONDS)}) {}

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

    // The menu's scenario, the executive screen's defaults, the first quick setting: the
    // board shows for the placement.
    void toPlacement() {
        Mgr::getGameMgr()->getDice()->setSeed(SEED);
        choose("MAIN", "SCENARIO");
        choose("SCENARIO", "START");
        runUntil([&] { return h.visibleScreen() == "EXECUTIVE SETUP"; });
        choose("EXECUTIVE SETUP", "PROCEED");
        runUntil([&] { return h.visibleScreen() == "CORPORATION SETUP"; });
        choose("CORPORATION SETUP", "QUICK 1");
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

// The tutorial's saved game, as the build writes it, loads into the game screen.
TEST_F(GameWalkTest, TheTutorialLoadsIntoTheGameScreen) {
    std::filesystem::create_directories(h.folder().file("tutorial"));
    std::filesystem::copy_file(test::buildPath("tutorial/tutorial.sav"),
                               vrk::ge::screens::LoadSaveGame::tutorialFile());
    choose("MAIN", "TUTORIAL");
    ASSERT_TRUE(h.click("TUT:OK"));
    h.run(200);
    EXPECT_EQ(h.visibleScreen(), "GAME");
    EXPECT_EQ(ScreenActions::state().getCorp(me())->getCompanies().size(), 0u) << "a new game's board";
}

}  // namespace
