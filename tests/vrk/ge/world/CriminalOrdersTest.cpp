#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CorporationFixture.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/CriminalOrders.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Evidence.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Preconditions.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::CriminalOrders;
using vrk::ge::Dept;
using vrk::ge::Evidence;
using vrk::ge::Executive;
using vrk::ge::Headline;
using vrk::ge::HistoryObject;
using vrk::ge::Order;
using CC = vrk::ge::CompanyConstants;
using TC = vrk::ge::TraitConstants;

namespace {

// Two corporations of a running game: ALF (seat 0), whose executive gives the orders from
// its headquarters with two security departments, a product and a marketing department;
// and its rival BET (seat 1), a headquarters with a security and a product department.
class CriminalOrdersTest : public worldtest::CorporationGameFixture {
protected:
    void SetUp() override {
        CorporationGameFixture::SetUp();
        alf = seat(0, "ALF");
        bet = seat(1, "BET");
        alf->setCash(20000);
        bet->setCash(20000);
        own = join(*alf, {CC::SECURITY, CC::SECURITY, CC::PRODUCT, CC::MARKETING});
        rival = join(*bet, {CC::SECURITY, CC::PRODUCT});
        boss = placeExec(own, 3);
        rivalBoss = placeExec(rival, 2);
        CriminalOrders::mCriminalMod = 0;
    }
    void TearDown() override {
        execs.clear();
        boss.reset();
        rivalBoss.reset();
        CorporationGameFixture::TearDown();
    }

    std::shared_ptr<Executive> placeExec(Company* c, int32_t level, std::initializer_list<int32_t> traits = {},
                                         const std::string& name = "") {
        auto e = makeExec(level, traits);
        e->mLastName = name;
        c->addExecutive(e.get());
        execs.push_back(e);
        return e;
    }
    static Dept* dept(const Company* c, int32_t slot) { return c->getDeptAt(slot); }

    // An order of the executive against the target company with int parameters.
    static std::shared_ptr<Order> order(int32_t id, const Executive& e, const Company* target,
                                        std::initializer_list<std::pair<const char*, int32_t>> params) {
        auto o = std::make_shared<Order>(id);
        o->mExecId = e.getID();
        o->mTargetCompId = target ? target->getID() : -1;
        for (const auto& [key, value] : params) o->mParams->addWithKey(Value(key), value);
        return o;
    }
    struct Filed {
        int32_t perpetrator, victim, crime, hushMoney;
        bool success;
        int32_t location;
    };
    static void expectEvidence(const Evidence& e, const Filed& f) {
        EXPECT_EQ(e.mPerpetrator, f.perpetrator);
        EXPECT_EQ(e.mVictim, f.victim);
        EXPECT_EQ(e.mCrime, f.crime);
        EXPECT_EQ(e.mHushMoney, f.hushMoney);
        EXPECT_EQ(e.mSuccess, f.success);
        EXPECT_EQ(e.mLocation, f.location);
        EXPECT_EQ(e.mTurnNum, vrk::ge::Mgr::getPhaseMgr()->getCurrentRound());
    }
    static bool has(const Order& o, const std::string& key) { return o.mParams->containsKey(Value(key)); }
    static std::shared_ptr<HistoryObject> newest(const std::shared_ptr<vrk::ge::HistorySet>& h) {
        return h->getSize() ? h->getVector()->back() : nullptr;
    }
    void mafia(bool on) { state->getCalamities()->mMafia = on; }

    Corporation* alf = nullptr;
    Corporation* bet = nullptr;
    Company* own = nullptr;
    Company* rival = nullptr;
    std::shared_ptr<Executive> boss;
    std::shared_ptr<Executive> rivalBoss;
    std::vector<std::shared_ptr<Executive>> execs;
};

// ---- The crime roll ----------------------------------------------------------------------------------

TEST_F(CriminalOrdersTest, TheMarginFallsIntoOneOfEightBands) {
    struct Case {
        int32_t base;
        int32_t pct;
        int32_t result;
    } cases[] = {
        {60, 9, 3},   {60, 10, 2},   {50, 39, 1},  {50, 40, 0},   {50, 50, 0},   {50, 51, -1}, {50, 59, -1},
        {50, 60, -2}, {50, 79, -2},  {50, 80, -3}, {50, 99, -3},  {50, 100, -4}, {-500, 1, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.base) + " - " + std::to_string(c.pct));
        alf->setNextCrimeMod(1, 0);
        auto o = order(Order::SABOTAGE, *boss, rival, {{"pct", c.pct}});
        EXPECT_EQ(CriminalOrders::evaluateCriminalAction(c.base, *o, *boss, 1), c.result);
        EXPECT_EQ(o->mParams->getIntWithKey(Value("pct")), c.pct);  // the stored die is used
        EXPECT_EQ(alf->getNextCrimeMod(1), c.result == 3 ? 50 : c.result == -2 ? -30 : 0);
        EXPECT_EQ(CriminalOrders::mCriminalMod, 0);
    }
}

TEST_F(CriminalOrdersTest, ModifiersOfTheExecutiveAndOfThePreviousCrime) {
    // A SHADY executive of level 4 adds 20; the same level without the trait adds nothing.
    boss->setLevel(4);
    auto plain = order(Order::SABOTAGE, *boss, rival, {{"pct", 50}});
    EXPECT_EQ(CriminalOrders::evaluateCriminalAction(40, *plain, *boss, 1), CriminalOrders::CAUGHT);
    EXPECT_EQ(alf->getNextCrimeMod(1), -30);
    alf->setNextCrimeMod(1, 0);
    boss->addTrait(TC::SHADY);
    auto shady = order(Order::SABOTAGE, *boss, rival, {{"pct", 50}});
    EXPECT_EQ(CriminalOrders::evaluateCriminalAction(40, *shady, *boss, 1), CriminalOrders::SUCCESS);
    EXPECT_EQ(CriminalOrders::mCriminalMod, 20);

    // A brilliant success against seat 2 helps the next crime against seat 2 only, once.
    alf->setNextCrimeMod(1, 7);
    auto brilliant = order(Order::SABOTAGE, *boss, rival, {{"pct", 1}});
    EXPECT_EQ(CriminalOrders::evaluateCriminalAction(40, *brilliant, *boss, 2), CriminalOrders::BRILLIANT_SUCCESS);
    EXPECT_EQ(alf->getNextCrimeMod(2), 50);
    EXPECT_EQ(alf->getNextCrimeMod(1), 7);
    auto helped = order(Order::SABOTAGE, *boss, rival, {{"pct", 80}});
    EXPECT_EQ(CriminalOrders::evaluateCriminalAction(20, *helped, *boss, 2), CriminalOrders::SUCCESS);  // 20+50+20-80
    EXPECT_EQ(CriminalOrders::mCriminalMod, 70);
    EXPECT_EQ(alf->getNextCrimeMod(2), 0);

    // A startup has no slot: nothing read, nothing written, the executive's modifier kept.
    alf->setNextCrimeMod(5, 50);
    auto startup = order(Order::SABOTAGE, *boss, rival, {{"pct", 100}});
    EXPECT_EQ(CriminalOrders::evaluateCriminalAction(0, *startup, *boss, Corporation::STARTUP), CriminalOrders::DOOMED);
    EXPECT_EQ(CriminalOrders::mCriminalMod, 20);
    for (int32_t s = 0; s < 6; ++s) EXPECT_EQ(alf->getNextCrimeMod(s), s == 1 ? 7 : s == 5 ? 50 : 0) << s;
}

TEST_F(CriminalOrdersTest, ACoOptedExecutiveFailsCleanlyButStillDrawsTheDie) {
    boss->setCoOptedTo(1);
    alf->setNextCrimeMod(1, 50);
    auto o = order(Order::SABOTAGE, *boss, rival, {});
    EXPECT_EQ(CriminalOrders::evaluateCriminalAction(200, *o, *boss, 1), CriminalOrders::CLEAN_FAILURE);
    ASSERT_TRUE(has(*o, "pct"));
    const int32_t drawn = o->mParams->getIntWithKey(Value("pct"));
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, 100);
    EXPECT_EQ(alf->getNextCrimeMod(1), 0);
    // The die stays: a replay of the order draws nothing.
    EXPECT_EQ(CriminalOrders::evaluateCriminalAction(200, *o, *boss, 1), CriminalOrders::CLEAN_FAILURE);
    EXPECT_EQ(o->mParams->getIntWithKey(Value("pct")), drawn);
    EXPECT_EQ(o->mParams->size(), 1);
    // Co-opted by someone else, the executive rolls as usual.
    EXPECT_EQ(CriminalOrders::evaluateCriminalAction(200, *o, *boss, 2), CriminalOrders::BRILLIANT_SUCCESS);
}

TEST_F(CriminalOrdersTest, PricesFollowTheCheaperTraitAndDoubleUnderTheMafia) {
    struct Case {
        std::initializer_list<int32_t> traits;
        int32_t price;
    } cases[] = {
        {{TC::CONNECTED}, 910}, {{TC::FRUGAL}, 940}, {{TC::FRUGAL, TC::CONNECTED}, 910}, {{}, 1000}};
    for (const Case& c : cases) {
        auto e = makeExec(3, c.traits);
        mafia(false);
        EXPECT_EQ(CriminalOrders::modifyCost(1000, e.get()), c.price);
        mafia(true);
        EXPECT_EQ(CriminalOrders::modifyCost(1000, e.get()), 2 * c.price);
    }
    EXPECT_EQ(CriminalOrders::modifyCost(1000, nullptr), 2000);
    mafia(false);
    EXPECT_EQ(CriminalOrders::whodunit(1, 2, 3), 2);
}

// ---- The crime frame --------------------------------------------------------------------------------

// A rolling kind of its own: paid in cash, base chance 60, its effect marks the target.
int32_t probeEffects = 0;
constexpr CriminalOrders::CrimeKind PROBE{
    .pays = CriminalOrders::CrimeKind::Pays::CASH,
    .deptHushMoney = 50,
    .evidenceHushMoney = 40,
    .baseChance = [](const CriminalOrders::Crime&) { return 60; },
    .effect = [](CriminalOrders::Crime&) { ++probeEffects; },
};

class CrimeFrameTest : public CriminalOrdersTest {
protected:
    void SetUp() override {
        CriminalOrdersTest::SetUp();
        probeEffects = 0;
    }
    std::shared_ptr<Order> sabotage(std::initializer_list<std::pair<const char*, int32_t>> more = {}) {
        auto o = order(Order::SABOTAGE, *boss, rival,
                       {{"deptId", dept(own, 0)->getID()}, {"cashAmount", 500}, {"targetDeptId", dept(rival, 1)->getID()}});
        for (const auto& [key, value] : more) o->mParams->addWithKey(Value(key), value);
        return o;
    }
};

TEST_F(CrimeFrameTest, ACrimePaysRollsTakesEffectFilesItsEvidenceAndIsRecorded) {
    auto o = sabotage({{"pct", 9}});
    EXPECT_TRUE(CriminalOrders::resolveCrime(o, true, PROBE));
    EXPECT_EQ(probeEffects, 1);
    EXPECT_EQ(alf->getCash(), 19500);
    EXPECT_TRUE(dept(own, 0)->mUsed);
    ASSERT_EQ(dept(own, 0)->mEvidence.size(), 1u);
    expectEvidence(*dept(own, 0)->mEvidence[0], {0, 1, Order::SABOTAGE, 40, true, rival->getID()});
    EXPECT_EQ(dept(own, 0)->mHushMoney, 90);
    EXPECT_EQ(alf->getNextCrimeMod(1), 50);

    auto h = o->getHistoryObject();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(newest(boss->getHistory()), h);
    EXPECT_EQ(newest(rival->getHistory()), h);
    EXPECT_EQ(h->mSuccess, CriminalOrders::BRILLIANT_SUCCESS);
    EXPECT_EQ(h->mValue, 0);
    EXPECT_EQ(h->mCost, 500);
    EXPECT_EQ(h->mSrcPlayer, 0);
    EXPECT_EQ(h->mDestPlayer, 1);
    EXPECT_EQ(h->mDestDeptType, CC::PRODUCT);
    EXPECT_EQ(h->mDestExecID, -1);  // the kind names no executive
}

TEST_F(CrimeFrameTest, ALockedDownCompanyShieldsWithoutARoll) {
    rival->setLockdown(true);
    CriminalOrders::mCriminalMod = 77;  // left by some earlier roll
    auto o = sabotage();
    EXPECT_TRUE(CriminalOrders::resolveCrime(o, true, PROBE));
    EXPECT_FALSE(has(*o, "pct"));
    EXPECT_EQ(probeEffects, 0);
    EXPECT_EQ(alf->getCash(), 19500);
    EXPECT_TRUE(dept(own, 0)->mUsed);
    ASSERT_EQ(dept(own, 0)->mEvidence.size(), 1u);
    EXPECT_FALSE(dept(own, 0)->mEvidence[0]->mSuccess);
    EXPECT_EQ(o->getHistoryObject()->mSuccess, -1);
    EXPECT_EQ(o->getHistoryObject()->mValue, 0);
    EXPECT_EQ(boss->getHistory()->getSize(), 1);
    EXPECT_EQ(rival->getHistory()->getSize(), 0);
}

TEST_F(CrimeFrameTest, FailedPreconditionsAndTestsChangeNothingButTheResume) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"the department is used", [this] { dept(own, 0)->mUsed = true; }},
        {"not a security department", [this] { dept(own, 0)->mType = CC::PRODUCT; }},
        {"the rival's department", [this] { dept(own, 0)->mCompany = rival; }},
        {"too little cash", [this] { alf->setCash(-100000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.arrange();
        const bool used = dept(own, 0)->mUsed;
        const int32_t cash = alf->getCash();
        auto o = sabotage({{"pct", 1}});
        EXPECT_FALSE(CriminalOrders::resolveCrime(o, true, PROBE));
        EXPECT_EQ(alf->getCash(), cash);
        EXPECT_EQ(dept(own, 0)->mUsed, used);
        EXPECT_TRUE(dept(own, 0)->mEvidence.empty());
        EXPECT_EQ(alf->getNextCrimeMod(1), 0);
        EXPECT_EQ(boss->getHistory()->getSize(), 1);
        EXPECT_EQ(newest(boss->getHistory())->mSuccess, -1);
        EXPECT_EQ(rival->getHistory()->getSize(), 0);
        dept(own, 0)->mCompany = own;
    }
    // A test pass only answers.
    TearDown();
    SetUp();
    auto o = sabotage({{"pct", 1}});
    EXPECT_TRUE(CriminalOrders::resolveCrime(o, false, PROBE));
    EXPECT_EQ(probeEffects, 0);
    EXPECT_EQ(alf->getCash(), 20000);
    EXPECT_FALSE(dept(own, 0)->mUsed);
    EXPECT_EQ(boss->getHistory()->getSize(), 0);
    EXPECT_EQ(o->getHistoryObject(), nullptr);
}

// ---- Evidence and scandal -----------------------------------------------------------------------------

class ScandalTest : public CriminalOrdersTest {
protected:
    // Evidence of a crime by ALF against BET.
    static std::shared_ptr<Evidence> crime(int32_t hushMoney, int8_t perpetrator = 0) {
        auto e = std::make_shared<Evidence>();
        e->mPerpetrator = perpetrator;
        e->mVictim = 1;
        e->mCrime = static_cast<int8_t>(Order::SABOTAGE);
        e->mHushMoney = hushMoney;
        return e;
    }
    std::vector<int32_t> scandalFalls() {
        std::vector<int32_t> falls;
        for (const auto& h : headlines->take())
            if (h->mEventId == Headline::SCANDAL) falls.push_back(h->mStockPct);
        return falls;
    }
};

TEST_F(ScandalTest, WhatEachResultDoesWithTheEvidence) {
    struct Case {
        int32_t result;
        std::vector<int32_t> filed;  // the department's records before
        std::vector<int32_t> falls;  // the scandals that follow
        size_t kept;
        const char* jailKey;  // the first jail die, when a fall reaches 100
    } cases[] = {
        {3, {}, {}, 1, nullptr},
        {-2, {}, {}, 1, nullptr},
        {-3, {}, {5}, 0, nullptr},
        {-4, {50, 100, 300}, {5, 45}, 0, nullptr},
        {-4, {}, {5}, 0, nullptr},
        {-4, {600, 400}, {5, 100}, 0, "scExec300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        TearDown();
        SetUp();
        Dept& d = *dept(own, 0);
        for (int32_t h : c.filed) d.addEvidence(crime(h));
        const int32_t hush = d.mHushMoney;
        auto o = order(Order::SABOTAGE, *boss, rival, {});
        CriminalOrders::handleEvidence(c.result, crime(50), d, *o);
        EXPECT_EQ(scandalFalls(), c.falls);
        EXPECT_EQ(d.mEvidence.size(), c.kept);
        EXPECT_EQ(d.mHushMoney, hush + (c.kept ? 50 : 0));
        EXPECT_EQ(has(*o, "scExec0"), false);
        if (c.jailKey) EXPECT_TRUE(has(*o, c.jailKey));
    }
}

TEST_F(ScandalTest, TheStockFallsByTheHushMoneyAndCharmCushionsIt) {
    struct Case {
        const char* name;
        int32_t charming;  // CHARMING executives of ALF's two other companies
        int32_t hushMoney;
        int32_t fall;
        int32_t price;
    } cases[] = {
        {"50 at 100 percent", 0, 50, 5, 19},
        {"below 10", 0, 9, 0, 20},
        {"two charming executives", 2, 1000, 25, 15},
        {"one charming executive", 1, 1000, 50, 10},
        {"a fall beyond the price", 0, 5000, 500, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (int32_t i = 0; i < 2; ++i) {
            Company* more = join(*alf, {CC::PRODUCT}, own);
            placeExec(more, 1, i < c.charming ? std::initializer_list<int32_t>{TC::CHARMING} : std::initializer_list<int32_t>{},
                      i ? "Bo" : "Al");
        }
        auto o = order(Order::LEAK_EVIDENCE, *rivalBoss, nullptr, {});
        for (int32_t i = 0; i < 3; ++i) o->mParams->addWithKey(Value("scExec" + std::to_string(i)), 100);  // nobody jailed
        CriminalOrders::scandal(*crime(c.hushMoney), *o, 0);
        EXPECT_EQ(alf->getStockPrice(), c.price);
        auto seen = headlines->take();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0]->mEventId, Headline::SCANDAL);
        EXPECT_EQ(seen[0]->mSrcCorpIdx, 0);
        EXPECT_EQ(seen[0]->mStockPct, c.fall);
        EXPECT_EQ(seen[0]->mCharming, c.charming == 2   ? std::optional<std::string>("Al, Bo")
                                      : c.charming == 1 ? std::optional<std::string>("Al")
                                                        : std::nullopt);
        EXPECT_FALSE(seen[0]->mArrested.has_value());
        EXPECT_EQ(has(*o, "jail0"), false);
    }
}

TEST_F(ScandalTest, AFallOf100SendsExecutivesToJailAndReplacesAJailedChief) {
    // ALF's chief at the headquarters and two more executives below it.
    boss->addTrait(TC::SHADY);
    boss->addTrait(TC::CONNECTED);
    boss->mLastName = "Chief";
    Company* second = join(*alf, {CC::PRODUCT}, own);
    Company* third = join(*alf, {CC::PRODUCT}, own);
    auto clean = placeExec(second, 4, {TC::SHADY, TC::CONNECTED}, "Clean");
    auto crook = placeExec(third, 2, {}, "Crook");

    auto o = order(Order::LEAK_EVIDENCE, *rivalBoss, nullptr, {});
    // Key base 2: the dice of the three executives are 200, 201 and 202.
    o->mParams->addWithKey(Value("scExec200"), 55);  // 30 + 25: jailed
    o->mParams->addWithKey(Value("scExec201"), 56);  // free
    o->mParams->addWithKey(Value("scExec202"), 20);  // 20: jailed
    o->mParams->addWithKey(Value("jail200"), 3);
    CriminalOrders::scandal(*crime(1000), *o, 2);

    EXPECT_EQ(alf->getStockPrice(), 5);
    EXPECT_EQ(boss->getInactiveFor(), 11);
    EXPECT_GE(crook->getInactiveFor(), 9);
    EXPECT_LE(crook->getInactiveFor(), 13);
    EXPECT_TRUE(has(*o, "jail202"));
    EXPECT_FALSE(has(*o, "jail201"));
    for (const auto& e : {boss, crook}) {
        EXPECT_EQ(e->getCoOptedTo(), 0);
        EXPECT_EQ(e->getCompany(), nullptr);
    }
    EXPECT_EQ(clean->getCoOptedTo(), -1);
    EXPECT_EQ(third->getExecutive(), nullptr);
    // The free executive of the highest level takes the chief's place.
    EXPECT_EQ(own->getExecutive(), clean.get());
    EXPECT_EQ(second->getExecutive(), nullptr);

    std::vector<std::shared_ptr<Headline>> scandals;
    for (const auto& h : headlines->take())
        if (h->mEventId == Headline::SCANDAL) scandals.push_back(h);
    ASSERT_EQ(scandals.size(), 1u);
    EXPECT_EQ(scandals[0]->mStockPct, 100);
    EXPECT_EQ(scandals[0]->mArrested, std::optional<std::string>("Chief, Crook, "));
    EXPECT_EQ(scandals[0]->mExecId, boss->getID());
}

TEST_F(ScandalTest, APerpetratorThatIsNoSeatCausesNoScandal) {
    auto o = order(Order::LEAK_EVIDENCE, *rivalBoss, nullptr, {});
    for (int8_t who : {int8_t{6}, int8_t{-1}}) {
        iotest::LogCapture log;
        CriminalOrders::scandal(*crime(5000, who), *o, 0);
        EXPECT_EQ(log.count("scandal(): perpetrator " + std::to_string(who) + " is no corporation"), 1);
    }
    EXPECT_TRUE(headlines->take().empty());
    EXPECT_TRUE(o->mParams->isEmpty());
    EXPECT_EQ(alf->getStockPrice(), 20);
}

TEST_F(ScandalTest, FlawsComeToLightForTheInvestigatorsCorporationOnly) {
    rivalBoss->addTrait(TC::GREEDY);
    rivalBoss->addTrait(TC::NAUGHTY);
    rivalBoss->addTrait(TC::FELONIOUS);
    CriminalOrders::lookForFlaws(nullptr, *rivalBoss, *boss, 0);
    for (const auto& t : rivalBoss->getTraits()) {
        if (!vrk::ge::Trait::isFlaw(t->getTraitNum())) continue;
        EXPECT_TRUE(t->isVisibleTo(0)) << t->getTraitNum();
        EXPECT_FALSE(t->isVisibleTo(2)) << t->getTraitNum();
    }
}

// ---- Leaks ---------------------------------------------------------------------------------------------

class LeakTest : public ScandalTest {
protected:
    // BET's security department holds a record that ALF has seen (300) and one it has not;
    // its executive's NAUGHTY flaw (100) is known to ALF.
    void SetUp() override {
        ScandalTest::SetUp();
        seen = crime(300, 1);
        seen->setVisibleTo(0);
        hidden = crime(200, 1);
        dept(rival, 0)->addEvidence(seen);
        dept(rival, 0)->addEvidence(hidden);
        rivalBoss->addTrait(TC::NAUGHTY);
        rivalBoss->getTraits().back()->setVisibleTo(0, true);
    }
    std::shared_ptr<Order> leak(int32_t targetCorp, int32_t slot = 0) {
        return order(Order::LEAK_EVIDENCE, *boss, nullptr, {{"targetCorp", targetCorp}, {"deptId", dept(own, slot)->getID()}});
    }
    bool untouched() const {
        return dept(rival, 0)->mEvidence.size() == 2 && !rivalBoss->getTraits().back()->isLeaked() &&
               bet->getStockPrice() == 20 && !dept(own, 0)->mUsed;
    }

    std::shared_ptr<Evidence> seen;
    std::shared_ptr<Evidence> hidden;
};

TEST_F(LeakTest, ALeakUsesUpWhatTheLeakerSeesInOneScandal) {
    auto o = leak(1);
    EXPECT_TRUE(Order::testAndExecuteOrder(o, true));
    EXPECT_TRUE(dept(own, 0)->mUsed);
    ASSERT_EQ(dept(rival, 0)->mEvidence.size(), 1u);
    EXPECT_EQ(dept(rival, 0)->mEvidence[0], hidden);
    EXPECT_TRUE(rivalBoss->getTraits().back()->isLeaked());
    EXPECT_EQ(scandalFalls(), std::vector<int32_t>{40});
    EXPECT_EQ(bet->getStockPrice(), 12);
    EXPECT_EQ(o->getHistoryObject()->mSuccess, 0);
    EXPECT_EQ(o->getHistoryObject()->mValue, 0);
    EXPECT_EQ(boss->getHistory()->getSize(), 1);
    EXPECT_EQ(rival->getHistory()->getSize(), 0);
}

TEST_F(LeakTest, ALeakThatFailsOrIsOnlyTestedKeepsTheEvidence) {
    struct Case {
        const char* name;
        int32_t targetCorp;
        bool deptUsed;
    } cases[] = {
        {"nothing visible", 2, false}, {"a used department", 1, true}, {"seat 6", 6, false},
        {"seat -1", -1, false},        {"seat 99", 99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        dept(own, 0)->mUsed = c.deptUsed;
        auto o = leak(c.targetCorp);
        EXPECT_FALSE(Order::testAndExecuteOrder(o, true));
        dept(own, 0)->mUsed = false;
        EXPECT_TRUE(untouched());
        EXPECT_TRUE(headlines->take().empty());
        EXPECT_EQ(newest(boss->getHistory())->mSuccess, -1);
    }
    auto o = leak(1);
    EXPECT_TRUE(Order::testOrder(o));
    EXPECT_TRUE(untouched());
    EXPECT_EQ(boss->getHistory()->getSize(), 1);  // the last failed leak's only
}

// ---- Security orders ------------------------------------------------------------------------------------

class SecurityOrdersTest : public CriminalOrdersTest {
protected:
    std::shared_ptr<Order> guard(int32_t id, Company* target, int32_t slot = 0) {
        return order(id, *boss, target, {{"deptId", dept(own, slot)->getID()}});
    }
    std::shared_ptr<Order> purgeOf(Company* target, int32_t targetSlot, int32_t slot = 0) {
        return order(Order::PURGE, *boss, target,
                     {{"deptId", dept(own, slot)->getID()}, {"targetDeptId", dept(target, targetSlot)->getID()}});
    }
};

TEST_F(SecurityOrdersTest, ForcesAndGuardsArePaidByTheConnectedExecutivesPrice) {
    boss->setLevel(2);
    boss->addTrait(TC::CONNECTED);
    for (bool underMafia : {false, true}) {
        SCOPED_TRACE(underMafia);
        mafia(underMafia);
        const int32_t price = underMafia ? 940 : 470;
        const int32_t cash = alf->getCash();
        const int32_t defence = own->getDefensePct();
        auto o = guard(Order::SECURITY_FORCE, own);
        EXPECT_TRUE(Order::testAndExecuteOrder(o, true));
        EXPECT_EQ(alf->getCash(), cash - price);
        EXPECT_EQ(own->getDefensePct(), defence + 25);
        EXPECT_FALSE(dept(own, 0)->mUsed);
        const auto h = o->getHistoryObject();
        EXPECT_EQ(h->mCost, price);
        EXPECT_EQ(h->mSuccess, 0);
        EXPECT_EQ(h->mValue, 0);
        EXPECT_EQ(newest(own->getHistory()), h);
        EXPECT_EQ(newest(boss->getHistory()), h);
    }
    EXPECT_EQ(own->getNumSecForces(), 2);
    mafia(false);

    for (int32_t i = 0; i < 2; ++i) EXPECT_TRUE(Order::testAndExecuteOrder(guard(Order::BODYGUARDS, own), true));
    EXPECT_EQ(own->getExecDefense(), 100);
    EXPECT_EQ(own->getNumBodyguards(), 2);
    EXPECT_EQ(alf->getCash(), 20000 - 470 - 940 - 2 * 470);
}

TEST_F(SecurityOrdersTest, ARefusedSecurityOrderChangesNothingButTheRecords) {
    struct Case {
        const char* name;
        int32_t id;
        bool rivalTarget;
        int32_t cash;
        int32_t slot;
    } cases[] = {
        {"an unaffordable force", Order::SECURITY_FORCE, false, -100000, 0},
        {"a force for the rival", Order::SECURITY_FORCE, true, 20000, 0},
        {"guards for the rival", Order::BODYGUARDS, true, 20000, 0},
        {"guards by a product department", Order::BODYGUARDS, false, 20000, 2},
        {"a lockdown of the rival", Order::LOCKDOWN, true, 20000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        alf->setCash(c.cash);
        Company* target = c.rivalTarget ? rival : own;
        auto o = guard(c.id, target, c.slot);
        EXPECT_FALSE(Order::testAndExecuteOrder(o, true));
        EXPECT_EQ(alf->getCash(), c.cash);
        EXPECT_EQ(bet->getCash(), 20000);
        EXPECT_EQ(own->getDefensePct(), 60);  // two unused security departments
        EXPECT_EQ(rival->getDefensePct(), 30);
        EXPECT_EQ(own->getExecDefense() + rival->getExecDefense(), 0);
        EXPECT_FALSE(dept(own, c.slot)->mUsed);
        EXPECT_FALSE(dept(own, c.slot)->mLockdown);
        EXPECT_EQ(o->getHistoryObject()->mSuccess, -1);
        EXPECT_EQ(newest(boss->getHistory()), o->getHistoryObject());
        EXPECT_EQ(newest(target->getHistory()), o->getHistoryObject());
    }
}

TEST_F(SecurityOrdersTest, ALockdownIsFreeAndUsesItsDepartment) {
    auto o = guard(Order::LOCKDOWN, own, 1);
    EXPECT_TRUE(Order::testAndExecuteOrder(o, true));
    EXPECT_EQ(alf->getCash(), 20000);
    EXPECT_TRUE(dept(own, 1)->mLockdown);
    EXPECT_TRUE(dept(own, 1)->mUsed);
    EXPECT_EQ(dept(own, 1)->mTargetId, own->getID());
    EXPECT_EQ(o->getHistoryObject()->mCost, -1);
    EXPECT_EQ(newest(own->getHistory()), o->getHistoryObject());
    // The department is used now.
    EXPECT_FALSE(Order::testAndExecuteOrder(guard(Order::LOCKDOWN, own, 1), true));
}

TEST_F(SecurityOrdersTest, APurgeRaisesTheStockAndLeavesItsOwnEvidence) {
    for (int32_t price : {50, 90}) {
        SCOPED_TRACE(price);
        TearDown();
        SetUp();
        own->addDept(CC::HR);  // five departments, four after the purge
        dept(own, 1)->addEvidence(std::make_shared<Evidence>());
        alf->setStockPrice(price);
        auto o = purgeOf(own, 1);
        EXPECT_TRUE(Order::testAndExecuteOrder(o, true));
        EXPECT_EQ(alf->getStockPrice(), price == 50 ? 62 : 100);
        EXPECT_EQ(alf->getNumDepts(), 4);
        EXPECT_EQ(own->getNumDepts(CC::SECURITY), 1);
        EXPECT_EQ(alf->getCash(), 10000);
        EXPECT_TRUE(dept(own, 0)->mUsed);
        EXPECT_EQ(dept(own, 0)->mHushMoney, 500);
        ASSERT_EQ(dept(own, 0)->mEvidence.size(), 1u);
        expectEvidence(*dept(own, 0)->mEvidence[0], {0, 0, Order::PURGE, 250, true, own->getID()});
        EXPECT_EQ(o->getHistoryObject()->mCost, 10000);
    }
}

TEST_F(SecurityOrdersTest, APurgeOfTheWrongDepartmentIsRefused) {
    struct Case {
        const char* name;
        bool rivalTarget;
        int32_t targetSlot;
    } cases[] = {
        {"a product department", false, 2}, {"itself", false, 0}, {"the rival's security", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Company* target = c.rivalTarget ? rival : own;
        auto o = purgeOf(target, c.targetSlot);
        EXPECT_FALSE(Order::testAndExecuteOrder(o, true));
        EXPECT_EQ(alf->getNumDepts() + bet->getNumDepts(), 6);
        EXPECT_EQ(alf->getCash(), 20000);
        EXPECT_EQ(alf->getStockPrice(), 20);
        EXPECT_FALSE(dept(own, 0)->mUsed);
        EXPECT_TRUE(dept(own, 0)->mEvidence.empty());
        EXPECT_EQ(newest(target->getHistory())->mSuccess, -1);
    }
}

}  // namespace
