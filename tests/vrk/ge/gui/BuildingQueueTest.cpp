/*
 * Drives one building with hand-made history records and frame times, and checks what its pending
 * and active animation queues hold after each step. Records enter through update(), frame() plays
 * the part of the display buffer's clock, and the clear calls empty the queues again. Several
 * tests also look at the frame listeners, because the building joins and leaves that list as its
 * queues fill and empty.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BoardTestSupport.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/OrderConstants.h"
#include "vrk/ge/gui/DisplayBuffer.h"

using namespace boardtest;
using vrk::ge::OrderConstants;

namespace {

class BuildingQueueTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        c = company(10, 1, 4, 4, {0, 1});
        b = building(c);
    }
    void TearDown() override {
        b.reset();  // before the company goes
        BoardFixture::TearDown();
    }
    // One frame as the display buffer tells it.
    void frame(int64_t now) { b->animUpdate(Mgr::getUIMgr(), nullptr, 0, 0, now); }
    // Compares addresses, so it finds this very building and not one that merely shows the same
    // company.
    bool listening() const {
        for (auto& l : Mgr::getUIMgr()->getFrameListeners())
            if (l.get() == b.get()) return true;
        return false;
    }
    std::shared_ptr<HistoryObject> targeted(int32_t orderId, int32_t status, int32_t layerOfRecord) {
        auto h = record(orderId, status, layerOfRecord);
        h->mDestCompID = 10;
        return h;
    }

    Company* c = nullptr;
    std::shared_ptr<Building> b;
};

}  // namespace

TEST_F(BuildingQueueTest, PendingAndActiveRecordsAreQueuedOncePerOrder) {
    b->update(record(1, HistoryObject::PENDING));
    // Queueing matches by order number: the second record of order 1 adds nothing, while order 2
    // below brings the count to two.
    b->update(record(1, HistoryObject::PENDING));
    EXPECT_EQ(b->getPendingCount(), 1);
    b->update(record(2, HistoryObject::PENDING));
    EXPECT_EQ(b->getPendingCount(), 2);
    EXPECT_TRUE(b->hasAnimations());
    EXPECT_TRUE(listening());

    // An active record of the same order again changes nothing, the previews included.
    b->update(record(3, HistoryObject::ACTIVE));
    EXPECT_EQ(b->getActiveCount(), 1);
    // Orders 1 and 2 were still pending here; the first active record of order 3 dropped both,
    // although it belongs to neither.
    EXPECT_EQ(b->getPendingCount(), 0);
    b->update(record(4, HistoryObject::PENDING));
    b->update(record(3, HistoryObject::ACTIVE));
    EXPECT_EQ(b->getActiveCount(), 1);
    EXPECT_EQ(b->getPendingCount(), 1);

    // Any other active record, even one that shows nothing, empties the pending queue.
    b->update(record(0, HistoryObject::ACTIVE, 0, -1));
    EXPECT_EQ(b->getActiveCount(), 1);
    EXPECT_EQ(b->getPendingCount(), 0);
    // Other statuses change nothing.
    b->update(record(5, HistoryObject::ARCHIVE));
    b->update(record(5, HistoryObject::NOT_USED));
    EXPECT_EQ(b->getPendingCount() + b->getActiveCount(), 1);
}

TEST_F(BuildingQueueTest, NewCompanyRecordsGoToTheLayer) {
    auto h = record(OrderConstants::BUILD_NEW_COMPANY, HistoryObject::PENDING);
    b->update(h);
    EXPECT_EQ(b->getPendingCount(), 0);
    ASSERT_EQ(layer->handed.size(), 1u);
    EXPECT_EQ(layer->handed[0].get(), h.get());
    // A building without company shows it.
    auto empty = building(nullptr);
    empty->update(h);
    EXPECT_EQ(empty->getPendingCount(), 1);
    EXPECT_EQ(layer->handed.size(), 1u);
}

TEST_F(BuildingQueueTest, CancellingRemovesOnlyThatRecord) {
    auto first = record(1, HistoryObject::PENDING);
    auto second = record(2, HistoryObject::PENDING);
    b->update(first);
    b->update(second);
    frame(0);  // both start
    ASSERT_TRUE(b->getPendingSequences()[0]->isTriggered());
    // Same order number and status, but another object. Cancelling goes by the identity of the
    // record, unlike queueing, so both sequences stay.
    auto lookalike = record(1, HistoryObject::CANCELLED);
    b->update(lookalike);
    EXPECT_EQ(b->getPendingCount(), 2);
    // Holds the sequence beyond its removal from the queue, so that the last check can show it was
    // also stopped.
    const auto running = b->getPendingSequences()[0];
    first->setStatus(HistoryObject::CANCELLED);
    b->update(first);
    ASSERT_EQ(b->getPendingCount(), 1);
    EXPECT_TRUE(b->getPendingSequences()[0]->equals(second.get()));
    EXPECT_FALSE(running->isRunning());
}

TEST_F(BuildingQueueTest, ASequenceOfAHiddenLayerWaitsForIt) {
    // The record belongs to layer 1 while the layer shows 0, so its sequence is queued but may not
    // start yet.
    b->update(targeted(OrderConstants::LOSE_LAWSUIT, HistoryObject::ACTIVE, 1));
    ASSERT_EQ(b->getActiveCount(), 1);
    const auto s = b->getActiveSequences()[0];
    ASSERT_TRUE(s->visibleOnLayer(1));
    ASSERT_FALSE(s->visibleOnLayer(0));
    // Ten frames, at 0 to 450, pass without triggering it.
    for (int64_t t = 0; t < 500; t += 50) frame(t);
    EXPECT_FALSE(s->isTriggered());
    // hasAnimation() asks about the layer now shown, so it is false here even with one sequence in
    // the active queue.
    EXPECT_FALSE(b->hasAnimation());
    layer->setValue(1);
    EXPECT_TRUE(b->hasAnimation());
    frame(550);
    EXPECT_TRUE(s->isTriggered());

    // It draws on its layer only, at the base point, under the building's stencil.
    test::RecordingVRK2D g;
    b->drawAnimations(g);
    const std::string drawn = g.take();
    EXPECT_NE(drawn.find("img443/0@"), std::string::npos) << drawn;
    layer->setValue(0);
    b->drawAnimations(g);
    EXPECT_EQ(g.take().find("img443"), std::string::npos);
}

TEST_F(BuildingQueueTest, ClearingKeepsContinuedEffectsForTheirDuration) {
    // The last argument is the duration in clears. Of 2 and 0, the first clear drops the 0 and
    // keeps the 2, the second keeps it once more, and the third empties the queue and ends the
    // listening.
    b->update(record(1, HistoryObject::ACTIVE, 0, 0, 2));
    b->update(record(2, HistoryObject::ACTIVE, 0, 0, 0));
    ASSERT_EQ(b->getActiveCount(), 2);
    b->clearActiveAnimations();
    EXPECT_EQ(b->getActiveCount(), 1);
    b->clearActiveAnimations();
    EXPECT_EQ(b->getActiveCount(), 1);
    b->clearActiveAnimations();
    EXPECT_EQ(b->getActiveCount(), 0);
    EXPECT_FALSE(b->hasAnimations());
    EXPECT_FALSE(listening());
}

TEST_F(BuildingQueueTest, FrameListeningFollowsTheQueues) {
    EXPECT_FALSE(listening());
    b->update(record(1, HistoryObject::PENDING));
    EXPECT_TRUE(listening());
    b->clearPendingAnimations();
    EXPECT_FALSE(listening());
    EXPECT_FALSE(b->isAnimListener());
    // A finished animation that hides itself leaves the queue in the frame pass; the
    // building stops listening, and the next record makes it listen again.
    b->update(record(2, HistoryObject::ACTIVE));
    ASSERT_TRUE(listening());
    // The queue lets go of the sequence when it finishes, so the test keeps its own pointer to ask
    // isFinished() afterwards.
    const auto s = b->getActiveSequences()[0];
    int64_t t = 0;
    // The bound stops the loop after 1200 frames if the sequence fails to end; the count check
    // below then reports it.
    for (; t < 60000 && b->getActiveCount() > 0; t += 50) frame(t);
    EXPECT_TRUE(s->isFinished());
    EXPECT_EQ(b->getActiveCount(), 0);
    EXPECT_FALSE(listening());
    b->update(record(3, HistoryObject::PENDING));
    EXPECT_TRUE(listening());
    // A standing effect alone keeps it listening.
    b->clearPendingAnimations();
    // With both queues empty, lockdown is the one reason left to listen. Each change is followed
    // by doUpdate(), which brings the building in line with its company.
    c->setLockdown(true);
    b->doUpdate();
    EXPECT_TRUE(listening());
    c->setLockdown(false);
    b->doUpdate();
    EXPECT_FALSE(listening());
}

TEST_F(BuildingQueueTest, SequencesFollowTheBuildingWhenItMoves) {
    b->update(record(1, HistoryObject::PENDING));
    const auto s = b->getPendingSequences()[0];
    // The sequence was queued at (4, 4), so it has to take up the new base point and not keep the
    // one it started with.
    c->setX(6);
    b->doUpdate();
    const auto p = vrk::ge::gui::BoardLink::getScreenCoordinates(6, 4);
    EXPECT_EQ(b->getBaseX(), p.x + 30);
    test::RecordingVRK2D g;
    frame(0);
    b->drawAnimations(g);
    // The base point is (p.x + 30, p.y + 40). Half of the width 60 to the left gives p.x, and the
    // height 44 upwards gives p.y - 4, which is where the picture is expected.
    const std::string drawn = g.take();
    // Members are centred on the base point, their bottom edge on it (pictures 60 x 44).
    EXPECT_NE(drawn.find("img429/0@" + std::to_string(p.x) + "," + std::to_string(p.y + 40 - 44)), std::string::npos)
        << drawn;
}
