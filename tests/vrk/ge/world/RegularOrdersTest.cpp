/*
 * Sends orders for building, downsizing, transfers, acquisitions, marketing and research through
 * Order::testAndExecuteOrder or Order::testOrder in a small world of two corporations, and checks
 * what they leave in cash, departments, stock price and histories. A test builds its order with
 * the fixture's helpers, runs it, and reads the outcome from the companies and the newest history
 * record. Orders name a department by id while the tests mostly reach it by slot, so the order in
 * which departments are added matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CorporationFixture.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/resolve/OrderResolvers.h"
#include "vrk/ge/resolve/RegularOrders.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::Executive;
using vrk::ge::Headline;
using vrk::ge::HistoryObject;
using vrk::ge::Order;
using CC = vrk::ge::CompanyConstants;

namespace {

// ALF (seat 0): a headquarters (administration, product, marketing) run by its chief, and
// below it a branch (administration, legal, computer core) run by a second executive. BET
// (seat 1): a headquarters with a product department.
class RegularOrdersTest : public worldtest::CorporationGameFixture {
protected:
    // The slots follow the lists given to join: hq has its administration in slot 0, product in 1
    // and marketing in 2, and later tests count on this. ALF's 20000 is the figure that the cash
    // checks subtract from.
    void SetUp() override {
        CorporationGameFixture::SetUp();
        alf = seat(0, "ALF");
        bet = seat(1, "BET");
        alf->setCash(20000);
        hq = join(*alf, {CC::ADMIN, CC::PRODUCT, CC::MARKETING});
        branch = join(*alf, {CC::ADMIN, CC::LEGAL, CC::COMPUTER_CORE}, hq);
        rival = join(*bet, {CC::PRODUCT});
        boss = placeExec(hq, 0);
        branchBoss = placeExec(branch, 1);
    }
    void TearDown() override {
        execs.clear();
        CorporationGameFixture::TearDown();
    }

    // The company is handed a raw pointer, so execs keeps a shared owner; without it the executive
    // could be gone as soon as this helper returned.
    Executive* placeExec(Company* c, int32_t level) {
        auto e = makeExec(level);
        c->addExecutive(e.get());
        execs.push_back(e);
        return e.get();
    }
    // A null target becomes company id -1, an order aimed at no company. Parameters are stored as
    // 32-bit integers, so a flag or an array has to be added to mParams afterwards.
    static std::shared_ptr<Order> order(int32_t id, const Executive& e, const Company* target,
                                        std::initializer_list<std::pair<const char*, int32_t>> params = {}) {
        auto o = std::make_shared<Order>(id);
        o->mExecId = e.getID();
        o->mTargetCompId = target ? target->getID() : -1;
        for (const auto& [key, value] : params) o->mParams->addWithKey(Value(key), value);
        return o;
    }
    // Gives null for an empty history, so callers that read a field straight from the result count
    // on the order having left a record.
    static std::shared_ptr<HistoryObject> newest(const std::shared_ptr<vrk::ge::HistorySet>& h) {
        return h->getSize() ? h->getVector()->back() : nullptr;
    }
    static int32_t deptId(const Company* c, int32_t slot) { return c->getDeptAt(slot)->getID(); }

    Corporation* alf = nullptr;
    Corporation* bet = nullptr;
    Company* hq = nullptr;
    Company* branch = nullptr;
    Company* rival = nullptr;
    Executive* boss = nullptr;
    Executive* branchBoss = nullptr;
    std::vector<std::shared_ptr<Executive>> execs;
};

TEST_F(RegularOrdersTest, TheTableReachesTheResolvers) {
    for (int32_t id = Order::BUILD_PRODUCT; id <= Order::TRANSFER_DEPT; ++id) {
        ASSERT_NE(vrk::ge::resolve::OrderResolvers::find(id)->resolve, nullptr) << id;
    }
    // The builders pass the order id as the department type.
    auto o = order(Order::BUILD_HR, *boss, hq);
    EXPECT_TRUE(Order::testAndExecuteOrder(o, true));
    EXPECT_EQ(hq->getNumDepts(CC::HR), 1);
}

// The same order is given twice, first without an idea and then with one. The accepted one uses up
// the idea and leaves the cash untouched; mSuccess is -1 for the refusal and 0 for the success.
TEST_F(RegularOrdersTest, AProductIsPaidWithAnIdea) {
    auto noIdea = order(Order::BUILD_PRODUCT, *boss, hq);
    EXPECT_FALSE(Order::testAndExecuteOrder(noIdea, true));
    EXPECT_EQ(hq->getNumDepts(CC::PRODUCT), 1);
    EXPECT_EQ(newest(boss->getHistory())->mSuccess, -1);

    alf->addIdea();
    auto built = order(Order::BUILD_PRODUCT, *boss, hq);
    EXPECT_TRUE(Order::testAndExecuteOrder(built, true));
    EXPECT_EQ(hq->getNumDepts(CC::PRODUCT), 2);
    EXPECT_EQ(alf->getNumIdeas(), 0);
    EXPECT_EQ(alf->getCash(), 20000);
    EXPECT_EQ(newest(hq->getHistory())->mSuccess, 0);
}

// The cases run in sequence on the same company. It has four departments before the loop;
// marketing makes five and legal six, so the last case meets a full company. Cash goes from 20000
// to 19000 to 16500 and then stays. A refused order still records its price, which is why mCost is
// checked for failures too.
TEST_F(RegularOrdersTest, ADepartmentCostsTheCompanysOwnPrice) {
    struct Case {
        const char* name;
        int32_t type;
        bool ok;
        int32_t cost;
    } cases[] = {
        {"a second marketing department", CC::MARKETING, true, 1000},
        {"a first legal department", CC::LEGAL, true, 2500},
        {"a second administration", CC::ADMIN, false, 2000},
        {"a full company", CC::HR, false, 1000},  // six departments after the two above
    };
    hq->addDept(CC::PRODUCT);
    boss->setLevel(Executive::MAX_LEVEL);  // the experience stays to be seen
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t cash = alf->getCash(), depts = hq->getNumDepts();
        auto o = order(c.type, *boss, hq);
        EXPECT_EQ(Order::testAndExecuteOrder(o, true), c.ok);
        EXPECT_EQ(alf->getCash(), cash - (c.ok ? c.cost : 0));
        EXPECT_EQ(hq->getNumDepts(), depts + (c.ok ? 1 : 0));
        EXPECT_EQ(newest(hq->getHistory())->mCost, c.cost);
    }
    // Only the two carried-out orders earn experience, one point per 100 spent: 1000 gives 10 and
    // 2500 gives 25.
    EXPECT_EQ(boss->getExperience(), 10 + 25);

    // A test changes nothing, and an order for a missing company leaves no record.
    const int32_t records = boss->getHistory()->getSize();
    EXPECT_TRUE(Order::testOrder(order(CC::HR, *boss, branch)));
    EXPECT_EQ(branch->getNumDepts(CC::HR), 0);
    EXPECT_FALSE(Order::testAndExecuteOrder(order(CC::HR, *boss, nullptr), true));
    EXPECT_EQ(boss->getHistory()->getSize(), records);
}

// The percentage added is 100 divided by the number of departments left, and the new price drops
// its fraction. With four left, 35 rises by 25 percent to 43.75 and becomes 43; with two left, 20
// rises to 30; with one left it doubles to 40. With none left the expected price is 100. Points
// are lost only when the last department of their kind goes, while each core removed adds one to
// mCCsDestroyed.
TEST_F(RegularOrdersTest, DownsizingRaisesTheStockAndTakesTheLastPointsAlong) {
    struct Case {
        const char* name;
        std::initializer_list<int32_t> types;
        int32_t price, raised;
        int32_t legalPts, hackingPts, coresDestroyed;
    } cases[] = {
        {"four left", {CC::PRODUCT, CC::MARKETING, CC::LEGAL, CC::COMPUTER_CORE, CC::SECURITY}, 35, 43, 50, 60, 0},
        {"none left", {CC::PRODUCT}, 35, 100, 50, 60, 0},
        {"one of two legal departments", {CC::LEGAL, CC::LEGAL, CC::PRODUCT}, 20, 30, 50, 60, 0},
        {"the last legal department", {CC::LEGAL, CC::PRODUCT}, 20, 40, 0, 60, 0},
        {"one of two computer cores", {CC::COMPUTER_CORE, CC::COMPUTER_CORE, CC::PRODUCT}, 20, 30, 50, 60, 1},
        {"the last computer core", {CC::COMPUTER_CORE, CC::PRODUCT}, 20, 40, 50, 0, 1},
    };
    int32_t s = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A corporation of its own for each case, so that only its departments count.
        Corporation* corp = seat(s, "C" + std::to_string(s));
        ++s;
        for (Company* old : corp->getCompanies()) corp->removeCompany(old->getID());
        corp->setStockPrice(c.price);
        Company* company = join(*corp, c.types);
        company->setLegalPts(50);
        company->setHackingPts(60);
        Executive* exec = placeExec(company, 1);
        const int32_t cores = state->getCalamities()->mCCsDestroyed;
        // Read now, since after the order slot 0 holds another department or none.
        const int32_t type = company->getDeptTypeAt(0);

        EXPECT_TRUE(Order::testAndExecuteOrder(order(Order::DOWNSIZE_DEPT, *exec, company, {{"deptNo", deptId(company, 0)}}), true));
        EXPECT_EQ(company->getNumDepts(), static_cast<int32_t>(c.types.size()) - 1);
        EXPECT_EQ(corp->getStockPrice(), c.raised);
        EXPECT_EQ(company->getLegalPts(), c.legalPts);
        EXPECT_EQ(company->getHackingPts(), c.hackingPts);
        EXPECT_EQ(state->getCalamities()->mCCsDestroyed, cores + c.coresDestroyed);
        EXPECT_EQ(newest(exec->getHistory())->mSrcDeptType, type);
    }
}

// The security department lands in slot 3, behind the three from SetUp. The expected fall is 30
// percent of the scandal percentage in whole numbers, so a percentage of 25 would give 7. Exactly
// one scandal headline must carry it.
TEST_F(RegularOrdersTest, HushMoneyOfADownsizedSecurityDepartmentMayBecomeAScandal) {
    hq->addDept(CC::SECURITY);
    hq->getDeptAt(3)->mHushMoney = 300;
    const int32_t fall = alf->getScandalPct() * 30 / 100;
    EXPECT_TRUE(Order::testAndExecuteOrder(order(Order::DOWNSIZE_DEPT, *boss, hq, {{"deptNo", deptId(hq, 3)}}), true));
    std::vector<int32_t> falls;
    for (const auto& h : headlines->take())
        if (h->mEventId == Headline::SCANDAL) falls.push_back(h->mStockPct);
    EXPECT_EQ(falls, std::vector<int32_t>{fall});
}

// Being in the same corporation is not enough: a department of the branch is refused just like a
// rival's or an id that names none. Each refusal still writes a record with mSuccess -1.
TEST_F(RegularOrdersTest, OnlyADepartmentOfTheOrdersCompanyCanBeDownsized) {
    const int32_t price = alf->getStockPrice();
    for (int32_t foreign : {deptId(rival, 0), deptId(branch, 0), -1, 999999}) {
        SCOPED_TRACE(foreign);
        EXPECT_FALSE(Order::testAndExecuteOrder(order(Order::DOWNSIZE_DEPT, *boss, hq, {{"deptNo", foreign}}), true));
        EXPECT_EQ(newest(boss->getHistory())->mSuccess, -1);
    }
    EXPECT_EQ(rival->getNumDepts(), 1);
    EXPECT_EQ(branch->getNumDepts(), 3);
    EXPECT_EQ(hq->getNumDepts(), 3);
    EXPECT_EQ(alf->getStockPrice(), price);
}

// The chief orders two transfers from a company that is not the chief's own. The first moves the
// branch's administration, and with it the branch's executive, for 2000 in cash. The second moves
// the legal department, and the 70 points join the 5 already there to make 75.
TEST_F(RegularOrdersTest, ATransferMovesTheDepartmentWithWhatBelongsToIt) {
    branch->setLegalPts(70);
    hq->setLegalPts(5);
    const Executive* movedBoss = branchBoss;

    // The administration of the branch takes its executive to a third company.
    Company* third = join(*alf, {CC::PRODUCT}, hq);
    auto admin = order(Order::TRANSFER_DEPT, *boss, branch, {{"srcDeptId", deptId(branch, 0)}, {"destCompId", third->getID()}});
    EXPECT_TRUE(Order::testAndExecuteOrder(admin, true));
    EXPECT_EQ(third->getExecutive(), movedBoss);
    EXPECT_EQ(movedBoss->getCompany(), third);
    EXPECT_EQ(branch->getExecutive(), nullptr);
    EXPECT_EQ(third->getNumDepts(CC::ADMIN), 1);
    EXPECT_EQ(alf->getCash(), 18000);

    // The last legal department takes every legal point along.
    const int32_t legal = deptId(branch, branch->getDeptTypeAt(0) == CC::LEGAL ? 0 : 1);
    auto o = order(Order::TRANSFER_DEPT, *boss, branch, {{"srcDeptId", legal}, {"destCompId", hq->getID()}});
    EXPECT_TRUE(Order::testAndExecuteOrder(o, true));
    EXPECT_EQ(hq->getLegalPts(), 75);
    EXPECT_EQ(branch->getLegalPts(), 0);
    EXPECT_EQ(hq->getNumDepts(CC::LEGAL), 1);

    // Two records: the executive's and the source's, then the destination's, which the
    // order ends linked to.
    const auto first = newest(boss->getHistory());
    const auto second = newest(hq->getHistory());
    EXPECT_EQ(newest(branch->getHistory()), first);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->mDestCompID, hq->getID());
    EXPECT_EQ(first->mSrcCompanyID, branch->getID());
    EXPECT_EQ(second->mDestCompID, branch->getID());
    EXPECT_EQ(second->mSrcCompanyID, hq->getID());
    EXPECT_EQ(second->mSrcDeptType, CC::LEGAL);
    EXPECT_EQ(o->getHistoryObject(), second);
}

// A refusal is recorded with the chief, but a rival named as destination gets no record of the
// attempt. As nothing moves, the department ids collected in the table stay valid for the whole
// loop.
TEST_F(RegularOrdersTest, ATransferStaysWithinTheCorporation) {
    struct Case {
        const char* name;
        Company* src;
        int32_t dept;
        Company* dest;
    } cases[] = {
        {"the chief's administration", hq, deptId(hq, 0), branch},
        {"to the source itself", branch, deptId(branch, 1), branch},
        {"to a rival's company", branch, deptId(branch, 1), rival},
        {"to no company", branch, deptId(branch, 1), nullptr},
        {"a department of another company", branch, deptId(hq, 1), hq},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t rivalRecords = rival->getHistory()->getSize();
        auto o = order(Order::TRANSFER_DEPT, *boss, c.src, {{"srcDeptId", c.dept}, {"destCompId", c.dest ? c.dest->getID() : -1}});
        EXPECT_FALSE(Order::testAndExecuteOrder(o, true));
        EXPECT_EQ(newest(boss->getHistory())->mSuccess, -1);
        EXPECT_EQ(rival->getHistory()->getSize(), rivalRecords);
    }
    EXPECT_EQ(hq->getNumDepts(), 3);
    EXPECT_EQ(branch->getNumDepts(), 3);
    EXPECT_EQ(rival->getNumDepts(), 1);
    EXPECT_EQ(alf->getCash(), 20000);
}

// ALF's headquarters also runs an acquisitions department.
class AcquisitionOrdersTest : public RegularOrdersTest {
protected:
    // The base SetUp must come first, as it creates hq. The new department is appended behind the
    // other three, in slot 3, and the tests find it again as the last slot.
    void SetUp() override {
        RegularOrdersTest::SetUp();
        ASSERT_TRUE(hq->addDept(CC::ACQUISITIONS));
        acq = deptId(hq, hq->getNumDepts() - 1);
    }
    int32_t acq = -1;
};

// One multiple costs 100 times the price, so at 40 three of them cost 12000 and leave 8000. The
// price gains 30 percent, from 40 to 52. Unlike the poison pill, this order leaves the
// acquisitions department unused.
TEST_F(AcquisitionOrdersTest, BuyingBackStockRaisesThePriceByTenPercentPerMultiple) {
    alf->setStockPrice(40);
    auto o = order(Order::BUY_BACK_STOCK, *boss, hq, {{"multiplier", 3}, {"deptId", acq}});
    ASSERT_TRUE(Order::testAndExecuteOrder(o, true));
    EXPECT_EQ(alf->getCash(), 20000 - 12000);
    EXPECT_EQ(alf->getStockPrice(), 52);
    EXPECT_EQ(newest(boss->getHistory())->mCost, 12000);
    EXPECT_FALSE(hq->getDeptAt(hq->getNumDepts() - 1)->mUsed);

    // No multiple, or one whose cost passes the 32-bit range, is refused and costs nothing.
    for (int32_t multiplier : {0, -2, 1000000}) {
        iotest::LogCapture quiet;
        auto bad = order(Order::BUY_BACK_STOCK, *boss, hq, {{"multiplier", multiplier}, {"deptId", acq}});
        EXPECT_FALSE(Order::testAndExecuteOrder(bad, true)) << multiplier;
        EXPECT_EQ(alf->getCash(), 8000) << multiplier;
        EXPECT_EQ(alf->getStockPrice(), 52) << multiplier;
    }
}

// The refusals come first and the order that holds comes last, because success marks the
// acquisitions department used and would make later cases fail for that reason. The upkeep check
// asks only that the total rises, not by how much.
TEST_F(AcquisitionOrdersTest, APoisonPillQuadruplesTheUpkeepOfOneOfTheCompanysOwnDepartments) {
    struct Case {
        const char* name;
        int32_t targetDeptId;
        bool holds;
    };
    const int32_t upkeep = hq->getUpkeep();
    for (const Case& c : {Case{"product", deptId(hq, 1), false}, Case{"another company's", deptId(branch, 1), false},
                          Case{"no department", 999999, false}, Case{"marketing", deptId(hq, 2), true}}) {
        SCOPED_TRACE(c.name);
        iotest::LogCapture quiet;
        auto o = order(Order::POISON_PILL, *boss, hq, {{"targetDeptId", c.targetDeptId}, {"deptId", acq}});
        EXPECT_EQ(Order::testAndExecuteOrder(o, true), c.holds);
        EXPECT_EQ(hq->getDeptAt(hq->getNumDepts() - 1)->mUsed, c.holds);
        EXPECT_EQ(hq->getUpkeep() > upkeep, c.holds);
    }
    // The department is used now.
    iotest::LogCapture quiet;
    EXPECT_FALSE(Order::testOrder(order(Order::POISON_PILL, *boss, hq, {{"targetDeptId", deptId(hq, 0)}, {"deptId", acq}})));
}

// The first order names the branch's legal department instead of the acquisitions department and
// reveals nothing. The second makes the rival visible to seat 0 and uses up the department. Its
// record is shared: the same object stands in the rival's history and in the chief's.
TEST_F(AcquisitionOrdersTest, DueDiligenceShowsTheInvestigatedCompanyToTheInvestigator) {
    ASSERT_FALSE(rival->isVisibleTo(0));
    {
        iotest::LogCapture quiet;
        auto foreignDept = order(Order::DUE_DILIGENCE, *boss, rival, {{"deptId", deptId(branch, 1)}});
        EXPECT_FALSE(Order::testAndExecuteOrder(foreignDept, true));
        EXPECT_FALSE(rival->isVisibleTo(0));
    }
    auto o = order(Order::DUE_DILIGENCE, *boss, rival, {{"deptId", acq}});
    ASSERT_TRUE(Order::testAndExecuteOrder(o, true));
    EXPECT_TRUE(rival->isVisibleTo(0));
    EXPECT_TRUE(hq->getDeptAt(hq->getNumDepts() - 1)->mUsed);
    const auto h = newest(rival->getHistory());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->mSrcPlayer, 0);
    EXPECT_EQ(h->mDestPlayer, 1);
    EXPECT_EQ(newest(boss->getHistory()), h);
}

}  // namespace

// ---- Marketing and research ---------------------------------------------------------------

class MarketingOrdersTest : public RegularOrdersTest {
protected:
    // The id of the company's first department of the type that is not used, -1 for none.
    static int32_t unused(const Company* c, int32_t type) {
        for (int32_t i = 0; i < c->getNumDepts(); ++i)
            if (c->getDeptAt(i)->mType == type && !c->getDeptAt(i)->mUsed) return deptId(c, i);
        return -1;
    }
    static void list(const std::shared_ptr<Order>& o, const std::vector<int32_t>& ids) {
        auto arr = std::make_shared<platform::IntArray>(static_cast<int32_t>(ids.size()));
        std::copy(ids.begin(), ids.end(), arr->data().begin());
        o->mParams->addWithKey(Value("depts"), Value(arr));
    }
};

TEST_F(MarketingOrdersTest, PublicRelationsRaiseTheStockInSinglePrecision) {
    struct Case {
        int32_t price, pct, raised;
        bool ok;
    } cases[] = {{47, 10, 51, true}, {95, 10, 100, true}, {47, 0, 47, false}, {47, -5, 47, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.price) + " by " + std::to_string(c.pct));
        hq->getDeptAt(2)->mUsed = false;
        alf->setCash(20000);
        alf->setStockPrice(c.price);
        auto o = order(Order::CORPORATE_PR, *boss, hq, {{"numPct", c.pct}, {"deptId", deptId(hq, 2)}});
        EXPECT_EQ(Order::testAndExecuteOrder(o, true), c.ok);
        EXPECT_EQ(alf->getStockPrice(), c.raised);
        EXPECT_EQ(alf->getCash(), 20000 - (c.ok ? 500 * c.pct : 0));
        EXPECT_EQ(hq->getDeptAt(2)->mUsed, c.ok);
    }
    // A department used this round, one of another corporation and one of another type.
    hq->getDeptAt(2)->mUsed = false;
    EXPECT_TRUE(Order::testAndExecuteOrder(order(Order::CORPORATE_PR, *boss, hq, {{"numPct", 1}, {"deptId", deptId(hq, 2)}}), true));
    rival->addDept(CC::MARKETING);
    for (int32_t dept : {deptId(hq, 2), unused(rival, CC::MARKETING), deptId(hq, 1)})
        EXPECT_FALSE(Order::testAndExecuteOrder(order(Order::CORPORATE_PR, *boss, hq, {{"numPct", 1}, {"deptId", dept}}), true));
}

// The headquarters ends with six departments. The list holds the five that are not product: the
// four marketing departments needed, plus the administration, which does no harm and is marked
// used with the rest.
TEST_F(MarketingOrdersTest, AnAdCampaignNeedsFourUnusedMarketingDepartmentsAndAProduct) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(hq->addDept(CC::MARKETING));
    std::vector<int32_t> five;
    for (int32_t i = 0; i < hq->getNumDepts(); ++i)
        if (hq->getDeptAt(i)->mType != CC::PRODUCT) five.push_back(deptId(hq, i));
    ASSERT_EQ(five.size(), 5u);

    // Without products the company has nothing to advertise.
    auto noProducts = order(Order::AD_CAMPAIGN, *branchBoss, branch);
    list(noProducts, five);
    EXPECT_FALSE(Order::testAndExecuteOrder(noProducts, true));

    auto held = order(Order::AD_CAMPAIGN, *boss, hq);
    list(held, five);
    EXPECT_TRUE(Order::testAndExecuteOrder(held, true));
    EXPECT_EQ(hq->getProductRadius(), 2);
    EXPECT_EQ(alf->getCash(), 20000 - 2500);
    for (int32_t id : five) EXPECT_TRUE(vrk::ge::Mgr::getGameObjMgr()->getObjectAs<vrk::ge::Dept>(id)->mUsed);

    // Three unused ones are not enough; a rival's department is never the corporation's;
    // an entry naming no department fails the order.
    hq->setAdCampaign(false);
    for (int32_t id : five) vrk::ge::Mgr::getGameObjMgr()->getObjectAs<vrk::ge::Dept>(id)->mUsed = false;
    // One of the four marketing departments is used again, leaving three. The rival's department
    // would be the fourth if it were counted.
    hq->getDeptAt(2)->mUsed = true;
    rival->addDept(CC::MARKETING);
    for (int32_t extra : {-1, unused(rival, CC::MARKETING)}) {
        auto short3 = order(Order::AD_CAMPAIGN, *boss, hq);
        std::vector<int32_t> ids = five;
        ids.push_back(extra);
        list(short3, ids);
        EXPECT_FALSE(Order::testAndExecuteOrder(short3, true)) << extra;
    }
    EXPECT_EQ(hq->getProductRadius(), 1);
}

// The research department sits in slot 3. rnd gives its id while it is unused and -1 afterwards,
// so it both fills an order and tells whether the department was used up. An idea made without
// auction goes to the corporation; one made for auction stays with the company and is for sale.
TEST_F(MarketingOrdersTest, ResearchOrders) {
    ASSERT_TRUE(hq->addDept(CC::RES_AND_DEV));
    const auto rnd = [&] { return unused(hq, CC::RES_AND_DEV); };
    const auto withAuction = [&](bool auction) {
        auto o = order(Order::CREATE_IDEA, *boss, hq, {{"deptId", rnd()}});
        o->mParams->addWithKey(Value("auction"), auction);
        return o;
    };
    EXPECT_TRUE(Order::testAndExecuteOrder(withAuction(false), true));
    EXPECT_EQ(alf->getNumIdeas(), 1);
    EXPECT_EQ(hq->getNumIdeas(), 0);
    EXPECT_EQ(rnd(), -1);
    hq->getDeptAt(3)->mUsed = false;
    EXPECT_TRUE(Order::testAndExecuteOrder(withAuction(true), true));
    EXPECT_EQ(alf->getNumIdeas(), 1);
    EXPECT_EQ(hq->getNumIdeas(), 1);
    EXPECT_EQ(hq->getNumIdeasForSale(), 1);
    EXPECT_EQ(alf->getCash(), 20000 - 2000);

    // Releasing the source leaves the department free for a quality lab the same round.
    hq->getDeptAt(3)->mUsed = false;
    const int32_t xp = boss->getExperience();
    EXPECT_TRUE(Order::testAndExecuteOrder(order(Order::RELEASE_SOURCE, *boss, hq, {{"deptId", rnd()}}), true));
    EXPECT_TRUE(hq->isSourceReleased());
    EXPECT_EQ(boss->getExperience(), xp);
    // No reset comes before this order: had the release used the department, rnd would give -1 and
    // the lab could not be built.
    EXPECT_TRUE(Order::testAndExecuteOrder(order(Order::BUILD_QA_LAB, *boss, hq, {{"deptId", rnd()}}), true));
    EXPECT_EQ(hq->getNumQALabs(), 1);
    EXPECT_EQ(newest(hq->getHistory())->mDestCompID, hq->getID());
    EXPECT_EQ(alf->getCash(), 20000 - 2500);

    // A marketing department does no research; a company without products has no source.
    hq->getDeptAt(3)->mUsed = false;
    for (int32_t kind : {Order::CREATE_IDEA, Order::RELEASE_SOURCE, Order::BUILD_QA_LAB}) {
        auto o = order(kind, *boss, hq, {{"deptId", deptId(hq, 2)}});
        o->mParams->addWithKey(Value("auction"), false);
        EXPECT_FALSE(Order::testAndExecuteOrder(o, true)) << kind;
    }
    ASSERT_TRUE(branch->addDept(CC::RES_AND_DEV));
    EXPECT_FALSE(Order::testAndExecuteOrder(
        order(Order::RELEASE_SOURCE, *branchBoss, branch, {{"deptId", unused(branch, CC::RES_AND_DEV)}}), true));
}
