/*
 * Tests the order that founds a company, both on the machine that makes the company and on one
 * that receives it inside the order. Executing an order without a company in its parameters builds
 * one, charges the corporation and stores the new company under NEW_COMPANY_KEY; an order that
 * already carries one has that company placed and registered instead. The serialized order set is
 * thus how the company reaches a client. Tests that take the world down by hand call SetUp again,
 * so that the framework's own TearDown finds a world.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RoundFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/resolve/RegularOrders.h"

using platform::Value;
using statetest::Bytes;
using vrk::ge::Company;
using vrk::ge::Order;
using vrk::ge::resolve::RegularOrders;
using CC = vrk::ge::CompanyConstants;

namespace {

// Seat 0's corporation with its headquarters on (10, 10), run by an executive, and the cash
// for one new company.
class NewCompanyOrderTest : public statetest::StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        const int32_t id = state().createCompany(0);
        hq = registry().getObjectAs<Company>(id);
        ASSERT_NE(hq, nullptr);
        hq->addDept(CC::ADMIN);
        {
            iotest::LogCapture quiet;
            ASSERT_TRUE(state().placeCompanyInMarket(0, 10, 10, hq));
        }
        exec = makeExec(3);
        hq->addExecutive(exec.get());
        // A company costs 7500, so this pays for one and leaves 2500, too little for a second.
        corp(0).setCash(10000);
    }
    void TearDown() override {
        // Without this the test would keep the executive, and whatever its history holds, alive
        // past the world taken down next.
        exec.reset();
        StateFixture::TearDown();
    }

    std::shared_ptr<Order> order(int32_t deptType, int32_t x, int32_t y) const {
        auto o = std::make_shared<Order>(Order::BUILD_NEW_COMPANY);
        o->mExecId = exec->getID();
        o->mTargetCompId = hq->getID();
        o->mParams->addWithKey(Value("deptType"), deptType);
        o->mParams->addWithKey(Value("destX"), x);
        o->mParams->addWithKey(Value("destY"), y);
        return o;
    }
    static bool run(const std::shared_ptr<Order>& o) {
        iotest::LogCapture quiet;
        return Order::testAndExecuteOrder(o, true);
    }
    // Valid only after an order has run, since back() needs a non-empty history. A refused order
    // leaves a record too.
    std::shared_ptr<vrk::ge::HistoryObject> newest() const { return exec->getHistory()->getVector()->back(); }

    Company* hq = nullptr;
    std::shared_ptr<vrk::ge::Executive> exec;
};

TEST_F(NewCompanyOrderTest, ANewCompanyIsPaidForOnlyWhenItCanBeBuilt) {
    struct Case {
        const char* name;
        int32_t deptType, x, y;
        bool ok;
    } cases[] = {
        {"a department type below the known ones", -1, 12, 12, false},
        {"a department type above the known ones", CC::NUM_DEPT_TYPES, 12, 12, false},
        {"a tile off the board", CC::LEGAL, 400, 12, false},
        {"a tile off the board on the other side", CC::LEGAL, 12, -3, false},
        {"a legal company next door", CC::LEGAL, 12, 12, true},
    };
    // The one success comes last: it uses up the cash and adds a second company, while the refused
    // cases each expect to find the headquarters alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t cash = corp(0).getCash();
        auto o = order(c.deptType, c.x, c.y);
        // A test makes nothing, not even an id.
        const int32_t ids = registry().getObjIDCounter();
        EXPECT_EQ(Order::testOrder(o), c.ok);
        EXPECT_EQ(registry().getObjIDCounter(), ids);
        EXPECT_EQ(run(o), c.ok);
        // A refusal costs nothing; the success takes 10000 down to 2500.
        EXPECT_EQ(corp(0).getCash(), cash - (c.ok ? 7500 : 0));
        EXPECT_EQ(corp(0).getNumCompanies(), c.ok ? 2 : 1);
        EXPECT_EQ(o->mParams->containsKey(Value(RegularOrders::NEW_COMPANY_KEY)), c.ok);
        EXPECT_EQ(newest()->mSuccess, c.ok ? 0 : -1);
        // The y values, 12 and -3, survive the cast to 8 bits; the x of 400 would not, and x is
        // not compared.
        EXPECT_EQ(newest()->mDestTileY, static_cast<int8_t>(c.y));
    }
    Company* built = corp(0).getCompany(1);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(state().getMarket()->getCompany(12, 12), built);
    EXPECT_EQ(built->getDeptTypeAt(0), CC::LEGAL);
    EXPECT_EQ(built->getNode()->parent, hq->getNode());
    EXPECT_EQ(newest()->mValue, RegularOrders::NEW_COMPANY_VALUE);
    // One record is shared by the executive and the new company; the headquarters gets none,
    // though the order names it as target.
    EXPECT_EQ(built->getHistory()->getVector()->back(), newest());
    EXPECT_EQ(hq->getHistory()->getSize(), 0);
}

TEST_F(NewCompanyOrderTest, AReplayPlacesTheCompanyMadeElsewhere) {
    // The company as another machine made it; it reaches this registry with the order.
    auto sent = makeCompany({CC::RES_AND_DEV}, "Acme 2");
    sent->setOwner(0);
    const int32_t sentId = sent->getID();
    // The company and its department are taken out of the registry, which then looks as it does on
    // a machine that did not make them. The checks below show that running the order puts both
    // back.
    registry().removeObject(sentId);
    registry().removeObject(sent->getDeptAt(0)->getID());
    auto o = order(CC::RES_AND_DEV, 12, 12);
    o->mParams->addWithKey(Value(RegularOrders::NEW_COMPANY_KEY), Value(sent));

    EXPECT_TRUE(run(o));
    EXPECT_EQ(corp(0).getNumCompanies(), 2);
    EXPECT_EQ(corp(0).getCompany(1), sent.get());
    EXPECT_EQ(sent->getCorp(), &corp(0));
    EXPECT_EQ(registry().getObjectAs<Company>(sentId), sent.get());
    EXPECT_EQ(registry().getObject(sent->getDeptAt(0)->getID()), sent->getDeptAt(0));
    EXPECT_EQ(state().getMarket()->getCompany(12, 12), sent.get());
    // The receiving machine charges the price as well: 10000 less 7500.
    EXPECT_EQ(corp(0).getCash(), 2500);
}

TEST_F(NewCompanyOrderTest, TheNewCompanyGoesWithTheWorldThatMadeIt) {
    // As after a round: the order set keeps the order, whose "newComp" holds the company,
    // whose history holds the record of the order.
    auto o = order(CC::LEGAL, 12, 12);
    auto set = std::make_shared<vrk::ge::OrderSet>();
    set->addOrder(o);
    state().submitOrders(set, 0);
    ASSERT_TRUE(run(o));
    Company* built = corp(0).getCompany(1);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getHistory()->getVector()->back()->getOrder(), o);
    const std::weak_ptr<Company> company = std::static_pointer_cast<Company>(built->shared_from_this());
    const std::weak_ptr<Order> sent = o;
    // Order, company and history record refer to each other in a ring. The test drops its own
    // references first, so they cannot be what keeps the ring alive after the teardown.
    o.reset();
    set.reset();

    TearDown();
    EXPECT_TRUE(company.expired());
    EXPECT_TRUE(sent.expired());
    SetUp();
}

TEST_F(NewCompanyOrderTest, AClientReplayingTheSentOrdersHasTheHostsCompany) {
    // The host's order sets go out straight after the orders, or after a save and a load.
    for (const bool reloaded : {false, true}) {
        SCOPED_TRACE(reloaded ? "saved and loaded before sending" : "sent at once");
        networked(true);
        auto set = std::make_shared<vrk::ge::OrderSet>();
        set->addOrder(order(CC::MARKETING, 12, 12));
        state().submitOrders(set, 0);
        // The state keeps the set; the test's reference must not carry it past a load or a
        // teardown.
        set.reset();
        {
            iotest::LogCapture quiet;
            state().processOrderCategory(Order::CORPORATE);
        }
        const Bytes hostState = stateBytes();
        const int32_t builtId = corp(0).getCompany(1)->getID();
        if (reloaded) {
            bool failed = false;
            const Bytes saved = bytesOf([](auto& out) { vrk::ge::Mgr::saveGameState(out); }, &failed);
            ASSERT_FALSE(failed);
            {
                iotest::LogCapture quiet;
                // The load rebuilds the world from bytes, so what follows is looked up by id or
                // through the state, not through hq or exec.
                ASSERT_TRUE(vrk::ge::Mgr::loadGameState(saved));
            }
            // One company, not the registry's and a copy in the order.
            const auto& params = *state().getOrderSet(0)->getOrderAt(0)->mParams;
            const Value carried = params.getWithKey(Value(RegularOrders::NEW_COMPANY_KEY));
            EXPECT_EQ(carried.as<Company>().get(), registry().getObject(builtId));
            ASSERT_EQ(stateBytes(), hostState);
        }
        auto sets = std::make_shared<platform::Vector>();
        // A position in the list stands for a seat, so an empty slot is filled with an empty set
        // rather than left out.
        for (const auto& s : state().getAllOrders()) sets->add(Value(s ? s : std::make_shared<vrk::ge::OrderSet>()));
        const auto sent = serial().writeToByteArray(Value(sets));
        ASSERT_TRUE(sent);

        // The host's world is gone before the client starts, so the new company can reach the
        // client only through the bytes.
        TearDown();
        SetUp();
        networked(false, 1);
        const auto list = serial().readFromByteArray(*sent).as<platform::Vector>();
        ASSERT_TRUE(list);
        std::vector<std::shared_ptr<vrk::ge::OrderSet>> received;
        for (const Value& v : list->items()) received.push_back(v.as<vrk::ge::OrderSet>());
        state().setAllOrders(received);
        received.clear();
        {
            iotest::LogCapture quiet;
            // The same category runs again, but the order now carries the company, so the client
            // places that one instead of making another with an id of its own.
            state().processOrderCategory(Order::CORPORATE);
        }
        Company* built = corp(0).getCompany(1);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->getID(), builtId);
        EXPECT_EQ(registry().getObject(builtId), built);
        EXPECT_EQ(registry().getObject(built->getDeptAt(0)->getID()), built->getDeptAt(0));
        EXPECT_EQ(state().getMarket()->getCompany(12, 12), built);
        EXPECT_EQ(stateBytes(), hostState);
        TearDown();
        // The next pass starts as host from a fresh world, with 10000 in cash again.
        SetUp();
    }
}

}  // namespace
