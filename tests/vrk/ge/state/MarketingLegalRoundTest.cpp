/*
 * Tests one round of marketing, legal and research orders from three seats, replayed from the
 * host's order sets. buildWorld places two companies per seat and works out who owns the
 * territory; submitRound then names departments, executives and tiles from that world and hands
 * the state one order set per seat. expectReplayed gets both steps, with a set of checks, as
 * callables. The companies are held as bare pointers that buildWorld sets afresh, so submitRound
 * is valid only after it.
 */
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "StateFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/VRKPoint.h"

using platform::Value;
using statetest::Bytes;
using vrk::ge::Company;
using vrk::ge::Order;
using M = vrk::ge::OrderMaker;
using CC = vrk::ge::CompanyConstants;

namespace {

// Three seats, each with a headquarters and a branch placed on the board as the set-up
// places them (the branch hangs under the headquarters), run by the headquarters' executive.
class MarketingLegalRoundTest : public statetest::StateFixture {
protected:
    // One row per seat: headquarters x and y, then branch x and y. The branch lies two tiles
    // further along one axis, as with seat 0 at (8, 7) and (8, 9) or seat 2 at (10, 11) and (12,
    // 11).
    static constexpr std::array<std::array<int32_t, 4>, 3> SPOTS = {{{8, 7, 8, 9}, {12, 7, 12, 9}, {10, 11, 12, 11}}};

    void buildWorld() {
        seatPlayers(3);
        vrk::ge::QLZStateProbe::activePlayers(state()) = 3;
        for (int32_t seat = 0; seat < 3; ++seat) {
            const auto& at = SPOTS[static_cast<size_t>(seat)];
            Company* hq = placed(seat, at[0], at[1], {CC::MARKETING, CC::MARKETING, CC::PRODUCT, CC::LEGAL, CC::RES_AND_DEV});
            Company* branch = placed(seat, at[2], at[3], {CC::MARKETING, CC::LEGAL, CC::PRODUCT});
            hqs[static_cast<size_t>(seat)] = hq;
            branches[static_cast<size_t>(seat)] = branch;
            auto e = makeExec(3);
            hq->addExecutive(e.get());
            kept.push_back(e);
            for (Company* c : {hq, branch}) c->setLegalPts(400);
            corp(seat).setCash(30000);
            corp(seat).setStockPrice(47);
        }
        ASSERT_EQ(branches[0]->getNode()->parent, hqs[0]->getNode());
        iotest::LogCapture quiet;
        // heldBy reads the owners worked out here, so this has to follow the last placement.
        state().getMarket()->calcOwners();
    }
    void TearDown() override {
        // The test's own references to the executives go before the fixture takes the world down.
        kept.clear();
        StateFixture::TearDown();
    }

    static Company* placed(int32_t seat, int32_t x, int32_t y, std::initializer_list<int32_t> types) {
        // Departments the company may start with are removed, so that slot numbers follow the
        // given list: slot 3 of a headquarters is LEGAL, slot 4 RES_AND_DEV.
        Company* c = registry().getObjectAs<Company>(state().createCompany(seat));
        EXPECT_NE(c, nullptr);
        while (c->getNumDepts() > 0) c->removeDept(0);
        for (int32_t t : types) EXPECT_TRUE(c->addDept(t));
        iotest::LogCapture quiet;
        EXPECT_TRUE(state().placeCompanyInMarket(seat, x, y, c)) << x << "," << y;
        return c;
    }
    int32_t exec(int32_t seat) const { return hqs[static_cast<size_t>(seat)]->getExecutive()->getID(); }
    static int32_t dept(const Company* c, int32_t slot) { return c->getDeptAt(slot)->getID(); }
    static M::Depts depts(std::initializer_list<int32_t> ids) {
        auto a = std::make_shared<platform::IntArray>(static_cast<int32_t>(ids.size()));
        std::copy(ids.begin(), ids.end(), a->data().begin());
        return a;
    }
    // The first two tiles, row by row, whose territory the seat holds.
    static M::Tiles heldBy(int32_t seat) {
        auto tiles = std::make_shared<platform::Vector>();
        const vrk::ge::Market& board = *state().getMarket();
        // Both loops stop at two tiles. Coordinates are checked against the board before the owner
        // is asked for, and a seat with fewer than two tiles fails the test.
        for (int32_t y = 0; y < vrk::ge::Market::MARKET_HEIGHT && tiles->size() < 2; ++y)
            for (int32_t x = 0; x < vrk::ge::Market::MARKET_WIDTH && tiles->size() < 2; ++x)
                if (board.coordsInBounds(x, y) && board.getOwner(x, y) == seat)
                    tiles->add(Value(vrk::ge::util::VRKPoint::create(x, y)));
        EXPECT_EQ(tiles->size(), 2);
        return tiles;
    }

    // Moves, public relations, a campaign too small, research, defences, patents and a
    // dispute over them; seat 2 tries to move a company of seat 0.
    void submitRound() {
        Company* const* hq = hqs.data();
        Company* const* br = branches.data();
        // One tile list serves both seat 0's patent and seat 2's dispute, so the dispute is over
        // exactly those tiles.
        const M::Tiles patents = heldBy(0);
        // No department is given to two orders of this round, so no order competes with another
        // for one.
        state().submitOrders(orderSet({M::repositionComp(exec(0), br[0]->getID(), 7, 10, 1, depts({dept(br[0], 0)})),
                                  M::corporatePR(exec(0), hq[0]->getID(), 10, dept(hq[0], 0)),
                                  M::createIdea(exec(0), hq[0]->getID(), dept(hq[0], 4), false),
                                  M::establishPatent(exec(0), hq[0]->getID(), dept(hq[0], 3), patents),
                                  M::legalDefense(exec(0), br[0]->getID(), 0, 2)}),
                             0);
        // Slot 0 of the headquarters goes to the move, so the campaign takes slot 1 and the
        // branch's slot 0.
        state().submitOrders(orderSet({M::repositionComp(exec(1), hq[1]->getID(), 13, 6, 1, depts({dept(hq[1], 0)})),
                                  M::adCampaign(exec(1), hq[1]->getID(), depts({dept(hq[1], 1), dept(br[1], 0)})),
                                  M::hireOutsideFirm(exec(1), hq[1]->getID(), 300, 0),
                                  M::releaseSource(exec(1), hq[1]->getID(), dept(hq[1], 4)),
                                  M::legalScrutiny(exec(1), hq[1]->getID(), dept(hq[1], 3))}),
                             1);
        // Executive and department belong to seat 2 but the company to seat 0, which is why the
        // move is refused. The headquarters' legal slot 3 goes to the research defence, so the
        // dispute uses the branch's legal slot 1.
        state().submitOrders(orderSet({M::repositionComp(exec(2), br[0]->getID(), 9, 9, 1, depts({dept(hq[2], 0)})),
                                  M::buildQALab(exec(2), hq[2]->getID(), dept(hq[2], 4)),
                                  M::researchDefense(exec(2), hq[2]->getID(), dept(hq[2], 3), 0),
                                  M::disputePatent(exec(2), hq[2]->getID(), dept(br[2], 1), patents)}),
                             2);
    }

    std::array<Company*, 3> hqs{};
    std::array<Company*, 3> branches{};
    // Shared references to the executives, whose bare pointers went to the companies.
    std::vector<std::shared_ptr<vrk::ge::Executive>> kept;
};

TEST_F(MarketingLegalRoundTest, AClientReplayingTheHostsOrderSetsEndsWithTheHostsWorld) {
    expectReplayed([this] { buildWorld(); }, [this] { submitRound(); }, [this] {
        // Both moves were made; seat 2 could not move seat 0's branch.
        EXPECT_EQ(state().getMarket()->getCompany(7, 10), branches[0]);
        EXPECT_EQ(state().getMarket()->getCompany(13, 6), hqs[1]);
        // The refused move is order 0 of seat 2, and the error code stands in that order's own
        // parameters.
        EXPECT_EQ(state().getOrderSet(2)->getOrderAt(0)->mParams->getIntWithKey(Value("errCode")), 5);
        // Up 4 from the 47 set in buildWorld.
        EXPECT_EQ(corp(0).getStockPrice(), 51);
        EXPECT_EQ(corp(0).getNumIdeas(), 1);
    });
}

}  // namespace
