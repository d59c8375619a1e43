/*
 * Checks the order that moves a company to a neighbouring tile while its network lines are laid
 * anew. The fixture builds one small network with gaps among its spokes and foreign companies in
 * the way, and move makes the orders through OrderMaker. The tests cover trials that must leave
 * the registry bytes unchanged, the error code on an order tried twice, and a carried-out move
 * with its new routes, used department and record.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorporationFixture.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/Preconditions.h"
#include "vrk/ge/resolve/RegularOrders.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::Company;
using vrk::ge::Executive;
using vrk::ge::Node;
using vrk::ge::Order;
using vrk::ge::OrderMaker;
using vrk::ge::Path;
using vrk::ge::QLZState;
using CC = vrk::ge::CompanyConstants;

namespace {

// ALF's network on the board (columns x, rows y):
//
//     y=8   . . H . .          H (10,8) the root; A (10,10) hangs under it through (10,9).
//     y=9   . . | . .          C (8,10) hangs under A through (9,10), B (12,11) through
//     y=10  C - A R S          (11,11). A's spokes have gaps: C sits in slot 1, B in slot 3.
//     y=11  . . . \ B          R (11,10) is BET's headquarters; S (12,10) a BET company
//                              outside any network.
class RepositionOrderTest : public worldtest::CorporationGameFixture {
protected:
    void SetUp() override {
        CorporationGameFixture::SetUp();
        alf = seat(0, "ALF");
        bet = seat(1, "BET");
        h = place(*alf, 10, 8, {CC::ADMIN, CC::PRODUCT});
        a = place(*alf, 10, 10, {CC::ADMIN, CC::MARKETING, CC::MARKETING, CC::PRODUCT}, h);
        r = place(*bet, 11, 10, {CC::MARKETING});
        // S is not created through place, so the fixture keeps its shared owner in lone;
        // setOwner(1) still makes it BET's.
        lone = makeCompany({CC::PRODUCT});
        s = lone.get();
        s->setOwner(1);
        ASSERT_TRUE(market->addCompany(12, 10, s, false));
        c = place(*alf, 8, 10, {CC::HR}, a);
        b = place(*alf, 12, 11, {CC::HR}, a);
        // C starts in slot 0 and B in slot 1. The swaps move B to 3 and then C to 1, which leaves
        // a gap in front of each. next and routes are swapped together because the same index
        // names a child and the line to it.
        Node& n = *a->getNode();
        std::swap(n.next[3], n.next[1]);
        std::swap(n.routes[3], n.routes[1]);
        std::swap(n.next[1], n.next[0]);
        std::swap(n.routes[1], n.routes[0]);
        ASSERT_EQ(n.next[1], c->getNode());
        ASSERT_EQ(n.next[3], b->getNode());
        boss = hire(h);
        rivalBoss = hire(r);
    }
    void TearDown() override {
        execs.clear();
        lone.reset();
        CorporationGameFixture::TearDown();
    }

    Executive* hire(Company* at) {
        auto e = makeExec(2);
        at->addExecutive(e.get());
        execs.push_back(e);
        return e.get();
    }
    // The argument is a slot of A, not a running number: slots 1 and 2 are marketing, while 0 and
    // 3 hold administration and product.
    int32_t marketing(int32_t n) const { return a->getDeptAt(n)->getID(); }
    // An empty offered list stands for A's marketing department in slot 1, so this helper cannot
    // make an order that offers none. The executive at H gives the order unless by names another.
    std::shared_ptr<Order> move(const Company* target, int32_t x, int32_t y, int32_t numDepts = 1,
                                std::initializer_list<int32_t> offered = {}, const Executive* by = nullptr) const {
        auto ids = std::make_shared<platform::IntArray>(static_cast<int32_t>(offered.size()));
        std::copy(offered.begin(), offered.end(), ids->data().begin());
        if (offered.size() == 0) ids = std::make_shared<platform::IntArray>(std::vector<int32_t>{marketing(1)});
        return OrderMaker::repositionComp((by ? by : boss)->getID(), target->getID(), x, y, numDepts, ids);
    }
    // Flattens a route to x, y, x, y for comparison with a plain list. A null route gives an empty
    // list, so the comparison fails instead of the pointer being followed.
    static std::vector<int32_t> cells(const Path* route) {
        std::vector<int32_t> xy;
        if (route) {
            for (const auto& p : route->getRoute()) xy.insert(xy.end(), {p.x, p.y});
        }
        return xy;
    }

    vrk::ge::Corporation* alf = nullptr;
    vrk::ge::Corporation* bet = nullptr;
    Company *h = nullptr, *a = nullptr, *b = nullptr, *c = nullptr, *r = nullptr, *s = nullptr;
    std::shared_ptr<Company> lone;
    Executive* boss = nullptr;
    Executive* rivalBoss = nullptr;
    std::vector<std::shared_ptr<Executive>> execs;
};

// A case without a code must be valid, and one with a code must fail with exactly that code: 1 for
// too few usable departments, 2 for a child that no line reaches, 3 for an unsuitable destination
// tile, 5 for a rival's company or one outside any network. Slot 2 of A is used beforehand, so a
// need for two departments finds only one.
TEST_F(RepositionOrderTest, ATestTellsWhetherTheMoveCanBeMadeAndChangesNothing) {
    struct Case {
        const char* what;
        std::shared_ptr<Order> order;
        std::optional<int32_t> code;
    };
    a->getDeptAt(2)->mUsed = true;
    const std::vector<Case> cases = {
        {"diagonal step", move(a, 9, 9), std::nullopt},
        {"numDepts below 1 needs one", move(a, 9, 9, 0), std::nullopt},
        {"root: no line from a parent", move(h, 9, 7), std::nullopt},
        {"two squares away", move(a, 12, 9), 3},
        {"off the board", move(a, 9, -1), 3},
        {"onto a rival's company", move(a, 11, 10), 3},
        {"onto its own line to a child", move(a, 11, 11), 3},
        {"onto its own tile, which its lines leave", move(a, 10, 10), 3},
        {"one of two departments used", move(a, 9, 9, 2, {marketing(1), marketing(2)}), 1},
        {"a rival's marketing department", move(a, 9, 9, 1, {r->getDeptAt(0)->getID()}), 1},
        {"no route to child B", move(a, 11, 9), 2},
        {"a rival's company", move(r, 11, 9), 5},
        {"a company outside any network", move(s, 12, 9, 1, {}, rivalBoss), 5},
    };
    for (const Case& k : cases) {
        const worldtest::Bytes before = registryBytes();
        bool valid = false;
        {
            iotest::LogCapture quiet;
            valid = Order::testAndExecuteOrder(k.order, false);
        }
        EXPECT_EQ(valid, !k.code) << k.what;
        EXPECT_EQ(errCode(*k.order), k.code) << k.what;
        EXPECT_EQ(registryBytes(), before) << k.what;
    }
    // An entry that names no department fails the test where the offered ones are counted.
    const worldtest::Bytes before = registryBytes();
    // Kept out of the table because it fails without a code, while the table takes a missing code
    // to mean a valid order.
    auto noDept = move(a, 9, 9, 1, {-1});
    EXPECT_FALSE(Order::testAndExecuteOrder(noDept, false));
    EXPECT_EQ(errCode(*noDept), std::nullopt);
    EXPECT_EQ(registryBytes(), before);
    EXPECT_EQ(a->getHistory()->getSize(), 0);
    EXPECT_FALSE(a->getDeptAt(1)->mUsed);
}

// Changing destX from 12 to 11 aims the order at (11,9), which fails with code 2 in the table
// above. The code stays 3, so the order goes on reporting its first failure.
TEST_F(RepositionOrderTest, ASecondFailingTestKeepsTheFirstCode) {
    auto o = move(a, 12, 9);
    iotest::LogCapture quiet;
    EXPECT_FALSE(vrk::ge::resolve::RegularOrders::repositionComp(o, false));
    EXPECT_EQ(errCode(*o), 3);
    o->mParams->removeWithKey(Value("destX"));
    o->mParams->addWithKey(Value("destX"), 11);
    EXPECT_FALSE(vrk::ge::resolve::RegularOrders::repositionComp(o, false));
    EXPECT_EQ(errCode(*o), 3);
}

TEST_F(RepositionOrderTest, AnExecutedMoveLaysTheRoutesTheTrialFound) {
    Node& n = *a->getNode();
    const Path* oldToA = h->getNode()->getPathTo(&n);
    const Path* oldToB = n.routes[3];
    ASSERT_TRUE(Order::testAndExecuteOrder(move(a, 9, 9), true));

    EXPECT_EQ(market->getCompany(9, 9), a);
    EXPECT_EQ(market->getCompany(10, 10), nullptr);
    EXPECT_EQ(a->getX(), 9);
    EXPECT_EQ(a->getY(), 9);
    // The children keep their slots, each on a line from the new tile; B's passes the old one.
    const Path* toA = h->getNode()->getPathTo(&n);
    EXPECT_EQ(cells(toA), (std::vector<int32_t>{10, 8, 9, 9}));
    EXPECT_EQ(n.next[0], nullptr);
    EXPECT_EQ(n.next[1], c->getNode());
    EXPECT_EQ(n.next[3], b->getNode());
    EXPECT_EQ(cells(n.routes[1]), (std::vector<int32_t>{9, 9, 8, 10}));
    EXPECT_EQ(cells(n.routes[3]), (std::vector<int32_t>{9, 9, 10, 10, 11, 11, 12, 11}));
    // Three lines end at A's new tile, one each for H, C and B. The old tile has two spokes, as
    // the line to B now passes through it.
    EXPECT_EQ(market->getTile(9, 9)->getConnection()->getNumSpokes(), 3);
    EXPECT_EQ(market->getTile(10, 10)->getConnection()->getNumSpokes(), 2);
    for (auto [x, y] : {std::pair{10, 9}, std::pair{9, 10}}) {
        EXPECT_EQ(market->getTile(x, y)->getConnection()->getNumSpokes(), 0) << x << "," << y;
        EXPECT_EQ(market->getTile(x, y)->getNetworkOwner(), vrk::ge::Tile::NO_OWNER) << x << "," << y;
    }
    // Each route is registered under the id of the route into its company; the old routes
    // left the registry.
    auto* registry = vrk::ge::Mgr::getGameObjMgr();
    for (auto [route, into] : {std::pair<const Path*, Company*>{toA, a}, {n.routes[1], c}, {n.routes[3], b}})
        EXPECT_EQ(registry->getObject(QLZState::PLACEMENT_ID_BASE + 2 * into->getID() + 1), route);
    for (const Path* old : {oldToA, oldToB}) EXPECT_NE(registry->getObject(old->getID()), old);

    EXPECT_TRUE(a->getDeptAt(1)->mUsed);
    const auto record = a->getHistory()->getVector()->back();
    EXPECT_EQ(record->mSuccess, 0);
    EXPECT_EQ(record->mDestTileX, 9);
    EXPECT_EQ(record->mDestTileY, 9);
    EXPECT_EQ(record->mDestCompID, a->getID());
    EXPECT_EQ(boss->getHistory()->getVector()->back(), record);

    // A refused order leaves its record and its code, and nothing moves.
    auto refused = move(b, 12, 10, 1, {marketing(2)});
    iotest::LogCapture quiet;
    EXPECT_FALSE(Order::testAndExecuteOrder(refused, true));
    EXPECT_EQ(errCode(*refused), 3);
    EXPECT_EQ(b->getHistory()->getVector()->back()->mSuccess, -1);
    EXPECT_EQ(market->getCompany(12, 11), b);
}

}  // namespace
