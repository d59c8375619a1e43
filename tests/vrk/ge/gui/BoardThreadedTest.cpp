#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "BoardTestSupport.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/gui/DisplayBuffer.h"

using namespace boardtest;

namespace {

class BoardThreadedTest : public BoardFixture {};

}  // namespace

// The clock thread sends records, clears the queues and flags and starts pulses while the
// display thread runs frame passes, draws the board under the graphics lock and switches layers.
TEST_F(BoardThreadedTest, RecordsClearsAndPulsesDuringFramesAndDrawing) {
    auto* db = Mgr::getUIMgr();
    layer->setDisplayBuffer(db);
    for (int32_t x = 6; x <= 8; ++x)
        for (int32_t y = 3; y <= 5; ++y) tile(x, y, 0, 0, {3, 7, 4, 8})->setDisplayBuffer(db);
    linkNeighbours();
    Company* hq = company(20, 0, 7, 3, {0, 1, 2});
    makeHQ(hq);
    Company* rival = company(21, 1, 6, 4, {0, 1});
    rival->setLockdown(true);
    auto a = building(hq);
    auto b = building(rival);

    std::atomic<bool> done{false};
    std::thread clock([&] {
        for (int32_t i = 0; i < 300; ++i) {
            auto pending = record(i % 5, HistoryObject::PENDING);
            a->update(pending);
            b->update(record(i % 7, HistoryObject::ACTIVE, i % 4, 0, i % 3));
            if (i % 3 == 0) {
                pending->setStatus(HistoryObject::CANCELLED);
                a->update(pending);
            }
            if (i % 4 == 0) a->animate(i);
            if (i % 5 == 0) board.getTile(8, 5)->incomingPulse(BoardTile::NONE);
            if (i % 6 == 0) {
                a->clearActiveAnimations();
                b->clearActiveAnimations();
                b->clearPendingAnimations();
                a->clearEventFlags();
            }
            if (i % 10 == 0) b->doUpdate();
        }
        done.store(true);
    });
    int64_t now = 0;
    int32_t frames = 0;
    test::RecordingVRK2D g;
    while (!done.load() || frames < 20) {
        for (auto& l : db->getFrameListeners()) l->animUpdate(db, nullptr, 0, 0, now);
        now += 50;
        {
            std::lock_guard<std::recursive_mutex> lock(db->getGraphicsLock());
            g.setRecording(false);
            for (auto& t : tiles) t->drawBody(g);
            for (auto& bl : buildings) {
                bl->drawBody(g);
                (void)bl->hasAnimation();
            }
        }
        ++frames;
        // The player switches the board's layer on the display thread, between frames.
        if (frames % 7 == 0) layer->setValue(frames / 7 % 4);
    }
    clock.join();
    // Afterwards the queues settle: cleared, nothing pending, the standing effect alone
    // keeps the rival listening.
    a->clearPendingAnimations();
    b->clearPendingAnimations();
    for (int i = 0; i < 5; ++i) {
        a->clearActiveAnimations();
        b->clearActiveAnimations();
    }
    EXPECT_FALSE(a->isAnimListener());
    EXPECT_TRUE(b->isAnimListener());
    EXPECT_EQ(a->getActiveCount() + a->getPendingCount(), 0);
}
