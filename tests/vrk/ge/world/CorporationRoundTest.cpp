/*
 * Runs a corporation's round steps, updateProducts(), corpOperations() and handleBankruptcy(), on
 * companies joined into a tree without placing them on the board. Random decisions go through a
 * HashVector of draws: a test plants a number under a key such as corp2:0 and the operation uses
 * it instead of rolling, which lets both sides of a threshold be tested exactly. Costs and cash
 * are chosen so that one more or less changes the result. The last test records a host's draws and
 * replays them on a reloaded copy of the world, which must end up identical.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "CorporationFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"

using vrk::ge::Company;
using vrk::ge::CompanyConstants;
using vrk::ge::Corporation;
using vrk::ge::Executive;
using vrk::ge::util::HashVector;
using worldtest::Bytes;

namespace {

constexpr int32_t ADMIN = CompanyConstants::ADMIN;
constexpr int32_t PRODUCT = CompanyConstants::PRODUCT;
constexpr int32_t MARKETING = CompanyConstants::MARKETING;
constexpr int32_t RND = CompanyConstants::RES_AND_DEV;
constexpr int32_t HR = CompanyConstants::HR;
constexpr int32_t LEGAL = CompanyConstants::LEGAL;
constexpr int32_t SECURITY = CompanyConstants::SECURITY;
constexpr int32_t ACQ = CompanyConstants::ACQUISITIONS;

class CorporationRoundTest : public worldtest::CorporationFixture {
protected:
    // Product departments lose their first-round spare mark, so boost and loss both apply.
    static void matureProducts(Company* c) {
        // Clears the field on each department whatever its type, and just on those present now, so
        // it must run after the last addDept() and before updateProducts().
        for (int32_t i = 0; i < c->getNumDepts(); ++i) c->getDeptAt(i)->mTargetId = 0;
    }
    // Lists the types in slot order, so a comparison shows which department was cut and that the
    // others kept their order.
    static std::vector<int32_t> typesOf(const Company* c) {
        std::vector<int32_t> types;
        for (int32_t i = 0; i < c->getNumDepts(); ++i) types.push_back(c->getDeptTypeAt(i));
        return types;
    }
    // Keeps the order of the key vector, since the tests care about which draw came first and not
    // just about which were made.
    static std::vector<std::string> keysOf(const HashVector& results) {
        std::vector<std::string> keys;
        for (const auto& k : results.getKeyVector()) keys.push_back(k.asString());
        return keys;
    }
};

// ---- Product quality ------------------------------------------------------------------------------

TEST_F(CorporationRoundTest, QualityGrowsByResearchAndMarketing) {
    struct Case {
        std::vector<int32_t> depts;
        int32_t qaLabs;
        bool released;
        int32_t product;    // after the boost and the round's loss of 10
        int32_t effective;  // product x (2 per idle marketing department, + 10 when released)
    };
    // Quality starts at 100. Research adds 10 and a QA lab 5, so the fourth case gives 100 + 10 +
    // 5 - 10 = 105. Two marketing departments multiply by 4, 90 x 4 = 360; one plus the release
    // gives 2 + 10 = 12, 90 x 12 = 1080. Without either the factor is 1, not 0.
    const Case cases[] = {
        {{PRODUCT, MARKETING, MARKETING}, 0, false, 90, 360},
        {{PRODUCT}, 0, false, 90, 90},
        {{PRODUCT, RND}, 0, false, 100, 100},
        {{PRODUCT, RND}, 1, false, 105, 105},
        {{PRODUCT, MARKETING}, 0, true, 90, 1080},
    };
    for (const Case& c : cases) {
        const auto corp = makeCorp(0);
        Company* hq = join(*corp, {ADMIN});
        for (int32_t t : c.depts) ASSERT_TRUE(hq->addDept(t));
        // Laboratories are added after the departments, so that the research department they
        // improve is already there.
        for (int32_t i = 0; i < c.qaLabs; ++i) hq->addQALab();
        hq->setSourceReleased(c.released);
        matureProducts(hq);
        corp->updateProducts();
        EXPECT_EQ(hq->getProductQuality(), c.product) << testing::PrintToString(c.depts);
        EXPECT_EQ(hq->getEffectiveQuality(), c.effective) << testing::PrintToString(c.depts);
    }
}

TEST_F(CorporationRoundTest, ACompanyWithoutProductsPassesItsGrowthOneLevelDown) {
    const auto corp = makeCorp(0);
    // Has marketing and research but nothing to apply them to, so both go to its child. The
    // grandchild gets neither and just loses the round's 10, which shows that growth is not handed
    // on further.
    Company* hq = join(*corp, {ADMIN, MARKETING, RND});
    Company* child = join(*corp, {ADMIN, PRODUCT}, hq);
    Company* grandchild = join(*corp, {ADMIN, PRODUCT}, child);
    matureProducts(child);
    matureProducts(grandchild);
    corp->updateProducts();
    EXPECT_EQ(hq->getEffectiveQuality(), 0);
    EXPECT_EQ(child->getProductQuality(), 100);  // + 10 from the headquarters' research
    EXPECT_EQ(child->getEffectiveQuality(), 200);  // x 2 from its marketing
    EXPECT_EQ(grandchild->getProductQuality(), 90);
    EXPECT_EQ(grandchild->getEffectiveQuality(), 90);
}

// ---- Blackmail and lawyer bloat --------------------------------------------------------------------

TEST_F(CorporationRoundTest, BlackmailStartsOnTheDrawAndEndsWithoutHushMoney) {
    struct Case {
        int32_t hush;
        int32_t draw;  // recorded for "corp2:0"; 0: nothing recorded
        bool drawn;
        bool blackmail;
    };
    // The cases fit a chance of one in a hundred for each 10 of hush money above 1000. 1000 gives
    // 0 and no draw; 1500 gives 50, so a draw of 50 starts it and 51 does not; 2100 gives 110, so
    // even 100 starts it.
    const Case cases[] = {
        {1000, 0, false, false}, {1500, 50, true, true}, {1500, 51, true, false}, {2100, 100, true, true},
    };
    for (const Case& c : cases) {
        // A new corporation for each case, because blackmail once started would carry over and
        // suppress the next draw.
        const auto corp = makeCorp(2);
        corp->setCash(100000);
        Company* hq = join(*corp, {ADMIN, SECURITY});
        hq->getDeptAt(1)->mHushMoney = c.hush;
        HashVector results;
        // Planted before the call, the number is used as the draw. The size check below confirms
        // that it was found and that no second entry was rolled.
        if (c.draw) results.addWithKey(platform::Value("corp2:0"), c.draw);
        corp->corpOperations(results);
        EXPECT_EQ(results.containsKey(platform::Value("corp2:0")), c.drawn) << c.hush;
        EXPECT_EQ(results.size(), c.drawn ? 1 : 0) << c.hush;
        EXPECT_EQ(corp->isBlackmail(), c.blackmail) << c.hush << " " << c.draw;
    }

    // On: processed every round while hush money is paid; off at once when none is.
    const auto corp = makeCorp(2);
    corp->setCash(100000);
    Company* hq = join(*corp, {ADMIN, SECURITY});
    vrk::ge::Dept* security = hq->getDeptAt(1);
    // Enough to start blackmail whatever the dice give, so this part needs no planted draw.
    security->mHushMoney = 2100;
    HashVector first;
    corp->corpOperations(first);
    ASSERT_TRUE(corp->isBlackmail());
    // Read after the round that started it, as the baseline for the growth by a tenth in the next
    // round. The tenth is an integer division and drops the remainder.
    const int32_t multiplier = security->mUpkeepMult;
    HashVector second;
    corp->corpOperations(second);
    EXPECT_TRUE(corp->isBlackmail());
    EXPECT_EQ(second.size(), 0);  // no draw while it is on
    EXPECT_EQ(security->mUpkeepMult, multiplier + multiplier / 10);
    security->mHushMoney = 0;
    HashVector third;
    corp->corpOperations(third);
    EXPECT_FALSE(corp->isBlackmail());
    // Ending blackmail stops the growth but does not take back what has already been added to the
    // multiplier.
    EXPECT_EQ(security->mUpkeepMult, multiplier + multiplier / 10);
}

TEST_F(CorporationRoundTest, LawyerBloatDrawsOnItsChance) {
    // Headquarters: admin 125, legal 250, security 250, acquisitions 250, HR 125: the legal
    // budget is exactly a quarter of the outlay, which draws nothing. A second legal company
    // makes it 500 of 1250 (0.40): chance 40 - 25 = 15, plus 10 for a suit in trial.
    struct Case {
        bool secondLegal;
        bool suitInTrial;
        int32_t draw;
        bool drawn;
        bool bloat;
    };
    // Each pair sits on the edge of its chance: 15 and 16 without a suit, 25 and 26 with one. A
    // draw equal to the chance still counts as a hit.
    const Case cases[] = {
        {false, false, 0, false, false}, {true, false, 15, true, true}, {true, false, 16, true, false},
        {true, true, 25, true, true},    {true, true, 26, true, false},
    };
    for (const Case& c : cases) {
        const auto corp = makeCorp(2);
        corp->setCash(100000);
        // The security department pays no hush money, so there is no blackmail draw and the bloat
        // draw is the first, under corp2:0.
        Company* hq = join(*corp, {ADMIN, LEGAL, SECURITY, ACQ, HR});
        if (c.secondLegal) join(*corp, {LEGAL}, hq);
        if (c.suitInTrial) {
            auto suit = std::make_shared<vrk::ge::Lawsuit>();
            // An id that belongs to no company here. The suit is needed just for its effect on the
            // chance, not for a target.
            suit->mTargetCompany = 99999;
            suit->mInProgress = true;
            corp->addLawsuit(suit);
        }
        HashVector results;
        if (c.draw) results.addWithKey(platform::Value("corp2:0"), c.draw);
        corp->corpOperations(results);
        EXPECT_EQ(corp->getOutlay(), c.secondLegal ? 1250 : 1000);
        EXPECT_EQ(results.containsKey(platform::Value("corp2:0")), c.drawn);
        EXPECT_EQ(corp->isLawyerBloat(), c.bloat) << c.secondLegal << c.suitInTrial << " " << c.draw;
    }
}

TEST_F(CorporationRoundTest, TheBloatDrawFollowsTheBlackmailDraw) {
    const auto corp = makeCorp(4);
    corp->setCash(100000);
    Company* hq = join(*corp, {ADMIN, LEGAL, SECURITY});
    join(*corp, {LEGAL}, hq);
    // Two legal departments at 250 make 500, so the bloat draw needs an outlay below 2000. The
    // departments cost 875, and with 1010 on top that is 1885, still below. A payment of 1200
    // would give 2075 and the second draw would be lost.
    hq->getDeptAt(2)->mHushMoney = 1010;  // a draw at chance 1; the outlay stays below four legal budgets
    HashVector results;
    corp->corpOperations(results);
    // The number after the colon counts this corporation's draws within the table. A replay finds
    // them by these keys, so swapping the two checks would hand each one the other's number.
    EXPECT_EQ(keysOf(results), (std::vector<std::string>{"corp4:0", "corp4:1"}));
}

// ---- Cash flow and bankruptcy ----------------------------------------------------------------------

TEST_F(CorporationRoundTest, CashFlowSumsTheTreeAndSetsTheFlag) {
    const auto corp = makeCorp(1);
    corp->setCash(100000);
    Company* hq = join(*corp, {ADMIN, HR});
    join(*corp, {ADMIN, ACQ}, hq);
    corp->setCashFlows();
    HashVector results;
    corp->corpOperations(results);
    // 125 + 125 for the headquarters and 125 + 250 for its child: 625 in all, the same figure as
    // the outlay below, as there is no income to offset it.
    EXPECT_EQ(corp->getCash(), 100000 - 250 - 375);
    // A flag, not an amount: false here because the round ended with less cash than it began.
    EXPECT_FALSE(corp->getCashFlow());
    EXPECT_EQ(corp->getOutlay(), 625);
    EXPECT_EQ(corp->getIncome(), 0);
}

TEST_F(CorporationRoundTest, BankruptcyAtTheDebtLimitUnlessABankerRaisesIt) {
    for (const bool banker : {false, true}) {
        const auto corp = makeCorp(0);
        corp->setDifficulty(2);  // limit 2500
        Company* hq = join(*corp, {ADMIN, HR, ACQ});
        // Declared outside the branch because the company is given a raw pointer; inside it the
        // executive would be destroyed before the round runs.
        std::shared_ptr<Executive> exec;
        if (banker) {
            exec = makeExec(1, {Executive::BANKER});
            hq->addExecutive(exec.get());
        }
        // Must come before the next line, which reads the cash flow to work out the starting cash.
        // Without the banker the three departments cost 500, so the round starts at -2100, still
        // within the limit, and passes it on the way to -2600.
        corp->setCashFlows();
        corp->setCash(-2600 - hq->getCashFlow());  // -2600 after this round's cash flow
        HashVector results;
        corp->corpOperations(results);
        // Cutting a department brings in no money, so the cash is the same with and without the
        // banker and the departments alone show whether bankruptcy was handled.
        EXPECT_EQ(corp->getCash(), -2600);
        // One company: the headquarters' dearest department that is not its administration
        // goes.
        EXPECT_EQ(typesOf(hq), banker ? (std::vector<int32_t>{ADMIN, HR, ACQ}) : (std::vector<int32_t>{ADMIN, HR}))
            << banker;
    }
}

TEST_F(CorporationRoundTest, TheDepartmentCutOfASingleCompany) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> depts;  // type, upkeep
        std::vector<int32_t> left;
    };
    // The first two cases swap the slots to show that upkeep decides and not position. In the
    // third, administration is passed over although it costs 900 against 100. In the last, an
    // upkeep of 0 does not count as a candidate, so the fallback removes slot 0 even though that
    // is administration.
    const Case cases[] = {
        {{{PRODUCT, 500}, {MARKETING, 300}}, {MARKETING}},
        {{{MARKETING, 300}, {PRODUCT, 500}}, {PRODUCT}},
        {{{ADMIN, 900}, {HR, 100}}, {ADMIN}},
        {{{ADMIN, 900}, {HR, 0}}, {HR}},  // nothing qualifies: slot 0 goes
    };
    for (const Case& c : cases) {
        const auto corp = makeCorp(0);
        // Joined without departments, so that slot i of the company matches entry i of the case
        // when the upkeep is set below.
        Company* hq = join(*corp, {});
        for (const auto& d : c.depts) ASSERT_TRUE(hq->addDept(d.first));
        for (int32_t i = 0; i < hq->getNumDepts(); ++i) hq->getDeptAt(i)->mUpkeep = c.depts[static_cast<size_t>(i)].second;
        corp->handleBankruptcy();
        EXPECT_EQ(typesOf(hq), c.left) << testing::PrintToString(c.depts);
    }
}

TEST_F(CorporationRoundTest, BankruptcyWithNothingToSellCutsADepartment) {
    // Two companies, but the only leaf is the root itself and the other stands outside the
    // tree: neither can be sold.
    const auto corp = makeCorp(0);
    Company* hq = join(*corp, {ADMIN, HR, ACQ});
    auto outside = makeCompany({ADMIN, LEGAL});
    // Gives the corporation a second company without joining it to the tree. The count of 2 rules
    // out the single-company path, so the code has to search for a leaf and fail.
    corp->gainOwnershipOf(outside.get());
    iotest::LogCapture log;
    corp->handleBankruptcy();
    EXPECT_EQ(corp->getNumCompanies(), 2);
    // The acquisitions department goes, at 250 the dearest apart from administration. The company
    // outside the tree keeps both of its own.
    EXPECT_EQ(typesOf(hq), (std::vector<int32_t>{ADMIN, HR}));
    EXPECT_EQ(typesOf(outside.get()), (std::vector<int32_t>{ADMIN, LEGAL}));
    EXPECT_EQ(log.count("can be sold; a department of the headquarters is cut"), 1);
}

// ---- Lockstep --------------------------------------------------------------------------------------------

TEST_F(CorporationRoundTest, AClientReplayingTheHostsDrawsEndsWithTheSameWorld) {
    // Ids instead of pointers, because reading the registry back below may replace the objects;
    // each round looks its corporations up again.
    std::vector<int32_t> corpIds;
    for (int32_t seat = 0; seat < 3; ++seat) {
        const auto corp = makeCorp(seat, "C" + std::to_string(seat));
        corp->setCash(50000);
        Company* hq = join(*corp, {ADMIN, LEGAL, SECURITY, PRODUCT});
        Company* child = join(*corp, {LEGAL, MARKETING, PRODUCT}, hq);
        join(*corp, {PRODUCT, RND}, child);
        // 1200, 1500 and 1800 put the blackmail chance at 20, 50 and 80, so each of the three
        // corporations has a draw to record.
        hq->getDeptAt(2)->mHushMoney = 1200 + 300 * seat;
        corpIds.push_back(corp->getID());
    }
    // Each corporation finishes both steps before the next begins. The order fixes the sequence of
    // draws and must be the same for host and client, which is why both use this function.
    const auto runRound = [&](HashVector& draws) {
        for (int32_t id : corpIds) {
            auto* corp = registry().getObjectAs<Corporation>(id);
            corp->updateProducts();
            corp->corpOperations(draws);
        }
    };

    const Bytes start = bytesOf([](auto& out) { registry().write(out); });
    HashVector hostDraws;
    runRound(hostDraws);
    const Bytes hostEnd = bytesOf([](auto& out) { registry().write(out); });
    // Two guards against an empty success: some draws were recorded, and the round did change the
    // world.
    ASSERT_GT(hostDraws.size(), 0);
    ASSERT_NE(start, hostEnd);

    // The client loads the same world and replays with the host's table; its own dice would
    // roll other numbers.
    ASSERT_TRUE(readFrom(start, [](auto& in) { registry().read(in); }));
    // Seeded differently so that a number the client rolled for itself would probably not match
    // the host's.
    vrk::ge::Mgr::getGameMgr()->getDice()->setSeed(424242);
    HashVector replay;
    // Copies entry by entry in order, so the client gets a table of its own and the host's stays
    // untouched for the comparison of keys.
    for (int32_t i = 0; i < hostDraws.size(); ++i) replay.addWithKey(hostDraws.getKeyAt(i), hostDraws.elementAt(i));
    runRound(replay);
    // Equal lists mean the client made the same draws in the same order and found each of them; a
    // missing one would have been added as a new key.
    EXPECT_EQ(keysOf(replay), keysOf(hostDraws));
    const Bytes clientEnd = bytesOf([](auto& out) { registry().write(out); });
    EXPECT_EQ(clientEnd, hostEnd);
}

}  // namespace
