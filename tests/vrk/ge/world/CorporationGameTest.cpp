/*
 * Builds small company trees on the board with seat() and place(), runs one corporate operation
 * such as a removal, a sale or a change of chief executive, and checks both sides of the links it
 * touches: the corporation's list, the node tree and the company's or executive's own pointers.
 * Board positions, the order of place() calls and starting cash are chosen so that a single rule
 * decides each outcome. News and log lines are captured to prove which branch ran. The replacement
 * and lockstep tests also hand a host's result table to a client, which must reach the same state
 * from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorporationFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/GlobalHistoryItem.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Severance.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Path.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

using platform::Value;
using vrk::ge::Company;
using vrk::ge::CompanyConstants;
using vrk::ge::Corporation;
using vrk::ge::Executive;
using vrk::ge::GlobalHistoryItem;
using vrk::ge::Headline;
using vrk::ge::Severance;
using vrk::ge::Node;
using vrk::ge::util::HashVector;
using worldtest::Bytes;

namespace {

constexpr int32_t ADMIN = CompanyConstants::ADMIN;
constexpr int32_t PRODUCT = CompanyConstants::PRODUCT;
constexpr int32_t HR = CompanyConstants::HR;
constexpr int32_t LEGAL = CompanyConstants::LEGAL;
constexpr int32_t SECURITY = CompanyConstants::SECURITY;

class CorporationGameTest : public worldtest::CorporationGameFixture {
protected:
    // All three links must be gone: the owner mark, the corporation and the node. A company
    // severed halfway, say out of the list but still holding a node, fails here.
    static bool isStartup(const Company* c) {
        return c->getOwner() == Corporation::STARTUP && !c->getCorp() && !c->getNode();
    }
    // Looks the pointer up in the corporation's own list and ignores what the company says of its
    // owner, so that together with isStartup() both directions of the link are tested.
    static bool owns(const Corporation& corp, const Company* c) {
        const auto& list = corp.getCompVector();
        return std::find(list.begin(), list.end(), c) != list.end();
    }
    // Taking the headlines also empties the recorder, so a call whose result is dropped serves to
    // discard news from the setup before the step under test.
    std::vector<int32_t> headlineKinds() {
        std::vector<int32_t> kinds;
        for (const auto& h : headlines->take()) kinds.push_back(h->mEventId);
        return kinds;
    }
};

// ---- Removing a company from play ----------------------------------------------------------------

TEST_F(CorporationGameTest, RemovingTheHeadquartersHandsTheNetworkToItsFirstChild) {
    // A takes over; B hangs under A along a new route, or is severed when A's route to it
    // would cross the old headquarters' square, which B's old line still holds.
    struct Case {
        // A different seat for each case, since both run in the same world and the first
        // corporation is still there when the second is built.
        int32_t seat;
        int32_t y;   // of the headquarters; A stands two squares below it
        int32_t bx, by;
        bool relinked;
    };
    // In the second case the headquarters is at (10,4), A at (10,6) and B at (10,2). All three
    // share column 10, so a line from A to B has to pass the old headquarters' square. In the
    // first case B at (12,10) can be reached from A at (10,12) without touching (10,10).
    const Case cases[] = {{0, 10, 12, 10, true}, {1, 4, 10, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "B at " << c.bx << "," << c.by);
        Corporation* corp = seat(c.seat, "AB" + std::to_string(c.seat));
        Company* hq = place(*corp, 10, c.y, {ADMIN, HR});
        // Placed before B, which makes A the first child and so the successor. Swapping the two
        // calls would change who takes over.
        Company* a = place(*corp, 10, c.y + 2, {PRODUCT}, hq);
        Company* b = place(*corp, c.bx, c.by, {LEGAL}, hq);
        const auto ceo = makeExec(3);
        hq->addExecutive(ceo.get());

        corp->removeCompany(hq->getID());

        EXPECT_FALSE(owns(*corp, hq));
        EXPECT_EQ(market->getCompany(10, c.y), nullptr);
        // The new root must be A's existing node with its parent cleared. A leftover parent would
        // point at the node of the removed headquarters.
        EXPECT_EQ(corp->getNetwork(), a->getNode());
        EXPECT_EQ(a->getNode()->parent, nullptr);
        EXPECT_TRUE(a->isHQ());
        EXPECT_EQ(a->getName(), corp->getTicker() + " HQ");
        // The headquarters' slot number passes on together with its role and name.
        EXPECT_EQ(a->getSlotNum(), 0);
        EXPECT_EQ(a->getNumDepts(ADMIN), 1);  // it had no administration
        // The executive moves rather than being copied: the new company holds him, he points back
        // at it, and the old headquarters has let go.
        EXPECT_EQ(a->getExecutive(), ceo.get());
        EXPECT_EQ(ceo->getCompany(), a);
        EXPECT_EQ(hq->getExecutive(), nullptr);
        // A parent pointer alone is not enough for a relinked child; the parent also needs a route
        // to it, so both are checked.
        if (c.relinked) {
            EXPECT_EQ(b->getNode()->parent, a->getNode());
            EXPECT_NE(a->getNode()->getPathTo(b->getNode()), nullptr);
            EXPECT_TRUE(owns(*corp, b));
        } else {
            EXPECT_TRUE(isStartup(b));
            EXPECT_FALSE(owns(*corp, b));
        }
    }
}

TEST_F(CorporationGameTest, AChildThatFindsNoFreeSlotIsSevered) {
    // The headquarters' first child already has three children; after taking over it can
    // take one of its siblings, not two.
    Corporation* corp = seat(1, "XYZ");
    Company* hq = place(*corp, 10, 10, {ADMIN});
    Company* a = place(*corp, 10, 12, {ADMIN, PRODUCT}, hq);
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{8, 12}, {12, 12}, {10, 14}})
        place(*corp, x, y, {HR}, a);
    // B comes before C in the headquarters' children, so it is offered the last slot first: A's 3
    // children plus B make 4, and C finds none.
    Company* b = place(*corp, 12, 10, {HR}, hq);
    Company* c = place(*corp, 8, 10, {HR}, hq);
    // Guards the premise. With fewer children under A both siblings would fit and the test would
    // prove nothing.
    ASSERT_EQ(a->getNode()->getNumChildren(), 3);

    // Has to exist before the removal, because the message is counted from what is logged while it
    // is alive.
    iotest::LogCapture log;
    corp->removeCompany(hq->getID());
    EXPECT_EQ(corp->getNetwork(), a->getNode());
    EXPECT_EQ(a->getNode()->getNumChildren(), 4);
    EXPECT_EQ(b->getNode()->parent, a->getNode());
    EXPECT_TRUE(isStartup(c));  // never left belonging to no node
    EXPECT_EQ(log.count("no free slot under"), 1);
    // The tree as a whole must stay connected: whatever is still listed is either the root or
    // hangs under a parent. A severed company left in the list would have no node and stop the
    // test here.
    for (const Company* k : corp->getCompVector()) {
        ASSERT_NE(k->getNode(), nullptr) << k->getName();
        EXPECT_TRUE(k->getNode() == corp->getNetwork() || k->getNode()->parent) << k->getName();
    }
}

TEST_F(CorporationGameTest, RemovingALowerCompanyHangsItsChildrenOnItsParent) {
    Corporation* corp = seat(2, "MID");
    Company* hq = place(*corp, 10, 10, {ADMIN});
    Company* mid = place(*corp, 12, 10, {HR}, hq);
    Company* leaf = place(*corp, 12, 12, {HR}, mid);  // off the line through mid's square
    // Read before the removal, since relinking the leaf uses up this very number. Read afterwards,
    // the expected route id would be too high.
    const int32_t next = vrk::ge::Mgr::getGameObjMgr()->getSharedIDCounter();
    corp->removeCompany(mid->getID());
    ASSERT_NE(leaf->getNode(), nullptr);
    EXPECT_EQ(leaf->getNode()->parent, hq->getNode());
    // Every machine relinks alike, and its new route takes the shared sequence's next id.
    const vrk::ge::Path* route = hq->getNode()->getPathTo(leaf->getNode());
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->getID(), vrk::ge::GameObjMgr::SHARED_ID_BASE + next);
    // The removed company's place is given back and the leaf takes one, so the count stays at 1
    // instead of growing to 2.
    EXPECT_EQ(hq->getNode()->getNumChildren(), 1);
    EXPECT_FALSE(owns(*corp, mid));
    EXPECT_TRUE(owns(*corp, leaf));

    // A headquarters without children leaves no network.
    Corporation* lone = seat(3, "ONE");
    Company* only = place(*lone, 4, 10, {ADMIN});
    lone->removeCompany(only->getID());
    EXPECT_EQ(lone->getNetwork(), nullptr);
    EXPECT_EQ(lone->getNumCompanies(), 0);
}

// ---- Falling apart ---------------------------------------------------------------------------------

TEST_F(CorporationGameTest, ShatterLeavesNoTreeBehind) {
    // Both kinds of corporation shatter alike except for the executive: an ordinary one returns
    // him to the pool, one marked with setEvilSoft() does not.
    for (const bool evil : {false, true}) {
        Corporation* corp = seat(evil ? 5 : 4, evil ? "EVL" : "SHT");
        corp->setEvilSoft(evil);
        Company* hq = place(*corp, evil ? 6 : 14, 6, {ADMIN});
        Company* child = place(*corp, evil ? 6 : 14, 8, {HR}, hq);
        const auto ceo = makeExec(2);
        hq->addExecutive(ceo.get());
        // Measured after the executive is installed, so the difference checked below comes from
        // shatter() alone.
        const size_t pooled = state->getExecsInPool().size();

        // The former companies are returned because the corporation's own list is empty
        // afterwards. They come in the order they were placed, headquarters first.
        const auto former = corp->shatter();
        EXPECT_EQ(former, (Corporation::CompanyList{hq, child}));
        EXPECT_EQ(corp->getNumCompanies(), 0);
        EXPECT_EQ(corp->getNetwork(), nullptr);
        EXPECT_EQ(corp->getHQ(), nullptr);
        EXPECT_TRUE(isStartup(hq));
        EXPECT_TRUE(isStartup(child));
        EXPECT_FALSE(hq->isHQ());
        EXPECT_EQ(hq->getExecutive(), nullptr);
        EXPECT_EQ(state->getExecsInPool().size(), pooled + (evil ? 0 : 1)) << evil;
        // The emptied corporation must still be usable. The new company getting slot 0 shows that
        // the old headquarters no longer occupies it.
        EXPECT_EQ(corp->addCompany() >= 0, true);
        EXPECT_EQ(corp->getCompVector().back()->getSlotNum(), 0);  // every slot was freed
    }
}

TEST_F(CorporationGameTest, SeveringABranchMakesStartupsDeepestFirst) {
    Corporation* corp = seat(0, "SEV");
    Company* hq = place(*corp, 10, 10, {ADMIN});
    // The branch is a with children a1 and a2, and a11 under a1. Children go before their parent
    // and siblings in order, which gives a11, a1, a2, a.
    Company* a = place(*corp, 12, 10, {HR}, hq);
    Company* a1 = place(*corp, 14, 10, {HR}, a);
    Company* a2 = place(*corp, 12, 12, {HR}, a);
    Company* a11 = place(*corp, 16, 10, {HR}, a1);
    const auto exec = makeExec(2);
    // Seated in the middle of the branch, so the test sees that an executive is released from a
    // descendant too and not just from the branch's top.
    a1->addExecutive(exec.get());

    Severance::severBranch(hq->getNode(), a2->getNode());  // not a child of hq: nothing
    EXPECT_TRUE(owns(*corp, a2));

    Severance::severBranch(hq->getNode(), a->getNode());
    EXPECT_EQ(corp->getCompVector(), (Corporation::CompanyList{hq}));
    EXPECT_EQ(hq->getNode()->getNumChildren(), 0);
    const std::vector<Company*> startups = state->getStartups();
    // Compares the order as well as the members, since the order in which the startups are listed
    // follows the order of severing.
    EXPECT_EQ(startups, (std::vector<Company*>{a11, a1, a2, a}));
    EXPECT_EQ(state->getExecsInPool(), (std::vector<Executive*>{exec.get()}));
    EXPECT_EQ(exec->getCompany(), nullptr);
}

// ---- Bankruptcy ------------------------------------------------------------------------------------

TEST_F(CorporationGameTest, BankruptcySellsTheLeafThatScoresLowest) {
    // Three leaves with the same cash flow: one two steps from the root (+300) and two one
    // step from it (+150 each). The first of the two cheaper ones goes.
    Corporation* corp = seat(0, "BNK");
    // The scoring is cash flow plus 150 for each step from the root, and the lowest score is sold.
    // With equal cash flows deep carries 300 and the other two 150 each, so the tie is settled by
    // order and first goes. The company mid has a child and is no candidate.
    Company* hq = place(*corp, 10, 10, {ADMIN});
    Company* mid = place(*corp, 10, 12, {HR}, hq);
    Company* deep = place(*corp, 10, 14, {HR, HR}, mid);
    Company* first = place(*corp, 12, 10, {HR, HR}, hq);
    Company* second = place(*corp, 8, 10, {HR, HR}, hq);
    const auto ceo = makeExec(2);
    hq->addExecutive(ceo.get());
    // The leaves are compared by cash flow, so the figures are brought up to date once the tree
    // and its departments are complete.
    corp->setCashFlows();
    corp->setCash(-1000);
    headlines->take();

    corp->handleBankruptcy();
    EXPECT_TRUE(isStartup(first));
    EXPECT_TRUE(owns(*corp, deep));
    EXPECT_TRUE(owns(*corp, second));
    // 20 x 2 x 100 = 4000 for the two departments, which takes the cash from -1000 to 3000. The
    // headline carries the same 4000 as its first number.
    EXPECT_EQ(corp->getCash(), -1000 + 20 * 2 * 100);  // stock price x departments x 100
    const auto news = headlines->take();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0]->mEventId, Headline::BANKRUPTCY);
    EXPECT_EQ(news[0]->mSrcCorpIdx, 0);
    EXPECT_EQ(news[0]->mExecId, ceo->getID());
    EXPECT_EQ(news[0]->mIntParam1, 4000);
}

// Leaves whose cash flow pays the debt off are not sold, and nothing is cut instead.
TEST_F(CorporationGameTest, BankruptcyWhenNoLeafScoresBelowTheLimitSellsNothing) {
    Corporation* corp = seat(0, "RCH");
    // Marketing is here as something that could be cut. If the code fell back on cutting a
    // department, the count of 2 below would drop.
    Company* hq = place(*corp, 10, 10, {ADMIN, CompanyConstants::MARKETING});
    Company* rich = place(*corp, 12, 10, {PRODUCT}, hq);
    Company* richer = place(*corp, 8, 10, {PRODUCT}, hq);
    for (int32_t i = 0; i < 250; ++i) rich->incrProductTiles();
    for (int32_t i = 0; i < 300; ++i) richer->incrProductTiles();
    corp->setCashFlows();
    // The cheaper leaf one step from the root scores its cash flow plus 150. Once that reaches the
    // limit, richer, at the same depth with a higher cash flow, is above it as well, so neither
    // can be sold.
    ASSERT_GE(rich->getCashFlow() + 150, Corporation::SALE_SCORE_LIMIT);
    ASSERT_GT(richer->getCashFlow(), rich->getCashFlow());
    corp->setCash(-1000);
    headlineKinds();

    corp->handleBankruptcy();
    EXPECT_TRUE(owns(*corp, rich));
    EXPECT_TRUE(owns(*corp, richer));
    EXPECT_EQ(hq->getNumDepts(), 2);
    EXPECT_EQ(corp->getCash(), -1000);
    EXPECT_TRUE(headlineKinds().empty());
}

// ---- The chief executive -----------------------------------------------------------------------------

TEST_F(CorporationGameTest, ANewChiefExecutiveOneLevelBelowTheOneAskedFor) {
    // The level made is the one asked for less one, but at least 1: 5 gives 4, 2 gives 1, while 1
    // and 0 would fall to 0 and -1 and are held at 1.
    const std::pair<int32_t, int32_t> cases[] = {{5, 4}, {2, 1}, {1, 1}, {0, 1}};
    int32_t s = 0;
    for (const auto& [asked, made] : cases) {
        Corporation* corp = seat(s++, "CE" + std::to_string(asked));
        // s was already raised in the line above, so the headquarters stand at x = 7, 10, 13 and
        // 16, three squares apart.
        Company* hq = place(*corp, 4 + 3 * s, 10, {ADMIN});
        HashVector results;
        // Drops news from the setup, so that the single headline expected below can only come from
        // the replacement.
        headlines->take();
        corp->replaceCEO(results, asked);
        Executive* ceo = hq->getExecutive();
        ASSERT_NE(ceo, nullptr);
        EXPECT_EQ(ceo->getLevel(), made) << asked;
        // Installing him costs a round of inactivity. The recorded executive checked below still
        // shows 0, which proves that the table holds a separate object and not the installed one.
        EXPECT_EQ(ceo->getInactiveFor(), 1);
        EXPECT_EQ(corp->getCeoId(), ceo->getID());
        // The table keeps him as he was made, before his installation.
        const auto recorded = results.getWithKey(Value("rep" + corp->getTicker())).as<Executive>();
        ASSERT_NE(recorded, nullptr);
        EXPECT_EQ(recorded->getID(), ceo->getID());
        EXPECT_EQ(recorded->getLevel(), made);
        EXPECT_EQ(recorded->getInactiveFor(), 0);
        const auto news = headlines->take();
        ASSERT_EQ(news.size(), 1u);
        EXPECT_EQ(news[0]->mEventId, Headline::EXEC_REPLACED);
        EXPECT_EQ(news[0]->mExecId, ceo->getID());
    }
}

TEST_F(CorporationGameTest, TheBestExecutiveOfTheCorporationMovesUpFirst) {
    Corporation* corp = seat(0, "UP");
    Company* hq = place(*corp, 10, 10, {ADMIN});
    // Both candidates are at level 3, so order decides and the one in a, placed first, moves up.
    Company* a = place(*corp, 12, 10, {ADMIN}, hq);
    Company* b = place(*corp, 8, 10, {ADMIN}, hq);
    const auto three = makeExec(3);
    const auto alsoThree = makeExec(3);
    a->addExecutive(three.get());
    b->addExecutive(alsoThree.get());
    HashVector results;
    corp->replaceCEO(results, 5);
    EXPECT_EQ(hq->getExecutive(), three.get());
    EXPECT_EQ(a->getExecutive(), nullptr);
    EXPECT_EQ(b->getExecutive(), alsoThree.get());
    // A promotion creates nobody, so nothing is recorded that a client would need to look up.
    EXPECT_EQ(results.size(), 0);
    corp->replaceCEO(results, 5);  // the headquarters has one now: nothing
    EXPECT_EQ(hq->getExecutive(), three.get());
}

TEST_F(CorporationGameTest, TwoReplacementsInOnePhaseRecordTwoExecutivesThatAClientReplays) {
    Corporation* corp = seat(0, "TWO");
    Company* hq = place(*corp, 10, 10, {ADMIN});
    HashVector results;
    corp->replaceCEO(results, 3);
    Executive* first = hq->getExecutive();
    // Without this the second call would find the post filled and do nothing.
    hq->removeExecutive();  // lost again in the same phase
    corp->replaceCEO(results, 3);
    Executive* second = hq->getExecutive();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The second record gets the suffix #1. Under the plain key alone it would collide with the
    // first, and a client could not tell the two executives apart.
    EXPECT_EQ(results.size(), 2);
    const auto recordedFirst = results.getWithKey(Value("repTWO")).as<Executive>();
    const auto recordedSecond = results.getWithKey(Value("repTWO#1")).as<Executive>();
    ASSERT_TRUE(recordedFirst && recordedSecond);
    EXPECT_EQ(recordedFirst->getID(), first->getID());
    EXPECT_EQ(recordedSecond->getID(), second->getID());

    // A client (another corporation object, the same table) takes the very objects, in order.
    Corporation* client = seat(1, "TWO");
    Company* clientHq = place(*client, 4, 10, {ADMIN});
    // The recorded executives carry the same ids as the host's installed ones. Those are taken out
    // of the registry first, so that the lookup below can tell which object was registered.
    vrk::ge::Mgr::getGameObjMgr()->removeObject(first->getID());
    vrk::ge::Mgr::getGameObjMgr()->removeObject(second->getID());
    client->replaceCEO(results, 3);
    EXPECT_EQ(clientHq->getExecutive(), recordedFirst.get());
    EXPECT_EQ(vrk::ge::Mgr::getGameObjMgr()->getObject(first->getID()), recordedFirst.get());
    clientHq->removeExecutive();
    client->replaceCEO(results, 3);
    EXPECT_EQ(clientHq->getExecutive(), recordedSecond.get());
    // Still 2: the client consumed the entries and added none of its own.
    EXPECT_EQ(results.size(), 2);

    // A new table starts again at the plain key.
    HashVector next;
    hq->removeExecutive();
    corp->replaceCEO(next, 3);
    EXPECT_TRUE(next.containsKey(Value("repTWO")));
}

TEST_F(CorporationGameTest, ATableWhereAnEarlierOneLayStartsAgainAtThePlainKey) {
    // Each phase's table is new; one may well take the memory of the last. The host must
    // record under the plain key then, or a client looking it up would not find it.
    Corporation* corp = seat(0, "ADR");
    Company* hq = place(*corp, 10, 10, {ADMIN});
    // An optional keeps its value in its own storage, so each emplace() builds a new table at the
    // same address. That makes the reuse of memory certain instead of a matter of luck with the
    // allocator.
    std::optional<HashVector> table;
    const HashVector* firstAddress = nullptr;
    for (int32_t phase = 0; phase < 2; ++phase) {
        SCOPED_TRACE(phase);
        table.emplace();
        if (phase == 0) firstAddress = &*table;
        // Confirms that the address really repeats. Otherwise the second pass would not exercise
        // the case.
        ASSERT_EQ(&*table, firstAddress);
        hq->removeExecutive();
        corp->replaceCEO(*table, 3);
        // One entry under the plain key in both passes. A count carried over from the earlier
        // table would have produced repADR#1 in the second.
        EXPECT_EQ(table->size(), 1);
        ASSERT_TRUE(table->containsKey(Value("repADR")));
        EXPECT_EQ(table->getWithKey(Value("repADR")).as<Executive>()->getID(), hq->getExecutive()->getID());
        table.reset();
    }
}

TEST_F(CorporationGameTest, CultureNamesComeFromTheDefaultTable) {
    auto table = std::make_shared<vrk::ge::util::StrTbl>("string");
    // Each entry spells its own index, so the name read back tells which one was used: S312 for
    // the first culture and S318 for the second. 330 entries reach past both.
    for (int32_t i = 0; i < 330; ++i) table->add("S" + std::to_string(i));
    vrk::ge::util::StrMgr::addTable("string", table);
    Corporation* corp = seat(0, "CUL");
    corp->setCultureId(Corporation::VINDICTIVE);
    EXPECT_EQ(corp->getCultureName(), "S312");
    corp->setCultureId(Corporation::RANDOM);
    EXPECT_EQ(corp->getCultureName(), "S318");

    // A human player of a networked game is named by the session's client table; a failure
    // there keeps the id and the name already given, and is logged.
    iotest::LogCapture log;
    corp->setCultureId(Corporation::HUMAN);
    // The id is taken over even though the name lookup fails, so id and name no longer belong
    // together here: HUMAN with the name of the culture set before.
    EXPECT_EQ(corp->getCultureId(), Corporation::HUMAN);
    EXPECT_EQ(corp->getCultureName(), "S318");
    EXPECT_EQ(log.count("Exception in setCultureId(): "), 1);
}

// ---- Round statistics and suits ------------------------------------------------------------------------

TEST_F(CorporationGameTest, RoundStatisticsOfAFourPlayerGame) {
    seatPlayers(4);
    for (int32_t s = 0; s < 4; ++s) {
        Corporation* corp = seat(s, "P" + std::to_string(s));
        corp->setCash(1000 * (s + 1));
        corp->setIncome(3000);
        corp->setExpenses(5000);
        corp->setStockPrice(10 + s);
        place(*corp, 6 + 3 * s, 10, {ADMIN, HR, LEGAL});
    }
    GlobalHistoryItem item(4);
    item.fillValues(4);
    for (int32_t s = 0; s < 6; ++s) {
        const bool in = s < 4;
        // This figure holds the income alone: 3000, not the 3000 - 5000 = -2000 left after
        // expenses.
        EXPECT_EQ((*item.mCashFlow)[s], in ? 3000 : 0) << s;
        EXPECT_EQ((*item.mExpenses)[s], in ? 5000 : 0) << s;
        EXPECT_EQ((*item.mCashReserves)[s], in ? 1000 * (s + 1) : 0) << s;
        EXPECT_EQ((*item.mStockPrices)[s], in ? 10 + s : 0) << s;
        EXPECT_EQ((*item.mNumDepts)[s], in ? 3 : 0) << s;
        // No corporation here has a product department, so the share is 0 for the seated ones too.
        EXPECT_EQ((*item.mMarketShare)[s], 0) << s;
    }
    iotest::LogCapture log;
    // The count is cut down to the 6 the record holds and the rest is filled as usual, which the
    // check on seat 3 confirms.
    GlobalHistoryItem wide(9);
    wide.fillValues(9);  // more players than the record holds
    EXPECT_EQ((*wide.mCashFlow)[3], 3000);
    EXPECT_EQ(log.count("fillValues(): 9 players; the record holds 6"), 1);
}

TEST_F(CorporationGameTest, SuitsInProgressCountRoundsAndMarkTheirTargets) {
    Corporation* plaintiff = seat(0, "PLT");
    Corporation* defendant = seat(1, "DEF");
    Company* target = place(*defendant, 10, 10, {ADMIN});
    // One suit names a registered company and the other an id that belongs to none, to show that
    // the unknown target is logged without stopping the round count.
    for (const int32_t id : {target->getID(), 987654}) {
        auto suit = std::make_shared<vrk::ge::Lawsuit>();
        suit->mTargetCompany = id;
        suit->mResearchPts = 1000;
        suit->mInProgress = true;
        plaintiff->addLawsuit(suit);
    }
    // Being in progress is not yet being in trial. That takes a counted round, after which both
    // suits appear, the one with the unknown target included.
    EXPECT_TRUE(plaintiff->getSuitsInTrial().empty());
    iotest::LogCapture log;
    plaintiff->incrSuitsInProgress();
    EXPECT_TRUE(target->isBeingSued());
    EXPECT_EQ(plaintiff->getSuitsInTrial().size(), 2u);
    EXPECT_EQ(log.count("names no registered company"), 1);

    // Dropping a suit frees the departments still researching it.
    Company* office = place(*plaintiff, 4, 10, {ADMIN, LEGAL});
    // Department 1 is the legal one. Removing the suit has to clear this mark, or the department
    // would go on working on a suit that no longer exists.
    office->setResearching(1, target->getID(), true);
    plaintiff->removeLawsuit(*plaintiff->getSuitAgainst(target->getID()));
    EXPECT_FALSE(plaintiff->hasSuitAgainst(target->getID()));
    EXPECT_FALSE(office->isResearchingSuit(1));

    // The justice department answers for itself.
    EXPECT_FALSE(defendant->isBeingSuedBy(vrk::ge::QLZState::JUSTICE_DEPT));
    // The suit that named the defendant's company has been dropped; the one still held by the
    // plaintiff names an unknown id and so touches nobody.
    EXPECT_FALSE(defendant->isBeingSued());
    EXPECT_EQ(plaintiff->getEvidencePct(1), 0);
}

// ---- Lockstep ------------------------------------------------------------------------------------------

TEST_F(CorporationGameTest, AClientReplayingTheHostsCorporateOperationsEndsWithTheSameRegistry) {
    // Three corporations: one pays hush money, one has lawyers, one is deep in debt and
    // sells a company.
    for (int32_t s = 0; s < 3; ++s) {
        Corporation* corp = seat(s, "LS" + std::to_string(s));
        corp->setCash(s == 2 ? -20000 : 30000);
        Company* hq = place(*corp, 6 + 4 * s, 8, {ADMIN, LEGAL, SECURITY, PRODUCT});
        Company* child = place(*corp, 6 + 4 * s, 10, {LEGAL, PRODUCT}, hq);
        place(*corp, 6 + 4 * s, 12, {HR, PRODUCT}, child);
        hq->getDeptAt(2)->mHushMoney = 1100 + 500 * s;
    }
    // All six corporations update their products before the first one runs its operations, so none
    // of them acts on a half-updated field. Host and client share this function, which keeps their
    // order of steps identical.
    const auto runRound = [this](HashVector& draws) {
        for (int32_t s = 0; s < 6; ++s) state->getCorp(s)->updateProducts();
        for (int32_t s = 0; s < 6; ++s) state->getCorp(s)->corpOperations(draws);
    };
    const auto registryBytes = [] { return bytesOf([](auto& out) { registry().write(out); }); };

    // Starts as true, so the assertion passes only if the save itself reports success.
    bool failed = true;
    const Bytes saved = bytesOf([](auto& out) { vrk::ge::Mgr::saveGameState(out); }, &failed);
    ASSERT_FALSE(failed);
    HashVector host;
    runRound(host);
    // Taken at once after the host's round, because loading the saved game below replaces this
    // world.
    const Bytes hostEnd = registryBytes();
    // Keeps the comparison meaningful: with an empty table nothing would be replayed, and without
    // the sale that path would go untested.
    ASSERT_GE(host.size(), 3);
    ASSERT_EQ(state->getCorp(2)->getNumCompanies(), 2);  // the sale happened

    // The client: the same world loaded, the host's table as it arrives over the network,
    // and dice that would roll otherwise.
    ASSERT_TRUE(vrk::ge::Mgr::loadGameState(saved));
    // Three companies again shows that the load really went back to before the round. From the
    // host's end state the client would run a second round instead.
    ASSERT_EQ(state->getCorp(2)->getNumCompanies(), 3);
    // A draw missing from the table would now come from differently seeded dice, so a gap in the
    // recording is likely to show up in the comparison.
    vrk::ge::Mgr::getGameMgr()->getDice()->setSeed(987);
    const Bytes table = bytesOf([&](auto& out) { host.write(out); });
    HashVector replay;
    ASSERT_TRUE(readFrom(table, [&](auto& in) { replay.read(in); }));
    runRound(replay);
    // The same keys in the same order: the client asked for the host's draws and added none. An
    // extra key would mean it had rolled for itself.
    EXPECT_EQ(replay.getKeyVector(), host.getKeyVector());
    const Bytes clientEnd = registryBytes();
    // Compares the whole registry byte for byte, which also catches differences in fields that no
    // other check here looks at. The dice are left out of it, as they were seeded differently on
    // purpose.
    EXPECT_EQ(clientEnd, hostEnd);
}

}  // namespace
