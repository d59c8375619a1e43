/*
 * Sends ALF's legal orders through Order::testAndExecuteOrder() and checks what they charge, whom
 * they charge and what they change. An order names an executive, a company and often a department,
 * which may belong to another company of the corporation. Several tests therefore pull apart the
 * company that must hold the legal points, the order's, from the one that pays, the department's.
 * A department takes one order until its mUsed mark is cleared, so loops clear it by hand.
 * Refusals are tested next to the orders that pass, with balances, patents and marks expected to
 * stay as they were.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "LegalFixture.h"
#include "platform/Collections.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/VRKPoint.h"

using platform::Value;
using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::Dept;
using vrk::ge::Executive;
using vrk::ge::Headline;
using vrk::ge::HistoryObject;
using vrk::ge::Order;
using CC = vrk::ge::CompanyConstants;

namespace {

class LegalOrdersTest : public worldtest::LegalFixture {};

TEST_F(LegalOrdersTest, DefencePointsAreBoughtWithLegalPointsOrCash) {
    // lps is the amount ordered from an outside firm, party the opponent's seat, and recordCost
    // what the history shows, which need not be what was paid. Own legal points turn into half as
    // many defence points, rounded down, so 3 give 1; 1000 give 500 and cost 250 in cash. A firm
    // takes 10 in cash per point, as the record of 1000 for 100 points shows. Its order for 2500
    // stops at 1000 points and 10000 cash, and a negative amount counts as none.
    struct Case {
        const char* name;
        int32_t kind, legalPts, lps, party;
        bool ok;
        int32_t paid, defence, legalLeft, xp, recordCost;
    } cases[] = {
        {"all 1000 legal points", Order::LEGAL_DEFENSE, 1000, 0, 1, true, 250, 500, 0, 12, 500},
        {"3 legal points", Order::LEGAL_DEFENSE, 3, 0, 1, true, 0, 1, 0, 0, 1},
        {"no legal points", Order::LEGAL_DEFENSE, 0, 0, 1, true, 0, 0, 0, 0, 0},
        {"against the justice department", Order::LEGAL_DEFENSE, 400, 0, 8, true, 100, 200, 0, 5, 200},
        {"against nobody", Order::LEGAL_DEFENSE, 1000, 0, -1, false, 0, 0, 1000, 0, 500},
        {"against seat 6", Order::LEGAL_DEFENSE, 1000, 0, 6, false, 0, 0, 1000, 0, 500},
        {"2500 points from a firm", Order::HIRE_OUTSIDE_FIRM, 70, 2500, 1, true, 10000, 1000, 70, Executive::MAX_XP_GAIN, 10000},
        {"a firm paid to take points", Order::HIRE_OUTSIDE_FIRM, 70, -50, 1, true, 0, 0, 70, 0, 0},
        {"a firm against nobody", Order::HIRE_OUTSIDE_FIRM, 70, 100, -1, false, 0, 0, 70, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alf->setCash(20000);
        hq->setLegalPts(c.legalPts);
        // Seats 0 to 5 and the justice department, 8, have defence points to reset and read. The
        // rows with -1 and 6 must not touch them.
        const bool seat = c.party >= 0 && c.party <= 5;
        if (seat || c.party == 8) alf->setDefensePts(c.party, 0);
        // Both grow from row to row, so the checks compare differences.
        const int32_t xp = boss->getExperience(), records = hq->getHistory()->getSize();
        // The two orders read the opponent under different keys.
        const char* partyKey = c.kind == Order::LEGAL_DEFENSE ? "enemyCorpIdx" : "enemyCorpId";
        EXPECT_EQ(Order::testAndExecuteOrder(order(c.kind, hq, {{"LPs", c.lps}, {partyKey, c.party}}), true), c.ok);
        EXPECT_EQ(alf->getCash(), 20000 - c.paid);
        if (seat || c.party == 8) {
            EXPECT_EQ(alf->getDefensePts(c.party), c.defence);
        }
        EXPECT_EQ(hq->getLegalPts(), c.legalLeft);
        EXPECT_EQ(boss->getExperience() - xp, c.xp);
        // A refused order records the cost it would have had: 500 against nobody, although no cash
        // left the account.
        EXPECT_EQ(newest(*boss)->mCost, c.recordCost);
        EXPECT_EQ(newest(*boss)->mSuccess, c.ok ? 0 : -1);
        EXPECT_EQ(newest(*boss)->mDestPlayer, c.party);
        // An outside firm's work is filed with the executive only.
        EXPECT_EQ(hq->getHistory()->getSize(), records + (c.kind == Order::LEGAL_DEFENSE ? 1 : 0));
    }
}

TEST_F(LegalOrdersTest, StandingTasksOfALegalDepartment) {
    Dept* first = legal(hq);
    const int32_t id = first->getID();
    EXPECT_TRUE(Order::testAndExecuteOrder(order(Order::RESEARCH_DEFENSE, hq, {{"deptId", id}, {"enemyCorpIdx", 8}}), true));
    EXPECT_TRUE(first->mResearchingDefense);
    EXPECT_EQ(first->mTargetId, 8);
    EXPECT_EQ(newest(*boss)->mDestPlayer, 8);
    // A second order of the round on the same department finds it used.
    EXPECT_FALSE(Order::testAndExecuteOrder(order(Order::LEGAL_SCRUTINY, hq, {{"deptId", id}}), true));
    // The refused scrutiny order must not have switched the department away from its first task.
    EXPECT_TRUE(first->mResearchingDefense);

    // Refused before anything: no such department, a rival's, a product, a rival nobody.
    Dept* second = legal(hq, 1);
    // The last pair has a good department and a bad opponent, so it is the opponent that gets it
    // refused. That department must come out unused, because the scrutiny order below needs it.
    for (auto [dept, party] : std::vector<std::pair<int32_t, int32_t>>{
             {-1, 1}, {legal(rival)->getID(), 1}, {hq->getDeptAt(5)->getID(), 1}, {second->getID(), -1}}) {
        SCOPED_TRACE(dept);
        EXPECT_FALSE(Order::testAndExecuteOrder(
            order(Order::RESEARCH_DEFENSE, hq, {{"deptId", dept}, {"enemyCorpIdx", party}}), true));
    }
    EXPECT_FALSE(second->mUsed);
    EXPECT_FALSE(legal(rival)->mUsed);

    // Scrutiny holds from the next pass while the department keeps at it.
    EXPECT_TRUE(Order::testAndExecuteOrder(order(Order::LEGAL_SCRUTINY, hq, {{"deptId", second->getID()}}), true));
    EXPECT_TRUE(second->mScrutinizing);
    EXPECT_EQ(second->mTargetId, hq->getID());
    EXPECT_EQ(newest(*boss)->mDestCompID, hq->getID());
    // Scrutiny is charged in the company's operations, so there must be points to pay for it.
    hq->setLegalPts(1000);
    hq->flagReset();
    // The order marks the department; the company's own scrutiny flag is worked out here, after
    // flagReset().
    hq->corpOperations();
    EXPECT_TRUE(hq->isUnderScrutiny());

    // Standing down: the department's own company pays 100, the order's company 100 more.
    second->mUsed = false;
    // Set directly and not by an order, which leaves the branch's department unused for the order
    // below.
    legal(branch)->setScrutiny(true);
    const int32_t hqPts = hq->getLegalPts();
    branch->setLegalPts(500);
    EXPECT_TRUE(Order::testAndExecuteOrder(order(Order::CLEAR_SCRUTINY, hq, {{"deptId", second->getID()}}), true));
    EXPECT_TRUE(Order::testAndExecuteOrder(order(Order::CLEAR_SCRUTINY, hq, {{"deptId", legal(branch)->getID()}}), true));
    // In the first order both charges fall on the headquarters, 200 in all. In the second the
    // branch pays its 100, from 500 down to 400, and the headquarters 100 more as the order's
    // company.
    EXPECT_EQ(hq->getLegalPts(), hqPts - 300);
    EXPECT_EQ(branch->getLegalPts(), 400);
    EXPECT_FALSE(second->mScrutinizing);
    EXPECT_EQ(second->mTargetId, -1);
    EXPECT_FALSE(legal(branch)->mScrutinizing);
    // Standing down changes the department at once, but the company's flag holds until the next
    // operations pass.
    EXPECT_TRUE(hq->isUnderScrutiny());
    hq->flagReset();
    hq->corpOperations();
    EXPECT_FALSE(hq->isUnderScrutiny());
}

TEST_F(LegalOrdersTest, TheSessionSetsWhatALegalDepartmentEarnsAndWhatItsTasksCost) {
    // The session amount replaces 100 in what a department earns, in the cost of scrutiny and in
    // the order's company's share of standing down. The department's own company pays a fixed 100.
    // With 40 set, scrutiny leaves 1000 - 40 = 960, standing down at home 1000 - 100 - 40 = 860,
    // and for a department of the branch 1000 - 40 = 960.
    struct Case {
        const char* name;
        std::optional<int32_t> perDept;  // "legal_pts_dept"; none: not set
        int32_t earned;                  // by each legal department in a round
        int32_t scrutinyLeft;            // of 1000, after a round of scrutiny
        int32_t standDownLeft;           // of 1000, the department standing down in the order's company
        int32_t orderCompanyLeft;        // of 1000, the department standing down in the branch
    } cases[] = {
        {"not set", std::nullopt, 100, 900, 800, 900},
        {"40", 40, 40, 960, 860, 960},
        {"250", 250, 250, 750, 650, 750},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds the fixture anew for the row and leaves it set up, so that the closing TearDown()
        // of the test framework has its match. Pointers such as hq must be read again after this.
        TearDown();
        SetUp();
        if (c.perDept) vrk::ge::Mgr::getSessionMgr()->putParameter("legal_pts_dept", *c.perDept);
        EXPECT_EQ(hq->generateLegalPts(), c.earned);

        legal(hq)->setScrutiny(true);
        legal(hq)->mTargetId = hq->getID();
        hq->setLegalPts(1000);
        hq->flagReset();
        hq->corpOperations();
        EXPECT_TRUE(hq->isUnderScrutiny());
        EXPECT_EQ(hq->getLegalPts(), c.scrutinyLeft);

        // The department's own company pays 100, the order's company the session's amount.
        hq->setLegalPts(1000);
        // This department had no scrutiny to drop; the order is accepted and charged all the same.
        EXPECT_TRUE(Order::testAndExecuteOrder(order(Order::CLEAR_SCRUTINY, hq, {{"deptId", legal(hq, 1)->getID()}}), true));
        EXPECT_EQ(hq->getLegalPts(), c.standDownLeft);
        hq->setLegalPts(1000);
        // Both balances are set afresh, so each shows just its own part of the charge.
        branch->setLegalPts(1000);
        EXPECT_TRUE(
            Order::testAndExecuteOrder(order(Order::CLEAR_SCRUTINY, hq, {{"deptId", legal(branch)->getID()}}), true));
        EXPECT_EQ(hq->getLegalPts(), c.orderCompanyLeft);
        EXPECT_EQ(branch->getLegalPts(), 900);
    }
}

TEST_F(LegalOrdersTest, PatentsCostFiftyLegalPointsPerTileNamed) {
    // Two tiles are ALF's and the third is BET's, which an order may name but cannot patent.
    own(11, 10, 0, false);
    own(12, 10, 0, false);
    own(13, 10, 1, false);
    // The charge goes by tiles named, not by tiles patented: three cost 150 although the foreign
    // one stays as it is, and 149 points are one short. An order without tiles passes for free and
    // still uses the department. One tile off the board refuses the entire order, so the good tile
    // beside it is not patented either.
    struct Case {
        const char* name;
        std::initializer_list<std::pair<int32_t, int32_t>> tiles;
        int32_t legalPts;
        bool ok;
        int32_t charged, xp;
    } cases[] = {
        {"three tiles, one foreign", {{11, 10}, {12, 10}, {13, 10}}, 1000, true, 150, 1},
        {"no tile", {}, 0, true, 0, 0},
        {"one tile short of points", {{11, 10}, {12, 10}, {13, 10}}, 149, false, 0, 0},
        {"a tile off the board", {{11, 10}, {-1, 10}}, 1000, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes back the patents of the row before, so that the check below sees this row's work.
        market->setPatent(11, 10, false);
        market->setPatent(12, 10, false);
        Dept* dept = legal(branch);
        dept->mUsed = false;
        // Gives the department a standing task, so that the last check can tell whether it was
        // taken off it: success ends the scrutiny, a refusal leaves it running.
        dept->setScrutiny(true);
        hq->setLegalPts(c.legalPts);
        branch->setLegalPts(1000);
        const int32_t xp = boss->getExperience();
        // The branch's department acts for the headquarters, which must hold the points;
        // the branch pays.
        auto o = order(Order::ESTABLISH_PATENT, hq, {{"deptId", dept->getID()}});
        withTiles(o, c.tiles);
        EXPECT_EQ(Order::testAndExecuteOrder(o, true), c.ok);
        EXPECT_EQ(branch->getLegalPts(), 1000 - c.charged);
        EXPECT_EQ(hq->getLegalPts(), c.legalPts);
        EXPECT_EQ(boss->getExperience() - xp, c.xp);
        // The order without tiles succeeds but patents nothing, hence the second condition.
        EXPECT_EQ(market->isPatented(11, 10), c.ok && c.charged > 0);
        EXPECT_FALSE(market->isPatented(13, 10));
        EXPECT_EQ(dept->mUsed, c.ok);
        EXPECT_EQ(dept->mScrutinizing, !c.ok);
    }
}

TEST_F(LegalOrdersTest, PatentOrdersWeighTheOrdersCompanyAndChargeTheDepartments) {
    // Two tiles cost 100, so the headquarters passes with exactly 100 and fails with 99, even when
    // the branch has 1000. The branch's own balance is not weighed: from 0 it goes to -100 while
    // the headquarters keeps its 100.
    struct Case {
        const char* name;
        int32_t kind;
        bool inBranch;  // the legal department stands in the branch, the order is the headquarters'
        int32_t hqPts, branchPts;
        bool ok;
        int32_t hqLeft, branchLeft;
    } cases[] = {
        {"patent, headquarters holds enough", Order::ESTABLISH_PATENT, false, 100, 0, true, 0, 0},
        {"patent, headquarters short", Order::ESTABLISH_PATENT, false, 99, 1000, false, 99, 1000},
        {"patent by the branch, headquarters holds enough", Order::ESTABLISH_PATENT, true, 100, 0, true, 100, -100},
        {"patent by the branch, headquarters short", Order::ESTABLISH_PATENT, true, 99, 1000, false, 99, 1000},
        {"dispute, headquarters holds enough", Order::DISPUTE_PATENT, false, 100, 0, true, 0, 0},
        {"dispute, headquarters short", Order::DISPUTE_PATENT, false, 99, 1000, false, 99, 1000},
        {"dispute by the branch, headquarters holds enough", Order::DISPUTE_PATENT, true, 100, 0, true, 100, -100},
        {"dispute by the branch, headquarters short", Order::DISPUTE_PATENT, true, 99, 1000, false, 99, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool patenting = c.kind == Order::ESTABLISH_PATENT;
        // Two of ALF's tiles to patent, or two of BET's patented ones to dispute.
        for (int32_t x : {11, 12}) own(x, 11, patenting ? 0 : 1, !patenting);
        hq->setLegalPts(c.hqPts);
        branch->setLegalPts(c.branchPts);
        Dept* dept = c.inBranch ? legal(branch) : legal(hq);
        dept->mUsed = false;
        auto o = order(c.kind, hq, {{"deptId", dept->getID()}});
        withTiles(o, {{11, 11}, {12, 11}});
        EXPECT_EQ(Order::testAndExecuteOrder(o, true), c.ok);
        EXPECT_EQ(hq->getLegalPts(), c.hqLeft);
        EXPECT_EQ(branch->getLegalPts(), c.branchLeft);
        // For a patent order success means patented, for a dispute it means no longer patented, so
        // one comparison serves both.
        EXPECT_EQ(market->isPatented(11, 11), patenting == c.ok);
        EXPECT_EQ(dept->mUsed, c.ok);
        EXPECT_EQ(newest(*boss)->mSuccess, c.ok ? 0 : -1);
    }
}

TEST_F(LegalOrdersTest, DisputesLiftRivalPatentsAndTellEachOwnerOnce) {
    // BET holds four patented tiles, CAT one, and another patent belongs to nobody. The first row
    // lifts 4 + 1 = 5 of them; in the second the executive spares the corporation that co-opted
    // him, which leaves CAT's one. told lists the seats that get a headline, once per owner
    // however many tiles were lost.
    struct Case {
        const char* name;
        int32_t coOptedTo;
        int32_t lifted;
        std::vector<int32_t> told;
    } cases[] = {
        {"two owners", -1, 5, {1, 2}},
        {"by an executive BET co-opted", 1, 1, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t x = 11; x <= 14; ++x) own(x, 12, 1, true);
        own(15, 12, 2, true);
        own(16, 12, -1, true);  // patented, held by nobody
        own(17, 12, 1, false);
        boss->setCoOptedTo(c.coOptedTo);
        Dept* dept = legal(hq);
        dept->mUsed = false;
        // Seven tiles are named at 50 points, so 350 are charged and 50 remain, even in the row
        // that lifts a single patent.
        hq->setLegalPts(400);
        headlines->take();
        auto o = order(Order::DISPUTE_PATENT, hq, {{"deptId", dept->getID()}});
        withTiles(o, {{11, 12}, {12, 12}, {13, 12}, {14, 12}, {15, 12}, {16, 12}, {17, 12}});
        EXPECT_TRUE(Order::testAndExecuteOrder(o, true));
        int32_t still = 0;
        // Counts over the six tiles patented at the start; the seventh, at x = 17, had no patent
        // to lift.
        for (int32_t x = 11; x <= 16; ++x) still += market->isPatented(x, 12) ? 1 : 0;
        EXPECT_EQ(still, 6 - c.lifted);
        EXPECT_TRUE(market->isPatented(16, 12));
        EXPECT_EQ(hq->getLegalPts(), 400 - 350);
        std::vector<int32_t> told;
        for (const auto& h : headlines->take()) {
            if (h->mEventId != Headline::PATENT_DISP) continue;
            told.push_back(h->mDestCorpIdx);
            EXPECT_EQ(h->mSrcCorpIdx, 0);
        }
        EXPECT_EQ(told, c.told);
    }
    // A rival's legal department disputes nothing for ALF.
    auto foreign = order(Order::DISPUTE_PATENT, hq, {{"deptId", legal(rival)->getID()}});
    // One tile costs 50, which is just what the rows above left to the headquarters, so a lack of
    // points cannot be the reason for the refusal.
    withTiles(foreign, {{11, 12}});
    EXPECT_FALSE(Order::testAndExecuteOrder(foreign, true));
}

TEST_F(LegalOrdersTest, APatentRulingNeedsFourUnusedLegalDepartments) {
    own(11, 10, 0, false);
    own(12, 11, 0, false);
    own(13, 10, 1, false);
    std::vector<int32_t> four;
    for (int32_t n = 0; n < 4; ++n) four.push_back(legal(hq, n)->getID());
    hq->setLegalPts(1000);

    // The list still names four departments, but one of them is used, so the ruling is refused and
    // neither cash nor patents change.
    legal(hq, 3)->mUsed = true;
    auto three = order(Order::PATENT_RULING, hq);
    withDepts(three, four);
    EXPECT_FALSE(Order::testAndExecuteOrder(three, true));
    EXPECT_FALSE(market->isPatented(11, 10));
    EXPECT_EQ(alf->getCash(), 20000);

    legal(hq, 3)->mUsed = false;
    // Gives one of the four a task that the ruling must end.
    legal(hq, 0)->setResearchDefense(true);
    const int32_t xp = boss->getExperience();
    // The ruling names no tiles: it patents the two that ALF holds here and passes over BET's.
    auto ruling = order(Order::PATENT_RULING, hq);
    withDepts(ruling, four);
    EXPECT_TRUE(Order::testAndExecuteOrder(ruling, true));
    EXPECT_TRUE(market->isPatented(11, 10));
    EXPECT_TRUE(market->isPatented(12, 11));
    EXPECT_FALSE(market->isPatented(13, 10));
    // The ruling costs 1000 in cash and 400 legal points, and brings the executive 4 experience.
    EXPECT_EQ(alf->getCash(), 19000);
    EXPECT_EQ(hq->getLegalPts(), 600);
    EXPECT_EQ(boss->getExperience() - xp, 4);
    EXPECT_FALSE(legal(hq, 0)->mResearchingDefense);
    EXPECT_TRUE(legal(hq, 3)->mUsed);
}

}  // namespace
