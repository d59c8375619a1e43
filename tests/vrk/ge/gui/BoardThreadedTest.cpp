#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "BoardTestSupport.h"
#include "support/RecordingVRK2D.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/gui/Board.h"
#include "vrk/ge/gui/CompanyLayer.h"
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

namespace {

// The game screen's board and company layer over the game's own market.
class BoardViewThreadedTest : public BoardFixture {};

}  // namespace

// The clock thread grows and shrinks the market, lights radii, adds, replaces and clears
// buildings and sends the headquarters' pulses along a network that crosses a square that
// comes and goes, while the display thread runs frame passes and draws, and the input
// thread picks and clicks squares.
TEST_F(BoardViewThreadedTest, MarketChangesOnTheClockWhileFramesDraw) {
    auto* db = Mgr::getUIMgr();
    vrk::ge::Market& market = *state().getMarket();
    auto game = std::make_shared<ScreenDouble>();
    game->init();
    game->setSize(800, 600);
    auto view = std::make_shared<vrk::ge::gui::Board>();
    view->init();
    view->setID("BOARD");
    auto companies = std::make_shared<vrk::ge::gui::CompanyLayer>();
    companies->init();
    companies->setID("COMPANY LAYER");
    for (vrk::ge::gui::VContainer* w : {static_cast<vrk::ge::gui::VContainer*>(view.get()),
                                        static_cast<vrk::ge::gui::VContainer*>(companies.get())}) {
        w->setLocalLocation(40, 30);
        w->setSize(720, 420);
        game->add(w->self());
    }
    game->setDisplayBuffer(db);
    game->calculateCoordinates(true);
    view->initTiles();
    companies->setValue(0);
    Building::setBoard(view.get());
    // A network from the headquarters at (10, 10) east and on through (12, 12).
    for (auto [a, b] : {std::pair{std::pair{10, 10}, std::pair{11, 11}}, std::pair{std::pair{11, 11}, std::pair{12, 12}},
                        std::pair{std::pair{12, 12}, std::pair{13, 13}}})
        ASSERT_TRUE(market.addConnection(a.first, a.second, b.first, b.second, 0));
    Company* hq = company(20, 0, 10, 10, {0, 1});
    makeHQ(hq);
    ASSERT_TRUE(market.addCompany(10, 10, hq, false));
    Company* rival = company(21, 1, 8, 12, {0});
    rival->setLockdown(true);
    companies->addCompany(hq);

    const std::vector<std::pair<int32_t, int32_t>> coming = {{4, 4}, {12, 12}, {19, 11}, {7, 15}};
    std::atomic<bool> done{false};
    // The graphics lock is not fair: the input and display threads, taking it again at once,
    // could keep the clock thread out for seconds. So each of them takes one turn per step
    // of the clock thread.
    std::atomic<int32_t> step{0};
    const auto nextStep = [&](int32_t& seen) {
        step.wait(seen);
        seen = step.load();
    };
    std::thread clock([&] {
        for (int32_t i = 0; i < 200; ++i) {
            {
                std::lock_guard<std::recursive_mutex> world(db->getGraphicsLock());
                for (auto [x, y] : coming) (i % 2 ? market.addTile(x, y) : market.removeTile(x, y));
            }
            market.updateMarket("shrinkMarket");
            view->highlightTileRadius(10 + i % 3, 10, i % 4);
            if (i % 3 == 0) view->clearTileHighlights();
            if (i % 4 == 0) {
                auto b = companies->getBuilding(hq);
                if (b) b->animate(i);
            }
            if (i % 5 == 0) companies->addCompany(rival);
            if (i % 5 == 2) companies->createBuilding(14, 8, i % 2 ? rival : nullptr);
            if (i % 5 == 3) companies->resetBuildings();
            if (i % 10 == 9) {
                companies->clearBuildings();
                companies->addCompany(hq);
            }
            companies->computeCounts();
            step.fetch_add(1);
            step.notify_all();
        }
        done.store(true);
        step.fetch_add(1);
        step.notify_all();
    });
    std::thread input([&] {
        int32_t n = 0;
        for (int32_t seen = step.load(); !done.load(); nextStep(seen)) {
            std::lock_guard<std::recursive_mutex> lock(db->getGraphicsLock());
            const auto hit = game->componentAt(40 + 300 + (n * 37) % 400, 30 + 100 + (n * 53) % 250);
            if (auto* t = dynamic_cast<BoardTile*>(hit.get())) t->mouseReleased(platform::MouseEvent());
            ++n;
        }
    });
    int64_t now = 0;
    int32_t frames = 0;
    test::RecordingVRK2D g;
    g.setRecording(false);
    for (int32_t seen = step.load(); !done.load() || frames < 20;) {
        if (!done.load()) nextStep(seen);
        for (auto& l : db->getFrameListeners()) l->animUpdate(db, nullptr, 0, 0, now);
        now += 50;
        {
            std::lock_guard<std::recursive_mutex> lock(db->getGraphicsLock());
            g.clip(0, 0, 800, 600);
            game->draw(g, 0, 0, 0, -1);
            g.clip(300 + frames % 200, 150, 90, 70);
            view->drawChildren(g);
        }
        ++frames;
        if (frames % 7 == 0) companies->setValue(frames / 7 % 4);
    }
    clock.join();
    input.join();
    // Afterwards every coming square is back (200 passes end on a growth) and linked.
    for (auto [x, y] : coming) EXPECT_NE(view->getTile(x, y), nullptr);
    EXPECT_EQ(view->getComponentCount(), 207);
    EXPECT_EQ(view->getTile(11, 11)->getNeighbor(BoardTile::E), view->getTile(12, 12).get());
    Building::setBoard(nullptr);
}
