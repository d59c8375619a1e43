/*
 * Follows a lawsuit through its life: a legal department researches it, a SUE order files it for a
 * fee, and LegalOrders::processLawsuit() or the pass over the whole state judges it. A corporation
 * keeps its suits in its own table, found by target company, while the justice department has a
 * list in the calamities. suitAgainst() drops a suit into either one at a chosen stage, so a test
 * need not play the earlier steps. Results are read from cash, flags, history records and
 * headlines, and the headline queue is emptied before an action whose news is counted.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LegalFixture.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/resolve/LegalOrders.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Node.h"

using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::Headline;
using vrk::ge::HistoryObject;
using vrk::ge::Lawsuit;
using vrk::ge::resolve::LegalOrders;
using vrk::ge::Order;

namespace {

class LawsuitOrdersTest : public worldtest::LegalFixture {
protected:
    // A suit of the plaintiff's table (or, for the justice department, of its list).
    std::shared_ptr<Lawsuit> suitAgainst(const Company* target, int32_t pts, bool filed, int32_t plaintiff = 0) {
        auto s = std::make_shared<Lawsuit>();
        s->mTargetCompany = target->getID();
        s->mResearchPts = pts;
        s->mInProgress = filed;
        // A filed suit starts with one turn behind it, which makes it ripe for the lawsuit pass. A
        // test that wants a suit filed in the current round sets this back to 0.
        s->mTurnsInProgress = filed ? 1 : 0;
        if (plaintiff == vrk::ge::QLZState::JUSTICE_DEPT)
            state->getCalamities()->mJDActiveSuits.push_back(s);
        else
            state->getCorp(plaintiff)->addLawsuit(s);
        return s;
    }
    static bool owns(const Corporation& corp, const Company* c) {
        const auto& all = corp.getCompVector();
        return std::find(all.begin(), all.end(), c) != all.end();
    }
    static std::shared_ptr<HistoryObject> newestOf(const Company& c) {
        const auto& records = *c.getHistory()->getVector();
        return records.empty() ? nullptr : records.back();
    }
    // take() empties the queue, so headlines of other kinds are lost here and a second call for
    // the same order would find nothing.
    std::vector<std::shared_ptr<Headline>> headlinesOf(int32_t kind) {
        std::vector<std::shared_ptr<Headline>> out;
        for (const auto& h : headlines->take())
            if (h->mEventId == kind) out.push_back(h);
        return out;
    }
};

TEST_F(LawsuitOrdersTest, ResearchOpensOneSuitPerTargetAndPutsTheDepartmentOnIt) {
    // The headquarters and its chief give the order throughout; just the department and the target
    // vary.
    auto research = [&](int32_t dept, int32_t enemy) {
        return Order::testAndExecuteOrder(
            order(Order::RESEARCH_LAWSUIT, hq, {{"deptId", dept}, {"enemyCompId", enemy}}), true);
    };
    ASSERT_TRUE(research(legal(hq)->getID(), rival->getID()));
    const auto suit = alf->getSuitAgainst(rival->getID());
    ASSERT_NE(suit, nullptr);
    EXPECT_EQ(suit->mResearchPts, 0);
    EXPECT_FALSE(suit->mInProgress);
    EXPECT_TRUE(legal(hq)->mResearchingSuit);
    EXPECT_EQ(legal(hq)->mTargetId, rival->getID());
    EXPECT_TRUE(legal(hq)->mUsed);
    EXPECT_EQ(newest(*boss)->mSrcPlayer, 0);
    EXPECT_EQ(newest(*boss)->mDestCompID, rival->getID());
    EXPECT_EQ(newest(*boss)->mSuccess, 0);
    // This compares pointers: the executive and the headquarters share one and the same record
    // object.
    EXPECT_EQ(newestOf(*hq), newest(*boss));

    // A second department joins the suit; its points stay.
    suit->mResearchPts = 700;
    ASSERT_TRUE(research(legal(hq, 1)->getID(), rival->getID()));
    EXPECT_EQ(alf->getSuitAgainst(rival->getID()), suit);
    EXPECT_EQ(suit->mResearchPts, 700);

    // Each row spoils one thing. The first department was used up by the order above, department 5
    // is the product that ends the headquarters' list, and seat 1 is BET, which owns the target.
    struct Case {
        const char* name;
        int32_t dept, enemy, coOptedTo;
    } refused[] = {
        {"a used department", legal(hq)->getID(), rival->getID(), -1},
        {"a product department", hq->getDeptAt(5)->getID(), rival->getID(), -1},
        {"a target id naming nothing", legal(hq, 2)->getID(), 99999, -1},
        {"a target id naming an executive", legal(hq, 2)->getID(), boss->getID(), -1},
        {"an executive co-opted by the target's owner", legal(hq, 2)->getID(), rival->getID(), 1},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Set in each row, with -1 for nobody, so that the co-option is in force just where the
        // row asks for it.
        boss->setCoOptedTo(c.coOptedTo);
        const int32_t suits = alf->getPendingSuits()->size();
        EXPECT_FALSE(research(c.dept, c.enemy));
        EXPECT_EQ(alf->getPendingSuits()->size(), suits);
        // The third department must stay free after a refusal, or the rows that follow would fail
        // for being used and not for their own reason.
        EXPECT_FALSE(legal(hq, 2)->mUsed);
        // A refused order still leaves a record with the executive, marked -1.
        EXPECT_EQ(newest(*boss)->mSuccess, -1);
    }
}

TEST_F(LawsuitOrdersTest, FilingNeedsAReadySuitAndTheFeeAndIsBlockedByScrutiny) {
    // valid is what testAndExecuteOrder() returns, filed whether the suit really starts. They
    // differ in the scrutiny row alone: the order is accepted there, but no fee is taken, the suit
    // stays unfiled and the record says -1.
    struct Case {
        const char* name;
        int32_t pts;  // -1: no suit
        int32_t cash;
        bool scrutiny, namesAnExecutive, coOpted;
        bool valid, filed;
    } cases[] = {
        {"1000 points", 1000, 20000, false, false, false, true, true},
        {"999 points", 999, 20000, false, false, false, false, false},
        {"no suit", -1, 20000, false, false, false, false, false},
        {"no money for the fee", 1000, -1000000, false, false, false, false, false},
        {"target under scrutiny", 1000, 20000, true, false, false, true, false},
        {"a target id naming an executive", 1000, 20000, false, true, false, false, false},
        {"an executive co-opted by the target's owner", 1000, 20000, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row's suit has to go first, or the row without a suit would still find one.
        if (const auto old = alf->getSuitAgainst(rival->getID())) alf->removeLawsuit(*old);
        const auto suit = c.pts >= 0 ? suitAgainst(rival, c.pts, false) : nullptr;
        alf->setCash(c.cash);
        // Filing marks both the company sued and, by the plaintiff's seat, its corporation. The
        // first row files, so both marks are cleared by hand before the next.
        rival->setBeingSued(false);
        bet->setBeingSuedBy(0, false);
        rival->setLegalScrutiny(c.scrutiny);
        boss->setCoOptedTo(c.coOpted ? 1 : -1);
        // Experience and history add up over the rows, so the checks below compare differences.
        const int32_t xp = boss->getExperience(), rivalRecords = rival->getHistory()->getSize();
        headlines->take();

        const int32_t enemy = c.namesAnExecutive ? boss->getID() : rival->getID();
        EXPECT_EQ(Order::testAndExecuteOrder(order(Order::SUE, hq, {{"enemyCompId", enemy}}), true), c.valid);
        // The fee is 1000 and falls due on a real filing: 20000 becomes 19000 in the first row and
        // stays 20000 with 999 points.
        EXPECT_EQ(alf->getCash(), c.cash - (c.filed ? 1000 : 0));
        EXPECT_EQ(boss->getExperience() - xp, c.filed ? 10 : 0);
        if (suit) {
            EXPECT_EQ(suit->mInProgress, c.filed);
        }
        EXPECT_EQ(rival->isBeingSued(), c.filed);
        EXPECT_EQ(bet->isBeingSuedBy(0), c.filed);
        EXPECT_EQ(headlinesOf(Headline::LAWSUIT_FILED).size(), c.filed ? 1u : 0u);
        const auto record = newest(*boss);
        EXPECT_EQ(record->mOrderID, Order::SUE);
        EXPECT_EQ(record->mSuccess, c.filed ? 0 : -1);
        // The record names the fee even in the rows where nothing was paid.
        EXPECT_EQ(record->mCost, 1000);
        // The record goes with the company sued.
        EXPECT_EQ(rival->getHistory()->getSize(), rivalRecords + (c.namesAnExecutive ? 0 : 1));
        if (!c.namesAnExecutive) {
            EXPECT_EQ(record->mDestCompID, rival->getID());
            EXPECT_EQ(record->mDestPlayer, 1);
        }
    }
}

TEST_F(LawsuitOrdersTest, TheFilingWeighsTheSuitByMarketSharesAndInfringedTiles) {
    // ALF holds 40 % of the market, BET 10 %; two of BET's tiles served by the company sued
    // are touched by ALF, a third is not.
    alf->sharePct = 40;
    bet->sharePct = 10;
    // The square between them, (14, 10), is where the company sued stands. setOwner() also gets
    // that company's position, which ties the tiles to it and not just to BET.
    for (int32_t x : {13, 15, 16}) {
        market->getTile(x, 10)->setOwner(1, rival->getX(), rival->getY());
        // Tiles 13 and 15 get ALF's touch and 16 does not, so the headline must count two
        // infringed tiles.
        if (x != 16) market->getTile(x, 10)->addTouch(0);
    }
    bet->setDefensePts(0, 300);
    suitAgainst(rival, 1000, false);
    headlines->take();
    ASSERT_TRUE(Order::testAndExecuteOrder(order(Order::SUE, hq, {{"enemyCompId", rival->getID()}}), true));
    const auto filed = headlinesOf(Headline::LAWSUIT_FILED);
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(filed[0]->mSrcCorpIdx, 0);
    EXPECT_EQ(filed[0]->mDestCorpIdx, 1);
    EXPECT_EQ(filed[0]->mIntParam1, 1000);
    EXPECT_EQ(filed[0]->mIntParam2, 2);
    // The two touched tiles bring 200 on top of the 1000 points, and the shares of 40 and 10 leave
    // 70 percent of the sum: 1200 * 70 / 100 = 840. The headline carries this attack in mStockPct
    // and the defence of 300 in mNumTurns.
    EXPECT_EQ(filed[0]->mStockPct, (1000 + 200) * 70 / 100);
    EXPECT_EQ(filed[0]->mNumTurns, 300);

    // A company without a corporation weighs the bare points, whatever the shares.
    const auto startup = makeCompany({CC::PRODUCT});
    startup->setOwner(Corporation::STARTUP);
    // The suit stands in no table; both weighing functions work from the object and the
    // plaintiff's seat they are handed. ALF's share is still 40 here, and yet the 1234 points come
    // back unchanged.
    Lawsuit loose;
    loose.mTargetCompany = startup->getID();
    loose.mResearchPts = 1234;
    EXPECT_EQ(LegalOrders::getAttackPts(loose, 0), 1234);
    EXPECT_EQ(LegalOrders::getDefensePts(loose, 0), 0);
}

// ---- Judgement -----------------------------------------------------------------------------------

TEST_F(LawsuitOrdersTest, TheMarginDecidesTheSuit) {
    // SEAT is ALF suing a company of BET, STARTUP is ALF suing a company without a corporation,
    // and JUSTICE is the justice department suing BET. SEAT_WITHOUT_HQ is CAT, which owns no
    // company that a countersuit could be aimed at.
    enum Party { SEAT, STARTUP, JUSTICE, SEAT_WITHOUT_HQ };
    // The order matters: outcomes from DAMAGES on count as won, and the value is the index into
    // the headline kinds at the end of the loop.
    enum Outcome { COUNTERSUIT, DISMISSED, CONTINUES, DAMAGES, INJUNCTION, SEVERANCE };
    // r is the attack minus the defence. The rows stand on both sides of the edges: -2001 and
    // -2000, -1001 and -1000, 1000 and 1001, 3000 and 3001. A startup stops short of both
    // extremes: it brings no countersuit at -2001 and gets an injunction, not severance, at 3001.
    struct Case {
        Party party;
        int32_t r;
        Outcome outcome;
    } cases[] = {
        {SEAT, -2001, COUNTERSUIT},   {SEAT, -2000, DISMISSED},     {SEAT, -1001, DISMISSED},
        {SEAT, -1000, CONTINUES},     {SEAT, 1000, CONTINUES},      {SEAT, 1001, DAMAGES},
        {SEAT, 3000, INJUNCTION},     {SEAT, 3001, SEVERANCE},      {STARTUP, -2001, DISMISSED},
        {STARTUP, -2000, DISMISSED},  {STARTUP, -1001, DISMISSED},  {STARTUP, -1000, CONTINUES},
        {STARTUP, 1000, CONTINUES},   {STARTUP, 1001, DAMAGES},     {STARTUP, 3000, INJUNCTION},
        {STARTUP, 3001, INJUNCTION},  {JUSTICE, -2001, COUNTERSUIT}, {JUSTICE, -2000, DISMISSED},
        {JUSTICE, -1001, DISMISSED},  {JUSTICE, -1000, CONTINUES},  {JUSTICE, 1000, CONTINUES},
        {JUSTICE, 1001, DAMAGES},     {JUSTICE, 3000, INJUNCTION},  {JUSTICE, 3001, SEVERANCE},
        {SEAT_WITHOUT_HQ, -2001, DISMISSED},
    };
    // Keeps the startups referenced until the test ends, since the loop works on raw pointers to
    // them.
    std::vector<std::shared_ptr<Company>> startups;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.party) + " r=" + std::to_string(c.r));
        // BET afresh each time: a headquarters, the company sued below it and one below that.
        bet = install(1, "BET");
        Company* betHq = join(*bet, {CC::LEGAL});
        Company* target = join(*bet, {CC::PRODUCT}, betHq);
        Company* below = join(*bet, {CC::ADMIN}, target);
        if (c.party == STARTUP) {
            startups.push_back(makeCompany({CC::PRODUCT}));
            target = startups.back().get();
            target->setOwner(Corporation::STARTUP);
        }
        const int32_t plaintiff = c.party == JUSTICE ? 8 : c.party == SEAT_WITHOUT_HQ ? 2 : 0;
        const bool defendant = c.party != STARTUP;
        // Market shares are even and nothing is infringed, so the attack is the research points.
        const int32_t pts = defendant ? 5000 : c.r;
        if (defendant) bet->setDefensePts(plaintiff, 5000 - c.r);
        const auto suit = suitAgainst(target, pts, true, plaintiff);
        // For the justice department this is ALF as a bystander, whose cash must then stay at 0.
        Corporation& suer = *state->getCorp(plaintiff == 8 ? 0 : plaintiff);
        suer.setCash(0);
        bet->setCash(0);
        const int32_t targetCash = target->getCash();
        // Set by hand because no SUE order ran. A decided suit must clear the mark, a continuing
        // one must leave it.
        target->setBeingSued(true);
        vrk::ge::Calamities& justice = *state->getCalamities();
        justice.mJDCountersuitPts = 0;
        const int32_t targetRecords = target->getHistory()->getSize();
        headlines->take();

        LegalOrders::processLawsuit(plaintiff, suit);

        const auto seen = headlines->take();
        ASSERT_EQ(seen.size(), 1u);
        const Headline& h = *seen[0];
        EXPECT_EQ(h.mSrcCorpIdx, plaintiff);
        // A defendant without a corporation is reported as seat 6.
        EXPECT_EQ(h.mDestCorpIdx, defendant ? 1 : 6);
        const bool decided = c.outcome != CONTINUES;
        const bool stillListed = plaintiff == 8 ? !justice.mJDActiveSuits.empty()
                                                : state->getCorp(plaintiff)->hasSuitAgainst(target->getID());
        EXPECT_EQ(stillListed, !decided);
        // A suit that continues would otherwise still be listed in the next row of the department.
        // ALF's leftovers do no harm, because the next row asks about a new target.
        justice.mJDActiveSuits.clear();
        EXPECT_EQ(target->isBeingSued(), !decided);
        if (defendant) {
            // Defence points are used up by a decision; while the suit continues they stay as they
            // were.
            EXPECT_EQ(bet->getDefensePts(plaintiff), decided ? 0 : 5000 - c.r);
        }
        const auto record = newestOf(*target);
        const bool won = c.outcome >= DAMAGES;
        // Damages are three times the margin, so r = 1001 costs 3003. BET pays for its company and
        // may fall below zero, whereas a startup pays from its own cash. The plaintiff receives
        // the sum unless it is the justice department.
        const int32_t damages = won ? 3 * c.r : 0;
        EXPECT_EQ(bet->getCash(), defendant ? -damages : 0);
        EXPECT_EQ(target->getCash() - targetCash, defendant ? 0 : -damages);
        EXPECT_EQ(suer.getCash(), plaintiff == 8 ? 0 : damages);
        // A continuing suit writes no record. The newest one may then be null, which is why it is
        // read inside the check for a decision.
        EXPECT_EQ(target->getHistory()->getSize(), targetRecords + (decided ? 1 : 0));
        if (decided) {
            EXPECT_EQ(record->mOrderID, won ? Order::WIN_LAWSUIT : Order::LOSE_LAWSUIT);
            EXPECT_EQ(record->mLayer, Order::LEGAL_LAYER);
            EXPECT_EQ(record->mDestCompID, target->getID());
        }

        // The countersuit: BET gains the margin against ALF's headquarters, or counts it
        // against the justice department; nobody else gains anything.
        const bool counter = c.outcome == COUNTERSUIT;
        // BET is new in each row, so the 2001 points cannot have been gathered from earlier
        // countersuits.
        EXPECT_EQ(bet->getPtsInSuit(hq->getID()), counter && plaintiff == 0 ? 2001 : 0);
        EXPECT_EQ(justice.mJDCountersuitPts, counter && plaintiff == 8 ? 2001 : 0);
        if (counter && plaintiff == 0) {
            // The countersuit comes as research and is not yet filed.
            EXPECT_FALSE(bet->getSuitAgainst(hq->getID())->mInProgress);
        }
        // Injunction puts the first department out of action with a count of 4; severance,
        // although the margin is higher, does not.
        const bool inactive = target->getDeptAt(0)->mInactiveFor == 4;
        EXPECT_EQ(inactive, c.outcome == INJUNCTION);
        // Severance cuts the company sued and the one below it off BET.
        EXPECT_EQ(owns(*bet, target), defendant && c.outcome != SEVERANCE);
        // In the startup rows this company hangs below BET's product, which nobody sued, and must
        // stay there.
        EXPECT_EQ(owns(*bet, below), c.outcome != SEVERANCE);
        EXPECT_TRUE(owns(*bet, betHq));

        // Indexed by Outcome. A countersuit and a plain dismissal share one kind of headline, and
        // mCondition tells them apart.
        const int32_t kinds[] = {Headline::SUIT_THROWN_OUT, Headline::SUIT_THROWN_OUT, Headline::LAWSUIT_CONT,
                                 Headline::SUIT_JUDGEMENT,  Headline::SUIT_INJUNCTION, Headline::SUIT_SEVERANCE};
        EXPECT_EQ(h.mEventId, kinds[c.outcome]);
        EXPECT_EQ(h.mCondition, counter);
        if (c.outcome == CONTINUES) {
            // While the suit goes on, the headline shows both sides: the attack first, then the
            // defence.
            EXPECT_EQ(h.mIntParam1, pts);
            EXPECT_EQ(h.mIntParam2, defendant ? 5000 - c.r : 0);
        }
        if (won) {
            EXPECT_EQ(h.mStockPct, damages);
        }
    }
}

TEST_F(LawsuitOrdersTest, ACountersuitAddsToTheSuitAlreadyHeldAndSeveringAHeadquartersKeepsIt) {
    // BET already researches a suit against ALF's headquarters.
    suitAgainst(hq, 500, false, 1);
    // No points against a defence of 2001 give a margin of -2001, just enough for a countersuit.
    // It joins the 500 points already held, which makes 2501.
    auto thrownOut = suitAgainst(rival, 0, true);
    bet->setDefensePts(0, 2001);
    LegalOrders::processLawsuit(0, thrownOut);
    EXPECT_EQ(bet->getPtsInSuit(hq->getID()), 2501);

    // A headquarters sued to severance loses every branch and stays.
    Company* left = join(*bet, {CC::ADMIN}, rival);
    Company* right = join(*bet, {CC::ADMIN}, rival);
    Company* deeper = join(*bet, {CC::ADMIN}, right);
    // With no defence the 3001 points are the whole margin, the first one past the injunction.
    bet->setDefensePts(0, 0);
    LegalOrders::processLawsuit(0, suitAgainst(rival, 3001, true));
    EXPECT_EQ(bet->getCompVector(), (Corporation::CompanyList{rival}));
    EXPECT_EQ(rival->getNode()->getNumChildren(), 0);
    // Companies cut off are not removed from the game: they carry on as startups.
    for (const Company* c : {left, right, deeper}) EXPECT_EQ(c->getOwner(), Corporation::STARTUP);
}

TEST_F(LawsuitOrdersTest, TheLawsuitPassJudgesSuitsFromTheRoundAfterFilingAndDropsThoseWithoutTarget) {
    // The suit is ripe for judgement, so it is the unknown target id that makes the pass log it
    // and drop it.
    auto ghost = std::make_shared<Lawsuit>();
    ghost->mTargetCompany = 99999;
    ghost->mInProgress = true;
    ghost->mTurnsInProgress = 1;
    alf->addLawsuit(ghost);
    Company* sued = join(*bet, {CC::PRODUCT}, rival);
    // With no defence the margin is 1500, which is in the range for damages: 3 * 1500 = 4500, the
    // cash ALF ends with.
    suitAgainst(sued, 1500, true);
    const auto justFiled = suitAgainst(branch, 5000, true, 2);
    // Filed this round. At 5000 points a judgement now would cut the branch off, so a pass that
    // came too early would show.
    justFiled->mTurnsInProgress = 0;
    alf->setCash(0);
    // Has to exist before the pass, or the log line about the missing target would not be caught.
    iotest::LogCapture log;
    state->processLawsuits();
    EXPECT_EQ(log.count("against id 99999 names no registered company"), 1);
    EXPECT_FALSE(alf->hasSuitAgainst(99999));
    EXPECT_FALSE(alf->hasSuitAgainst(sued->getID()));
    EXPECT_EQ(alf->getCash(), 4500);
    // CAT's suit waits for the next pass; the pass marks its target as sued.
    EXPECT_TRUE(cat->hasSuitAgainst(branch->getID()));
    // The pass has counted the suit up from 0 to 1, which makes it ripe next time.
    EXPECT_EQ(justFiled->mTurnsInProgress, 1);
    EXPECT_TRUE(branch->isBeingSued());
}

}  // namespace
