#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "RoundFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/OrderParams.h"

using platform::Value;
using statetest::Bytes;
using vrk::ge::Order;
using vrk::ge::OrderParams;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;

namespace {

constexpr int32_t HOST = 0;
constexpr int32_t CLIENT = 1;

// The kinds whose target is a rival's company (the criminal and hacking attacks and the
// three intelligence orders), any company (a virus scan, which a deal may promise another
// corporation) or none (LEAK_EVIDENCE); every other kind acts on a company of the
// orderer's own.
const std::set<int32_t> ON_RIVALS = {Order::DUE_DILIGENCE, Order::CASE,          Order::SCOPE, Order::VIRUS_SCAN,
                                     Order::SABOTAGE,      Order::FIREBOMB,      Order::THEFT,
                                     Order::BLACKMAIL,     Order::INFILTRATE_GRD, Order::BRIBE_EXEC,
                                     Order::INFILTRATE_COMP, Order::ASSASSINATE, Order::KIDNAP_EXEC,
                                     Order::FRAME_EXEC,    Order::INVESTIGATE,   Order::LEAK_EVIDENCE,
                                     Order::DATA_RUN,      Order::DATA_BOMB,     Order::SIMPLE_VIRUS,
                                     Order::LOCKOUT,       Order::DESTROY_FIREWALL};

// A host whose client seat 1 submits orders of every kind through the rules, which the host
// then resolves.
class OrderTargetTest : public statetest::RoundFixture {
protected:
    void SetUp() override {
        RoundFixture::SetUp();
        networked(true);
    }

    // An order of the client's executive of the kind with a parameter of the right type
    // and range under every key of the kind: the client's own departments and companies,
    // the host's as the rival to act against.
    std::shared_ptr<Order> clientOrder(int32_t kind, int32_t target) const {
        auto order = std::make_shared<Order>(kind);
        order->mExecId = execs[CLIENT];
        order->mTargetCompId = target;
        const std::map<std::string, int32_t> values = {
            {"deptId", deptOf(CLIENT, 0)},      {"ccId", deptOf(CLIENT, 3)},     {"srcCompId", hq[CLIENT]->getID()},
            {"targetDeptId", deptOf(HOST, 0)},  {"enemyCompId", hq[HOST]->getID()}, {"enemyExecId", execs[HOST]},
            {"targetExecId", execs[HOST]},      {"newExecId", execs[HOST]},      {"enemyCorpId", HOST},
            {"enemyCorpIdx", HOST},             {"targetCorp", HOST},            {"numXPs", 10},
            {"cashAmount", 1000},               {"offerAmount", 1000},           {"bid", 1000},
            {"destX", 5},                       {"destY", 5},                    {"virusType", 0},
            {"flawNum", vrk::ge::Executive::NAUGHTY},
        };
        for (const OrderParams::Key& k : OrderParams::keysOf(kind)) {
            Value v;
            switch (k.type) {
                case OrderParams::Type::INT: {
                    const auto it = values.find(k.name);
                    v = Value::integer(it == values.end() ? 1 : it->second);
                    break;
                }
                case OrderParams::Type::BOOL: v = Value::boolean(false); break;
                case OrderParams::Type::INT_ARRAY: {
                    auto depts = std::make_shared<platform::IntArray>(1);
                    (*depts)[0] = deptOf(CLIENT, 1);
                    v = Value(depts);
                    break;
                }
                case OrderParams::Type::POINTS: v = Value(std::make_shared<platform::Vector>()); break;
            }
            order->mParams->addWithKey(Value(k.name), v);
        }
        return order;
    }

    struct Outcome {
        bool stood = false;
        int dropLines = 0;
        int caught = 0;
        std::shared_ptr<Order> resolved;
    };
    // The client submits the order alone, and the host resolves what it stored.
    Outcome submitAndResolve(const std::shared_ptr<Order>& order) {
        Outcome out;
        iotest::LogCapture log;
        phases().setPhase(QLZPhases::ORDER_SUBMISSION);
        const auto e = eventOf(QLZRules::SUBMIT_ORDERS, CLIENT, std::nullopt, Value(setOf({order})));
        EXPECT_TRUE(execute(fromPeer(e, CLIENT)));
        const auto stored = state().getOrderSet(CLIENT);
        out.stood = stored && stored->getNumOrders() == 1;
        if (out.stood) out.resolved = stored->getOrderAt(0);
        resolveOrders();
        out.dropLines = log.count("Dropped order " + std::to_string(order->mOrderNum) + " of seat 1: target company " +
                                  std::to_string(order->mTargetCompId) + " is no company of the seat");
        out.caught = log.count("Exception in processOrder()");
        state().getOrderSet(CLIENT)->clear();
        return out;
    }
    // The host's corporation and its companies as they stand.
    static Bytes hostCorp() {
        iotest::LogCapture quiet;
        Bytes all = valueBytes(Value(corp(HOST).shared_from_this()));
        for (vrk::ge::Company* c : corp(HOST).getCompanies()) {
            const Bytes b = valueBytes(Value(c->shared_from_this()));
            all.insert(all.end(), b.begin(), b.end());
        }
        return all;
    }
};

// Every kind, aimed at the client's own company, at the host's and at none. A kind that
// acts on the orderer's own company stands only with the client's own target: anything
// else is dropped on arrival with a line that names the seat, the order and the company, and
// the host's corporation is untouched. A kind that acts on a rival stands with any target and
// its resolver judges it. Nothing that stands throws where the orders are resolved; one that
// names no company fails and leaves its record.
TEST_F(OrderTargetTest, OnlyAKindThatActsOnARivalMayNameACompanyNotTheClientsOwn) {
    for (int32_t kind = 0; kind < Order::NUM_ORDERS; ++kind) {
        const bool onRival = ON_RIVALS.count(kind) > 0;
        const struct {
            const char* name;
            int32_t target;
        } targets[] = {{"own", hq[CLIENT]->getID()}, {"rival", hq[HOST]->getID()}, {"none", -1}};
        for (const auto& t : targets) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", target " + t.name);
            const bool own = std::strcmp(t.name, "own") == 0;
            const Bytes host = hostCorp();
            const Outcome out = submitAndResolve(clientOrder(kind, t.target));
            EXPECT_EQ(out.caught, 0);
            EXPECT_EQ(out.stood, own || onRival);
            EXPECT_EQ(out.dropLines, out.stood ? 0 : 1);
            if (!out.stood) EXPECT_EQ(hostCorp(), host);
            if (out.stood && t.target == -1 && kind != Order::LEAK_EVIDENCE) {
                ASSERT_NE(out.resolved->getHistoryObject(), nullptr);
                EXPECT_EQ(out.resolved->getHistoryObject()->mSuccess, -1);
            }
        }
    }
}

// What stood when it was submitted may no longer hold when it is resolved (a company
// changes hands during the round, or a set comes from elsewhere): an order whose target is
// another corporation's company fails, and that corporation neither pays nor changes.
TEST_F(OrderTargetTest, AnOrderOnAnotherCorporationsCompanyFailsWhereItIsResolved) {
    corp(HOST).setCash(50000);
    for (const int32_t kind : {Order::DOWNSIZE_DEPT, Order::BUILD_COMP_CORE, Order::BUILD_PRODUCT, Order::HIRE_OUTSIDE_FIRM,
                               Order::LEGAL_DEFENSE, Order::TRANSFER_DEPT, Order::CORPORATE_PR}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const auto order = clientOrder(kind, hq[HOST]->getID());
        state().submitOrders(setOf({order}), CLIENT);
        const Bytes host = hostCorp();
        iotest::LogCapture log;
        resolveOrders();
        EXPECT_EQ(log.count("Order #" + std::to_string(kind) + ": company " + std::to_string(hq[HOST]->getID()) +
                            " is not of the corporation of executive " + std::to_string(execs[CLIENT])),
                  1);
        EXPECT_EQ(log.count("Exception in processOrder()"), 0);
        EXPECT_EQ(hostCorp(), host);
        ASSERT_NE(order->getHistoryObject(), nullptr);
        EXPECT_EQ(order->getHistoryObject()->mSuccess, -1);
    }
}

// A set that reaches the resolvers unchecked (a replay of the host's sets) may hold an
// order of any kind that names no company: each fails, none throws, and none takes effect.
TEST_F(OrderTargetTest, AnOrderNamingNoCompanyFailsWhereItIsResolvedWithoutAnException) {
    for (int32_t kind = 0; kind < Order::NUM_ORDERS; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const auto order = clientOrder(kind, -1);
        state().submitOrders(setOf({order}), CLIENT);
        iotest::LogCapture log;
        resolveOrders();
        EXPECT_EQ(log.count("Exception in processOrder()"), 0) << log.text();
        if (const auto record = order->getHistoryObject(); record && kind != Order::LEAK_EVIDENCE)
            EXPECT_EQ(record->mSuccess, -1);
    }
}

}  // namespace
