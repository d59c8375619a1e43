/*
 * Tests how companies are founded, placed on the market grid and joined into the network of their
 * corporation, and how the home regions are dealt out. A company is founded off the board first;
 * placing it then takes the tile, makes a node and, below the root, lays a route from a parent
 * node. The node and the route get ids derived from the company's id and are entered in the object
 * registry, so the tests compare registry sizes and the bytes of the board to show that a refused
 * or failed placement leaves nothing behind. The last tests cover the placement grid as signed
 * bytes and the order of the company list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RoundFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Path.h"

using platform::Value;
using statetest::Bytes;
using vrk::ge::Company;
using vrk::ge::CompanyConstants;
using vrk::ge::Market;
using vrk::ge::Node;
using vrk::ge::Path;
using vrk::ge::QLZRules;
using vrk::ge::QLZState;
using vrk::ge::QLZStateProbe;

namespace {

class PlacementTest : public statetest::StateFixture {
protected:
    static Market& market() { return *state().getMarket(); }
    // A new company of the seat's corporation, made as the set-up makes it.
    static Company* found(int32_t seat) {
        // The state hands back an id, with -1 for a refusal, and the registry turns it into the
        // object.
        const int32_t id = state().createCompany(seat);
        EXPECT_NE(id, -1);
        return registry().getObjectAs<Company>(id);
    }
    // A company of the seat placed at (x, y); the test fails when it is refused.
    static Company* placed(int32_t seat, int32_t x, int32_t y) {
        Company* c = found(seat);
        iotest::LogCapture quiet;
        EXPECT_TRUE(state().placeCompanyInMarket(seat, x, y, c)) << x << "," << y;
        return c;
    }
    // For a placed company only: one that is off the board has no node to ask.
    static Node* parentOf(const Company* c) { return c->getNode()->parent; }
};

TEST_F(PlacementTest, CompaniesAreFoundedOffTheBoardUpToTen) {
    Company* c = found(2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getOwner(), 2);
    EXPECT_EQ(c->getCorp(), &corp(2));
    EXPECT_EQ(c->getNode(), nullptr);
    // Starts at 1 because one company exists already: 1 + 9 = 10, and the next request gets -1.
    for (int32_t i = 1; i < 10; ++i) found(2);
    EXPECT_EQ(corp(2).getNumCompanies(), 10);
    EXPECT_EQ(state().createCompany(2), -1);
    EXPECT_EQ(corp(2).getNumCompanies(), 10);

    iotest::LogCapture log;
    // The seats run from 0 to 5. Seat 6 fails by an exception that is caught and logged inside, so
    // the caller sees the same -1 as for a full corporation.
    EXPECT_EQ(state().createCompany(6), -1);
    EXPECT_EQ(log.count("Exception in createCompany():"), 1);
}

TEST_F(PlacementTest, TheFirstCompanyIsTheRootAndTheNextHangBelowTheNearestNode) {
    Company* root = placed(0, 10, 10);
    Node* rootNode = corp(0).getNetwork();
    ASSERT_NE(rootNode, nullptr);
    EXPECT_EQ(rootNode->comp, root);
    EXPECT_EQ(root->getNode(), rootNode);
    EXPECT_EQ(rootNode->parent, nullptr);
    // The tile, the company and the node must agree on the position, so all the links are checked.
    EXPECT_EQ(market().getTile(10, 10)->getCompany(), root);
    EXPECT_EQ(root->getX(), 10);
    EXPECT_EQ(root->getY(), 10);
    EXPECT_TRUE(root->isVisibleTo(0));
    // The node's id comes from the company's, so every machine gives it the same.
    EXPECT_EQ(rootNode->getID(), QLZState::PLACEMENT_ID_BASE + 2 * root->getID());
    EXPECT_EQ(registry().getObject(rootNode->getID()), rootNode);

    Company* south = placed(0, 10, 13);
    EXPECT_EQ(parentOf(south), rootNode);
    // The route is held by the parent and looked up by the child node. Its id is the odd neighbour
    // of the node's: a company with id 7 gets offsets 14 and 15, so no two companies can clash.
    const Path* route = rootNode->getPathTo(south->getNode());
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->getID(), QLZState::PLACEMENT_ID_BASE + 2 * south->getID() + 1);
    EXPECT_EQ(registry().getObject(route->getID()), route);
    EXPECT_EQ(market().getTile(10, 11)->getNetworkOwner(), 0);  // the line is laid
    EXPECT_EQ(market().getTile(10, 12)->getNetworkOwner(), 0);

    // (11, 15) is one column and two rows from (10, 13), but one column and five rows from the
    // root.
    Company* near = placed(0, 11, 15);  // nearer the second than the root
    EXPECT_EQ(parentOf(near), south->getNode());
}

TEST_F(PlacementTest, ARefusedPlacementChangesNothing) {
    Company* root = placed(0, 10, 10);
    // Lays the line over (10, 11) that one of the cases below runs into.
    placed(0, 10, 13);
    {
        iotest::LogCapture quiet;
        market().removeTile(14, 14);
    }
    Company* fresh = found(0);
    Company* rival = found(1);
    // Taken after both companies are founded, since founding changes the registry as well.
    const Bytes before = boardBytes();
    const int32_t registered = registry().size();
    struct Case {
        const char* what;
        int32_t seat, x, y;
        Company* company;
    };
    // Each case breaks one condition and keeps the rest valid, so the refusal can be put down to
    // that condition. The last one uses a free tile but a company that is already on the board.
    for (const Case c : {Case{"a tile with a company", 0, 10, 10, fresh}, Case{"a tile with a line", 0, 10, 11, fresh},
                         Case{"no tile", 0, 0, 0, fresh}, Case{"outside the grid", 0, 25, -3, fresh},
                         Case{"an inactive tile", 0, 14, 14, fresh}, Case{"no corporation", 6, 12, 10, fresh},
                         Case{"no corporation", -1, 12, 10, fresh}, Case{"no company", 0, 12, 10, nullptr},
                         Case{"a company on the board", 0, 12, 10, root}}) {
        {
            iotest::LogCapture quiet;
            EXPECT_FALSE(state().placeCompanyInMarket(c.seat, c.x, c.y, c.company)) << c.what;
        }
        EXPECT_EQ(boardBytes(), before) << c.what;
        // Also catches a node or route that was registered for the attempt and then forgotten.
        EXPECT_EQ(registry().size(), registered) << c.what;
    }
    // A rival's company may go where its own network reaches: none yet, so anywhere free.
    iotest::LogCapture quiet;
    EXPECT_TRUE(state().placeCompanyInMarket(1, 5, 9, rival));
    EXPECT_EQ(corp(1).getNetwork()->comp, rival);
}

// The corner is the nearer node, two columns and two rows from (15, 11), against five and one for
// the root. With its way blocked the search must go on to the root and not refuse the placement.
TEST_F(PlacementTest, TheNodeWithTheShortestRouteServesWhenTheNearestHasNone) {
    Company* root = placed(0, 10, 10);
    Company* corner = placed(0, 13, 13);
    // A company of nobody's on (14, 12) blocks the corner's only cheapest way to (15, 11).
    auto blocker = makeCompany({CompanyConstants::PRODUCT});
    ASSERT_TRUE(market().addCompany(14, 12, blocker.get(), false));
    Company* target = found(0);
    // Counted after the target is founded, so the two objects added later are its node and its
    // route.
    const int32_t registered = registry().size();
    {
        iotest::LogCapture quiet;
        EXPECT_TRUE(state().placeCompanyInMarket(0, 15, 11, target));
    }
    EXPECT_EQ(parentOf(target), root->getNode());
    EXPECT_NE(parentOf(target), corner->getNode());
    // The routes found and not taken left the registry: the node and its route stay.
    EXPECT_EQ(registry().size(), registered + 2);
}

TEST_F(PlacementTest, AFullNodeIsNeverTheParent) {
    Company* root = placed(0, 10, 10);
    std::vector<Company*> children;
    // One child on each side of the root, two tiles away, which uses up its four spokes.
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{10, 12}, {12, 10}, {8, 10}, {10, 8}})
        children.push_back(placed(0, x, y));
    for (Company* c : children) EXPECT_EQ(parentOf(c), root->getNode());
    EXPECT_FALSE(root->getNode()->canAddChild());
    // The tile touches no line, and the children still have free spokes, so a full root does not
    // close the area around it.
    EXPECT_TRUE(state().canPlaceCompany(0, 11, 11));

    Company* fifth = placed(0, 11, 11);
    // The root and two of the children are equally far from (11, 11). Which child is chosen is
    // left open here; only the full root is ruled out.
    EXPECT_NE(parentOf(fifth), root->getNode());
    EXPECT_EQ(root->getNode()->getNumChildren(), 4);
}

TEST_F(PlacementTest, CanPlaceAsksForARouteAndAFreeSpoke) {
    // Founded but not yet placed, so the corporation has no network when the first question is
    // asked.
    Company* root = found(0);
    const int32_t registered = registry().size();
    EXPECT_FALSE(state().canPlaceCompany(0, 10, 10));  // no network
    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(state().placeCompanyInMarket(0, 10, 10, root));
    }
    const int32_t afterRoot = registry().size();
    EXPECT_TRUE(state().canPlaceCompany(0, 12, 12));
    EXPECT_TRUE(state().canPlaceCompany(0, 10, 10));  // the tile is not looked at
    EXPECT_FALSE(state().canPlaceCompany(0, 0, 0));
    EXPECT_FALSE(state().canPlaceCompany(7, 12, 12));
    EXPECT_EQ(registry().size(), afterRoot);  // the routes tried are not kept
    // A root has no parent and so no route: it adds one object, where a later company adds two.
    EXPECT_EQ(afterRoot, registered + 1);     // the root's node
}

TEST_F(PlacementTest, AFailureAfterTheTileTakesTheCompanyOffAgain) {
    placed(0, 10, 10);
    Company* c = found(0);
    const Bytes before = boardBytes();
    const int32_t registered = registry().size();
    // An object of another class holds the id of the company's route.
    auto squatter = std::make_shared<vrk::ge::Executive>();
    // Takes the odd id, the one meant for the route, in advance. The conflict shows only when the
    // route is registered, after the checks have passed and the tile is taken, so the placement
    // has to be undone.
    ASSERT_EQ(registry().addObject(squatter.get(), QLZState::PLACEMENT_ID_BASE + 2 * c->getID() + 1),
              QLZState::PLACEMENT_ID_BASE + 2 * c->getID() + 1);
    {
        iotest::LogCapture log;
        EXPECT_FALSE(state().placeCompanyInMarket(0, 12, 12, c));
        EXPECT_EQ(log.count("Exception in placeCompanyInMarket:"), 1);
        // The logged stage shows that the failure came after the conditions, so this is not a
        // plain refusal.
        EXPECT_EQ(log.count(" in Past conditions"), 1);
    }
    EXPECT_EQ(boardBytes(), before);
    EXPECT_EQ(c->getNode(), nullptr);
    // The node of the company may not stay registered either, although its own id was free.
    EXPECT_EQ(registry().size(), registered + 1);  // the squatter alone
    EXPECT_EQ(corp(0).getNetwork()->getNumChildren(), 0);

    // The same for a root whose node id is taken.
    Company* other = found(1);
    auto squatter2 = std::make_shared<vrk::ge::Executive>();
    // A root has no route, so here the even id of the node is the one to occupy.
    ASSERT_NE(registry().addObject(squatter2.get(), QLZState::PLACEMENT_ID_BASE + 2 * other->getID()), -1);
    iotest::LogCapture log;
    EXPECT_FALSE(state().placeCompanyInMarket(1, 5, 9, other));
    EXPECT_EQ(log.count(" in Past conditions"), 1);
    EXPECT_EQ(market().getTile(5, 9)->getCompany(), nullptr);
    // The corporation must be without a network again, or its next company would be hung below a
    // root that is not on the board.
    EXPECT_EQ(corp(1).getNetwork(), nullptr);
}

TEST_F(PlacementTest, APlacementIsAnnouncedInANetworkedGameEvenWhenRefused) {
    networked(true);
    // Announcements need a game that is not single-player; the last part of the test sets this
    // back to show the difference.
    QLZStateProbe::singlePlayer(state()) = false;
    Company* a = found(0);
    Company* b = found(0);
    // Started after the founding, so the log holds the placements alone.
    statetest::EventLog events;
    {
        iotest::LogCapture log;
        EXPECT_TRUE(state().placeCompany(0, 10, 10, a));
        // The result is false, yet the attempt is sent like the first one, so the wire carries two
        // events.
        EXPECT_FALSE(state().placeCompany(0, 10, 10, b));  // the tile is taken
        EXPECT_EQ(log.count("placeCompany() array = {0, 10, 10, " + std::to_string(a->getID()) + "}"), 1);
    }
    const auto sent = events.wire();
    ASSERT_EQ(sent.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sent[i]->getID(), QLZRules::PLACE_COMPANY);
        EXPECT_EQ(sent[i]->getPayloadInt(), 0);
        // The entries are seat, x, y and company id, each as a 16-bit value, which is why the
        // expected id is narrowed as well.
        const auto entries = sent[i]->getPayload(0).as<platform::ShortArray>();
        ASSERT_EQ(entries->length(), 4);
        EXPECT_EQ((std::vector<int16_t>(entries->data().begin(), entries->data().end())),
                  (std::vector<int16_t>{0, 10, 10, static_cast<int16_t>((i == 0 ? a : b)->getID())}));
    }

    // Not without broadcast, and not in a single-player game.
    iotest::LogCapture quiet;
    EXPECT_TRUE(state().placeCompany(0, 12, 12, b, false));
    QLZStateProbe::singlePlayer(state()) = true;
    EXPECT_TRUE(state().placeCompany(0, 8, 8, found(0)));
    // The log was emptied when the two events were read, so this covers both placements above.
    EXPECT_TRUE(events.wire().empty());
}

TEST_F(PlacementTest, PositionsPickTheHomeRegions) {
    QLZState& s = state();
    const auto positions = [] {
        std::vector<int32_t> out;
        for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat) out.push_back(corp(seat).getPositionNum());
        return out;
    };
    // A networked game with the rival in seat 5.
    {
        iotest::LogCapture quiet;
        s.hardCodeScenario();
    }
    // Marks seat 5 as the rival, which gets region 7 whatever its seat; the others take 1 to 5 in
    // seat order.
    corp(5).setEvilSoft(true);
    QLZStateProbe::singlePlayer(s) = false;
    s.setPositions();
    EXPECT_EQ(positions(), (std::vector<int32_t>{1, 2, 3, 4, 5, 7}));
    EXPECT_EQ(s.getActivePlayerCount(), 5);  // the sweep-up scenario does not count the rival

    // The home regions on the grid: 19 cells each, 65 for the rival.
    const auto cells = [&](int32_t seat) {
        int32_t n = 0;
        for (const auto& row : s.getPlacementInfo(seat)) n += static_cast<int32_t>(std::count(row.begin(), row.end(), true));
        return n;
    };
    EXPECT_EQ(cells(0), 19);
    EXPECT_EQ(cells(5), 65);
    EXPECT_TRUE(s.getPlacementInfo(0)[1][8]);
    // An unknown seat throws here, while createCompany() reports one with -1.
    EXPECT_THROW(s.getPlacementInfo(6), platform::IndexOutOfBoundsException);

    // Single player: the seats besides the rival take the regions 1..n turned by one die.
    QLZStateProbe::singlePlayer(s) = true;
    // Four players with the rival moved to seat 3, which leaves three seats to share the regions 1
    // to 3.
    seatPlayers(4);
    corp(5).setEvilSoft(false);
    corp(3).setEvilSoft(true);
    s.setPositions();
    const std::vector<int32_t> p = positions();
    EXPECT_EQ(p[3], 7);
    // The roll is not known, so only the turning is checked. For regions 2, 3, 1 the steps are (3
    // - 2 + 3) % 3 = 1 and (1 - 3 + 3) % 3 = 1; the added 3 keeps the remainder from going
    // negative.
    EXPECT_EQ((p[1] - p[0] + 3) % 3, 1);
    EXPECT_EQ((p[2] - p[1] + 3) % 3, 1);
    EXPECT_EQ(s.getActivePlayerCount(), 3);

    // One seat besides the rival, or none: no die (a die of no sides), every seat region 1.
    for (const int32_t players : {2, 1}) {
        seatPlayers(players);
        // The rival sits in the last seat in play: seat 1 of two players, seat 0 when it is alone.
        for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat) corp(seat).setEvilSoft(seat == players - 1);
        vrk::ge::util::Dice expected(5);
        vrk::ge::Mgr::getGameMgr()->getDice()->setSeed(5);
        s.setPositions();
        // Both dice start from the same seed, so their next rolls agree only if setPositions()
        // took nothing from the game's dice. A roll used up there would shift the sequence.
        EXPECT_EQ(vrk::ge::Mgr::getGameMgr()->getDice()->roll(1, 1000), expected.roll(1, 1000)) << players;
        for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat)
            EXPECT_EQ(corp(seat).getPositionNum(), seat == players - 1 ? 7 : 1) << players;
    }
}

TEST_F(PlacementTest, TheGridGoesOutAndComesBackAsSignedBytes) {
    QLZState& s = state();
    // The braces zero the grid; the cells set below include both ends of the signed byte range,
    // -128 and 127.
    QLZState::PlacementBytes grid{};
    grid[0][0] = -1;
    grid[3][4] = 127;
    grid[19][19] = -128;
    s.setFullPlacementInfo(grid);
    // A byte must come back with its sign: -1 stays -1 and does not turn into 255.
    EXPECT_EQ(QLZStateProbe::placement(s, 0, 0), -1);
    EXPECT_EQ(QLZStateProbe::placement(s, 19, 19), -128);
    EXPECT_EQ(s.getFullPlacementInfo(), grid);
    // A stored cell is wider than a byte. 255 is 0xFF in the low eight bits, which reads as -1
    // when signed.
    QLZStateProbe::placement(s, 2, 2) = 255;  // only the low eight bits travel
    EXPECT_EQ(s.getFullPlacementInfo()[2][2], -1);
}

TEST_F(PlacementTest, AllCompaniesInSeatOrderThenTheStartups) {
    Company* a = found(1);
    Company* b = found(1);
    Company* c = found(3);
    auto su = makeCompany({CompanyConstants::PRODUCT});
    state().changeToStartup(su.get());
    iotest::LogCapture log;
    // The two companies of seat 1 come first in the order they were founded, then that of seat 3.
    // The startup belongs to no seat's list and closes the row.
    EXPECT_EQ(state().getAllCompanies(), (std::vector<Company*>{a, b, c, su.get()}));
    EXPECT_EQ(log.count("Returning list of 4 companies"), 1);
}

}  // namespace
