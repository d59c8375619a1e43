/*
 * Runs a ticker and a blinking button against the threads that work on them at the same time. Each
 * test builds a widget under a root, starts a second thread and changes the widget while it is
 * drawn into a RecordingVRK2D whose recording is off. Drawing and changes take turns through the
 * graphics lock of the display buffer. The fixture creates the Mgr registry first, as the button
 * test takes its clock from there. Both tests join their thread before they end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "WidgetTestSupport.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/gui/QLZMarquee.h"
#include "vrk/ge/gui/VButton.h"

using guitest::WidgetTest;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::QLZMarquee;
using vrk::ge::gui::VButton;
using vrk::ge::gui::VComponent;

namespace {

class QLZMarqueeThreaded : public WidgetTest {
protected:
    void SetUp() override { vrk::ge::Mgr::create(); }
    void TearDown() override { vrk::ge::Mgr::destroy(); }
};

std::shared_ptr<VComponent> plainEntry(int32_t w) {
    auto e = std::make_shared<VComponent>();
    e->init();
    e->setSize(w, 20);
    return e;
}

}  // namespace

// The display thread runs frames and draws the ticker while the game screen's thread
// refills it again and again: every frame and drawing sees a whole run.
TEST_F(QLZMarqueeThreaded, FramesAndDrawingWhileTheTickerIsRefilled) {
    auto ticker = std::make_shared<QLZMarquee>();
    ASSERT_TRUE(ticker->init());
    ticker->setSize(800, 20);
    auto r = root({ticker});
    std::atomic<bool> running{true};
    std::thread display([&] {
        test::RecordingVRK2D g;
        g.setRecording(false);
        g.clip(0, 0, 800, 600);
        for (int64_t time = 0; running.load(); time += 30) {
            // The listeners run before this thread takes the graphics lock, so an update can
            // overlap a refill; only the drawing is held apart from it here.
            for (const auto& l : db.getFrameListeners()) l->animUpdate(nullptr, nullptr, 0, 0, time);
            std::lock_guard<std::recursive_mutex> lock(db.getGraphicsLock());
            r->draw(g, 0, 0, 0, 0);
        }
    });
    for (int i = 0; i < 200; ++i) {
        std::lock_guard<std::recursive_mutex> lock(db.getGraphicsLock());
        ticker->stop();
        ticker->setRoundText(plainEntry(100));
        for (int s = 0; s < 3; ++s) ticker->addStockText(plainEntry(60 + s));
        // The headlines go 0, 1, 2, 3 and round again, so refills with and without headlines
        // alternate; the last pass, 199, adds three.
        for (int h = 0; h < i % 4; ++h) ticker->addHeadlineText(plainEntry(200));
        ticker->start();
    }
    running.store(false);
    display.join();
    EXPECT_EQ(ticker->getCurrentImage(), ticker->getStockImage());
}

// The clock thread blinks a button while it is drawn, and the blinking is turned on and
// off and the button taken out of its container and put back from another thread.
TEST_F(QLZMarqueeThreaded, ButtonBlinksOnTheClockThreadWhileDrawn) {
    auto button = std::make_shared<VButton>();
    ASSERT_TRUE(button->init());
    button->setStyle(VButton::BUTTON_BLINK);
    button->setSize(80, 20);
    auto r = root({button});
    vrk::ge::ClockMgr& clock = *vrk::ge::Mgr::getClockMgr();
    clock.start();
    test::RecordingVRK2D g;
    g.setRecording(false);
    g.clip(0, 0, 800, 600);
    const auto send = [&](int32_t id) {
        auto e = UIEvent::create(&db, id);
        button->processEventFromParent(*e);
        e->destroy();
    };
    send(UIEvent::TURN_BLINK_ON);
    for (int i = 0; i < 300; ++i) {
        {
            std::lock_guard<std::recursive_mutex> lock(db.getGraphicsLock());
            // At 99, 199 and 299 the blinking goes off, and the next line turns it on again at
            // once. The last pass therefore leaves the button blinking, which the check after the
            // loop relies on.
            if (i % 100 == 99) send(UIEvent::TURN_BLINK_OFF);
            if (!button->isBlinking()) send(UIEvent::TURN_BLINK_ON);
            if (i % 70 == 69) {
                r->remove(button.get());
                r->add(button);
            }
            r->draw(g, 0, 0, 0, 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    EXPECT_TRUE(clock.isRegistered(button.get()));
    clock.stop();
    clock.join();
}
