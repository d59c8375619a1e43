#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "InputSpy.h"
#include "support/ScreenHarness.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/VMessageBox.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/id/GameColor.h"
#include "vrk/ge/id/GameColorID.h"
#include "vrk/ge/screens/ContainerZero.h"
#include "vrk/ge/util/Timer.h"

namespace {

using vrk::ge::Mgr;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::event::GameEvent;
using vrk::ge::event::SystemEvent;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VTextComponent;
using vrk::ge::screens::ContainerZero;

using screenstest::InputSpy;

// The game started as a networked game by the local player "Ann" (seat 0), with the
// players of the test seated in the set-up, the rules' events reaching the screens through
// the event manager as they do in a game.
class ContainerZeroScreenTest : public ::testing::Test {
protected:
    explicit ContainerZeroScreenTest(std::vector<std::string> args = {"-single_player", "false", "-name", "Ann"})
        : h(std::move(args)) {}
    void SetUp() override {
        ASSERT_TRUE(h.startedUp());
        Mgr::getEventMgr()->addInputGameEventProcessor(&spy);
        h.run(500);
        // The phases the test starts are the root's alone: the set-up screens, which act only
        // in a valid game, stay out of them.
        Mgr::getSessionMgr()->setGameValid(false);
    }
    void TearDown() override {
        if (Mgr::getEventMgr()) Mgr::getEventMgr()->removeInputGameEventProcessor(&spy);
    }

    // Seats the players with their skins; the seats named in zombies are zombies.
    void seat(const std::vector<int32_t>& skins, const std::vector<int32_t>& zombies = {}) {
        Mgr::getPhaseMgr()->createGame();
        vrk::ge::PlayerMgr& players = *Mgr::getPlayerMgr();
        auto& state = dynamic_cast<vrk::ge::QLZState&>(*Mgr::getGameState());
        for (size_t i = 0; i < skins.size(); ++i) {
            const auto seatIndex = static_cast<int32_t>(i);
            ASSERT_TRUE(players.addPlayer(true, "Player " + std::to_string(i), seatIndex));
            ASSERT_TRUE(state.setSkin(seatIndex, skins[i]));
        }
        for (int32_t z : zombies) players.getPlayer(z)->mIsZombie = true;
    }
    // A rules' event to the screens (output), then the event manager's next tick.
    void rulesSay(int32_t id, int32_t value) {
        auto e = GameEvent::create(id, value);
        e->setOutput();
        Mgr::getEventMgr()->processGameEvent(e);
        e->destroy();
        h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS);
    }
    void disconnect(int32_t reason, const std::string& name) {
        auto e = SystemEvent::create(SystemEvent::CLIENT_DISCONNECT, reason);
        e->setPayload(platform::Value(name));
        Mgr::getEventMgr()->processSystemEvent(e);
        e->destroy();
        h.run(vrk::ge::event::EventMgr::HEARTBEAT_INTERVAL + test::ScreenHarness::PASS_MILLIS);
    }
    ContainerZero& root() { return dynamic_cast<ContainerZero&>(*h.root()); }
    // Each square as "value:visible" ("-1:hidden").
    std::vector<std::string> squares() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < ContainerZero::NUM_SQUARES; ++i) {
            auto s = root().getComponent("PLAYER" + std::to_string(i));
            const bool shown = s->getAttribute(VComponent::VISIBLE);
            out.push_back(std::to_string(s->getValue()) + (shown ? ":shown" : ":hidden"));
        }
        return out;
    }
    std::string timerText() {
        auto t = std::dynamic_pointer_cast<VTextComponent>(h.widget("TIMER"));
        return t->getAttribute(VComponent::VISIBLE) ? t->getText().value_or("") : "hidden";
    }
    std::shared_ptr<vrk::ge::gui::DialogMgr> dialogs() {
        return std::dynamic_pointer_cast<vrk::ge::gui::DialogMgr>(h.widget("DIALOG MGR"));
    }
    // The texts of the message boxes open.
    std::vector<std::string> boxes() {
        std::vector<std::string> out;
        for (const auto& c : dialogs()->getComponents())
            if (auto* box = dynamic_cast<vrk::ge::gui::VMessageBox*>(c.get()))
                if (box->getAttribute(VComponent::VISIBLE)) out.push_back(box->getTextArea()->getText().value_or(""));
        return out;
    }
    void startTimer(int32_t seconds) {
        dynamic_cast<QLZRules&>(*Mgr::getGameRules()).getTimer().startCountdown(int64_t{seconds} * 1000);
        rulesSay(QLZRules::SHOW_TIMER, 0);
    }

    test::ScreenHarness h;
    InputSpy spy;
};

// Four players, player 2 a zombie: the squares show players 0, 1 and 3 in their colours and
// the rest hide with value -1; a submission fills the submitter's square; TURN_PROCESSING
// leaves the squares, the next phase empties them again. A submission of a player without a
// square changes nothing.
TEST_F(ContainerZeroScreenTest, SquaresShowTheSeatedPlayersAndTheirSubmissions) {
    seat({3, 1, 2, 5}, {2});
    rulesSay(GameEvent::START_PHASE, QLZPhases::INITIAL_PLACEMENT);
    EXPECT_EQ(squares(),
              (std::vector<std::string>{"0:shown", "1:shown", "3:shown", "-1:hidden", "-1:hidden", "-1:hidden"}));
    EXPECT_EQ(h.visibleScreen(), "MAIN");
    rulesSay(QLZRules::PLAYER_SUBMIT, 3);
    rulesSay(QLZRules::PLAYER_SUBMIT, 2);
    startTimer(95);
    EXPECT_EQ(timerText(), "1:35");
    h.run(3000);
    EXPECT_EQ(timerText(), "1:32");
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/root_squares_timer.png"));

    rulesSay(GameEvent::START_PHASE, QLZPhases::TURN_PROCESSING);
    EXPECT_EQ(root().getSquare(2)->getValue(), 3);
    rulesSay(GameEvent::START_PHASE, QLZPhases::ORDER_SUBMISSION);
    EXPECT_EQ(squares()[2], "3:shown");
    rulesSay(QLZRules::HIDE_TIMER, 0);
    rulesSay(QLZRules::HIDE_TIMER, 0);
    EXPECT_EQ(timerText(), "hidden");
    EXPECT_FALSE(root().isTimerShown());
    EXPECT_TRUE(h.matchesGolden("vrk/ge/screens/golden/root_squares_reset.png"));

    // The game's end clears everything.
    Mgr::getSessionMgr()->notifyAllObservers(vrk::ge::SessionMgr::GAME_END);
    for (int32_t i = 0; i < ContainerZero::NUM_SQUARES; ++i) {
        EXPECT_FALSE(root().getComponent("PLAYER" + std::to_string(i))->getAttribute(VComponent::VISIBLE));
        EXPECT_EQ(root().getSquare(i), nullptr);
    }
}

// Scenario 2 leaves its sixth seat without a square.
TEST_F(ContainerZeroScreenTest, ScenarioTwoHasNoSixthSquare) {
    seat({0, 1, 2, 3, 4, 5});
    Mgr::getSessionMgr()->putParameter("scenario", 2);
    rulesSay(GameEvent::START_PHASE, QLZPhases::INITIAL_PLACEMENT);
    EXPECT_EQ(squares(),
              (std::vector<std::string>{"0:shown", "1:shown", "2:shown", "3:shown", "4:shown", "-1:hidden"}));
}

// A departure is told in a message box, with the name cleaned of control characters and
// cut to 32 units; the local player's own departure and a reason outside 0..3 show none
// (the own departure clears the squares only while a timer shows).
// When the creator leaves, the open dialogs close, the game is cancelled, the main menu
// shows and the squares and the timer go; its box closes with a scripted click.
TEST_F(ContainerZeroScreenTest, DeparturesAreToldAndTheCreatorsEndsTheGame) {
    seat({0, 1, 2});
    rulesSay(GameEvent::START_PHASE, QLZPhases::INITIAL_PLACEMENT);
    // Without a timer the local player's own departure leaves the squares.
    disconnect(SystemEvent::CLIENT_VOLUNTARY, "Ann");
    disconnect(7, "Bob");
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(squares()[0], "0:shown");
    startTimer(120);
    disconnect(SystemEvent::CLIENT_ERROR, std::string("Eve\x07\nthe \x1b[2Jvery ") + std::string(40, 'x'));
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Evethe [2Jvery xxxxxxxxxxxxxxxxx has lost the connection and left the game."});
    EXPECT_EQ(timerText(), "2:00");
    EXPECT_EQ(squares()[0], "0:shown");

    disconnect(SystemEvent::CREATOR_VOLUNTARY, "Host");
    EXPECT_EQ(boxes(), std::vector<std::string>{"The host Host has ended the game."});
    h.run(500);
    EXPECT_NE(std::find(spy.ids.begin(), spy.ids.end(), QLZRules::CANCEL_GAME), spy.ids.end());
    EXPECT_EQ(h.visibleScreen(), "MAIN");
    EXPECT_EQ(timerText(), "hidden");
    EXPECT_EQ(squares()[0], "0:hidden");
    EXPECT_EQ(root().getSquare(0), nullptr);
    ASSERT_TRUE(h.click("The host Host has ended the game.:OK*"));
    h.runPass();
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(dialogs()->getOpenDialogCount(), 0);
}

// A screen brought to the front stays below the overlays, and the dialog manager on top.
TEST_F(ContainerZeroScreenTest, DialogManagerStaysOnTop) {
    auto other = std::make_shared<vrk::ge::gui::VContainer>();
    ASSERT_TRUE(other->init());
    other->setID("OTHER");
    other->setSize(800, 600);
    h.root()->add(other);
    h.root()->bringToFront(h.widget("MAIN").get());
    h.root()->bringToFront(other.get());
    const auto children = h.root()->getChildren();
    std::vector<std::string> order;
    for (int32_t i = 0; i < children->count; ++i) order.push_back(children->drawnAt(i)->getID().value_or("?"));
    EXPECT_EQ(order, (std::vector<std::string>{"MAIN", "SCENARIO", "JOIN GAME", "CAMPAIGN", "CORPORATION SETUP",
                                               "EXECUTIVE SETUP", "MULTIPLAYER", "LOAD SAVE", "OPTIONS", "CREDITS", "MANUAL",
                                               "TUTORIAL PAGE", "GAME", "OTHER", "TIMER", "PLAYER0", "PLAYER1",
                                               "PLAYER2", "PLAYER3", "PLAYER4", "PLAYER5", "DIALOG MGR"}));
}

// In a single-player game the squares stay out of it; the timer works all the same.
class SinglePlayerRootTest : public ContainerZeroScreenTest {
protected:
    SinglePlayerRootTest() : ContainerZeroScreenTest({"-name", "Ann"}) {}
};

TEST_F(SinglePlayerRootTest, SquaresStayHiddenAndTheTimerShows) {
    seat({0, 1});
    rulesSay(GameEvent::START_PHASE, QLZPhases::INITIAL_PLACEMENT);
    rulesSay(QLZRules::PLAYER_SUBMIT, 0);
    EXPECT_EQ(squares(), std::vector<std::string>(6, "-1:hidden"));
    EXPECT_EQ(root().getSquare(0), nullptr);
    startTimer(65);
    EXPECT_EQ(timerText(), "1:05");
    h.run(6000);
    EXPECT_EQ(timerText(), "0:59");
}

}  // namespace
