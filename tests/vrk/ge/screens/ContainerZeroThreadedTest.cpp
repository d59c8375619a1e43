/*
 * Drives one root container from three threads at once and checks the state it settles in. The
 * fixture builds the managers, a three-player game and a small widget tree. The test's clock
 * thread then feeds that tree events and hand-run clock passes, a second thread announces the
 * game's end, and the main thread draws until the clock thread is done.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "support/MadeWidget.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/gui/DialogMgr.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/VTextComponent.h"
#include "vrk/ge/screens/ContainerZero.h"
#include "vrk/ge/util/Timer.h"

namespace {

using vrk::ge::Mgr;
using vrk::ge::QLZRules;
using vrk::ge::event::GameEvent;
using vrk::ge::gui::VComponent;
using vrk::ge::screens::ContainerZero;

class ContainerZeroThreadedTest : public ::testing::Test {
protected:
    void SetUp() override {
        Mgr::create();
        Mgr::init();
        // Stopped and then joined, so the clock's own thread has ended and the test's runPass
        // calls set the pace.
        Mgr::getClockMgr()->stop();
        Mgr::getClockMgr()->join();
        Mgr::getSessionMgr()->putParameter("single_player", false);
        Mgr::getPhaseMgr()->createGame();
        for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(Mgr::getPlayerMgr()->addPlayer(true, "P", i));
        root = test::made<ContainerZero>("CONTAINER 0", 0, 0, 800, 600);
        // One square per index, 18 apart and 14 wide: PLAYER2 starts at 636, leaving gaps of 4.
        for (int32_t i = 0; i < ContainerZero::NUM_SQUARES; ++i)
            root->add(test::made<vrk::ge::gui::VTextComponent>("PLAYER" + std::to_string(i), 600 + 18 * i, 8, 14, 14));
        root->add(test::made<vrk::ge::gui::VTextComponent>("TIMER", 732, 4, 62, 24));
        root->add(test::made<vrk::ge::gui::DialogMgr>("DIALOG MGR", 0, 0, 800, 600));
        Mgr::getUIMgr()->setRootContainer(root);
    }
    void TearDown() override {
        root.reset();
        Mgr::destroy();
    }
    // Delivers the event on the calling thread and takes no lock here; the event is destroyed once
    // the root has handled it.
    void say(int32_t id, int32_t value) {
        auto e = GameEvent::create(id, value);
        root->processEventFromParent(*e);
        e->destroy();
    }

    std::shared_ptr<ContainerZero> root;
};

// The clock thread shows and hides the timer, ticks it, recolours and fills the squares,
// and the game's end arrives from another thread, while the display thread draws the root
// under the graphics lock.
TEST_F(ContainerZeroThreadedTest, TimerAndSquaresChangeWhileTheRootIsDrawn) {
    vrk::ge::util::Timer& timer = dynamic_cast<QLZRules&>(*Mgr::getGameRules()).getTimer();
    std::atomic<bool> done{false};
    std::thread clock([&] {
        int64_t now = 1000;
        for (int32_t round = 0; round < 40; ++round) {
            say(GameEvent::START_PHASE, vrk::ge::QLZPhases::INITIAL_PLACEMENT);
            Mgr::getClockMgr()->runPass(now);
            timer.startCountdown(60000);
            say(QLZRules::SHOW_TIMER, 0);
            // Five passes move now by 5000, well under the countdown's 60000; s % 3 submits for
            // seats 0, 1, 2, 0, 1.
            for (int32_t s = 0; s < 5; ++s) {
                now += 1000;
                Mgr::getClockMgr()->runPass(now);
                say(QLZRules::PLAYER_SUBMIT, s % 3);
            }
            // Each round ends with the timer hidden, which the final expectations rely on.
            say(QLZRules::HIDE_TIMER, 0);
        }
        done.store(true);
    });
    std::thread network([&] {
        for (int32_t i = 0; i < 40; ++i) {
            Mgr::getSessionMgr()->notifyAllObservers(vrk::ge::SessionMgr::GAME_END);
            std::this_thread::yield();
        }
    });
    test::RecordingVRK2D g;
    g.setRecording(false);
    g.clip(0, 0, 800, 600);
    int32_t frames = 0;
    // Draws at least 20 frames even if the clock thread finishes first.
    while (!done.load() || frames < 20) {
        // Taken anew for each frame, so other threads can get the lock between frames.
        std::lock_guard<std::recursive_mutex> lock(Mgr::getUIMgr()->getGraphicsLock());
        root->draw(g, 0, 0, 0, -1);
        ++frames;
    }
    // Both threads must end before the widgets are read without the lock.
    clock.join();
    network.join();
    EXPECT_FALSE(root->isTimerShown());
    EXPECT_FALSE(root->getComponent("TIMER")->getAttribute(VComponent::VISIBLE));
}

}  // namespace
