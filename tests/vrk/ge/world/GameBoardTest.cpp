/*
 * Checks that the board's squares, the companies on them and the corporations' branch trees stay
 * in step. The tests place companies through the fixture, change a square or an owner, then read
 * the effect back from the market, the state and the corporation. Two recorders catch what a
 * change announces: one observes a single company, the other collects payloads that the event
 * manager delivers. Order matters: the growth mode is set before a reset, and owners are
 * calculated before asking who reaches a square.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "support/QLZStateProbe.h"
#include "vrk/ge/Connection.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/event/GameEvent.h"

namespace boardtest {
namespace {

TEST_F(GameBoardTest, SlowGrowthStartsWithTheMiddleBlockAndGrowsFromIt) {
    // reset() takes the mode from the state, so the mode has to be set first. The block covers x 7
    // to 13 and y 6 to 12, which gives 7 * 7 = 49 squares.
    QLZStateProbe::marketBehavior(*state) = QLZState::SLOW_GROWTH;
    market->reset();
    EXPECT_EQ(market->getNumActiveTiles(), 49);
    for (int32_t x = 0; x < 20; ++x)
        for (int32_t y = 0; y < 20; ++y)
            if (Tile* t = market->getTile(x, y)) {
                EXPECT_EQ(t->isActive(), x >= 7 && x <= 13 && y >= 6 && y <= 12) << x << "," << y;
            }
    // Growth takes squares with an active orthogonal neighbour; shrinking those on the rim
    // or next to an inactive square.
    EXPECT_TRUE(market->hasActiveNeighbor(6, 6));
    EXPECT_FALSE(market->hasActiveNeighbor(6, 5));  // only diagonal to (7, 6)
    EXPECT_TRUE(market->hasActiveNeighbor(10, 10));
    EXPECT_TRUE(market->hasInactiveNeighbor(7, 9));
    EXPECT_FALSE(market->hasInactiveNeighbor(10, 10));
    EXPECT_TRUE(market->hasInactiveNeighbor(6, 6));  // itself inactive
    market->addTile(6, 6);
    EXPECT_EQ(market->getNumActiveTiles(), 50);
    EXPECT_FALSE(market->hasActiveNeighbor(0, 0));

    // A board built under slow growth starts the same way.
    auto other = std::make_shared<Market>(state);
    other->init();
    EXPECT_EQ(other->getNumActiveTiles(), 49);
    // The second board shares this state, so changing the mode here is enough: its next reset goes
    // from 49 active squares to 207.
    QLZStateProbe::marketBehavior(*state) = QLZState::SHRINKING;
    other->reset();
    EXPECT_EQ(other->getNumActiveTiles(), 207);
}

struct Observed : platform::Observer<platform::Value> {
    void update(platform::Observable<platform::Value>&, const platform::Value& v) override { args.push_back(v.toString()); }
    std::vector<std::string> args;
};

TEST_F(GameBoardTest, RemovingASquareWithAStartupRemovesTheStartup) {
    Company* s = startup(10, 10, 1, 5);
    ASSERT_EQ(state->getStartups(), std::vector<Company*>{s});
    Observed seen;
    s->addObserver(&seen);
    market->setPatent(10, 10, true);
    market->removeTile(10, 10);
    // The observer is a local and must be detached before it goes out of scope; this relies on the
    // company object outliving its removal.
    s->deleteObserver(&seen);
    EXPECT_FALSE(market->isActive(10, 10));
    EXPECT_TRUE(market->isPatented(10, 10));
    EXPECT_EQ(market->getCompany(10, 10), nullptr);
    // Path points run at twice the square's coordinates, so square (10, 10) is point (20, 20),
    // which the company no longer blocks.
    EXPECT_TRUE(market->isPathFree(20, 20));
    EXPECT_EQ(seen.args, std::vector<std::string>{"remove"});
    EXPECT_TRUE(state->getStartups().empty());
}

// Records the objects of the game events that reach the screens.
struct Screens : event::EventProcessor {
    bool processSystemEvent(const std::shared_ptr<event::SystemEvent>&) override { return true; }
    bool processGameEvent(const std::shared_ptr<event::GameEvent>& e) override {
        if (e->hasPayload()) objects.push_back(e->getPayload());
        return true;
    }
    bool processChatEvent(const std::shared_ptr<event::ChatEvent>&) override { return true; }
    bool processUIEvent(const std::shared_ptr<event::UIEvent>&) override { return true; }
    bool flushEvents() override { return true; }
    std::vector<platform::Value> objects;
};

TEST_F(GameBoardTest, RemovingASquareWithACorporationsCompanyCutsItsBranch) {
    Corporation* corp = corporation(3);
    Company* c = place(3, 10, 10, 1, 5);
    Company* child = place(3, 12, 10, 1, 5);
    auto node = Node::create();
    auto childNode = Node::create();
    node->comp = c;
    childNode->comp = child;
    c->setNode(node.get());
    child->setNode(childNode.get());
    corp->setNetwork(node.get());
    // The route crosses (11, 10), the square whose spokes and path point (22, 20) must be cleared
    // once the parent is gone.
    auto route = market->getShortPath(10, 10, 12, 10);
    ASSERT_TRUE(route);
    ASSERT_TRUE(node->addChild(childNode.get(), route.get()));
    ASSERT_TRUE(market->connectTiles(route.get(), 3));

    Screens screens;
    Mgr::getEventMgr()->addOutputGameEventProcessor(&screens);
    market->removeTile(10, 10);
    // Runs the event manager while the recorder is still attached, so that events queued by the
    // removal reach it; detaching must follow, because screens is a local.
    Mgr::getEventMgr()->animate(0);
    Mgr::getEventMgr()->removeOutputGameEventProcessor(&screens);

    std::shared_ptr<Headline> headline;
    for (const auto& o : screens.objects)
        if (auto h = o.tryAs<Headline>()) headline = h;
    ASSERT_TRUE(headline);
    EXPECT_EQ(headline->mEventId, Headline::BUILDING_LOST);
    EXPECT_EQ(headline->mSrcCorpIdx, 3);
    EXPECT_EQ(headline->mDestCorpIdx, 3);
    EXPECT_EQ(headline->mIntParam1, c->getID());
    // The child's branch became a startup; the company left its corporation and the board.
    EXPECT_EQ(child->getOwner(), Tile::STARTUP);
    EXPECT_EQ(state->getStartups(), std::vector<Company*>{child});
    const auto left = corp->getCompanies();
    EXPECT_EQ(std::find(left.begin(), left.end(), c), left.end());
    EXPECT_EQ(market->getCompany(10, 10), nullptr);
    EXPECT_FALSE(market->isActive(10, 10));
    EXPECT_EQ(market->getTile(11, 10)->getConnection()->getNumSpokes(), 0);
    EXPECT_TRUE(market->isPathFree(22, 20));
}

TEST_F(GameBoardTest, ASquareFindsItsProductCompanyOnTheGamesBoard) {
    Company* c = place(2, 11, 10, 1, 5);
    Tile* t = market->getTile(10, 10);
    t->setOwner(2, 11, 10);
    EXPECT_EQ(t->getProdCompany(), c);
    auto at = t->getOwnerLocation();
    EXPECT_EQ(std::make_pair(at->x, at->y), std::make_pair(11, 10));
    t->setOwner(2, 12, 10);  // nobody stands there
    EXPECT_EQ(t->getOwner(), 2);
    EXPECT_EQ(t->getProdCompany(), nullptr);
    // Corporation 2's company still stands on (11, 10), so the null comes from owner -1 and not
    // from the location.
    t->setOwner(-1, 11, 10);
    EXPECT_EQ(t->getProdCompany(), nullptr);
}

TEST_F(GameBoardTest, CompaniesReachingASquareAndTheNearestNode) {
    Company* a = place(1, 10, 10, 1, 5);
    Company* b = place(1, 12, 10, 2, 3);
    Company* s = startup(10, 13, 3, 4);
    Company* c = place(0, 11, 12, 1, 5);
    market->calcOwners();
    // In orthogonal steps (11, 11) lies 1 from c, 2 from b and 3 from s, matching the 1, 2 and 3
    // they were placed with; a was placed with 1 but lies 2 away. The list runs by corporation
    // index, with the startup last.
    EXPECT_EQ(market->getCompanyList(11, 11), (std::vector<Company*>{c, b, s}));
    EXPECT_EQ(market->getCompanyList(10, 11), (std::vector<Company*>{a, s}));
    EXPECT_EQ(market->getCompanyList(2, 10), std::vector<Company*>{});

    auto root = Node::create();
    auto child = Node::create();
    root->comp = a;
    child->comp = b;
    corporation(1)->setNetwork(root.get());
    ASSERT_TRUE(root->addChild(child.get(), nullptr));
    // (15, 11) is 4 steps from b and 6 from a, while (9, 9) is 2 from a and 4 from b.
    EXPECT_EQ(market->findNearestCompany(1, 15, 11), child.get());
    EXPECT_EQ(market->findNearestCompany(1, 9, 9), root.get());
    EXPECT_EQ(market->findNearestCompany(3, 9, 9), nullptr);  // no network
    // A node without room is passed over.
    std::vector<std::shared_ptr<Node>> more;
    for (int i = 0; i < 3; ++i) {
        more.push_back(Node::create());
        more.back()->comp = a;
        ASSERT_TRUE(child->addChild(more.back().get(), nullptr));
    }
    // Three children fill the node of b, so the search falls back to a's company. The new nodes
    // share that company and are equally near, yet root is returned.
    EXPECT_EQ(market->findNearestCompany(1, 15, 11), root.get());
}

}  // namespace
}  // namespace boardtest
