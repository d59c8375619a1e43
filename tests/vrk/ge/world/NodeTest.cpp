#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardFixture.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Path.h"

namespace boardtest {
namespace {

// On the game's board: removing a child lifts its line there.
class NodeTest : public GameBoardTest {
protected:
    // A registered node of a new company of player 1 standing at (x, y).
    Node* node(int32_t x, int32_t y) {
        auto n = Node::create();
        n->comp = place(1, x, y, 1, 5);
        n->comp->setNode(n.get());
        nodes.push_back(n);
        return n.get();
    }
    // The route from a's company to b's, laid.
    Path* link(Node* a, Node* b) {
        auto route = market->getShortPath(a->comp->getX(), a->comp->getY(), b->comp->getX(), b->comp->getY());
        EXPECT_TRUE(route);
        EXPECT_TRUE(a->addChild(b, route.get()));
        EXPECT_TRUE(market->connectTiles(route.get(), 1));
        return route.get();
    }
    std::vector<Node*> listOf(Node* n) {
        std::vector<Node*> out;
        Node::NodeList list = n->getList();
        while (Node* m = list.nextElement()) out.push_back(m);
        EXPECT_EQ(list.nextElement(), nullptr);
        return out;
    }
    std::vector<std::shared_ptr<Node>> nodes;
};

TEST_F(NodeTest, SlotsParentsAndLimits) {
    Node* root = node(10, 10);
    EXPECT_NE(root->getID(), -1);
    Node* a = node(12, 10);
    Node* b = node(10, 12);
    Node* c = node(8, 10);
    Node* d = node(10, 8);
    link(root, a);
    link(root, b);
    link(root, c);
    EXPECT_TRUE(root->canAddChild());
    link(root, d);
    EXPECT_EQ(root->getNumChildren(), 4);
    EXPECT_FALSE(root->canAddChild());
    EXPECT_FALSE(root->addChild(node(14, 14), nullptr));
    EXPECT_EQ(a->parent, root);

    // A node with a parent and three children has no room for a fourth line.
    Node* a1 = node(14, 10);
    Node* a2 = node(12, 12);
    Node* a3 = node(12, 8);
    link(a, a1);
    link(a, a2);
    EXPECT_TRUE(a->canAddChild());
    link(a, a3);
    EXPECT_FALSE(a->canAddChild());
    EXPECT_EQ(market->getTile(12, 10)->getConnection()->getNumSpokes(), 4);

    EXPECT_EQ(root->getTotalChildren(), 7);
    std::vector<Company*> comps;
    root->getChildComps(comps);
    EXPECT_EQ(comps, (std::vector<Company*>{a->comp, a1->comp, a2->comp, a3->comp, b->comp, c->comp, d->comp}));
}

TEST_F(NodeTest, RemovingAChildLiftsItsLineAndFreesItsSlot) {
    Node* root = node(10, 10);
    Node* a = node(12, 10);
    Node* b = node(10, 12);
    Node* c = node(8, 10);
    link(root, a);
    Path* toB = link(root, b);
    link(root, c);
    EXPECT_EQ(root->getPathTo(b), toB);

    // A node object of the same company stands for the child.
    auto standIn = std::make_shared<Node>();
    standIn->comp = b->comp;
    root->removeChild(standIn.get());
    EXPECT_EQ(root->next[1], nullptr);
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(root->getPathTo(b), nullptr);
    EXPECT_EQ(market->getTile(10, 11)->getConnection()->getNumSpokes(), 0);
    EXPECT_TRUE(market->isPathFree(20, 22));
    EXPECT_EQ(market->getTile(11, 10)->getConnection()->getNumSpokes(), 2);  // the others stay laid
    EXPECT_EQ(listOf(root), (std::vector<Node*>{root, a, c}));

    // The next child takes the free slot.
    Node* d = node(10, 8);
    link(root, d);
    EXPECT_EQ(root->next[1], d);
    EXPECT_EQ(listOf(root), (std::vector<Node*>{root, a, d, c}));

    // A company that is no child changes no slot, and the lines are redrawn as they were.
    const std::string before = marks();
    Node* stranger = node(14, 14);
    const std::string withStranger = marks();
    root->removeChild(stranger);
    EXPECT_EQ(root->getNumChildren(), 3);
    EXPECT_EQ(marks(), withStranger);
    EXPECT_NE(before, withStranger);
    EXPECT_EQ(root->getPathTo(stranger), nullptr);
}

TEST_F(NodeTest, ATreeOfMoreThanTenNodesIsWalkedWhole) {
    // A chain of thirteen companies, as a takeover can leave behind.
    std::vector<Node*> chain;
    for (int32_t i = 0; i < 13; ++i) chain.push_back(node(3 + i, 9));
    for (size_t i = 1; i < chain.size(); ++i) link(chain[i - 1], chain[i]);
    EXPECT_EQ(listOf(chain[0]), chain);
    EXPECT_EQ(chain[0]->getTotalChildren(), 12);

    // A damaged tree whose child points back at the root still ends.
    chain[12]->next[0] = chain[0];
    EXPECT_EQ(listOf(chain[0]), chain);
    EXPECT_EQ(chain[0]->getTotalChildren(), 12);
    chain[12]->next[0] = nullptr;
}

TEST_F(NodeTest, LinksAndTheLinkedRecord) {
    Node* root = node(10, 10);
    Node* a = node(12, 10);
    Node* b = node(10, 12);
    Node* placeholder0 = node(8, 10);
    Node* placeholder2 = node(10, 8);
    Path* toPlaceholder0 = link(root, placeholder0);
    Path* toA = link(root, a);
    link(root, placeholder2);
    Path* toB = link(root, b);
    root->removeChild(placeholder0);
    root->removeChild(placeholder2);
    (void)toPlaceholder0;

    root->saveObjectLinks();
    auto table = root->getObjectLinkTable();
    auto ids = [&](const char* key) {
        auto a = table->get(platform::Value(key)).as<platform::IntArray>();
        return std::vector<int32_t>(a->data().begin(), a->data().end());
    };
    EXPECT_EQ(ids("NEXT"), (std::vector<int32_t>{-1, a->getID(), -1, b->getID()}));
    EXPECT_EQ(ids("ROUTES"), (std::vector<int32_t>{-1, toA->getID(), -1, toB->getID()}));
    EXPECT_EQ(table->get(platform::Value("COMP")).asInt(), root->comp->getID());
    EXPECT_EQ(table->get(platform::Value("PARENT")).asInt(), -1);

    auto bytes = Mgr::getSerialMgr()->writeToByteArray(platform::Value(std::static_pointer_cast<Node>(root->shared_from_this())));
    root->clearObjectLinks();
    ASSERT_TRUE(bytes);
    const int32_t registered = Mgr::getGameObjMgr()->size();
    auto back = Mgr::getSerialMgr()->readFromByteArray(*bytes).as<Node>();
    ASSERT_TRUE(back);
    EXPECT_EQ(Mgr::getGameObjMgr()->size(), registered);  // reading registers nothing
    EXPECT_EQ(back->getID(), root->getID());
    back->restoreObjectLinks();
    EXPECT_FALSE(back->hasObjectLinks());
    EXPECT_EQ(back->comp, root->comp);
    EXPECT_EQ(back->next, root->next);
    EXPECT_EQ(back->routes, root->routes);

    // Outside a save a node still travels in the linked form, and keeps no table after.
    auto message = Mgr::getSerialMgr()->writeToByteArray(platform::Value(std::static_pointer_cast<Node>(a->shared_from_this())));
    ASSERT_TRUE(message);
    EXPECT_FALSE(a->hasObjectLinks());
    auto received = Mgr::getSerialMgr()->readFromByteArray(*message).as<Node>();
    ASSERT_TRUE(received);
    received->restoreObjectLinks();
    EXPECT_EQ(received->parent, root);
    EXPECT_EQ(received->comp, a->comp);
}

TEST_F(NodeTest, ANestedRecordIsRefused) {
    // Code 1220, not linked, then what would be the nested company.
    const std::vector<uint8_t> record = {0x04, 0xc4, 0, 0, 0};
    iotest::LogCapture log;
    EXPECT_TRUE(Mgr::getSerialMgr()->readFromByteArray(record).isNull());
    EXPECT_EQ(log.count("Node was not read whole"), 1) << log.text();
}

}  // namespace
}  // namespace boardtest
