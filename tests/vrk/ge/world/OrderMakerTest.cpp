/*
 * Checks that each maker turns plain arguments into an order with the right id, executive, target
 * and parameters, and that the order survives being written and read. One table of calls feeds
 * both the content test and the round trip. Parameters are turned into text first, so a single
 * comparison covers key names, value types, values and their order. The last tests cover what the
 * table cannot show: orders do not share a parameter map, and a null list is refused when the
 * order is made.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "platform/Collections.h"
#include "support/Bytes.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/VRKPoint.h"

using platform::Value;
using vrk::ge::Order;
using vrk::ge::OrderMaker;

namespace {

using OrderPtr = OrderMaker::OrderPtr;
using M = OrderMaker;

OrderMaker::Depts depts(std::initializer_list<int32_t> ids) {
    // The array has a fixed length taken from the list, so entries are set by index. A -1 is
    // stored like any other id.
    auto array = std::make_shared<platform::IntArray>(static_cast<int32_t>(ids.size()));
    int32_t k = 0;
    for (int32_t id : ids) (*array)[k++] = id;
    return array;
}

OrderMaker::Tiles tiles() {
    auto v = std::make_shared<platform::Vector>();
    // All four coordinates differ, so swapped axes or swapped points change the text.
    v->add(Value(std::make_shared<vrk::ge::util::VRKPoint>(3, 4)));
    v->add(Value(std::make_shared<vrk::ge::util::VRKPoint>(5, 6)));
    return v;
}

// A parameter as "key=value", the value's form showing its type: an int as a number, a
// boolean as true/false, an int array in brackets, a vector of points as (x,y)... in braces.
std::string show(const Value& key, const Value& value) {
    std::string s = key.asString() + "=";
    if (value.is(Value::Kind::Int)) return s + std::to_string(value.asInt());
    if (value.is(Value::Kind::Boolean)) return s + (value.asBoolean() ? "true" : "false");
    if (auto a = value.tryAs<platform::IntArray>()) {
        s += "[";
        for (int32_t i = 0; i < a->length(); ++i) s += (i ? "," : "") + std::to_string((*a)[i]);
        return s + "]";
    }
    if (auto v = value.tryAs<platform::Vector>()) {
        s += "{";
        for (const Value& e : v->items()) {
            auto p = e.as<vrk::ge::util::VRKPoint>();
            s += "(" + std::to_string(p->x) + "," + std::to_string(p->y) + ")";
        }
        return s + "}";
    }
    // A value of a type not handled above shows its type name, so a maker that stores the wrong
    // type fails with a readable difference.
    return s + "<" + value.typeName() + ">";
}

std::string params(const Order& order) {
    std::string s;
    // Keys and values are matched by position, which makes the text follow the order in which the
    // maker added them. An order without parameters gives an empty string, as baseOrder does.
    const auto& keys = order.mParams->getKeyVector();
    for (size_t i = 0; i < keys.size(); ++i)
        s += (i ? " " : "") + show(keys[i], order.mParams->elementAt(static_cast<int32_t>(i)));
    return s;
}

struct Case {
    // A function and not a finished order, so each call makes a new one and a change to one order
    // cannot reach another test.
    std::function<OrderPtr()> make;
    int32_t id;
    int32_t target;
    const char* params;
};

// Every maker with executive 7 and company 12, and further arguments 30, 31, ... so that
// each key shows which argument it took.
std::vector<Case> cases() {
    // Key order does not always follow argument order, and similar makers differ: sabotage takes
    // the cash amount before the target department, theft after it. leakEvidence is the odd one
    // out: its target is -1 and not company 12, and the corporation, its last argument, is stored
    // first under targetCorp. sue takes no department, only the enemy company. Whoever adds a
    // maker needs a row here and a new count in the test that checks the total.
    return {
        {[] { return M::baseOrder(3, 7, 12); }, 3, 12, ""},
        {[] { return M::buildNewCompany(7, 12, 30, 31, 32); }, 9, 12, "deptType=30 destX=31 destY=32"},
        {[] { return M::downsizeDept(7, 12, 30); }, 10, 12, "deptNo=30"},
        {[] { return M::transferDept(7, 12, 30, 31); }, 11, 12, "srcDeptId=30 destCompId=31"},
        {[] { return M::repositionComp(7, 12, 30, 31, 2, depts({40, -1})); }, 12, 12,
         "destX=30 destY=31 numDepts=2 depts=[40,-1]"},
        {[] { return M::corporatePR(7, 12, 30, 31); }, 13, 12, "numPct=30 deptId=31"},
        {[] { return M::adCampaign(7, 12, depts({40, 41, 42, -1})); }, 14, 12, "depts=[40,41,42,-1]"},
        {[] { return M::createIdea(7, 12, 30, true); }, 15, 12, "deptId=30 auction=true"},
        {[] { return M::releaseSource(7, 12, 30); }, 16, 12, "deptId=30"},
        {[] { return M::buildQALab(7, 12, 30); }, 17, 12, "deptId=30"},
        {[] { return M::moveExec(7, 12, 30, 31); }, 18, 12, "destCompId=30 deptId=31"},
        {[] { return M::execTraining(7, 12, 30, 31, 32); }, 19, 12, "numXPs=30 deptId=31 targetExecId=32"},
        {[] { return M::restructureCorp(7, 12, 30, 31); }, 20, 12, "parentCompId=30 deptId=31"},
        {[] { return M::swapExecs(7, 12, 30, 31); }, 21, 12, "comp2Id=30 deptId=31"},
        {[] { return M::hireOutsideFirm(7, 12, 30, 31); }, 22, 12, "LPs=30 enemyCorpId=31"},
        {[] { return M::findProspect(7, 12, 30, 31); }, 23, 12, "numProspects=30 deptId=31"},
        {[] { return M::hireProspect(7, 12, 30, 31); }, 24, 12, "deptId=30 newExecId=31"},
        {[] { return M::stealExec(7, 12, 30, 31, 32); }, 25, 12, "deptId=30 enemyExecId=31 offerAmount=32"},
        {[] { return M::fireExec(7, 12, 30); }, 26, 12, "deptId=30"},
        {[] { return M::dueDiligence(7, 12, 30); }, 27, 12, "deptId=30"},
        {[] { return M::buyBackStock(7, 12, 30, 31); }, 28, 12, "deptId=30 multiplier=31"},
        {[] { return M::poisonPill(7, 12, 30, 31); }, 29, 12, "deptId=30 targetDeptId=31"},
        {[] { return M::acquireCompany(7, 12, 30, 31, 32); }, 30, 12, "deptId=30 enemyCompId=31 bid=32"},
        {[] { return M::researchLawsuit(7, 12, 30, 31); }, 31, 12, "deptId=30 enemyCompId=31"},
        {[] { return M::sue(7, 12, 40); }, 32, 12, "enemyCompId=40"},
        {[] { return M::legalDefense(7, 12, 30, 31); }, 33, 12, "LPs=30 enemyCorpIdx=31"},
        {[] { return M::legalScrutiny(7, 12, 30); }, 34, 12, "deptId=30"},
        {[] { return M::clearScrutiny(7, 12, 30); }, 35, 12, "deptId=30"},
        {[] { return M::researchDefense(7, 12, 30, 31); }, 36, 12, "deptId=30 enemyCorpIdx=31"},
        {[] { return M::establishPatent(7, 12, 30, tiles()); }, 37, 12, "deptId=30 tiles={(3,4)(5,6)}"},
        {[] { return M::disputePatent(7, 12, 30, tiles()); }, 38, 12, "deptId=30 tiles={(3,4)(5,6)}"},
        {[] { return M::patentRuling(7, 12, depts({40})); }, 39, 12, "depts=[40]"},
        {[] { return M::securityForce(7, 12, 30); }, 40, 12, "deptId=30"},
        {[] { return M::bodyguards(7, 12, 30); }, 41, 12, "deptId=30"},
        {[] { return M::lockdown(7, 12, 30); }, 42, 12, "deptId=30"},
        {[] { return M::purge(7, 12, 30, 31); }, 43, 12, "deptId=30 targetDeptId=31"},
        {[] { return M::sabotage(7, 12, 30, 31, 32); }, 44, 12, "deptId=30 cashAmount=31 targetDeptId=32"},
        {[] { return M::firebomb(7, 12, 30, 31); }, 45, 12, "deptId=30 cashAmount=31"},
        {[] { return M::caseComp(7, 12, 30); }, 46, 12, "deptId=30"},
        {[] { return M::theft(7, 12, 30, 31, 32); }, 47, 12, "deptId=30 targetDeptId=31 cashAmount=32"},
        {[] { return M::blackmail(7, 12, 30, 31); }, 48, 12, "deptId=30 targetExecId=31"},
        {[] { return M::infiltrateBodyguard(7, 12, 30); }, 49, 12, "deptId=30"},
        {[] { return M::bribeExec(7, 12, 30, 31, 32); }, 50, 12, "deptId=30 cashAmount=31 targetExecId=32"},
        {[] { return M::infiltrateCompany(7, 12, 30, 31); }, 51, 12, "deptId=30 cashAmount=31"},
        {[] { return M::assassinate(7, 12, 30, 31, 32); }, 52, 12, "deptId=30 cashAmount=31 targetExecId=32"},
        {[] { return M::kidnapExec(7, 12, 30, 31, 32); }, 53, 12, "deptId=30 cashAmount=31 targetExecId=32"},
        {[] { return M::frameExec(7, 12, 30, 31, 32); }, 54, 12, "deptId=30 targetExecId=31 flawNum=32"},
        {[] { return M::investigate(7, 12, 30, 31); }, 55, 12, "deptId=30 targetExecId=31"},
        {[] { return M::leakEvidence(7, 12, 30, 2); }, 56, -1, "targetCorp=2 deptId=30"},
        {[] { return M::firewall(7, 12, 30, true, false, true); }, 57, 12,
         "deptId=30 falseWall=true virus=false damage=true"},
        {[] { return M::networkFirewall(7, 12, depts({40, 41})); }, 58, 12, "depts=[40,41]"},
        {[] { return M::changePasswords(7, 12, 30); }, 59, 12, "deptId=30"},
        {[] { return M::securePasswords(7, 12, 30); }, 60, 12, "deptId=30"},
        {[] { return M::virusSweep(7, 12, 30); }, 61, 12, "deptId=30"},
        {[] { return M::scope(7, 12, 30); }, 62, 12, "deptId=30"},
        {[] { return M::dataRun(7, 12, 30, 31, 32); }, 63, 12, "targetDeptId=30 srcCompId=31 ccId=32"},
        {[] { return M::dataBomb(7, 12, 30, 31, 32); }, 64, 12, "targetDeptId=30 srcCompId=31 ccId=32"},
        {[] { return M::insertVirus(7, 12, 30, 31, 32, 2); }, 65, 12,
         "targetDeptId=30 srcCompId=31 ccId=32 virusType=2"},
        {[] { return M::lockout(7, 12, 30, 31, 32); }, 66, 12, "targetDeptId=30 srcCompId=31 ccId=32"},
        {[] { return M::destroyFirewall(7, 12, 30, 31); }, 67, 12, "srcCompId=30 ccId=31"},
    };
}

class OrderMakerTest : public worldtest::RegistryFixture {
protected:
    worldtest::Bytes written(Order& order) {
        // The order goes through the serial manager and not through a write method of its own, so
        // the bytes include what the manager needs to make the object again on reading.
        return bytesOf([&](vrk::ge::io::VRKDataOutputStream& out) { serial().writeToStream(out, order); });
    }
};

TEST_F(OrderMakerTest, EveryMakerSetsItsIdExecutiveTargetAndKeysInOrder) {
    const auto all = cases();
    // Ids 9 to 67 make 59, and baseOrder, tried with id 3, is the sixtieth row.
    ASSERT_EQ(all.size(), 60u);  // baseOrder and the 59 makers
    // The count alone would miss a row entered twice in place of another, so each id that turns up
    // is ticked off here.
    std::vector<bool> seen(Order::NUM_ORDERS, false);
    for (const Case& c : all) {
        SCOPED_TRACE("order " + std::to_string(c.id));
        const OrderPtr order = c.make();
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->mOrderNum, c.id);
        EXPECT_EQ(order->mExecId, 7);
        EXPECT_EQ(order->mTargetCompId, c.target);
        // One text comparison finds a wrong key, type, value or position. For buildNewCompany the
        // arguments 30, 31 and 32 must show as deptType, destX and destY, so two swapped arguments
        // cannot pass.
        EXPECT_EQ(params(*order), c.params);
        seen[static_cast<size_t>(c.id)] = true;
    }
    // The check begins at BUILD_NEW_COMPANY because the ids below it have no maker of their own in
    // the table; id 3 is there only through baseOrder.
    for (int32_t id = Order::BUILD_NEW_COMPANY; id < Order::NUM_ORDERS; ++id) EXPECT_TRUE(seen[static_cast<size_t>(id)]) << id;
}

TEST_F(OrderMakerTest, EveryMakersOrderRoundTripsByteIdentically) {
    for (const Case& c : cases()) {
        SCOPED_TRACE("order " + std::to_string(c.id));
        const OrderPtr order = c.make();
        const worldtest::Bytes first = written(*order);
        std::shared_ptr<Order> back;
        // The lambda's parameter is generic, which makes the result's type depend on it, so the
        // word template is needed before tryAs. A value that is not an Order leaves a null pointer
        // for the next line to catch.
        ASSERT_TRUE(readFrom(first, [&](auto& in) { back = serial().readFromStream(in).template tryAs<Order>(); }));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(params(*back), c.params);
        // Writing the copy again and comparing bytes covers what the parameter text leaves out,
        // such as the executive and the target company, without naming each field.
        EXPECT_EQ(written(*back), first);
    }
}

TEST_F(OrderMakerTest, TwoCallsGiveTwoOrdersWithMapsOfTheirOwn) {
    // Equal arguments are used on purpose of comparison: the two orders differ only in identity,
    // so pct appearing in the second could only come from a shared map.
    const auto a = M::createIdea(7, 12, 30, false);
    const auto b = M::createIdea(7, 12, 30, false);
    ASSERT_NE(a, b);
    ASSERT_NE(a->mParams, b->mParams);
    a->mParams->addWithKey(Value("pct"), 55);
    EXPECT_FALSE(b->mParams->containsKey(Value("pct")));
    // A key already present keeps the maker's value.
    a->mParams->addWithKey(Value("deptId"), 99);
    EXPECT_EQ(a->mParams->getIntWithKey(Value("deptId")), 30);
    // The refused 99 leaves deptId both its value and its first place, while the new key pct goes
    // to the end.
    EXPECT_EQ(params(*a), "deptId=30 auction=false pct=55");
}

TEST_F(OrderMakerTest, ANullListCannotBeStored) {
    // One maker of each list kind, departments and tiles, is tried. The exception comes from the
    // maker call itself, so an order without its list never reaches the code that resolves it.
    EXPECT_THROW(M::adCampaign(7, 12, nullptr), platform::NullPointerException);
    EXPECT_THROW(M::establishPatent(7, 12, 30, nullptr), platform::NullPointerException);
}

}  // namespace
