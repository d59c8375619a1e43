/*
 * Checks that a round of criminal orders gives the same world on a host and on a client that
 * replays it. Each test supplies a function that submits orders and one that inspects the host
 * afterwards, and expectReplayed drives both. It builds a world, resolves the round, serializes
 * the order sets as resolution left them, then tears everything down and repeats the round from
 * those bytes under another dice seed. The comparison is on the bytes of the whole object
 * registry, so both worlds must be built by the same steps in the same order.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "StateFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Evidence.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/TraitConstants.h"

using platform::Value;
using statetest::Bytes;
using vrk::ge::Company;
using vrk::ge::Mgr;
using vrk::ge::Order;
using vrk::ge::OrderSet;
using CC = vrk::ge::CompanyConstants;

namespace {

// Three seats, each with a headquarters of three security, a product and a marketing
// department and a branch below it, both run by executives. Seat 1 hides evidence of 1000
// that seat 0 has seen, so a leak by seat 0 sends its executives before the law.
class CriminalRoundTest : public statetest::StateFixture {
protected:
    // Call this again after every SetUp, since hqs and branches are raw pointers into the world it
    // creates. Both runs of a test go through it, so anything varying between calls would break
    // the comparison of fresh registries.
    void buildWorld() {
        seatPlayers(3);
        vrk::ge::QLZStateProbe::activePlayers(state()) = 3;
        for (int32_t seat = 0; seat < 3; ++seat) {
            Company* hq = join(corp(seat), {CC::SECURITY, CC::SECURITY, CC::SECURITY, CC::PRODUCT, CC::MARKETING});
            Company* branch = join(corp(seat), {CC::PRODUCT}, hq);
            hqs[static_cast<size_t>(seat)] = hq;
            branches[static_cast<size_t>(seat)] = branch;
            for (auto [c, level] : {std::pair{hq, 3}, std::pair{branch, 2}}) {
                auto e = makeExec(level, {vrk::ge::TraitConstants::CONNECTED});
                // The company is handed a raw pointer, so the shared pointer goes into kept to
                // hold the executive for the life of this world.
                c->addExecutive(e.get());
                kept.push_back(e);
            }
            corp(seat).setCash(30000);
            corp(seat).setStockPrice(60);
        }
        auto evidence = std::make_shared<vrk::ge::Evidence>();
        evidence->mPerpetrator = 1;
        evidence->mHushMoney = 1000;
        evidence->setVisibleTo(0);
        // The evidence lies in department 0 of seat 1, while seat 1's own purge in submitRound
        // names department 1.
        hqs[1]->getDeptAt(0)->addEvidence(evidence);
    }
    void TearDown() override {
        // The fixture's hold on the executives ends before the base class takes the world down.
        // This also empties the list for the second buildWorld in the same test.
        kept.clear();
        StateFixture::TearDown();
    }

    // Builds an order given by the executive of the seat's headquarters. The slot picks the acting
    // department in that same headquarters, never one of the target. A null target becomes company
    // id -1, as for leaks, which name their victim by seat in targetCorp instead. Extra parameters
    // are added after deptId.
    std::shared_ptr<Order> orderOf(int32_t seat, int32_t id, Company* target, int32_t slot,
                                   std::initializer_list<std::pair<const char*, int32_t>> more = {}) const {
        auto o = std::make_shared<Order>(id);
        o->mExecId = hqs[static_cast<size_t>(seat)]->getExecutive()->getID();
        o->mTargetCompId = target ? target->getID() : -1;
        o->mParams->addWithKey(Value("deptId"), hqs[static_cast<size_t>(seat)]->getDeptAt(slot)->getID());
        for (const auto& [key, value] : more) o->mParams->addWithKey(Value(key), value);
        return o;
    }
    int32_t deptId(int32_t seat, int32_t slot) const { return hqs[static_cast<size_t>(seat)]->getDeptAt(slot)->getID(); }

    // A round of security orders and leaks, some of them refused.
    void submitRound() {
        auto set = [](std::initializer_list<std::shared_ptr<Order>> orders) {
            auto s = std::make_shared<OrderSet>();
            for (const auto& o : orders) s->addOrder(o);
            return s;
        };
        // The leak must stay first in seat 0's set, because the test later looks for its jail dice
        // in the order at index 0.
        state().submitOrders(set({orderOf(0, Order::LEAK_EVIDENCE, nullptr, 1, {{"targetCorp", 1}}),
                                  orderOf(0, Order::SECURITY_FORCE, hqs[0], 0),
                                  orderOf(0, Order::LOCKDOWN, hqs[0], 2)}),
                             0);
        // Seat 1 also tries a leak against seat 0, though buildWorld plants no evidence there.
        state().submitOrders(set({orderOf(1, Order::BODYGUARDS, hqs[1], 1),
                                  orderOf(1, Order::PURGE, hqs[1], 2, {{"targetDeptId", deptId(1, 1)}}),
                                  orderOf(1, Order::LEAK_EVIDENCE, nullptr, 1, {{"targetCorp", 0}})}),
                             1);
        // All three orders of seat 2 name the same department, slot 0, and the last two are
        // identical.
        state().submitOrders(set({orderOf(2, Order::PURGE, hqs[0], 0, {{"targetDeptId", deptId(0, 1)}}),
                                  orderOf(2, Order::BODYGUARDS, hqs[2], 0), orderOf(2, Order::BODYGUARDS, hqs[2], 0)}),
                             2);
    }
    // Works on whatever orders the state holds, so the host and the client run exactly the same
    // code. Departments are reset first, then the categories run downwards from HACKING to
    // CORPORATE, both included, and intel orders come last. Changing this sequence changes what
    // later orders find.
    static void resolveRound() {
        iotest::LogCapture quiet;
        state().resetDepts();
        for (int32_t category = Order::HACKING; category >= Order::CORPORATE; --category)
            state().processOrderCategory(category);
        state().processIntelOrders();
    }
    static Bytes registryBytes() {
        iotest::LogCapture quiet;
        return bytesOf([](auto& out) { serial().writeToStream(out, *Mgr::getGameObjMgr()); });
    }

    // Resolves a round on the host, then replays it on a client with other dice from the
    // host's order sets: both registries end byte-identical. hostChecks looks at the host's
    // world after its round.
    void expectReplayed(const std::function<void()>& submit, const std::function<void()>& hostChecks) {
        networked(true);
        buildWorld();
        const Bytes fresh = registryBytes();
        submit();
        resolveRound();
        const Bytes host = registryBytes();
        // If the round left the registry untouched, the final comparison would pass without
        // proving anything.
        ASSERT_NE(host, fresh);
        // The checks must run here, while the host's world still exists; after TearDown the
        // pointers in hqs are stale.
        hostChecks();
        auto sets = std::make_shared<platform::Vector>();
        // Taken after the round, so the sets carry the dice that resolution wrote into the orders'
        // parameters. A seat with no set is sent as an empty one, which keeps the list position
        // equal to the seat number.
        for (const auto& s : state().getAllOrders()) sets->add(Value(s ? s : std::make_shared<OrderSet>()));
        const auto wire = serial().writeToByteArray(Value(sets));
        ASSERT_TRUE(wire);

        TearDown();
        SetUp();
        networked(false, 1);
        buildWorld();
        // Both sides must start from the same bytes, otherwise a difference at the end could come
        // from the setup and not from the replay.
        ASSERT_EQ(registryBytes(), fresh);
        // With another seed, a result that is rolled afresh instead of read from the order is
        // likely to show up as a difference.
        Mgr::getGameMgr()->getDice()->setSeed(424242);
        std::vector<std::shared_ptr<OrderSet>> received;
        const auto list = serial().readFromByteArray(*wire).as<platform::Vector>();
        ASSERT_TRUE(list);
        for (const Value& v : list->items()) received.push_back(v.as<OrderSet>());
        // Takes the place of submit(), which is not called on the client: the orders come from the
        // wire alone.
        state().setAllOrders(received);
        resolveRound();
        EXPECT_EQ(registryBytes(), host);
    }

    // A round of attacks on companies and executives, each seat with its three departments.
    void submitAttacks() {
        auto set = [](std::initializer_list<std::shared_ptr<Order>> orders) {
            auto s = std::make_shared<OrderSet>();
            for (const auto& o : orders) s->addOrder(o);
            return s;
        };
        auto execOf = [this](int32_t seat) { return hqs[static_cast<size_t>(seat)]->getExecutive()->getID(); };
        // Seat 0 strikes at the executive of the branch, not the one in seat 2's headquarters, who
        // is the target of seat 1's frame and gives all of seat 2's orders.
        Company* branch2 = branches[2];
        state().submitOrders(
            set({orderOf(0, Order::FIREBOMB, hqs[1], 0, {{"cashAmount", 1000}}),
                 orderOf(0, Order::ASSASSINATE, branch2, 1,
                         {{"cashAmount", 8000}, {"targetExecId", branch2->getExecutive()->getID()}}),
                 orderOf(0, Order::INVESTIGATE, hqs[1], 2, {{"targetExecId", execOf(1)}})}),
            0);
        state().submitOrders(
            set({orderOf(1, Order::THEFT, hqs[0], 0, {{"targetDeptId", deptId(0, 4)}, {"cashAmount", 600}}),
                 orderOf(1, Order::BRIBE_EXEC, hqs[0], 1, {{"cashAmount", 3000}, {"targetExecId", execOf(0)}}),
                 orderOf(1, Order::FRAME_EXEC, hqs[2], 2, {{"targetExecId", execOf(2)}, {"flawNum", 19}})}),
            1);
        state().submitOrders(
            set({orderOf(2, Order::SABOTAGE, hqs[0], 0, {{"cashAmount", 1500}, {"targetDeptId", deptId(0, 3)}}),
                 orderOf(2, Order::BLACKMAIL, hqs[1], 1, {{"targetExecId", execOf(1)}}),
                 orderOf(2, Order::CASE, hqs[0], 2)}),
            2);
    }

    // Indexed by seat and not owned; refilled by each buildWorld.
    std::array<Company*, 3> hqs{};
    std::array<Company*, 3> branches{};
    std::vector<std::shared_ptr<vrk::ge::Executive>> kept;
};

TEST_F(CriminalRoundTest, AClientReplayingTheHostsOrderSetsEndsWithTheHostsRegistry) {
    expectReplayed([this] { submitRound(); }, [this] {
        // The price starts at 60 in buildWorld, so the round costs seat 1 55 points.
        EXPECT_EQ(corp(1).getStockPrice(), 5);  // the leak of 1000, with the jail dice kept in the order
        EXPECT_TRUE(state().getOrderSet(0)->getOrderAt(0)->mParams->containsKey(Value("scExec1")));
        EXPECT_EQ(hqs[2]->getNumBodyguards(), 2);
    });
}

TEST_F(CriminalRoundTest, AttacksReplayedOnAClientEndWithTheHostsRegistry) {
    expectReplayed([this] { submitAttacks(); }, [this] {
        // Every attack rolled (the case and the investigation do not) and kept its die.
        int32_t rolled = 0;
        // Three seats with three orders each make 9; without the case and the investigation, 7
        // should hold a pct. An attack refused before its roll would lower the count.
        for (int32_t seat = 0; seat < 3; ++seat)
            for (int32_t i = 0; i < 3; ++i)
                if (state().getOrderSet(seat)->getOrderAt(i)->mParams->containsKey(Value("pct"))) ++rolled;
        EXPECT_EQ(rolled, 7);
        EXPECT_TRUE(hqs[0]->isVisibleTo(2));
    });
}

}  // namespace
