#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "WidgetTestSupport.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/gui/Marquee.h"

using guitest::LogWidget;
using guitest::widget;
using guitest::WidgetTest;
using vrk::ge::gui::Marquee;

namespace {

class MarqueeThreaded : public WidgetTest {};

}  // namespace

// The display thread runs frames and draws while screen code adds items and clears the
// strip: the strip ends consistent and every item left on it is a child of the marquee.
TEST_F(MarqueeThreaded, FramesAndDrawingWhileItemsComeAndGo) {
    auto marquee = widget<guitest::Logged<Marquee>>(log, "M", 0, 0, 300, 20);
    marquee->log = nullptr;
    auto r = root({marquee});
    r->log = nullptr;
    std::atomic<bool> running{true};

    std::thread display([&] {
        test::RecordingVRK2D g;
        g.setRecording(false);
        g.clip(0, 0, 800, 600);
        while (running.load()) {
            for (const auto& l : db.getFrameListeners()) l->animUpdate(nullptr, nullptr, 0, 0, 0);
            std::lock_guard<std::recursive_mutex> lock(db.getGraphicsLock());
            r->draw(g, 0, 0, 0, 0);
        }
    });
    for (int i = 0; i < 300; ++i) {
        auto item = widget(log, "I" + std::to_string(i), 0, 0, 20, 5);
        item->log = nullptr;
        item->setValue(1 + i % 3);
        marquee->add(item);
        if (i % 50 == 49) marquee->clear();
    }
    running.store(false);
    display.join();
    for (const auto& c : marquee->getComponents()) EXPECT_EQ(c->getParent(), marquee);
}
