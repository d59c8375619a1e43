/*
 * Runs administration and human resources orders against a small two-corporation board and checks
 * what each one changes or refuses. A test builds an order with OrderMaker, passes it to Order and
 * then looks at the board, the cash, the department's used mark, the company's newest history
 * record and the headlines. Two outcomes must be kept apart: an order can be refused, or it can be
 * carried out and still fail by the die. An order that succeeds uses up its department for the
 * round, so tests that go on afterwards reset mUsed by hand. Results settled while an order runs,
 * such as a die or a new prospect, are stored in its parameters, so that running it again gives
 * the same outcome.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CorporationFixture.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderMaker.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Preconditions.h"
#include "vrk/ge/resolve/RegularOrders.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::Company;
using vrk::ge::Executive;
using vrk::ge::HistoryObject;
using vrk::ge::Node;
using vrk::ge::Order;
using vrk::ge::OrderMaker;
using vrk::ge::Path;
using vrk::ge::QLZState;
using vrk::ge::resolve::RegularOrders;
using CC = vrk::ge::CompanyConstants;
using TC = vrk::ge::TraitConstants;

namespace {

// ALF (seat 0) on the board, each company hanging under the one above along a laid route:
//
//     H (10,8)  headquarters: administration, human resources, product; run by the chief
//     A (10,10) under H: administration, human resources, product; run by its manager
//     K (8,10)  under A: administration, product; nobody runs it
//     G (8,12)  under K: product; nobody runs it
//
// BET (seat 1): its headquarters R (14,8) with administration, run by its chief, and below
// it B (14,10) with administration, run by a level-3 manager earning 400.
class ExecutiveOrdersTest : public worldtest::CorporationGameFixture {
protected:
    void SetUp() override {
        CorporationGameFixture::SetUp();
        alf = seat(0, "ALF");
        bet = seat(1, "BET");
        alf->setCash(20000);
        // Parents are placed before their children, because each child is handed the pointer of
        // the company it hangs under.
        h = place(*alf, 10, 8, {CC::ADMIN, CC::HR, CC::PRODUCT});
        a = place(*alf, 10, 10, {CC::ADMIN, CC::HR, CC::PRODUCT}, h);
        k = place(*alf, 8, 10, {CC::ADMIN, CC::PRODUCT}, a);
        g = place(*alf, 8, 12, {CC::PRODUCT}, k);
        r = place(*bet, 14, 8, {CC::ADMIN, CC::PRODUCT});
        b = place(*bet, 14, 10, {CC::ADMIN, CC::PRODUCT}, r);
        chief = hire(h, 2);
        manager = hire(a, 2);
        rivalChief = hire(r, 4);
        // Level 3 and the salary of 400 set the numbers for the steal tests: the least offer is 3
        // x 150 = 450, which is a raise of 12 percent after rounding down.
        rivalManager = hire(b, 3);
        rivalManager->setSalary(400);
        alf->setCeoId(chief->getID());
        bet->setCeoId(rivalChief->getID());
        // The pool is emptied so that the tests can count exactly the executives they put there.
        for (Executive* e : state->getExecsInPool()) state->removeExecFromPool(e);
    }
    void TearDown() override {
        // The executives are released before the base fixture takes down the game they belong to.
        execs.clear();
        CorporationGameFixture::TearDown();
    }

    // Without a company the executive is made but belongs nowhere, and a test can add him to the
    // pool. The list keeps him alive, since companies, pool and tests are handed plain pointers.
    Executive* hire(Company* at, int32_t level) {
        auto e = makeExec(level);
        if (at) at->addExecutive(e.get());
        execs.push_back(e);
        return e.get();
    }
    // Gives the id of the first department of that type, or -1 when the company has none.
    static int32_t dept(const Company* c, int32_t type) {
        for (int32_t i = 0; i < c->getNumDepts(); ++i)
            if (c->getDeptTypeAt(i) == type) return c->getDeptAt(i)->getID();
        return -1;
    }
    // Orders name the headquarters' departments even when they concern another company, so the
    // used mark falls on the headquarters.
    int32_t admin() const { return dept(h, CC::ADMIN); }
    int32_t hr() const { return dept(h, CC::HR); }
    // Needs a company with at least one record; where no record is expected, the tests check the
    // history's size instead.
    static std::shared_ptr<HistoryObject> newest(const Company* c) { return c->getHistory()->getVector()->back(); }
    // Resolves the order with execute true, quietly.
    static bool run(const std::shared_ptr<Order>& o) {
        iotest::LogCapture quiet;
        return Order::testAndExecuteOrder(o, true);
    }

    vrk::ge::Corporation* alf = nullptr;
    vrk::ge::Corporation* bet = nullptr;
    Company *h = nullptr, *a = nullptr, *k = nullptr, *g = nullptr, *r = nullptr, *b = nullptr;
    Executive *chief = nullptr, *manager = nullptr, *rivalChief = nullptr, *rivalManager = nullptr;
    std::vector<std::shared_ptr<Executive>> execs;
};

// ---- Administration ----------------------------------------------------------------------

TEST_F(ExecutiveOrdersTest, MovingAnExecutiveTakesTheSourcesOwnToACompanyOfTheCorporation) {
    struct Case {
        const char* what;
        Company* from;
        int32_t to;
        bool ok;
    };
    // Empty and with administration, so that a move there can be refused for no other reason than
    // its owner.
    Company* rivalEmpty = place(*bet, 16, 10, {CC::ADMIN}, r);
    // The cases share one board. The refusals leave it unchanged, which is why the one move that
    // succeeds comes last.
    const Case cases[] = {
        {"from the headquarters", h, k->getID(), false},
        {"to a company that has an executive", a, h->getID(), false},
        {"to a company without administration", a, g->getID(), false},
        {"from a company run from above only", k, g->getID(), false},
        {"to a rival's company", a, rivalEmpty->getID(), false},
        {"to no company", a, a->getDeptAt(0)->getID(), false},
        {"to an empty company with administration", a, k->getID(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the order runs, because a successful move empties the source company.
        Executive* before = c.from->getExecutive();
        EXPECT_EQ(run(OrderMaker::moveExec(chief->getID(), c.from->getID(), c.to, admin())), c.ok);
        const auto record = newest(c.from);
        // A refused move leaves a record too, with -1 for success, and it lies with the source
        // company. The executive in it is the one who sat there, or -1 for K, where nobody does.
        EXPECT_EQ(record->mSuccess, c.ok ? 0 : -1);
        EXPECT_EQ(record->mSrcCompanyID, c.from->getID());
        EXPECT_EQ(record->mDestExecID, before ? before->getID() : -1);
        if (!c.ok) {
            EXPECT_EQ(c.from->getExecutive(), before);
        }
    }
    EXPECT_EQ(k->getExecutive(), manager);
    EXPECT_EQ(a->getExecutive(), nullptr);
    EXPECT_EQ(manager->getCompany(), k);
    // Departments keep the order in which they were given to place(): at the headquarters 0 is
    // administration and 1 is human resources.
    EXPECT_TRUE(h->getDeptAt(0)->mUsed);
    EXPECT_EQ(newest(a)->mDestCompID, k->getID());
}

TEST_F(ExecutiveOrdersTest, TrainingCostsFiftyAPointAndTeachesBothExecutives) {
    chief->setLevel(Executive::MAX_LEVEL);
    manager->setLevel(Executive::MAX_LEVEL);
    const int32_t chiefXp = chief->getExperience(), managerXp = manager->getExperience();
    // 20 points at 50 each cost 1000. The trainee gains all 20, the executive who trains him half
    // of that, 10.
    EXPECT_TRUE(run(OrderMaker::execTraining(chief->getID(), h->getID(), 20, admin(), manager->getID())));
    EXPECT_EQ(alf->getCash(), 20000 - 1000);
    EXPECT_EQ(manager->getExperience(), managerXp + 20);
    EXPECT_EQ(chief->getExperience(), chiefXp + 10);
    EXPECT_EQ(newest(h)->mCost, 1000);
    EXPECT_EQ(newest(h)->mDestExecID, manager->getID());
    EXPECT_TRUE(h->getDeptAt(0)->mUsed);

    // Freed again so that the refusals below come from the case at hand and not from a department
    // already used.
    h->getDeptAt(0)->mUsed = false;
    Executive* kidnapped = hire(k, 1);
    kidnapped->setKidnapped(true);
    struct Case {
        const char* what;
        int32_t xps;
        int32_t trainee;
    } refused[] = {
        {"no points", 0, manager->getID()},
        {"points below nothing", -4, manager->getID()},
        {"no trainee", 20, -1},
        {"a rival's executive", 20, rivalManager->getID()},
        {"a kidnapped trainee", 20, kidnapped->getID()},
        {"a trainee in the pool", 20, hire(nullptr, 1)->getID()},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(run(OrderMaker::execTraining(chief->getID(), h->getID(), c.xps, admin(), c.trainee)));
        EXPECT_EQ(alf->getCash(), 19000);
        // The successful training left a record with 0, so a -1 here shows that the refusal wrote
        // one of its own.
        EXPECT_EQ(newest(h)->mSuccess, -1);
    }
    EXPECT_FALSE(h->getDeptAt(0)->mUsed);
}

TEST_F(ExecutiveOrdersTest, ARestructuringTestTellsItsCodeAndChangesNothing) {
    struct Case {
        const char* what;
        const Company* company;
        const Company* parent;
        std::optional<int32_t> code;
    };
    // A BET company west of K, in no network yet, with a free spoke.
    auto lone = makeCompany({CC::ADMIN});
    lone->setOwner(1);
    lone->setX(6);
    lone->setY(10);
    bet->gainOwnershipOf(lone.get());
    ASSERT_TRUE(market->addCompany(6, 10, lone.get(), false));
    // The company is given a plain pointer to its node, so this local owner has to live as long as
    // the checks that walk the network.
    const auto loneNode = Node::create();
    loneNode->comp = lone.get();
    lone->setNode(loneNode.get());
    // An empty code means that the move is allowed. Code 2 stands for a parent that is the company
    // itself or lies somewhere below it, code 5 for a parent owned by a rival.
    const Case cases[] = {
        {"a child under the root", k, h, std::nullopt},
        {"under its own child", a, k, 2},
        {"under a descendant further down", a, g, 2},
        {"under itself", a, a, 2},
        {"under a rival's company", k, lone.get(), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the order is made, so the comparison covers both making and testing it. The
        // order itself carries the code, and the registered objects must stay byte for byte the
        // same.
        const worldtest::Bytes before = registryBytes();
        auto o = OrderMaker::restructureCorp(chief->getID(), c.company->getID(), c.parent->getID(), admin());
        {
            iotest::LogCapture quiet;
            EXPECT_EQ(Order::testOrder(o), !c.code);
        }
        EXPECT_EQ(errCode(*o), c.code);
        EXPECT_EQ(registryBytes(), before);
    }
    // Marked by hand, as no order has run yet. A used department gives code 1, whatever company
    // and parent the order names.
    h->getDeptAt(0)->mUsed = true;
    auto used = OrderMaker::restructureCorp(chief->getID(), k->getID(), h->getID(), admin());
    EXPECT_FALSE(run(used));
    EXPECT_EQ(errCode(*used), 1);
    EXPECT_EQ(newest(k)->mSuccess, -1);
    // The refusal is recorded with the company that was to move, here K, and not with the
    // headquarters whose department was named.
    EXPECT_EQ(h->getHistory()->getSize(), 0);

    // The root has no parent to leave: refused at once, without record or code.
    auto root = OrderMaker::restructureCorp(chief->getID(), h->getID(), k->getID(), admin());
    EXPECT_FALSE(run(root));
    EXPECT_EQ(errCode(*root), std::nullopt);
    EXPECT_EQ(h->getHistory()->getSize(), 0);
}

TEST_F(ExecutiveOrdersTest, ARestructuredCompanyHangsUnderItsNewParentAlongTheRouteFound) {
    const Path* old = a->getNode()->getPathTo(k->getNode());
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(run(OrderMaker::restructureCorp(chief->getID(), k->getID(), h->getID(), admin())));
    EXPECT_EQ(k->getNode()->parent, h->getNode());
    EXPECT_EQ(a->getNode()->getPathTo(k->getNode()), nullptr);
    // Moving K changes one parent link; G still points to K and therefore comes under the
    // headquarters as well.
    EXPECT_EQ(g->getNode()->parent, k->getNode());  // the branch below comes along
    const Path* route = h->getNode()->getPathTo(k->getNode());
    ASSERT_NE(route, nullptr);
    // The route runs from parent to child: it starts in the headquarters' column 10 and ends in
    // K's column 8.
    EXPECT_EQ(route->getRoute().front().x, 10);
    EXPECT_EQ(route->getRoute().back().x, 8);
    auto* registry = vrk::ge::Mgr::getGameObjMgr();
    // The new path's id is worked out from the child's: with a company id of 7 it would be the
    // base plus 15. Any machine that runs the order thus arrives at the same id without passing it
    // along.
    EXPECT_EQ(registry->getObject(QLZState::PLACEMENT_ID_BASE + 2 * k->getID() + 1), route);
    EXPECT_NE(registry->getObject(old->getID()), old);
    // The old line is gone, the new one laid.
    EXPECT_EQ(market->getTile(9, 10)->getConnection()->getNumSpokes(), 0);
    // One spoke belongs to the old line down to A, the other to the new line to K.
    EXPECT_EQ(market->getTile(10, 8)->getConnection()->getNumSpokes(), 2);
    EXPECT_TRUE(h->getDeptAt(0)->mUsed);
    const auto record = newest(k);
    EXPECT_EQ(record->mSuccess, 0);
    // In this record the source is the new parent, not the old one, and the destination is the
    // company that moved.
    EXPECT_EQ(record->mSrcCompanyID, h->getID());
    EXPECT_EQ(record->mDestCompID, k->getID());
}

TEST_F(ExecutiveOrdersTest, TheWalkUpANetworkStopsAtALoop) {
    EXPECT_TRUE(RegularOrders::stupidUserCheck(*a, *h));
    EXPECT_TRUE(RegularOrders::stupidUserCheck(*k, *a));
    // The walk starts at the proposed parent and climbs: G, K, then A, the company to be moved, so
    // the move would close a loop. The two checks above reach the root without meeting the
    // company.
    EXPECT_FALSE(RegularOrders::stupidUserCheck(*a, *g));
    // A damaged tree whose parents go round: the walk ends and calls it a loop.
    Node* top = h->getNode();
    // Now H, G, K and A form a ring. R is not part of it, so the walk meets neither R nor a root
    // and has to end by some other rule.
    top->parent = g->getNode();
    EXPECT_FALSE(RegularOrders::stupidUserCheck(*r, *a));
    // The root is put back so that the network is whole again before the fixture is taken down.
    top->parent = nullptr;
}

TEST_F(ExecutiveOrdersTest, SwappingExecutivesMovesTheChiefTitleWithTheHeadquarters) {
    struct Case {
        const char* what;
        Company* second;
        bool ok;
    };
    // The three refusals come first and leave everybody in place; the swap that succeeds changes
    // who sits where.
    const Case cases[] = {
        {"with a company that nobody runs", k, false},
        {"with itself", h, false},
        {"with a rival's company", b, false},
        {"with the headquarters' branch", a, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(OrderMaker::swapExecs(chief->getID(), h->getID(), c.second->getID(), admin())), c.ok);
        EXPECT_EQ(newest(h)->mValue, chief->getID());
    }
    EXPECT_EQ(h->getExecutive(), manager);
    EXPECT_EQ(a->getExecutive(), chief);
    // The title belongs to whoever runs the headquarters, so it passes to the manager without an
    // order of its own. The rival corporation's chief stays as he was.
    EXPECT_EQ(alf->getCeoId(), manager->getID());
    EXPECT_EQ(newest(h)->mDestExecID, manager->getID());
    EXPECT_EQ(bet->getCeoId(), rivalChief->getID());

    // The manager now runs the headquarters and the chief sits in A. With the department free
    // again, the kidnapping is what stands in the way of swapping back.
    manager->setKidnapped(true);
    h->getDeptAt(0)->mUsed = false;
    EXPECT_FALSE(run(OrderMaker::swapExecs(chief->getID(), a->getID(), h->getID(), admin())));
    EXPECT_EQ(h->getExecutive(), manager);
}

// ---- Human resources ----------------------------------------------------------------------

TEST_F(ExecutiveOrdersTest, AStolenExecutiveFollowsTheOfferAndTheDie) {
    struct Case {
        const char* what;
        std::initializer_list<int32_t> traits;
        int32_t salary;
        bool coOpted;
        int32_t pct;
        bool stolen;
    };
    // The raise from 400 to 450 is 12.5 percent and counts as 12: a die of 12 still wins and 13
    // loses. Loyalty fails even at 1 and greed wins even at 100, but a co-opted executive giving
    // the order spoils even that. Without a salary there is nothing to divide by, and the offer
    // wins at 100.
    const Case cases[] = {
        {"a raise of 12 percent, die 12", {}, 400, false, 12, true},
        {"a raise of 12 percent, die 13", {}, 400, false, 13, false},
        {"loyal", {TC::LOYAL}, 400, false, 1, false},
        {"greedy", {TC::GREEDY}, 400, false, 100, true},
        {"greedy, but the ordering executive is co-opted", {TC::GREEDY}, 400, true, 1, false},
        {"no salary", {}, 0, false, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case after the first gets a fresh board, as the one before may have moved the
        // executive and has used the department. The table holds plain values for that reason:
        // pointers into the board would be out of date after SetUp().
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        for (int32_t t : c.traits) rivalManager->addTrait(t);
        rivalManager->setSalary(c.salary);
        if (c.coOpted) chief->setCoOptedTo(1);
        auto o = OrderMaker::stealExec(chief->getID(), k->getID(), hr(), rivalManager->getID(), 450);
        // A die already in the parameters is used as it stands, which makes the outcome of each
        // case certain.
        o->mParams->addWithKey(Value("pct"), c.pct);
        // True means that the order was carried out, not that the executive came over. A lost die
        // still uses up the department and leaves a record with -1.
        EXPECT_TRUE(run(o));
        EXPECT_EQ(k->getExecutive() == rivalManager, c.stolen);
        EXPECT_EQ(b->getExecutive() == rivalManager, !c.stolen);
        EXPECT_EQ(rivalManager->getSalary(), c.stolen ? 450 : c.salary);
        EXPECT_EQ(alf->getCash(), 20000);  // the offer is not paid
        EXPECT_TRUE(h->getDeptAt(1)->mUsed);
        const auto record = newest(k);
        EXPECT_EQ(record->mSuccess, c.stolen ? 0 : -1);
        // The record shows the offer although the cash stays at 20000; on success the amount
        // becomes the new salary.
        EXPECT_EQ(record->mCost, 450);
        EXPECT_EQ(record->mDestPlayer, 1);
        EXPECT_EQ(record->mDestExecID, rivalManager->getID());
        const auto news = headlines->take();
        // The news tells of successful steals; a failed attempt makes no headline.
        ASSERT_EQ(news.size(), c.stolen ? 1u : 0u);
        if (c.stolen) {
            EXPECT_EQ(news[0]->mEventId, vrk::ge::Headline::EXEC_STOLEN);
            EXPECT_EQ(news[0]->mSrcCorpIdx, 0);
            EXPECT_EQ(news[0]->mDestCorpIdx, 1);
            EXPECT_EQ(news[0]->mIntParam1, 450);
        }
    }
}

TEST_F(ExecutiveOrdersTest, AStealNeedsAFairOfferAndAnExecutiveOfAnotherCorporation) {
    Executive* pooled = hire(nullptr, 1);
    state->addExecToPool(pooled);
    auto startup = makeCompany({CC::PRODUCT});
    startup->setOwner(6);
    Executive* atStartup = hire(startup.get(), 1);
    // 450 is the least fair offer for a level-3 executive, 3 x 150, so 449 just misses it. In the
    // other cases with 450 the offer is high enough and the target is what is wrong; the last one
    // passes a company's id.
    struct Case {
        const char* what;
        int32_t target;
        int32_t offer;
    } cases[] = {
        {"an offer below 150 a level", rivalManager->getID(), 449},
        {"an offer beyond the cash and the debt allowed", rivalManager->getID(), 1000000},
        {"an executive in the pool", pooled->getID(), 450},
        {"an executive of a startup", atStartup->getID(), 450},
        {"one of the corporation's own", manager->getID(), 450},
        {"no executive", b->getID(), 450},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto o = OrderMaker::stealExec(chief->getID(), k->getID(), hr(), c.target, c.offer);
        EXPECT_FALSE(run(o));
        // The checks come before the die: a refused order has not been given a roll, and its
        // department stays free.
        EXPECT_FALSE(o->mParams->containsKey(Value("pct")));
        EXPECT_EQ(newest(k)->mSuccess, -1);
    }
    EXPECT_EQ(k->getExecutive(), nullptr);
    EXPECT_FALSE(h->getDeptAt(1)->mUsed);
}

TEST_F(ExecutiveOrdersTest, StealingAChiefMakesHisCorporationReplaceHim) {
    // The chief has level 4, so 5000 is far above the least offer of 4 x 150 = 600, and a die of 1
    // decides in favour of the steal.
    auto o = OrderMaker::stealExec(chief->getID(), k->getID(), hr(), rivalChief->getID(), 5000);
    o->mParams->addWithKey(Value("pct"), 1);
    ASSERT_TRUE(run(o));
    EXPECT_EQ(k->getExecutive(), rivalChief);
    // A headquarters must not be left without a chief, so the loss sets off a replacement within
    // the same order.
    EXPECT_EQ(r->getExecutive(), rivalManager);  // the best of the rest moves up
    EXPECT_EQ(bet->getCeoId(), rivalManager->getID());
    EXPECT_EQ(rivalChief->getCorp(), alf);
}

TEST_F(ExecutiveOrdersTest, ARolledDieTravelsWithTheOrder) {
    // A raise of 50 percent: the die rolled on the game's dice decides, and stays.
    auto o = OrderMaker::stealExec(chief->getID(), k->getID(), hr(), rivalManager->getID(), 600);
    EXPECT_TRUE(run(o));
    // The order was made without a die; after running it holds the one that was rolled. Reading it
    // from there lets the test accept either outcome.
    const int32_t pct = o->mParams->getIntWithKey(Value("pct"));
    EXPECT_GE(pct, 1);
    EXPECT_LE(pct, 100);
    // From 400 to 600 is a raise of 50 percent, so 50 is the last die that wins.
    EXPECT_EQ(k->getExecutive() == rivalManager, pct <= 50);
    EXPECT_EQ(newest(k)->mSuccess, pct <= 50 ? 0 : -1);
}

TEST_F(ExecutiveOrdersTest, FindingProspectsShowsHiddenPoolExecutivesFirstThenMakesNewOnes) {
    Executive* seen = hire(nullptr, 1);
    seen->setVisibleTo(0);
    Executive* hidden1 = hire(nullptr, 1);
    Executive* hidden2 = hire(nullptr, 2);
    for (Executive* e : {seen, hidden1, hidden2}) state->addExecToPool(e);
    // Three are wanted and two in the pool are hidden from seat 0, so one has to be made. The
    // executive already seen does not count towards the three.
    auto o = OrderMaker::findProspect(chief->getID(), h->getID(), 3, hr());
    ASSERT_TRUE(run(o));
    EXPECT_TRUE(hidden1->isVisibleTo(0));
    EXPECT_TRUE(hidden2->isVisibleTo(0));
    // The order keeps the new prospect as he was made; the pool has him seen.
    const auto made = o->mParams->getWithKey(Value("prospect0")).tryAs<Executive>();
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(o->mParams->containsKey(Value("prospect1")));
    EXPECT_FALSE(made->isVisibleTo(0));
    // The three from before and the new one. The pool's executive and the one in the order share
    // an id but are two objects, as their visibility differs.
    EXPECT_EQ(state->getExecsInPool().size(), 4u);
    EXPECT_EQ(state->getExecsInPool().back()->getID(), made->getID());
    EXPECT_TRUE(state->getExecsInPool().back()->isVisibleTo(0));
    // 500 for each of the three, whether found in the pool or newly made.
    EXPECT_EQ(alf->getCash(), 20000 - 1500);
    EXPECT_EQ(newest(h)->mCost, 1500);
    EXPECT_TRUE(h->getDeptAt(1)->mUsed);

    // Another machine replays an order: the prospect it carries is registered and pooled
    // again under his id, as he was made, and no other is made. (Every pool executive is now
    // seen.)
    h->getDeptAt(1)->mUsed = false;
    auto one = OrderMaker::findProspect(chief->getID(), h->getID(), 1, hr());
    ASSERT_TRUE(run(one));
    const auto carried = one->mParams->getWithKey(Value("prospect0")).tryAs<Executive>();
    ASSERT_NE(carried, nullptr);
    auto* registry = vrk::ge::Mgr::getGameObjMgr();
    const int32_t id = carried->getID();
    // Pool and registry both forget him, which puts this game in the state of a machine where he
    // has not been made yet.
    state->removeExecFromPool(state->getExecsInPool().back());
    registry->removeObject(id);
    h->getDeptAt(1)->mUsed = false;
    // The same order object runs again. It finds prospect0 in its parameters and brings back that
    // executive instead of making another.
    ASSERT_TRUE(run(one));
    ASSERT_NE(registry->getObject(id), nullptr);
    EXPECT_EQ(state->getExecsInPool().size(), 5u);
    EXPECT_EQ(state->getExecsInPool().back(), registry->getObject(id));
    EXPECT_TRUE(state->getExecsInPool().back()->isVisibleTo(0));
    // The order's own copy stays as he was made, so a further replay would start from the same
    // state.
    EXPECT_FALSE(carried->isVisibleTo(0));
    // Still one prospect among the parameters: the replay has not added a second.
    EXPECT_EQ(one->mParams->size(), 3);  // numProspects, deptId, prospect0
}

TEST_F(ExecutiveOrdersTest, FindingProspectsNeedsOneToTenAndStopsWhenNoneCanBeMade) {
    // 0 and 11 lie just outside the allowed range, and -2 would turn the price into a gain. None
    // of them touches the cash.
    for (int32_t wanted : {0, 11, -2}) {
        SCOPED_TRACE(wanted);
        EXPECT_FALSE(run(OrderMaker::findProspect(chief->getID(), h->getID(), wanted, hr())));
        EXPECT_EQ(alf->getCash(), 20000);
    }
    // Every portrait is taken: no executive can be made.
    for (int32_t type = 0; type < Executive::NUM_TYPES; ++type)
        for (int32_t photo = 0; photo < Executive::NUM_PHOTOS; ++photo) Executive::setPhotoTaken(type, photo);
    auto o = OrderMaker::findProspect(chief->getID(), h->getID(), 2, hr());
    // Calls Order directly instead of run(), whose own capture would take the log line that is
    // checked here.
    iotest::LogCapture log;
    // Finding fewer than wanted does not refuse the order; it goes through, logs how many are
    // missing and stores no prospect.
    EXPECT_TRUE(Order::testAndExecuteOrder(o, true));
    EXPECT_EQ(log.count("findProspect(): no executive could be made; 2 prospect(s) not found"), 1);
    EXPECT_FALSE(o->mParams->containsKey(Value("prospect0")));
    EXPECT_TRUE(state->getExecsInPool().empty());
}

TEST_F(ExecutiveOrdersTest, AHiredProspectLeavesThePoolForTheCompany) {
    Executive* prospect = hire(nullptr, 3);
    // Both marks date from before the hire and have to be gone after it, even though the co-opting
    // seat is the one that hires.
    prospect->setCoOptedTo(0);
    prospect->setBribed(true);
    state->addExecToPool(prospect);
    // The manager works in A and is not in the pool, so there is nobody to hire, and the record
    // shows a cost of 0.
    auto gone = OrderMaker::hireProspect(chief->getID(), k->getID(), hr(), manager->getID());
    EXPECT_FALSE(run(gone));
    EXPECT_EQ(newest(k)->mCost, 0);
    EXPECT_FALSE(run(OrderMaker::hireProspect(chief->getID(), a->getID(), hr(), prospect->getID())));  // a has one

    ASSERT_TRUE(run(OrderMaker::hireProspect(chief->getID(), k->getID(), hr(), prospect->getID())));
    EXPECT_EQ(k->getExecutive(), prospect);
    EXPECT_TRUE(state->getExecsInPool().empty());
    EXPECT_EQ(alf->getCash(), 20000 - 300);
    EXPECT_EQ(prospect->getHireDate(), vrk::ge::Mgr::getPhaseMgr()->getCurrentRound());
    EXPECT_EQ(prospect->getCoOptedTo(), -1);
    EXPECT_FALSE(prospect->isBribed());
    // Hiring makes him known beyond the seat that hired him: seat 1 sees him too.
    EXPECT_TRUE(prospect->isVisibleTo(1));
    const auto record = newest(k);
    EXPECT_EQ(record->mCost, 300);
    EXPECT_EQ(record->mDestExecID, prospect->getID());
    EXPECT_EQ(record->mDestCompID, k->getID());
    const auto news = headlines->take();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0]->mEventId, vrk::ge::Headline::EXEC_HIRED);
    EXPECT_EQ(news[0]->mExecId, prospect->getID());
    EXPECT_EQ(news[0]->mIntParam1, chief->getID());
}

TEST_F(ExecutiveOrdersTest, AFiredExecutiveGoesToThePool) {
    struct Case {
        const char* what;
        const Executive* by;
        // The second case has the manager order his own dismissal, which is refused although his
        // company is no headquarters.
        Company* at;
    } refused[] = {
        {"at the headquarters", chief, h},
        {"resigning", manager, a},
        {"nobody to fire", chief, k},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        Executive* before = c.at->getExecutive();
        EXPECT_FALSE(run(OrderMaker::fireExec(c.by->getID(), c.at->getID(), hr())));
        EXPECT_EQ(c.at->getExecutive(), before);
        // A refused dismissal names nobody in its record, even where an executive was in place.
        EXPECT_EQ(newest(c.at)->mDestExecID, -1);
    }
    // The chief may fire the manager otherwise, as the end of the test shows, so the kidnapping
    // alone blocks this attempt.
    manager->setKidnapped(true);
    EXPECT_FALSE(run(OrderMaker::fireExec(chief->getID(), a->getID(), hr())));
    manager->setKidnapped(false);

    ASSERT_TRUE(run(OrderMaker::fireExec(chief->getID(), a->getID(), hr())));
    EXPECT_EQ(a->getExecutive(), nullptr);
    // The pool holds the same object that left the company, not a copy, so he keeps his id and
    // whatever he has learned.
    EXPECT_EQ(state->getExecFromPool(manager->getID()), manager);
    EXPECT_EQ(newest(a)->mDestExecID, manager->getID());
    EXPECT_TRUE(h->getDeptAt(1)->mUsed);
    const auto news = headlines->take();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0]->mEventId, vrk::ge::Headline::EXEC_FIRED);
    EXPECT_EQ(news[0]->mExecId, manager->getID());
    EXPECT_EQ(news[0]->mIntParam1, chief->getID());
}

}  // namespace
