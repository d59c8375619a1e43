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
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::Company;
using vrk::ge::Order;
using CC = vrk::ge::CompanyConstants;

namespace {

// Three seats, each with a headquarters (administration, human resources, product) run by
// a level-3 chief, a branch (administration, human resources) run by a level-2 manager, and
// an empty company with an administration that nobody runs.
class ExecutiveRoundTest : public statetest::StateFixture {
protected:
    void buildWorld() {
        seatPlayers(3);
        vrk::ge::QLZStateProbe::activePlayers(state()) = 3;
        for (int32_t seat = 0; seat < 3; ++seat) {
            const auto s = static_cast<size_t>(seat);
            hqs[s] = join(corp(seat), {CC::ADMIN, CC::HR, CC::PRODUCT});
            branches[s] = join(corp(seat), {CC::ADMIN, CC::HR}, hqs[s]);
            empties[s] = join(corp(seat), {CC::ADMIN}, branches[s]);
            for (auto [c, level] : {std::pair{hqs[s], 3}, std::pair{branches[s], 2}}) {
                auto e = makeExec(level);
                c->addExecutive(e.get());
                kept.push_back(e);
            }
            corp(seat).setCeoId(hqs[s]->getExecutive()->getID());
            corp(seat).setCash(30000);
        }
    }
    void TearDown() override {
        kept.clear();
        StateFixture::TearDown();
    }

    std::shared_ptr<Order> orderOf(int32_t seat, int32_t id, Company* target,
                                   std::initializer_list<std::pair<const char*, int32_t>> params) const {
        auto o = std::make_shared<Order>(id);
        o->mExecId = hqs[static_cast<size_t>(seat)]->getExecutive()->getID();
        o->mTargetCompId = target->getID();
        for (const auto& [key, value] : params) o->mParams->addWithKey(Value(key), value);
        return o;
    }
    int32_t dept(int32_t seat, int32_t slot, bool branch = false) const {
        const auto s = static_cast<size_t>(seat);
        return (branch ? branches[s] : hqs[s])->getDeptAt(slot)->getID();
    }

    // Prospects made and trained, a chief lured away and replaced, a manager fired, a swap
    // that finds nobody to swap with.
    void submitRound() {
        const int32_t chief2 = hqs[2]->getExecutive()->getID();
        const int32_t manager0 = branches[0]->getExecutive()->getID();
        state().submitOrders(
            orderSet({orderOf(0, Order::FIND_PROSPECT, hqs[0], {{"numProspects", 2}, {"deptId", dept(0, 1)}}),
                      orderOf(0, Order::EXEC_TRAINING, hqs[0], {{"numXPs", 25}, {"deptId", dept(0, 0)}, {"targetExecId", manager0}})}),
            0);
        state().submitOrders(
            orderSet({orderOf(1, Order::STEAL_EXEC, empties[1],
                              {{"deptId", dept(1, 1)}, {"enemyExecId", chief2}, {"offerAmount", 700}}),
                      orderOf(1, Order::FIRE_EXEC, branches[1], {{"deptId", dept(1, 1, true)}})}),
            1);
        state().submitOrders(
            orderSet({orderOf(2, Order::SWAP_EXECS, hqs[2], {{"comp2Id", branches[2]->getID()}, {"deptId", dept(2, 0)}})}),
            2);
    }

    std::array<Company*, 3> hqs{};
    std::array<Company*, 3> branches{};
    std::array<Company*, 3> empties{};
    std::vector<std::shared_ptr<vrk::ge::Executive>> kept;
};

TEST_F(ExecutiveRoundTest, AClientReplayingTheHostsOrderSetsEndsWithTheHostsWorld) {
    expectReplayed([this] { buildWorld(); }, [this] { submitRound(); }, [this] {
        const auto& find = state().getOrderSet(0)->getOrderAt(0)->mParams;
        EXPECT_TRUE(find->containsKey(Value("prospect1")));
        // The lured chief left a headquarters that its manager took over; the swap there then
        // found nobody in the branch.
        EXPECT_NE(empties[1]->getExecutive(), nullptr);
        EXPECT_EQ(branches[2]->getExecutive(), nullptr);
        EXPECT_EQ(corp(2).getCeoId(), hqs[2]->getExecutive()->getID());
        EXPECT_EQ(branches[1]->getExecutive(), nullptr);
    }, true);
}

// The second search of the round is shown the prospect that the first made; the client
// takes that prospect from the first order as it was made, not as the round left it (seen
// by both seats by then), and makes no executive of its own.
TEST_F(ExecutiveRoundTest, TwoSearchesOfOneRoundReplayAsOnTheHost) {
    const auto submit = [this] {
        for (int32_t seat : {0, 1})
            state().submitOrders(
                orderSet({orderOf(seat, Order::FIND_PROSPECT, hqs[static_cast<size_t>(seat)],
                                  {{"numProspects", 1}, {"deptId", dept(seat, 1)}})}),
                seat);
    };
    expectReplayed([this] { buildWorld(); }, submit, [] {
        ASSERT_EQ(state().getExecsInPool().size(), 1u);
        const vrk::ge::Executive& prospect = *state().getExecsInPool()[0];
        EXPECT_TRUE(prospect.isVisibleTo(0));
        EXPECT_TRUE(prospect.isVisibleTo(1));
        EXPECT_FALSE(state().getOrderSet(1)->getOrderAt(0)->mParams->containsKey(Value("prospect0")));
    }, true);
    EXPECT_EQ(state().getExecsInPool().size(), 1u);
}

}  // namespace
