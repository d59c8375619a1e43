/*
 * Plays one round of hacking orders as the host, then replays it in a rebuilt world as a client,
 * and demands the same registry bytes at the end. The order sets are serialized only after the
 * host has resolved them, because resolving writes the drawn numbers into the orders. The client
 * gets nothing else from the host, so both worlds must start out identical and be resolved by the
 * same steps.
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
#include "vrk/ge/Firewall.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/Virus.h"

using platform::Value;
using statetest::Bytes;
using vrk::ge::Company;
using vrk::ge::Mgr;
using vrk::ge::Order;
using vrk::ge::OrderSet;
using CC = vrk::ge::CompanyConstants;

namespace {

// Three seats, each with a headquarters of three computer cores, a product and a research
// department, holding 700 hacking points, run by an executive; every headquarters is visible
// to every seat. Seat 1 stands behind a firewall of 400 with both shields.
class HackingRoundTest : public statetest::StateFixture {
protected:
    // Has to build the same world on each call: the orders name companies, executives and
    // departments by id, so the replay works only if the second build hands out the ids of the
    // first.
    void buildWorld() {
        seatPlayers(3);
        vrk::ge::QLZStateProbe::activePlayers(state()) = 3;
        for (int32_t seat = 0; seat < 3; ++seat) {
            Company* hq = join(corp(seat), {CC::COMPUTER_CORE, CC::COMPUTER_CORE, CC::COMPUTER_CORE, CC::PRODUCT,
                                            CC::RES_AND_DEV});
            hqs[static_cast<size_t>(seat)] = hq;
            auto e = makeExec(3);
            hq->addExecutive(e.get());
            // The company is handed a bare pointer, so the fixture holds the shared one until
            // TearDown.
            kept.push_back(e);
            hq->setHackingPts(700);
            corp(seat).addIdea();
        }
        for (Company* hq : hqs)
            for (int32_t seat = 0; seat < 3; ++seat) hq->setVisibleTo(seat);
        auto wall = std::make_shared<vrk::ge::Firewall>();
        wall->mStrength = 400;
        wall->mVirusShield = true;
        wall->mDamageShield = true;
        hqs[1]->addFirewall(wall);
    }
    // The test also calls this halfway through, to throw away the host's world; the executives are
    // let go before the base fixture takes the game down.
    void TearDown() override {
        kept.clear();
        StateFixture::TearDown();
    }

    Company* hq(int32_t seat) const { return hqs[static_cast<size_t>(seat)]; }
    // An order of the seat's executive from its core in the slot.
    std::shared_ptr<Order> orderOf(int32_t seat, int32_t id, Company* target, const char* coreKey, int32_t slot,
                                   std::initializer_list<std::pair<const char*, int32_t>> more = {}) const {
        // Slots 0 to 2 are the cores, 3 is the product and 4 the research department. Attacks name
        // their core under "ccId", the other orders under "deptId", hence the key as a parameter.
        auto o = std::make_shared<Order>(id);
        o->mExecId = hq(seat)->getExecutive()->getID();
        o->mTargetCompId = target->getID();
        o->mParams->addWithKey(Value(coreKey), hq(seat)->getDeptAt(slot)->getID());
        for (const auto& [key, value] : more) o->mParams->addWithKey(Value(key), value);
        return o;
    }
    int32_t deptId(int32_t seat, int32_t slot) const { return hq(seat)->getDeptAt(slot)->getID(); }

    // A round of defences, attacks with draws, and a look.
    void submitRound() {
        auto set = [](std::initializer_list<std::shared_ptr<Order>> orders) {
            auto s = std::make_shared<OrderSet>();
            for (const auto& o : orders) s->addOrder(o);
            return s;
        };
        state().submitOrders(
            set({orderOf(0, Order::DATA_RUN, hq(2), "ccId", 0, {{"targetDeptId", deptId(2, 3)}}),
                 orderOf(0, Order::FIREWALL, hq(0), "deptId", 1)}),
            0);
        state().submitOrders(
            set({orderOf(1, Order::SIMPLE_VIRUS, hq(2), "ccId", 0, {{"targetDeptId", deptId(2, 4)}, {"virusType", 1}}),
                 orderOf(1, Order::CHANGE_PASSWORDS, hq(1), "deptId", 1)}),
            1);
        state().submitOrders(set({orderOf(2, Order::DESTROY_FIREWALL, hq(0), "ccId", 0),
                                  orderOf(2, Order::DATA_BOMB, hq(1), "ccId", 1, {{"targetDeptId", deptId(1, 3)}}),
                                  orderOf(2, Order::SCOPE, hq(1), "deptId", 2)}),
                             2);
    }
    // Categories run downwards from HACKING to CORPORATE, both included, with the intel orders
    // last. Host and client share this method, so a difference in the registries cannot come from
    // a different order of steps.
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

    std::array<Company*, 3> hqs{};
    std::vector<std::shared_ptr<vrk::ge::Executive>> kept;
};

TEST_F(HackingRoundTest, AClientReplayingTheHostsOrderSetsEndsWithTheHostsRegistry) {
    networked(true);
    buildWorld();
    const Bytes fresh = registryBytes();
    submitRound();
    resolveRound();
    const Bytes host = registryBytes();
    // If the round changed nothing, the comparison at the end would hold without proving anything.
    ASSERT_NE(host, fresh);
    // Seat 1's complex virus infected every department of seat 2, each with its own copy.
    ASSERT_TRUE(hq(2)->getDeptAt(0)->mVirus && hq(2)->getDeptAt(1)->mVirus);
    EXPECT_NE(hq(2)->getDeptAt(0)->mVirus, hq(2)->getDeptAt(1)->mVirus);
    // The firewall went up before seat 2's attack on it; the attacks drew their dice.
    EXPECT_TRUE(state().getOrderSet(0)->getOrderAt(0)->mParams->containsKey(Value("pct1")));
    EXPECT_EQ(hq(2)->getHackingPts(), 0);
    auto sets = std::make_shared<platform::Vector>();
    // A seat without orders gets an empty set, so the position in the list remains the seat
    // number.
    for (const auto& s : state().getAllOrders()) sets->add(Value(s ? s : std::make_shared<OrderSet>()));
    const auto wire = serial().writeToByteArray(Value(sets));
    ASSERT_TRUE(wire);

    // Swaps the host's world for a new one inside one test; the framework's own TearDown then
    // pairs with this second SetUp.
    TearDown();
    SetUp();
    networked(false, 1);
    buildWorld();
    ASSERT_EQ(registryBytes(), fresh);
    // Reseeds the client's dice, so a step that rolled for itself instead of reading the draw from
    // the order would most likely end in a different registry.
    Mgr::getGameMgr()->getDice()->setSeed(424242);
    std::vector<std::shared_ptr<OrderSet>> received;
    const auto list = serial().readFromByteArray(*wire).as<platform::Vector>();
    ASSERT_TRUE(list);
    for (const Value& v : list->items()) received.push_back(v.as<OrderSet>());
    state().setAllOrders(received);
    resolveRound();
    EXPECT_EQ(registryBytes(), host);
}

}  // namespace
