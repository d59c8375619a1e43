#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "WidgetTestSupport.h"
#include "vrk/ge/event/UIEvent.h"

using guitest::LogContainer;
using guitest::LogWidget;
using guitest::Router;
using guitest::widget;
using guitest::WidgetTest;
using vrk::ge::event::UIEvent;
using vrk::ge::gui::DisplayBuffer;
using vrk::ge::gui::VComponent;
using vrk::ge::gui::VContainer;

namespace {

class WidgetTreeThreaded : public WidgetTest {};

constexpr int kRounds = 402;  // ends on a round that puts the removed button back

// A widget or container without a log (the log is not shared between threads).
template <class T = LogWidget>
std::shared_ptr<T> quiet(guitest::EventLog& log, const std::string& id, int32_t x, int32_t y, int32_t w, int32_t h,
                         int32_t attributes = 0) {
    auto c = widget<T>(log, id, x, y, w, h, attributes);
    c->log = nullptr;
    return c;
}

}  // namespace

// The clock thread broadcasts and changes the tree, the input thread presses, drags and
// releases, and the display thread draws, all at once: every walk runs over its own
// snapshot and every change holds the graphics lock, so nothing is read out of range or
// after it was freed, and the tree ends consistent.
TEST_F(WidgetTreeThreaded, BroadcastsInputAndDrawingShareTheTree) {
    auto piece = quiet(log, "PIECE", 10, 10, 20, 20,
                       VComponent::DRAGGABLE | VComponent::DRAG_MOVE | VComponent::DROPPABLE);
    auto screen = quiet<LogContainer>(log, "SCREEN", 0, 0, 800, 600);
    auto panel = quiet<LogContainer>(log, "PANEL", 400, 0, 400, 600, VComponent::CLIP_CHILDREN);
    screen->add(piece);
    screen->add(panel);
    for (int i = 0; i < 6; ++i) panel->add(quiet(log, "B" + std::to_string(i), 10, 60 * i, 50, 50));
    auto r = root({screen});
    r->log = nullptr;
    auto* graphics = db.getGraphics();
    std::atomic<bool> drawing{true};

    std::thread clock([&] {
        for (int i = 0; i < kRounds; ++i) {
            auto e = UIEvent::create(nullptr, i % 2 ? UIEvent::REDRAW : UIEvent::SET_VALUE, i);
            r->processEventFromParent(*e);
            e->destroy();
            auto extra = quiet(log, "EXTRA", 20, 20 + i % 500, 30, 30);
            panel->add(extra);
            {
                auto lock = panel->lockTree();
                extra->calculateCoordinates(true);
            }
            panel->bringToFront(extra.get());
            if (i % 3 == 0) panel->remove(panel->getComponent("B" + std::to_string(i % 6)).get());
            if (i % 3 == 2) panel->add(quiet(log, "B" + std::to_string((i - 2) % 6), 10, 0, 50, 50));
            panel->remove(extra.get());
        }
    });
    std::thread input([&] {
        Router router(db, r);
        for (int i = 0; i < kRounds; ++i) {
            router.press(20, 20);
            router.drag(30, 25);
            router.drag(20, 20);
            router.release(20, 20);
            router.click(435, 25 + 60 * (i % 6));
        }
    });
    std::thread display([&] {
        while (drawing.load()) {
            {
                std::lock_guard<std::recursive_mutex> lock(db.getGraphicsLock());
                if (graphics->commitUpdateRegions()) {
                    while (graphics->nextUpdateRegion()) {
                        graphics->clipToUpdateRegion();
                        r->draw(*graphics, 0, 0, 0, -1);
                    }
                }
            }
            std::this_thread::yield();
        }
    });
    clock.join();
    input.join();
    drawing.store(false);
    display.join();

    auto children = panel->getChildren();
    EXPECT_EQ(children->count, 6);
    for (int32_t i = 0; i < children->count; ++i) EXPECT_EQ(children->array[i]->getParent(), panel);
    EXPECT_EQ(piece->getX(), 10);
    EXPECT_EQ(piece->getValue(), kRounds - 2);
}
