/*
 * Runs one round of corporate orders, startups and market shrinkage on a host, then replays it on
 * a client built from the same start and requires the same world. What passes between the two runs
 * is bytes alone: the orders and the two tables into which the host's draws were written. On the
 * host runRound() fills these tables, on the client it reads them. The comparison holds only if
 * buildWorld() gives identical bytes both times, which the test checks before replaying.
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
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using statetest::Bytes;
using vrk::ge::Company;
using vrk::ge::Mgr;
using vrk::ge::Order;
using vrk::ge::OrderSet;
using CC = vrk::ge::CompanyConstants;

namespace {

// Three seats, each with a headquarters and a branch run by executives, and two startups
// on the board.
class CorporateRoundTest : public statetest::StateFixture {
protected:
    // Called once for the host and once for the client, so it must not depend on anything left
    // from the first call. The order of creation matters too, since it is part of what makes both
    // registries equal.
    void buildWorld() {
        seatPlayers(3);
        vrk::ge::QLZStateProbe::activePlayers(state()) = 3;
        for (int32_t seat = 0; seat < 3; ++seat) {
            Company* hq = join(corp(seat), {CC::ADMIN, CC::PRODUCT, CC::MARKETING, CC::SECURITY});
            Company* branch = join(corp(seat), {CC::ADMIN, CC::LEGAL, CC::COMPUTER_CORE}, hq);
            hqs[static_cast<size_t>(seat)] = hq;
            branches[static_cast<size_t>(seat)] = branch;
            for (auto [c, level] : {std::pair{hq, 3}, std::pair{branch, 2}}) {
                auto e = makeExec(level);
                c->addExecutive(e.get());
                // The company is handed a plain pointer, so the fixture keeps a shared one for as
                // long as the world is in use.
                kept.push_back(e);
            }
            hq->getDeptAt(3)->mHushMoney = 400;
            // These points sit with the branch's legal department, and the transfer ordered by
            // seat 1 must carry them to its headquarters.
            branch->setLegalPts(80);
            corp(seat).setCash(30000);
            corp(seat).setStockPrice(40);
        }
        for (auto [x, y] : {std::pair{10, 10}, std::pair{12, 6}}) {
            auto su = makeCompany({CC::PRODUCT, CC::RES_AND_DEV, CC::SECURITY});
            su->setX(x);
            su->setY(y);
            state().getMarket()->addCompany(x, y, su.get(), true);
            state().changeToStartup(su.get());
            su->addCash(-4000);
        }
    }
    void TearDown() override {
        // Runs in the middle of the test as well, so the host's executives are let go before the
        // client's world is built.
        kept.clear();
        StateFixture::TearDown();
    }

    std::shared_ptr<Order> orderOf(int32_t seat, int32_t id, Company* target,
                                   std::initializer_list<std::pair<const char*, int32_t>> params = {}) const {
        auto o = std::make_shared<Order>(id);
        // The order is given by the executive of the headquarters, even when its target is the
        // branch.
        o->mExecId = hqs[static_cast<size_t>(seat)]->getExecutive()->getID();
        o->mTargetCompId = target->getID();
        for (const auto& [key, value] : params) o->mParams->addWithKey(Value(key), value);
        return o;
    }
    // Orders name departments by id, not by slot, so the slot has to be translated.
    static int32_t deptOf(const Company* c, int32_t slot) { return c->getDeptAt(slot)->getID(); }

    // A round of corporate orders, some of them refused.
    void submitRound() {
        auto set = [](std::initializer_list<std::shared_ptr<Order>> orders) {
            auto s = std::make_shared<OrderSet>();
            for (const auto& o : orders) s->addOrder(o);
            return s;
        };
        Company* const* hq = hqs.data();
        Company* const* br = branches.data();
        // Seat 0's headquarters starts without a legal department; building one and moving in the
        // branch's gives the two expected after the round.
        state().submitOrders(set({orderOf(0, Order::DOWNSIZE_DEPT, hq[0], {{"deptNo", deptOf(hq[0], 3)}}),
                                  orderOf(0, Order::BUILD_LEGAL, hq[0]),
                                  orderOf(0, Order::TRANSFER_DEPT, br[0], {{"srcDeptId", deptOf(br[0], 1)}, {"destCompId", hq[0]->getID()}})}),
                             0);
        // The second order targets seat 1's headquarters but names a department of seat 0's.
        state().submitOrders(set({orderOf(1, Order::TRANSFER_DEPT, br[1], {{"srcDeptId", deptOf(br[1], 1)}, {"destCompId", hq[1]->getID()}}),
                                  orderOf(1, Order::DOWNSIZE_DEPT, hq[1], {{"deptNo", deptOf(hq[0], 1)}}),
                                  orderOf(1, Order::BUILD_PRODUCT, br[1])}),
                             1);
        state().submitOrders(set({orderOf(2, Order::DOWNSIZE_DEPT, br[2], {{"deptNo", deptOf(br[2], 2)}}),
                                  orderOf(2, Order::BUILD_HR, br[2])}),
                             2);
    }
    // The round as the host runs it: the orders, then the startups and a shrinking market,
    // drawing into the results table (a client's holds the host's draws).
    static void runRound(vrk::ge::util::HashVector& startups, vrk::ge::util::HashVector& market) {
        state().resetDepts();
        // Categories run downwards from HACKING to CORPORATE, both included. Host and client must
        // use the same order, since earlier orders change what later ones find.
        for (int32_t category = Order::HACKING; category >= Order::CORPORATE; --category)
            state().processOrderCategory(category);
        state().processIntelOrders();
        // Both startup steps share one table, so the draws of the first are still there when the
        // second runs.
        state().operateStartups(startups);
        state().payStartups(startups);
        state().shrinkMarket(market, 6, false);
    }

    std::array<Company*, 3> hqs{};
    std::array<Company*, 3> branches{};
    std::vector<std::shared_ptr<vrk::ge::Executive>> kept;
};

TEST_F(CorporateRoundTest, AClientReplayingTheHostsOrdersAndResultsEndsWithTheHostsWorld) {
    networked(true);
    buildWorld();
    const Bytes fresh = registryBytes();
    submitRound();
    auto startups = std::make_shared<vrk::ge::util::HashVector>();
    auto market = std::make_shared<vrk::ge::util::HashVector>();
    {
        iotest::LogCapture quiet;
        runRound(*startups, *market);
    }
    const Bytes host = registryBytes();
    ASSERT_TRUE(startups->containsKey(Value("SUID")));  // the host founded a startup
    const Bytes hostState = stateBytes();
    ASSERT_NE(host, fresh);
    EXPECT_EQ(hqs[0]->getNumDepts(CC::LEGAL), 2);
    EXPECT_EQ(hqs[1]->getLegalPts(), 80);  // the last legal department took its points along
    const Bytes orders = allOrdersOnWire();
    // The tables are turned into bytes before TearDown() removes the host's world, and the client
    // reads its own copies from them.
    const Bytes startupDraws = wire(Value(startups));
    const Bytes marketDraws = wire(Value(market));

    TearDown();
    SetUp();
    networked(false, 1);
    buildWorld();
    ASSERT_EQ(registryBytes(), fresh);
    // The client's dice get a seed of their own, so matching results have to come from the
    // replayed tables.
    Mgr::getGameMgr()->getDice()->setSeed(424242);
    receiveAllOrders(orders);
    auto replayedStartups = serial().readFromByteArray(startupDraws).as<vrk::ge::util::HashVector>();
    auto replayedMarket = serial().readFromByteArray(marketDraws).as<vrk::ge::util::HashVector>();
    ASSERT_TRUE(replayedStartups && replayedMarket);
    iotest::LogCapture log;
    runRound(*replayedStartups, *replayedMarket);
    // No such line may appear: the tables must hold each draw the client asks for.
    EXPECT_EQ(log.count("the host's results lack"), 0);
    // The id counter is left out on both sides, so the two machines may have used up different
    // numbers of ids while their objects agree.
    EXPECT_EQ(withoutIdCounter(registryBytes()), withoutIdCounter(host));
    EXPECT_EQ(stateBytes(), hostState);
}

}  // namespace
