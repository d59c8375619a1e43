/*
 * Follows an order from its id to its resolver and on to the traces it leaves: error code,
 * condition report, department marks, points spent and history records. The first tests call the
 * static functions of Order on bare orders; the later ones build companies whose departments are
 * named by id, and finally run whole orders through the game state. The shared rule is that a bad
 * id or list entry is found before anything is changed. Fixtures that are rebuilt inside a test
 * hand out new objects, so ids and pointers must be read again after each SetUp.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "CorporationFixture.h"
#include "platform/Collections.h"
#include "support/SerialFixture.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/resolve/OrderResolvers.h"
#include "vrk/ge/Preconditions.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::CompanyConstants;
using vrk::ge::Dept;
using vrk::ge::Order;
using vrk::ge::resolve::OrderResolvers;
using vrk::ge::Preconditions;

namespace {

class OrderDispatchTest : public worldtest::CorporationFixture {
protected:
    // The unrelated deptId entry lets a test see whether only the error code was removed or the
    // whole parameter map.
    static std::shared_ptr<Order> orderOf(int32_t id) {
        auto o = std::make_shared<Order>(id);
        o->mParams->addWithKey(Value("deptId"), 7);
        return o;
    }
};

TEST_F(OrderDispatchTest, IdsOutsideTheCatalogueReachNoResolverAndChangeNothing) {
    // The catalogue runs from 0 to 67, so -1 and 68 are the nearest ids outside it on either side.
    for (int32_t id : {-1, 68, 77}) {
        auto order = orderOf(id);
        order->mParams->addWithKey(Value("errCode"), 3);
        iotest::LogCapture log;
        EXPECT_FALSE(Order::testAndExecuteOrder(order, true)) << id;
        EXPECT_FALSE(Order::testOrder(order)) << id;
        // Two entries, deptId and errCode, must remain: the range check comes before the step that
        // clears an old code. For an id inside the catalogue that step does run, as the test of
        // the old error code shows.
        EXPECT_EQ(order->mParams->size(), 2) << id;  // not even the old code is touched
        EXPECT_EQ(OrderResolvers::find(id), nullptr);
    }
    EXPECT_FALSE(Order::testAndExecuteOrder(nullptr, true));
}

TEST_F(OrderDispatchTest, EveryIdReachesTheResolverOfItsTable) {
    struct Case {
        int32_t id;
        const char* resolver;
    };
    for (const Case& c : {Case{0, "RegularOrders.buildProduct"}, Case{5, "RegularOrders.buildDept"},
                          Case{14, "RegularOrders.majorAdCampaign"}, Case{22, "LegalOrders.hireOutsideFirm"},
                          Case{46, "CriminalOrders.caseComp"}, Case{65, "HackingOrders.insertVirus"},
                          Case{67, "HackingOrders.destroyFirewall"}}) {
        // A missing entry has to stop the test here, because the next line reads through the
        // pointer.
        ASSERT_NE(OrderResolvers::find(c.id), nullptr) << c.id;
        EXPECT_STREQ(OrderResolvers::find(c.id)->name, c.resolver) << c.id;
    }
    // The names above are samples. This loop covers the whole catalogue by comparing the id stored
    // in each entry with the id asked for, so a shifted or doubled row shows up.
    for (int32_t id = 0; id < Order::NUM_ORDERS; ++id) {
        const OrderResolvers::Entry* entry = OrderResolvers::find(id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->orderNum, id);
    }
}

TEST_F(OrderDispatchTest, AnOldErrorCodeDoesNotOutliveTheNextTest) {
    auto order = orderOf(Order::REPOSITION_COMP);
    order->mParams->addWithKey(Value(Preconditions::ERR_CODE_KEY), 3);
    iotest::LogCapture quiet;
    // Named no company: the order fails, after the old code has gone.
    EXPECT_FALSE(Order::testOrder(order));
    EXPECT_FALSE(order->mParams->containsKey(Value(Preconditions::ERR_CODE_KEY)));
    EXPECT_TRUE(order->mParams->containsKey(Value("deptId")));
}

TEST_F(OrderDispatchTest, TheFailedConditionReportNamesEachFailedOneInOrder) {
    const std::array<const char*, 3> names = {"Can afford cost", "Unused dept / correct type", "Valid network path"};
    const std::array<bool, 3> allHold = {true, true, true};
    EXPECT_TRUE(Order::failedConds(allHold, names).empty());
    const std::array<bool, 3> twoFail = {false, true, false};
    // Names and results are paired by index: results 0 and 2 are false, so names 0 and 2 are
    // reported, in that order and with the arrow prefix.
    EXPECT_EQ(Order::failedConds(twoFail, names),
              (std::vector<std::string>{"  --->Can afford cost", "  --->Valid network path"}));
    // Three results meet only two names. The third result is false, so its name would be read at
    // index 2, past the end of the span, and that must throw.
    EXPECT_THROW(Order::failedConds(twoFail, std::span<const char* const>(names.data(), 2)),
                 platform::IndexOutOfBoundsException);
}

TEST_F(OrderDispatchTest, PreconditionsKeepTheirNamesAndTheFirstFailedCode) {
    // The table maps a check's name to the code stored when that check fails. A name has to match
    // the one given to check exactly for its code to be found.
    const std::array<Preconditions::ErrCode, 3> codes = {
        {{"Valid target tile", 3}, {"Enough marketing depts", 1}, {"Valid path to parent", 2}}};
    Preconditions p;
    EXPECT_TRUE(p.check("Valid target tile", true));
    EXPECT_FALSE(p.check("Enough marketing depts", false));
    EXPECT_FALSE(p.check("Valid path to parent", false));
    EXPECT_FALSE(p.allHold());
    EXPECT_EQ(Order::failedConds(p.conds(), p.names()).size(), 2u);

    Order order(Order::REPOSITION_COMP);
    p.storeErrCode(order, codes);
    // Two checks failed, with codes 1 and 2. The marketing check was made first, so 1 is stored;
    // the order of the check calls therefore decides which reason is given.
    EXPECT_EQ(order.mParams->getIntWithKey(Value("errCode")), 1);

    // Only unnamed checks failing: the order fails, nothing is reported, no code.
    Preconditions unnamed;
    unnamed.check("Valid target tile", true);
    // A condition given to require counts towards allHold but carries no name, so it can fail an
    // order without adding a report line or an error code.
    EXPECT_FALSE(unnamed.require(false));
    EXPECT_FALSE(unnamed.allHold());
    Order quiet(Order::REPOSITION_COMP);
    unnamed.storeErrCode(quiet, codes);
    EXPECT_TRUE(quiet.mParams->isEmpty());
    EXPECT_TRUE(Order::failedConds(unnamed.conds(), unnamed.names()).empty());

    Preconditions full;
    // Checks that hold take up room as well: MAX_CONDITIONS true ones fill the object, and one
    // more throws whatever its result.
    for (int32_t i = 0; i < Preconditions::MAX_CONDITIONS; ++i) full.check("c", true);
    EXPECT_THROW(full.check("one too many", true), platform::IllegalStateException);
}

// Departments of one company: two legal departments, a computer core and a product one.
class DeptMarksTest : public OrderDispatchTest {
protected:
    void SetUp() override {
        OrderDispatchTest::SetUp();
        company = makeCompany({CompanyConstants::LEGAL, CompanyConstants::LEGAL, CompanyConstants::COMPUTER_CORE,
                               CompanyConstants::PRODUCT});
        // Known starting points make each charge readable, and the two duties set below are there
        // for marking and clearing to remove. Slots 0 and 1 are legal, 2 is the computer core and
        // 3 the product department.
        company->setLegalPts(1000);
        company->setHackingPts(500);
        for (int32_t i = 0; i < 4; ++i) ids[static_cast<size_t>(i)] = dept(i)->getID();
        dept(0)->setScrutiny(true);
        dept(2)->setSecurePwds(true);
    }
    Dept* dept(int32_t slot) const { return company->getDeptAt(slot); }
    std::vector<int32_t> list(std::initializer_list<int32_t> slots) const {
        std::vector<int32_t> out;
        for (int32_t s : slots) out.push_back(ids[static_cast<size_t>(s)]);
        return out;
    }

    std::shared_ptr<vrk::ge::Company> company;
    std::array<int32_t, 4> ids{};
};

TEST_F(DeptMarksTest, MarkingChargesEachListedDepartmentAndTellsWhetherAnyWasUsed) {
    struct Case {
        const char* name;
        // The lists in a row point to arrays that live as long as the local cases array. Copying
        // rows into a container that outlives it would leave them dangling.
        std::initializer_list<int32_t> slots;
        std::initializer_list<int32_t> usedBefore;
        bool noneUsed;
        int32_t legalPts;
        // Each listing of a legal department takes 100 legal points and of a core 100 hacking
        // points, while the product department costs nothing: {1, 3} leaves 900 and 500. Listing
        // slot 0 twice charges twice, leaving 800, and returns false because the second entry
        // meets the mark set by the first.
        int32_t hackingPts;
    } cases[] = {
        {"two unused", {1, 3}, {}, true, 900, 500},
        {"the first used", {3, 1}, {3}, false, 900, 500},
        {"a legal department twice", {0, 0}, {}, false, 800, 500},
        {"a computer core", {2}, {}, true, 1000, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp for the first row; the later rows need a new
        // company, since marks and points would otherwise carry over.
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        for (int32_t s : c.usedBefore) dept(s)->mUsed = true;
        const std::vector<int32_t> listed = list(c.slots);
        // A false result does not mean that nothing was done. With slot 3 used beforehand, slot 1
        // is still marked and charged.
        EXPECT_EQ(Order::markUsed(listed), c.noneUsed);
        for (int32_t s : c.slots) EXPECT_TRUE(dept(s)->mUsed) << s;
        EXPECT_EQ(company->getLegalPts(), c.legalPts);
        EXPECT_EQ(company->getHackingPts(), c.hackingPts);
    }
    // Marking also ends the duty a department was on: scrutiny for a legal one, secure passwords
    // for a core. The last rebuild had set both again.
    Order::markUsed(list({0, 2}));
    EXPECT_FALSE(dept(0)->mScrutinizing);
    EXPECT_FALSE(dept(2)->mSecurePwds);
}

TEST_F(DeptMarksTest, AnEntryThatIsNoDepartmentChangesNothingAtAll) {
    const int32_t companyId = company->getID();
    // A company id belongs to a real object of the wrong type, while 999999 and -1 name no
    // department.
    for (int32_t bad : {companyId, 999999, -1}) {
        SCOPED_TRACE(bad);
        // The bad entry stands last, behind two good ones, so a function that worked through the
        // list as it read it would already have marked and charged both. The whole list has to be
        // looked up first.
        const std::vector<int32_t> listed = {ids[0], ids[2], bad};
        EXPECT_ANY_THROW(Order::markUsed(listed));
        EXPECT_ANY_THROW(Order::clearAllFlags(listed));
        EXPECT_ANY_THROW(Order::testUsed(listed, CompanyConstants::LEGAL));
        EXPECT_FALSE(dept(0)->mUsed);
        EXPECT_FALSE(dept(2)->mUsed);
        EXPECT_EQ(company->getLegalPts(), 1000);
        EXPECT_EQ(company->getHackingPts(), 500);
        EXPECT_TRUE(dept(0)->mScrutinizing);
        EXPECT_TRUE(dept(2)->mSecurePwds);
    }
}

TEST_F(DeptMarksTest, CountingUnusedDepartmentsOfATypeAndClearingLegalDuties) {
    auto more = makeCompany({CompanyConstants::LEGAL, CompanyConstants::LEGAL});
    more->getDeptAt(1)->mUsed = true;
    const std::vector<int32_t> legal = {ids[0], ids[1], more->getDeptAt(0)->getID(), more->getDeptAt(1)->getID(), ids[3]};
    // Of the five entries four are legal and one of those is used, which leaves 3. The departments
    // belong to two companies, so the count is not tied to one.
    EXPECT_EQ(Order::testUsed(legal, CompanyConstants::LEGAL), 3);
    EXPECT_EQ(Order::testUsed(legal, CompanyConstants::PRODUCT), 1);
    EXPECT_EQ(Order::testUsed({}, CompanyConstants::LEGAL), 0);

    dept(1)->setResearchSuit(true);
    Order::clearAllFlags(list({0, 1}));
    EXPECT_FALSE(dept(0)->mScrutinizing);
    EXPECT_FALSE(dept(1)->mResearchingSuit);
    EXPECT_FALSE(dept(0)->mUsed);  // clearing marks nothing
}

// ALF (seat 0) with a company of four marketing departments and a product, one of four
// legal departments and one of four computer cores; its executive runs the first.
class DeptListOrdersTest : public worldtest::CorporationGameFixture {
protected:
    void SetUp() override {
        CorporationGameFixture::SetUp();
        alf = seat(0, "ALF");
        // Cash here and points below cover the cost of the orders, so in the failing rows the
        // empty entry is the only difference from a row that succeeds.
        alf->setCash(20000);
        using CC = CompanyConstants;
        marketing = join(*alf, {CC::MARKETING, CC::MARKETING, CC::MARKETING, CC::MARKETING, CC::PRODUCT});
        legal = join(*alf, {CC::LEGAL, CC::LEGAL, CC::LEGAL, CC::LEGAL}, marketing);
        cores = join(*alf, {CC::COMPUTER_CORE, CC::COMPUTER_CORE, CC::COMPUTER_CORE, CC::COMPUTER_CORE}, marketing);
        legal->setLegalPts(1000);
        cores->setHackingPts(1000);
        exec = makeExec(3);
        marketing->addExecutive(exec.get());
    }
    void TearDown() override {
        // The fixture's own pointer would keep the executive alive past the end of the game, so it
        // is dropped first.
        exec.reset();
        CorporationGameFixture::TearDown();
    }
    // The order of the kind on the company, naming its first four departments and then
    // the further entries.
    std::shared_ptr<Order> order(int32_t kind, vrk::ge::Company* company, std::initializer_list<int32_t> more) const {
        std::vector<int32_t> ids;
        for (int32_t slot = 0; slot < 4; ++slot) ids.push_back(company->getDeptAt(slot)->getID());
        ids.insert(ids.end(), more);
        // The array gets its full length when it is made, so the ids are gathered in a vector
        // first and copied over.
        auto list = std::make_shared<platform::IntArray>(static_cast<int32_t>(ids.size()));
        std::copy(ids.begin(), ids.end(), list->data().begin());
        auto o = std::make_shared<Order>(kind);
        o->mExecId = exec->getID();
        o->mTargetCompId = company->getID();
        o->mParams->addWithKey(Value("depts"), Value(list));
        return o;
    }

    vrk::ge::Corporation* alf = nullptr;
    vrk::ge::Company* marketing = nullptr;
    vrk::ge::Company* legal = nullptr;
    vrk::ge::Company* cores = nullptr;
    std::shared_ptr<vrk::ge::Executive> exec;
};

TEST_F(DeptListOrdersTest, AnEmptyEntryInTheDepartmentListFailsTheOrderBeforeAnythingChanges) {
    struct Case {
        const char* name;
        int32_t kind;
        vrk::ge::Company* const* company;  // read after the fixture is made again
        // An empty entry follows four valid departments, which are enough for the order by
        // themselves. The order must still fail and not stop reading at the fourth.
        std::initializer_list<int32_t> more;
        bool takesEffect;
    } cases[] = {
        {"an ad campaign", Order::AD_CAMPAIGN, &marketing, {}, true},
        {"an ad campaign with an empty entry", Order::AD_CAMPAIGN, &marketing, {-1}, false},
        {"a patent ruling", Order::PATENT_RULING, &legal, {}, true},
        {"a patent ruling with an empty entry", Order::PATENT_RULING, &legal, {-1}, false},
        {"a network firewall", Order::NETWORK_FIREWALL, &cores, {}, true},
        {"a network firewall with an empty entry", Order::NETWORK_FIREWALL, &cores, {-1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The order takes its ids from the company just built, so it cannot be made before SetUp.
        auto o = order(c.kind, *c.company, c.more);
        const int32_t cash = alf->getCash();
        {
            iotest::LogCapture quiet;
            state->processOrder(o);
        }
        // A failed order leaves only its record: nothing marked, nothing paid.
        EXPECT_EQ((*c.company)->getDeptAt(0)->mUsed, c.takesEffect);
        if (!c.takesEffect) EXPECT_EQ(alf->getCash(), cash);
        ASSERT_EQ(exec->getHistory()->getSize(), 1);
        // Success is recorded as 0 and failure as -1, so this field must not be read as a boolean.
        // A record is written in both cases.
        EXPECT_EQ(o->getHistoryObject()->mSuccess, c.takesEffect ? 0 : -1);
    }
}

// The history record needs the game's round: a running game.
class OrderHistoryTest : public worldtest::CorporationGameFixture {};

TEST_F(OrderHistoryTest, TheHistoryRecordOfAResolutionGoesToTheExecutiveAndTheCompany) {
    auto exec = makeExec(3);
    auto* target = join(*state->getCorp(1), {CompanyConstants::PRODUCT});
    auto order = std::make_shared<Order>(Order::SUE);
    order->mExecId = exec->getID();
    order->mTargetCompId = target->getID();

    auto failed = Order::recordHistory(order, false, 1000, target);
    EXPECT_EQ(order->getHistoryObject(), failed);
    EXPECT_EQ(failed->mSuccess, -1);
    EXPECT_EQ(failed->mCost, 1000);
    EXPECT_EQ(failed->mOrderID, Order::SUE);
    // Without a company only the executive gets the record. The order keeps just the latest one,
    // so the executive ends with two, the company with one and the order with the second.
    auto done = Order::recordHistory(order, true, 0, nullptr);
    EXPECT_EQ(done->mSuccess, 0);
    EXPECT_EQ(order->getHistoryObject(), done);
    EXPECT_EQ(exec->getHistory()->getSize(), 2);
    EXPECT_EQ(target->getHistory()->getSize(), 1);
}

}  // namespace
