#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellScreenTest.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/UIEvent.h"
#include "vrk/ge/gui/CompanyLayer.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/VDialog.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/screens/ContainerZero.h"
#include "vrk/ge/screens/VCMainScreen.h"
#include "vrk/ge/util/Timer.h"

namespace {

using vrk::ge::Mgr;
using vrk::ge::QLZState;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;
using vrk::ge::screens::VCMainScreen;

QLZState& state() { return dynamic_cast<QLZState&>(*Mgr::getGameState()); }
vrk::ge::SessionMgr& session() { return *Mgr::getSessionMgr(); }

// What a screen that the menu opens found when it was set up.
struct Found {
    bool companyRegistered = false;
    bool skinTaken = false;
    int32_t buildings = -1;
    int32_t openDialogs = -1;
    int32_t gameLength = -1;
    bool menuShown = true;
};

// A screen in place of one that is built later: it notes the world it finds when shown.
class StandIn : public VContainer {
public:
    int32_t companyId = -1;
    int shownCount = 0;
    Found found;

    void doVisibleSetup() override {
        ++shownCount;
        found.companyRegistered = companyId >= 0 && Mgr::getGameObjMgr()->getObject(companyId) != nullptr;
        found.skinTaken = state().isSkinTaken(2);
        const auto root = getParent();
        const auto game = std::dynamic_pointer_cast<VContainer>(root->getComponent("GAME"));
        found.buildings = std::dynamic_pointer_cast<VContainer>(game->getComponent("COMPANY LAYER"))->getComponentCount();
        found.openDialogs =
            std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(root->getComponent("DIALOG MGR"))->getOpenDialogCount();
        found.gameLength = session().getParameterInt("game_length");
        found.menuShown = root->getComponent("MAIN")->getAttribute(VComponent::VISIBLE);
    }
};

class MainMenuScreenTest : public shelltest::ShellScreenTest {
protected:
    using ShellScreenTest::ShellScreenTest;

    VCMainScreen& menu() { return dynamic_cast<VCMainScreen&>(*h.widget("MAIN")); }

    // A screen of the ID under the root, hidden, as the resource file would hold it.
    std::shared_ptr<StandIn> standIn(const std::string& id) {
        auto s = std::make_shared<StandIn>();
        EXPECT_TRUE(s->init());
        s->setID(id);
        s->setSize(800, 600);
        s->setAttribute(VComponent::VISIBLE, false);
        h.root()->add(s);
        Mgr::getResourceMgr()->addResource(id, s);
        h.root()->calculateCoordinates(true);
        return s;
    }
    // A previous game: a company with its building on the board, a skin taken and a game
    // length chosen. Its company's id.
    int32_t previousGame() {
        Mgr::getPhaseMgr()->createGame();
        EXPECT_TRUE(Mgr::getPlayerMgr()->addPlayer(true, "Ann", 0));
        const int32_t id = state().createCompany(0);
        EXPECT_NE(id, -1);
        auto* company = Mgr::getGameObjMgr()->getObjectAs<vrk::ge::Company>(id);
        auto game = std::dynamic_pointer_cast<VContainer>(h.widget("GAME"));
        auto layer = std::dynamic_pointer_cast<vrk::ge::gui::CompanyLayer>(game->getComponent("COMPANY LAYER"));
        {
            auto lock = layer->lockTree();
            EXPECT_NE(layer->addCompany(company), nullptr);
        }
        state().setSkinTaken(2, "Bob");
        session().putParameter("game_length", 2);
        h.runPass();
        return id;
    }
    bool worldDropped(int32_t companyId) {
        return Mgr::getGameObjMgr()->getObject(companyId) == nullptr && !state().isSkinTaken(2) &&
               session().getParameterInt("game_length") == 0;
    }
};

// A selection clears the previous game on the clock's pass, before its screen is set up:
// the target finds the game objects dropped, the colours free, the buildings gone, no
// dialog open and the game length back to 0, while the menu is already hidden. Until
// the pass the menu stays as it was, and a second selection is not taken.
TEST_F(MainMenuScreenTest, OptionsDropsThePreviousWorldBeforeTheScreenShows) {
    auto options = standIn("OPTIONS");
    auto campaign = screen("CAMPAIGN");
    options->companyId = previousGame();

    ASSERT_TRUE(clickOn("MAIN", "OPTIONS"));
    ASSERT_TRUE(clickOn("MAIN", "CAMPAIGN"));
    EXPECT_TRUE(menu().isSelectionPending());
    EXPECT_TRUE(shown("MAIN"));
    EXPECT_NE(Mgr::getGameObjMgr()->getObject(options->companyId), nullptr);

    h.runPass();
    EXPECT_FALSE(menu().isSelectionPending());
    EXPECT_EQ(options->shownCount, 1);
    EXPECT_FALSE(options->found.companyRegistered);
    EXPECT_FALSE(options->found.skinTaken);
    EXPECT_EQ(options->found.buildings, 0);
    EXPECT_EQ(options->found.openDialogs, 0);
    EXPECT_EQ(options->found.gameLength, 0);
    EXPECT_FALSE(options->found.menuShown);
    EXPECT_EQ(h.visibleScreen(), "OPTIONS");
    EXPECT_FALSE(campaign->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(options->getCameFrom().get(), static_cast<vrk::ge::gui::ProcessEventInterface*>(&menu()));
}

// A button whose ID names nothing and MULTIPLAYER (which only shows the menu's network
// choices): each resets the previous game and leaves the menu shown.
TEST_F(MainMenuScreenTest, WithoutATargetTheMenuResetsAndStays) {
    auto nothing = std::make_shared<VComponent>();
    ASSERT_TRUE(nothing->init());
    nothing->setID("NOTHING");
    nothing->setLocalLocation(10, 10);
    nothing->setSize(40, 20);
    h.widget("MAIN")->add(nothing);
    h.root()->calculateCoordinates(true);
    for (const char* id : {"NOTHING", "MULTIPLAYER"}) {
        SCOPED_TRACE(id);
        const int32_t company = previousGame();
        choose("MAIN", id);
        EXPECT_TRUE(worldDropped(company));
        EXPECT_EQ(h.visibleScreen(), "MAIN");
        EXPECT_FALSE(menu().isSelectionPending());
    }
}

// LOAD GAME opens the load and save screen to load (state 0); TUTORIAL opens the dialog
// "TUT" over the menu, which stays, until a reset closes every dialog.
TEST_F(MainMenuScreenTest, LoadGameAndTutorialOpenTheirScreenAndDialog) {
    auto load = standIn("LOAD SAVE");
    load->setState(1);
    choose("MAIN", "LOAD GAME");
    EXPECT_EQ(h.visibleScreen(), "LOAD SAVE");
    EXPECT_EQ(load->getState(), 0);

    VContainer::sendVisible(*load, nullptr, false);
    VContainer::sendVisible(*h.widget("MAIN"), nullptr, true);
    auto tutorial = std::make_shared<vrk::ge::gui::VDialog>();
    ASSERT_TRUE(tutorial->init());
    tutorial->setID("TUT");
    tutorial->setSize(300, 200);
    auto dialogs = std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(h.widget("DIALOG MGR"));
    dialogs->add(tutorial);
    choose("MAIN", "TUTORIAL");
    EXPECT_TRUE(tutorial->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(dialogs->getOpenDialogCount(), 1);
    EXPECT_TRUE(shown("MAIN"));
    // The next game's reset closes it.
    menu().resetGameStuff();
    EXPECT_FALSE(tutorial->getAttribute(VComponent::VISIBLE));
    EXPECT_EQ(dialogs->getOpenDialogCount(), 0);
}

// Showing the menu hides the turn timer and every status square of a networked game.
class NetworkedMainMenuTest : public MainMenuScreenTest {
protected:
    NetworkedMainMenuTest() : MainMenuScreenTest({"-name", "Ann", "-single_player", "false"}) {}
};

TEST_F(NetworkedMainMenuTest, ShowingTheMenuHidesTheTimerAndTheSquares) {
    Mgr::getPhaseMgr()->createGame();
    for (int32_t seat = 0; seat < 3; ++seat) {
        ASSERT_TRUE(Mgr::getPlayerMgr()->addPlayer(true, "P" + std::to_string(seat), seat));
        ASSERT_TRUE(state().setSkin(seat, seat));
    }
    VContainer::sendVisible(*h.widget("MAIN"), nullptr, false);
    auto& rules = dynamic_cast<vrk::ge::QLZRules&>(*Mgr::getGameRules());
    rules.getTimer().startCountdown(60000);
    for (int32_t id : {vrk::ge::QLZRules::SHOW_TIMER, vrk::ge::event::GameEvent::START_PHASE}) {
        auto e = vrk::ge::event::GameEvent::create(id, vrk::ge::QLZPhases::INITIAL_PLACEMENT);
        e->setOutput();
        Mgr::getEventMgr()->processGameEvent(e);
        e->destroy();
    }
    h.run(200);
    auto& root = dynamic_cast<vrk::ge::screens::ContainerZero&>(*h.root());
    ASSERT_TRUE(root.isTimerShown());
    // The root's own squares: the bidding screen has row buttons of the same IDs.
    const auto square = [&root](int32_t i) {
        return root.getComponent("PLAYER" + std::to_string(i))->getAttribute(VContainer::VISIBLE);
    };
    ASSERT_TRUE(square(2));

    VContainer::sendVisible(*h.widget("MAIN"), nullptr, true);
    EXPECT_FALSE(root.isTimerShown());
    EXPECT_FALSE(shown("TIMER"));
    for (int32_t i = 0; i < vrk::ge::screens::ContainerZero::NUM_SQUARES; ++i)
        EXPECT_FALSE(square(i)) << i;
}

// After a networked game SCENARIO makes the session a single-player one again.
TEST_F(NetworkedMainMenuTest, ScenarioLeavesSinglePlayerTrue) {
    choose("MAIN", "SCENARIO");
    EXPECT_TRUE(session().getParameterBoolean("single_player"));
    EXPECT_EQ(h.visibleScreen(), "SCENARIO");
}

// A selection that reaches the menu while it is hidden (the player has moved on) is
// ignored: no reset, no switch.
TEST_F(MainMenuScreenTest, ASelectionWhileTheMenuIsHiddenDoesNothing) {
    choose("MAIN", "SCENARIO");
    const int32_t company = previousGame();
    auto late = vrk::ge::event::UIEvent::create(h.widget("OPTIONS").get(), vrk::ge::event::UIEvent::COMPONENT_SELECT);
    {
        auto lock = menu().lockTree();
        EXPECT_FALSE(menu().processEventFromChild(*late));
    }
    late->destroy();
    EXPECT_FALSE(menu().isSelectionPending());
    h.run(200);
    EXPECT_FALSE(worldDropped(company));
    EXPECT_EQ(h.visibleScreen(), "SCENARIO");
}

// QUIT shuts the program down at once with status 0 (in a child process: the test program
// would end too).
TEST_F(MainMenuScreenTest, QuitEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            clickOn("MAIN", "QUIT");
            std::exit(3);  // not reached when QUIT ends the program
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
