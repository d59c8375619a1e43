/*
 * These tests check how criminal and security orders are resolved, from the roll of the die
 * through payment, evidence and scandal to the effect on the target. A test builds an order with
 * its parameters, gives it to CriminalOrders or to Order::testAndExecuteOrder(), and then looks at
 * cash, departments, histories and headlines. Dice are parameters of the order: one that is
 * already there is used instead of being drawn, which is how the tests fix their results. Many
 * tests run a table of cases and call TearDown() and SetUp() for each, because an order changes
 * the shared world. Pointers to the world must therefore be taken after the last SetUp().
 */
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
#include "vrk/ge/resolve/CriminalOrders.h"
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
using vrk::ge::resolve::CriminalOrders;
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
    // The base makes the game state first, as the seats and companies are placed in it. The order
    // of the departments matters: tests name them by slot, so ALF's slots 0 and 1 are security, 2
    // is product and 3 marketing, while BET's slot 0 is security and 1 product.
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
    }
    // Lets go of the executives before the base takes the world down. Tests call this in the
    // middle of a loop as well, so it has to leave the fixture ready for another SetUp().
    void TearDown() override {
        execs.clear();
        boss.reset();
        rivalBoss.reset();
        CorporationGameFixture::TearDown();
    }

    // The company is given a plain pointer, so the shared pointer is also stored in execs; a
    // caller may ignore the result and the executive still lives until TearDown().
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
        // Without a target company the id is -1. The parameters are added by key, and a key such
        // as "pct" put here takes the place of a draw.
        auto o = std::make_shared<Order>(id);
        o->mExecId = e.getID();
        o->mTargetCompId = target ? target->getID() : -1;
        for (const auto& [key, value] : params) o->mParams->addWithKey(Value(key), value);
        return o;
    }
    // The expected values of one evidence record, in the order the tests list them in braces; the
    // round is left out because expectEvidence() takes it from the game.
    struct Filed {
        int32_t perpetrator, victim, crime, hushMoney;
        bool success;
        int32_t location;
    };
    // Compares each field on its own, so a failure names the one that differs. The record must
    // also carry the current round of the phase manager.
    static void expectEvidence(const Evidence& e, const Filed& f) {
        EXPECT_EQ(e.mPerpetrator, f.perpetrator);
        EXPECT_EQ(e.mVictim, f.victim);
        EXPECT_EQ(e.mCrime, f.crime);
        EXPECT_EQ(e.mHushMoney, f.hushMoney);
        EXPECT_EQ(e.mSuccess, f.success);
        EXPECT_EQ(e.mLocation, f.location);
        EXPECT_EQ(e.mTurnNum, vrk::ge::Mgr::getPhaseMgr()->getCurrentRound());
    }
    // Mostly asks whether a die was drawn: the roll leaves its value under its key, so a missing
    // key means that no roll took place.
    static bool has(const Order& o, const std::string& key) { return o.mParams->containsKey(Value(key)); }
    // Records are appended, so the newest is the last; an empty history gives null.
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
    // Holds what placeExec() made, including executives whose pointer the caller dropped.
    std::vector<std::shared_ptr<Executive>> execs;
};

// ---- The crime roll ----------------------------------------------------------------------------------

TEST_F(CriminalOrdersTest, TheMarginFallsIntoOneOfEightBands) {
    // The margin is the base chance less the die. The cases sit on the edges of the bands: 51
    // gives 3 and 50 gives 2, 11 gives 1 and 10 gives 0, 0 is still a success and -1 a failure, -9
    // and -10 part -1 from -2, -29 and -30 part -2 from -3, and -49 and -50 part -3 from -4.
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
        // Clears what the previous case left. Results of 3 and -2 store 50 and -30 for the next
        // crime against the same seat, which would shift the margin of the case that follows.
        alf->setNextCrimeMod(1, 0);
        auto o = order(Order::SABOTAGE, *boss, rival, {{"pct", c.pct}});
        EXPECT_EQ(CriminalOrders::evaluateCriminalAction(c.base, *o, *boss, 1), c.result);
        EXPECT_EQ(o->mParams->getIntWithKey(Value("pct")), c.pct);  // the stored die is used
        EXPECT_EQ(alf->getNextCrimeMod(1), c.result == 3 ? 50 : c.result == -2 ? -30 : 0);
        EXPECT_EQ(state->getCriminalMod(), 0);
    }
}

TEST_F(CriminalOrdersTest, ModifiersOfTheExecutiveAndOfThePreviousCrime) {
    // A SHADY executive of level 4 adds 20; the same level without the trait adds nothing.
    boss->setLevel(4);
    // 40 - 50 is a margin of -10, the first one that means caught. It leaves -30 for seat 1, which
    // is cleared so that the next roll differs by the trait alone: 40 + 20 - 50 = 10, a success.
    auto plain = order(Order::SABOTAGE, *boss, rival, {{"pct", 50}});
    EXPECT_EQ(CriminalOrders::evaluateCriminalAction(40, *plain, *boss, 1), CriminalOrders::CAUGHT);
    EXPECT_EQ(alf->getNextCrimeMod(1), -30);
    alf->setNextCrimeMod(1, 0);
    boss->addTrait(TC::SHADY);
    auto shady = order(Order::SABOTAGE, *boss, rival, {{"pct", 50}});
    EXPECT_EQ(CriminalOrders::evaluateCriminalAction(40, *shady, *boss, 1), CriminalOrders::SUCCESS);
    EXPECT_EQ(state->getCriminalMod(), 20);

    // A brilliant success against seat 2 helps the next crime against seat 2 only, once.
    alf->setNextCrimeMod(1, 7);
    // 40 + 20 - 1 = 59. The 7 stored for seat 1 is neither added nor used up, because this crime
    // is against seat 2.
    auto brilliant = order(Order::SABOTAGE, *boss, rival, {{"pct", 1}});
    EXPECT_EQ(CriminalOrders::evaluateCriminalAction(40, *brilliant, *boss, 2), CriminalOrders::BRILLIANT_SUCCESS);
    EXPECT_EQ(alf->getNextCrimeMod(2), 50);
    EXPECT_EQ(alf->getNextCrimeMod(1), 7);
    auto helped = order(Order::SABOTAGE, *boss, rival, {{"pct", 80}});
    EXPECT_EQ(CriminalOrders::evaluateCriminalAction(20, *helped, *boss, 2), CriminalOrders::SUCCESS);  // 20+50+20-80
    // The modifier in the state is the sum of what was added to the base, 50 from the earlier
    // crime and 20 from the executive, without the die.
    EXPECT_EQ(state->getCriminalMod(), 70);
    EXPECT_EQ(alf->getNextCrimeMod(2), 0);

    // A startup has no slot: nothing read, nothing written, the executive's modifier kept.
    alf->setNextCrimeMod(5, 50);
    // 0 + 20 - 100 = -80, deep in the lowest band. The loop below shows that the values stored for
    // seats 1 and 5 are still there and that no other seat got one.
    auto startup = order(Order::SABOTAGE, *boss, rival, {{"pct", 100}});
    EXPECT_EQ(CriminalOrders::evaluateCriminalAction(0, *startup, *boss, Corporation::STARTUP), CriminalOrders::DOOMED);
    EXPECT_EQ(state->getCriminalMod(), 20);
    for (int32_t s = 0; s < 6; ++s) EXPECT_EQ(alf->getNextCrimeMod(s), s == 1 ? 7 : s == 5 ? 50 : 0) << s;
}

TEST_F(CriminalOrdersTest, ACoOptedExecutiveFailsCleanlyButStillDrawsTheDie) {
    boss->setCoOptedTo(1);
    alf->setNextCrimeMod(1, 50);
    // No "pct" is given, so this roll has to draw. A base of 200 would win with any die, which
    // leaves the executive's master, seat 1, as the reason for the failure. The modifier stored
    // for that seat is used up all the same.
    auto o = order(Order::SABOTAGE, *boss, rival, {});
    EXPECT_EQ(CriminalOrders::evaluateCriminalAction(200, *o, *boss, 1), CriminalOrders::CLEAN_FAILURE);
    ASSERT_TRUE(has(*o, "pct"));
    const int32_t drawn = o->mParams->getIntWithKey(Value("pct"));
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, 100);
    EXPECT_EQ(alf->getNextCrimeMod(1), 0);
    // The die stays: a replay of the order draws nothing.
    EXPECT_EQ(CriminalOrders::evaluateCriminalAction(200, *o, *boss, 1), CriminalOrders::CLEAN_FAILURE);
    // The same die and a parameter count of one show that the second call read the stored value
    // and added nothing.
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
    // At level 3 CONNECTED takes 9 percent off and FRUGAL 6. With both the larger discount counts
    // alone: 910 and not 855. The mafia's doubling applies to the price after the discount.
    for (const Case& c : cases) {
        auto e = makeExec(3, c.traits);
        mafia(false);
        EXPECT_EQ(CriminalOrders::modifyCost(1000, e.get()), c.price);
        mafia(true);
        EXPECT_EQ(CriminalOrders::modifyCost(1000, e.get()), 2 * c.price);
    }
    // Without an executive there is no discount, but the mafia still doubles the price.
    EXPECT_EQ(CriminalOrders::modifyCost(1000, nullptr), 2000);
    mafia(false);
    EXPECT_EQ(CriminalOrders::whodunit(1, 2, 3), 2);
}

// ---- The crime frame --------------------------------------------------------------------------------

// A rolling kind of its own: paid in cash, base chance 60, its effect marks the target.
int32_t probeEffects = 0;
// The hooks capture nothing, which lets the kind be a constant; the effect therefore counts in a
// variable at namespace scope. The two amounts of hush money differ, so a test can tell the
// department's share from that of the evidence.
constexpr CriminalOrders::CrimeKind PROBE{
    .pays = CriminalOrders::CrimeKind::Pays::CASH,
    .deptHushMoney = 50,
    .evidenceHushMoney = 40,
    .baseChance = [](const CriminalOrders::Crime&) { return 60; },
    .effect = [](CriminalOrders::Crime&) { ++probeEffects; },
};

// Runs resolveCrime() with the probe kind, so that the common steps of a crime are checked apart
// from the chances and effects of real ones.
class CrimeFrameTest : public CriminalOrdersTest {
protected:
    // The counter lies outside the fixture and would otherwise carry its value from one test, or
    // one case of a loop, into the next.
    void SetUp() override {
        CriminalOrdersTest::SetUp();
        probeEffects = 0;
    }
    // A complete order with 500 in cash, from ALF's first security department against BET's
    // product department. The caller adds a die through the argument, or leaves it out to see
    // whether one is drawn.
    std::shared_ptr<Order> sabotage(std::initializer_list<std::pair<const char*, int32_t>> more = {}) {
        auto o = order(Order::SABOTAGE, *boss, rival,
                       {{"deptId", dept(own, 0)->getID()}, {"cashAmount", 500}, {"targetDeptId", dept(rival, 1)->getID()}});
        for (const auto& [key, value] : more) o->mParams->addWithKey(Value(key), value);
        return o;
    }
};

TEST_F(CrimeFrameTest, ACrimePaysRollsTakesEffectFilesItsEvidenceAndIsRecorded) {
    // 60 - 9 = 51, just enough for a brilliant success, which also leaves 50 for the next crime
    // against seat 1.
    auto o = sabotage({{"pct", 9}});
    EXPECT_TRUE(CriminalOrders::resolveCrime(o, true, PROBE));
    EXPECT_EQ(probeEffects, 1);
    EXPECT_EQ(alf->getCash(), 19500);
    EXPECT_TRUE(dept(own, 0)->mUsed);
    ASSERT_EQ(dept(own, 0)->mEvidence.size(), 1u);
    expectEvidence(*dept(own, 0)->mEvidence[0], {0, 1, Order::SABOTAGE, 40, true, rival->getID()});
    // 50 for the use of the department and 40 for the filed record.
    EXPECT_EQ(dept(own, 0)->mHushMoney, 90);
    EXPECT_EQ(alf->getNextCrimeMod(1), 50);

    auto h = o->getHistoryObject();
    ASSERT_NE(h, nullptr);
    // Both histories hold the same object as the order, not copies of it.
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
    // The lockdown makes the crime fail after its preconditions have held: it is paid for, uses
    // its department and files evidence of a failure, and the call still answers true. The target
    // learns nothing, as its history stays empty.
    rival->setLockdown(true);
    state->setCriminalMod(77);  // left by some earlier roll
    auto o = sabotage();
    EXPECT_TRUE(CriminalOrders::resolveCrime(o, true, PROBE));
    EXPECT_FALSE(has(*o, "pct"));
    EXPECT_EQ(probeEffects, 0);
    EXPECT_EQ(alf->getCash(), 19500);
    EXPECT_TRUE(dept(own, 0)->mUsed);
    ASSERT_EQ(dept(own, 0)->mEvidence.size(), 1u);
    EXPECT_FALSE(dept(own, 0)->mEvidence[0]->mSuccess);
    EXPECT_EQ(o->getHistoryObject()->mSuccess, -1);
    EXPECT_EQ(o->getHistoryObject()->mValue, 77);  // what the last roll left
    EXPECT_EQ(boss->getHistory()->getSize(), 1);
    EXPECT_EQ(rival->getHistory()->getSize(), 0);
}

// The recorded value comes from the game state and not from the order, so a crime without a roll
// repeats what an earlier roll put there. The cases reach that point in different ways, through a
// lockdown or through a refusal.
TEST_F(CrimeFrameTest, ACrimeThatDoesNotRollRecordsWhatTheLastRollLeft) {
    struct Case {
        const char* name;
        int32_t kind;
        std::function<void()> arrange;
    } cases[] = {
        {"a sabotage of a locked-down company", Order::SABOTAGE, [this] { rival->setLockdown(true); }},
        {"a sabotage by a used department", Order::SABOTAGE, [this] { dept(own, 0)->mUsed = true; }},
        {"a firebomb without the cash", Order::FIREBOMB, [this] { alf->setCash(-100000); }},
        {"a bribe of nobody", Order::BRIBE_EXEC, [] {}},
    };
    // The cases are made before the loop, but their functions capture the fixture and read its
    // members when called. They thus arrange the world that the SetUp() of this pass has made.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // A SHADY executive of level 4 rolls first, with the second department: 20 is left.
        boss->setLevel(4);
        boss->addTrait(TC::SHADY);
        // The first crime uses slot 1, which leaves slot 0 unused for the order under test.
        EXPECT_TRUE(Order::testAndExecuteOrder(
            order(Order::SABOTAGE, *boss, rival,
                  {{"deptId", dept(own, 1)->getID()}, {"cashAmount", 500}, {"targetDeptId", dept(rival, 1)->getID()},
                   {"pct", 50}}),
            true));
        EXPECT_EQ(newest(boss->getHistory())->mValue, 20);
        c.arrange();
        auto o = order(c.kind, *boss, rival,
                       {{"deptId", dept(own, 0)->getID()}, {"cashAmount", 500}, {"targetDeptId", dept(rival, 1)->getID()},
                        {"targetExecId", -1}, {"pct", 1}});
        // The answer is not compared, because it differs between the cases: a shielded target
        // gives true and a used department false. The history object shows the common outcome.
        Order::testAndExecuteOrder(o, true);
        ASSERT_NE(o->getHistoryObject(), nullptr);
        EXPECT_EQ(o->getHistoryObject()->mSuccess, CriminalOrders::CLEAN_FAILURE);
        EXPECT_EQ(o->getHistoryObject()->mValue, 20);
    }
}

// The last roll is the game's, not the program's: a machine that rolled in an earlier game
// records what a machine new to the program records.
TEST_F(CrimeFrameTest, ANewGameRecordsNoRollOfAnEarlierGame) {
    boss->setLevel(4);
    boss->addTrait(TC::SHADY);
    auto earlier = order(Order::SABOTAGE, *boss, rival, {{"pct", 50}});
    CriminalOrders::evaluateCriminalAction(40, *earlier, *boss, 1);
    ASSERT_EQ(state->getCriminalMod(), 20);
    // The modifier is part of the game state that gameInit() sets up, so machines with different
    // pasts start a new game with the same value.
    state->gameInit();  // as a new game is made on every machine
    EXPECT_EQ(state->getCriminalMod(), 0);
}

// A refused crime takes no cash, uses no department, files nothing and stores no modifier; a
// single record of failure goes to the executive's history and none to the target's.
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
        // Read after the case has been arranged, since some cases change these very values.
        const bool used = dept(own, 0)->mUsed;
        const int32_t cash = alf->getCash();
        // A die of 1 would give 60 - 1 = 59, a brilliant success with 50 stored for seat 1. The
        // zero checked below proves that the roll had no say.
        auto o = sabotage({{"pct", 1}});
        EXPECT_FALSE(CriminalOrders::resolveCrime(o, true, PROBE));
        EXPECT_EQ(alf->getCash(), cash);
        EXPECT_EQ(dept(own, 0)->mUsed, used);
        EXPECT_TRUE(dept(own, 0)->mEvidence.empty());
        EXPECT_EQ(alf->getNextCrimeMod(1), 0);
        EXPECT_EQ(boss->getHistory()->getSize(), 1);
        EXPECT_EQ(newest(boss->getHistory())->mSuccess, -1);
        EXPECT_EQ(rival->getHistory()->getSize(), 0);
        // One case hands the department to the rival; it goes back to its company before the world
        // is taken down.
        dept(own, 0)->mCompany = own;
    }
    // A test pass answers and leaves the record of a crime not attempted on the resume only.
    TearDown();
    SetUp();
    auto o = sabotage({{"pct", 1}});
    // With false the checks are made and answered, but nothing is carried out. The record still
    // says failure, because the crime did not take place.
    EXPECT_TRUE(CriminalOrders::resolveCrime(o, false, PROBE));
    EXPECT_EQ(probeEffects, 0);
    EXPECT_EQ(alf->getCash(), 20000);
    EXPECT_FALSE(dept(own, 0)->mUsed);
    EXPECT_TRUE(dept(own, 0)->mEvidence.empty());
    EXPECT_EQ(boss->getHistory()->getSize(), 1);
    EXPECT_EQ(newest(boss->getHistory())->mSuccess, -1);
    EXPECT_EQ(o->getHistoryObject(), newest(boss->getHistory()));
    EXPECT_EQ(rival->getHistory()->getSize(), 0);
}

// ---- Evidence and scandal -----------------------------------------------------------------------------

class ScandalTest : public CriminalOrdersTest {
protected:
    // Evidence of a crime by ALF against BET.
    static std::shared_ptr<Evidence> crime(int32_t hushMoney, int8_t perpetrator = 0) {
        // Has no location or turn and is visible to nobody; tests that need a witness add one.
        auto e = std::make_shared<Evidence>();
        e->mPerpetrator = perpetrator;
        e->mVictim = 1;
        e->mCrime = static_cast<int8_t>(Order::SABOTAGE);
        e->mHushMoney = hushMoney;
        return e;
    }
    // Collects the percentages of the scandal headlines in order and skips other kinds, so one
    // comparison checks both how many scandals there were and how deep each went.
    std::vector<int32_t> scandalFalls() {
        std::vector<int32_t> falls;
        for (const auto& h : headlines->take())
            if (h->mEventId == Headline::SCANDAL) falls.push_back(h->mStockPct);
        return falls;
    }
};

TEST_F(ScandalTest, WhatEachResultDoesWithTheEvidence) {
    // The result decides what becomes of the new record of 50. With 3 and -2 it is filed. With -3
    // it becomes a scandal at once, a fall of 50 / 10 = 5. With -4 the department's older records
    // follow in a second scandal: 50 + 100 + 300 = 450, a fall of 45. Without older records there
    // is no second one.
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
    // A department that has just been emptied keeps its total of hush money: losing its records
    // does not lower it, and a new record raises it by 50 only when it is filed.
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
        // The older records add up to 1000, a fall of 100, which brings the jail dice into play.
        // Their keys start at 300 here, so they cannot collide with dice of another scandal in the
        // same order.
        if (c.jailKey) {
            EXPECT_TRUE(has(*o, c.jailKey));
        }
    }
}

TEST_F(ScandalTest, TheStockFallsByTheHushMoneyAndCharmCushionsIt) {
    // The fall is a tenth of the hush money times the scandal percentage: 1000 gives 100, halved
    // to 50 by one charming executive and to 25 by two. It is a percentage of the price, so 25
    // takes 20 down to 15. A fall of 500 is reported in full, but the price stops at 5.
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
        // Both companies and their executives are made in each case, and just the trait varies;
        // the price then depends on charm and not on the size of the corporation.
        for (int32_t i = 0; i < 2; ++i) {
            Company* more = join(*alf, {CC::PRODUCT}, own);
            placeExec(more, 1, i < c.charming ? std::initializer_list<int32_t>{TC::CHARMING} : std::initializer_list<int32_t>{},
                      i ? "Bo" : "Al");
        }
        auto o = order(Order::LEAK_EVIDENCE, *rivalBoss, nullptr, {});
        // With key base 0 the dice are numbered from 0, one for each of ALF's three executives.
        // They matter in the case whose fall passes 100; in the others the jail step is not
        // reached.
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

// The traits and dice are set so that two executives fall just inside their limits and one just
// outside.
TEST_F(ScandalTest, AFallOf100SendsExecutivesToJailAndReplacesAJailedChief) {
    // ALF's chief at the headquarters and two more executives below it.
    boss->addTrait(TC::SHADY);
    boss->addTrait(TC::CONNECTED);
    boss->mLastName = "Chief";
    Company* second = join(*alf, {CC::PRODUCT}, own);
    Company* third = join(*alf, {CC::PRODUCT}, own);
    // Has the same two traits as the chief and so the same limit of 55, but a die of 56. The
    // higher level makes this executive the heir.
    auto clean = placeExec(second, 4, {TC::SHADY, TC::CONNECTED}, "Clean");
    auto crook = placeExec(third, 2, {}, "Crook");

    auto o = order(Order::LEAK_EVIDENCE, *rivalBoss, nullptr, {});
    // Key base 2: the dice of the three executives are 200, 201 and 202.
    o->mParams->addWithKey(Value("scExec200"), 55);  // 30 + 25: jailed
    o->mParams->addWithKey(Value("scExec201"), 56);  // free
    o->mParams->addWithKey(Value("scExec202"), 20);  // 20: jailed
    o->mParams->addWithKey(Value("jail200"), 3);
    // 1000 at full effect is a fall of 100, the point from which executives are at risk. The price
    // ends at its lower bound of 5 and not at zero.
    CriminalOrders::scandal(*crime(1000), *o, 2);

    EXPECT_EQ(alf->getStockPrice(), 5);
    // The stored die of 3 gives 11 rounds, eight more than the die. The second sentence is drawn,
    // and its range of 9 to 13 fits a die from 1 to 5.
    EXPECT_EQ(boss->getInactiveFor(), 11);
    EXPECT_GE(crook->getInactiveFor(), 9);
    EXPECT_LE(crook->getInactiveFor(), 13);
    // A sentence is drawn just for those who are jailed, under the same number as the die that
    // convicted them.
    EXPECT_TRUE(has(*o, "jail202"));
    EXPECT_FALSE(has(*o, "jail201"));
    for (const auto& e : {boss, crook}) {
        EXPECT_EQ(e->getCoOptedTo(), 0);
        EXPECT_EQ(e->getCompany(), nullptr);
    }
    // The jailed ones are marked as co-opted by their own corporation, seat 0, and lose their
    // company; -1 shows that nothing of the kind happened to the free one.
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
    // Each name is followed by a separator, the last one too, unlike the list of charming
    // executives in the same headline.
    EXPECT_EQ(scandals[0]->mArrested, std::optional<std::string>("Chief, Crook, "));
    EXPECT_EQ(scandals[0]->mExecId, boss->getID());
}

// The perpetrator is checked before anything else happens: the call logs a message and returns
// without a die, a headline or a fall in price.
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
    // The last argument keys the dice and no company is given. Traits that are not flaws are
    // passed over in the loop, because the investigation makes no promise about them.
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
        // The first record is marked as seen before it is filed, the second is left hidden, and
        // the trait added last is the flaw; untouched() and the tests find it again at the back of
        // the list.
        ScandalTest::SetUp();
        seen = crime(300, 1);
        seen->setVisibleTo(0);
        hidden = crime(200, 1);
        dept(rival, 0)->addEvidence(seen);
        dept(rival, 0)->addEvidence(hidden);
        rivalBoss->addTrait(TC::NAUGHTY);
        rivalBoss->getTraits().back()->setVisibleTo(0, true);
    }
    // A leak is aimed at a corporation, so the order has no target company and names the seat as a
    // parameter.
    std::shared_ptr<Order> leak(int32_t targetCorp, int32_t slot = 0) {
        return order(Order::LEAK_EVIDENCE, *boss, nullptr, {{"targetCorp", targetCorp}, {"deptId", dept(own, slot)->getID()}});
    }
    // Covers what a leak would change in one answer: both records still there, the flaw not
    // leaked, BET's price at 20 and ALF's department unused.
    bool untouched() const {
        return dept(rival, 0)->mEvidence.size() == 2 && !rivalBoss->getTraits().back()->isLeaked() &&
               bet->getStockPrice() == 20 && !dept(own, 0)->mUsed;
    }

    std::shared_ptr<Evidence> seen;
    std::shared_ptr<Evidence> hidden;
};

// The record of 300 and the flaw of 100 make one scandal of 400, a fall of 40 percent, which takes
// BET from 20 to 12. The hidden record is no part of it and stays in the department.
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
    // BET's company gets no record, since the order names no target company.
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
    // The seats outside the table must be refused before they are used as an index; such a leak
    // still leaves a failure in the executive's history.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        dept(own, 0)->mUsed = c.deptUsed;
        auto o = leak(c.targetCorp);
        EXPECT_FALSE(Order::testAndExecuteOrder(o, true));
        // untouched() requires an unused department, so the mark set for the case is taken off
        // before the check.
        dept(own, 0)->mUsed = false;
        EXPECT_TRUE(untouched());
        EXPECT_TRUE(headlines->take().empty());
        EXPECT_EQ(newest(boss->getHistory())->mSuccess, -1);
    }
    auto o = leak(1);
    EXPECT_TRUE(Order::testOrder(o));
    EXPECT_TRUE(untouched());
    EXPECT_EQ(boss->getHistory()->getSize(), 2);  // the last failed leak's and the test's
}

// ---- Security orders ------------------------------------------------------------------------------------

class SecurityOrdersTest : public CriminalOrdersTest {
protected:
    // A security order takes nothing but its department: forces, guards and lockdowns share this
    // form, and the id tells them apart.
    std::shared_ptr<Order> guard(int32_t id, Company* target, int32_t slot = 0) {
        return order(id, *boss, target, {{"deptId", dept(own, slot)->getID()}});
    }
    // The purging department and the purged one are separate parameters, which allows a test to
    // name the same one twice.
    std::shared_ptr<Order> purgeOf(Company* target, int32_t targetSlot, int32_t slot = 0) {
        return order(Order::PURGE, *boss, target,
                     {{"deptId", dept(own, slot)->getID()}, {"targetDeptId", dept(target, targetSlot)->getID()}});
    }
};

// At level 2 CONNECTED takes 6 percent off, which makes 500 into 470; the mafia doubles that to
// 940. The world is kept between the two passes, so the second force comes on top of the first,
// and the same department can order both because a force does not use it up.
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

    // Two teams of guards make a defence of 100 for the executive, 50 each. They cost the same as
    // a force, which the sum of all four payments below confirms.
    for (int32_t i = 0; i < 2; ++i) EXPECT_TRUE(Order::testAndExecuteOrder(guard(Order::BODYGUARDS, own), true));
    EXPECT_EQ(own->getExecDefense(), 100);
    EXPECT_EQ(own->getNumBodyguards(), 2);
    EXPECT_EQ(alf->getCash(), 20000 - 470 - 940 - 2 * 470);
}

// A test of a security order records a success of 0 in both histories, unlike the test pass of a
// crime, which records a failure with the executive alone.
TEST_F(SecurityOrdersTest, ATestOfASecurityOrderChangesNothingButTheRecords) {
    const int32_t cash = alf->getCash();
    auto o = guard(Order::SECURITY_FORCE, own);
    EXPECT_TRUE(Order::testOrder(o));
    EXPECT_EQ(alf->getCash(), cash);
    EXPECT_EQ(own->getNumSecForces(), 0);
    const auto h = o->getHistoryObject();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->mSuccess, 0);
    EXPECT_EQ(newest(own->getHistory()), h);
    EXPECT_EQ(newest(boss->getHistory()), h);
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
        // The cash is set for every case; the cases that are not about money have plenty, so that
        // the refusal comes from the target or the department.
        alf->setCash(c.cash);
        Company* target = c.rivalTarget ? rival : own;
        auto o = guard(c.id, target, c.slot);
        EXPECT_FALSE(Order::testAndExecuteOrder(o, true));
        EXPECT_EQ(alf->getCash(), c.cash);
        EXPECT_EQ(bet->getCash(), 20000);
        // An unused security department counts 30 towards its company's defence, hence 60 for ALF
        // with two and 30 for BET with one. Any force added by mistake would raise one of these.
        EXPECT_EQ(own->getDefensePct(), 60);  // two unused security departments
        EXPECT_EQ(rival->getDefensePct(), 30);
        EXPECT_EQ(own->getExecDefense() + rival->getExecDefense(), 0);
        EXPECT_FALSE(dept(own, c.slot)->mUsed);
        EXPECT_FALSE(dept(own, c.slot)->mLockdown);
        EXPECT_EQ(o->getHistoryObject()->mSuccess, -1);
        EXPECT_EQ(newest(boss->getHistory()), o->getHistoryObject());
        // The refusal is recorded with the target company too, even when that is the rival's.
        EXPECT_EQ(newest(target->getHistory()), o->getHistoryObject());
    }
}

// A cost of -1 in the record marks an order without a price. The lockdown is set on the department
// and not on the company, together with the id of the company it protects.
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
    // 50 rises by a quarter to 62.5 and is kept as 62. 90 would pass 112 and is held at 100.
    for (int32_t price : {50, 90}) {
        SCOPED_TRACE(price);
        TearDown();
        SetUp();
        own->addDept(CC::HR);  // five departments, four after the purge
        // This record lies in the department that is purged and goes with it, so the single record
        // found afterwards must be the purge's own, in slot 0.
        dept(own, 1)->addEvidence(std::make_shared<Evidence>());
        alf->setStockPrice(price);
        auto o = purgeOf(own, 1);
        EXPECT_TRUE(Order::testAndExecuteOrder(o, true));
        EXPECT_EQ(alf->getStockPrice(), price == 50 ? 62 : 100);
        EXPECT_EQ(alf->getNumDepts(), 4);
        EXPECT_EQ(own->getNumDepts(CC::SECURITY), 1);
        EXPECT_EQ(alf->getCash(), 10000);
        EXPECT_TRUE(dept(own, 0)->mUsed);
        // 250 for the use of the department and 250 for its record. The record names ALF as both
        // perpetrator and victim, as the purge strikes its own corporation.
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
    // The target has to be a security department of the attacker's own company and another one
    // than that which does the purging. The six departments are ALF's four and BET's two, so a
    // purge on either side would be noticed.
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

// ---- Attacks on companies and executives ------------------------------------------------------------

class AttackTest : public CriminalOrdersTest {
protected:
    using Params = std::initializer_list<std::pair<const char*, int32_t>>;

    // An attack of ALF's executive from its first security department, its die set when pct
    // is given.
    std::shared_ptr<Order> attack(int32_t id, const Company* target, Params params, std::optional<int32_t> pct = {}) {
        // The die is left out when none is given, so that orders which do not roll carry no stray
        // parameter.
        auto o = order(id, *boss, target, {{"deptId", dept(own, 0)->getID()}});
        for (const auto& [key, value] : params) o->mParams->addWithKey(Value(key), value);
        if (pct) o->mParams->addWithKey(Value("pct"), *pct);
        return o;
    }
    // Resolves the order as the round does: the result it recorded.
    static int32_t resolve(const std::shared_ptr<Order>& o, bool holds = true) {
        // The value -99 lies outside the results from -4 to 3, so an order without a record cannot
        // pass for one that failed.
        EXPECT_EQ(Order::testAndExecuteOrder(o, true), holds);
        const auto h = o->getHistoryObject();
        return h ? h->mSuccess : -99;
    }
    // BET's security department is busy: its company's defence is 0.
    void busyRivalSecurity() { dept(rival, 0)->mUsed = true; }
    // A second executive of BET, running a branch below its headquarters.
    std::shared_ptr<Executive> branchExec(int32_t level = 1) { return placeExec(join(*bet, {CC::PRODUCT}, rival), level); }
    std::vector<int32_t> headlineKinds() {
        std::vector<int32_t> kinds;
        for (const auto& h : headlines->take()) kinds.push_back(h->mEventId);
        return kinds;
    }
    // Returns null when there is no headline, so callers must check before reading it. With
    // several it reports the failure and gives back the first.
    std::shared_ptr<Headline> onlyHeadline() {
        auto seen = headlines->take();
        EXPECT_EQ(seen.size(), 1u);
        return seen.empty() ? nullptr : seen[0];
    }
};

// The chance itself cannot be read, so it is found from outside: two neighbouring dice that land
// on either side of a band's edge fit just one base chance.
TEST_F(AttackTest, BaseChancesOfTheRollingAttacks) {
    using Make = std::function<std::shared_ptr<Order>(int32_t pct)>;
    struct Case {
        const char* name;
        int32_t chance;
        Make make;
    };
    // Read once from the first world and used by orders made in later ones, so SetUp() has to give
    // BET's executive the same id each time. A change there that makes more objects in one pass
    // than in another would aim these orders at the wrong object.
    const int32_t target = rivalBoss->getID();
    // Makes flaws that ALF knows of; the blackmail case adds one more without this step to show
    // that an unknown flaw does not raise the chance.
    auto flaws = [this](std::initializer_list<int32_t> known) {
        for (int32_t f : known) {
            rivalBoss->addTrait(f);
            rivalBoss->getTraits().back()->setVisibleTo(0, true);
        }
    };
    // Pairs of cases isolate one influence: being seen adds 20 to a theft, and an infiltrated
    // company adds 20 to a firebomb. Each function both arranges the world and builds the order,
    // so it must run after SetUp(). In the second case the defence is 30 and two forces of 25, 80
    // in all, which pushes the chance below zero.
    const Case cases[] = {
        {"sabotage, 500 cash, defence 0, unseen", 85,
         [&](int32_t pct) {
             busyRivalSecurity();
             return attack(Order::SABOTAGE, rival, {{"cashAmount", 500}, {"targetDeptId", dept(rival, 1)->getID()}}, pct);
         }},
        {"sabotage, 0 cash, defence 30 + two forces", -5,
         [&](int32_t pct) {
             rival->addSecForce();
             rival->addSecForce();
             return attack(Order::SABOTAGE, rival, {{"cashAmount", 0}, {"targetDeptId", dept(rival, 1)->getID()}}, pct);
         }},
        {"theft, 400 cash, defence 30, seen", 44,
         [&](int32_t pct) {
             rival->setVisibleTo(0);
             return attack(Order::THEFT, rival, {{"targetDeptId", dept(rival, 1)->getID()}, {"cashAmount", 400}}, pct);
         }},
        {"theft, unseen", 24,
         [&](int32_t pct) {
             return attack(Order::THEFT, rival, {{"targetDeptId", dept(rival, 1)->getID()}, {"cashAmount", 400}}, pct);
         }},
        {"firebomb, 500 cash, defence 30, unseen", 30,
         [&](int32_t pct) { return attack(Order::FIREBOMB, rival, {{"cashAmount", 500}}, pct); }},
        {"firebomb of an infiltrated company", 50,
         [&](int32_t pct) {
             rival->setInfilComp(0);
             return attack(Order::FIREBOMB, rival, {{"cashAmount", 500}}, pct);
         }},
        {"company infiltration, 700 cash, defence 0", 80,
         [&](int32_t pct) {
             busyRivalSecurity();
             return attack(Order::INFILTRATE_COMP, rival, {{"cashAmount", 700}}, pct);
         }},
        {"bribe of a greedy executive, 1500 cash, one guard team", 35,
         [&](int32_t pct) {
             rivalBoss->addTrait(TC::GREEDY);
             rival->addBodyguards();
             return attack(Order::BRIBE_EXEC, rival, {{"cashAmount", 1500}, {"targetExecId", target}}, pct);
         }},
        {"blackmail with two known flaws, defence 0", 140,
         [&](int32_t pct) {
             busyRivalSecurity();
             flaws({TC::NAUGHTY, TC::FELONIOUS});
             rivalBoss->addTrait(TC::DEBAUCHED);  // unknown to ALF
             return attack(Order::BLACKMAIL, rival, {{"targetExecId", target}}, pct);
         }},
        {"guards of three teams", 100,
         [&](int32_t pct) {
             for (int32_t i = 0; i < 3; ++i) rival->addBodyguards();
             return attack(Order::INFILTRATE_GRD, rival, {}, pct);
         }},
        {"assassination past infiltrated guards, 5000 cash", 120,
         [&](int32_t pct) {
             rival->addBodyguards();
             rival->setInfilGuards(0);
             return attack(Order::ASSASSINATE, rival, {{"cashAmount", 5000}, {"targetExecId", target}}, pct);
         }},
        {"assassination, 4000 cash, one guard team", 10,
         [&](int32_t pct) {
             rival->addBodyguards();
             return attack(Order::ASSASSINATE, rival, {{"cashAmount", 4000}, {"targetExecId", target}}, pct);
         }},
        {"kidnapping, 6000 cash, no guards", 65,
         [&](int32_t pct) {
             return attack(Order::KIDNAP_EXEC, rival, {{"cashAmount", 6000}, {"targetExecId", target}}, pct);
         }},
        {"framing with DEBAUCHED", 60,
         [&](int32_t pct) {
             return attack(Order::FRAME_EXEC, rival, {{"targetExecId", target}, {"flawNum", TC::DEBAUCHED}}, pct);
         }},
        {"framing with FRAUD", 70,
         [&](int32_t pct) {
             return attack(Order::FRAME_EXEC, rival, {{"targetExecId", target}, {"flawNum", TC::FRAUD}}, pct);
         }},
    };
    // The cases called unseen rest on this, since they do nothing to hide the company themselves.
    ASSERT_FALSE(rival->isVisibleTo(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two dice on either side of a band's edge: margins 51 / 50, 0 / -1 or -9 / -10.
        struct Probe {
            int32_t pct;
            int32_t result;
        };
        // Which edge is used depends on where the die stays at 1 or more. For 85 the dice are 34
        // and 35, margins 51 and 50, results 3 and 2. For 24 they are 24 and 25, margins 0 and -1.
        // For -5 they are 4 and 5, margins -9 and -10, results -1 and -2.
        std::pair<Probe, Probe> probes = c.chance - 51 >= 1   ? std::pair{Probe{c.chance - 51, 3}, Probe{c.chance - 50, 2}}
                                         : c.chance >= 1      ? std::pair{Probe{c.chance, 0}, Probe{c.chance + 1, -1}}
                                                              : std::pair{Probe{c.chance + 9, -1}, Probe{c.chance + 10, -2}};
        for (const Probe& p : {probes.first, probes.second}) {
            // Each die needs a world of its own, because the first one already pays, uses the
            // department and may store a modifier.
            TearDown();
            SetUp();
            EXPECT_EQ(resolve(c.make(p.pct)), p.result) << "die " << p.pct;
        }
    }
}

TEST_F(AttackTest, ASabotageIdlesItsDepartmentForTwoRoundsWhenItSucceeds) {
    for (int32_t pct : {1, 100}) {
        SCOPED_TRACE(pct);
        TearDown();
        SetUp();
        auto o = attack(Order::SABOTAGE, rival, {{"cashAmount", 500}, {"targetDeptId", dept(rival, 1)->getID()}}, pct);
        const bool success = resolve(o) >= 0;
        EXPECT_EQ(success, pct == 1);
        EXPECT_EQ(dept(rival, 1)->mInactiveFor, success ? 2 : 0);
        EXPECT_EQ(dept(rival, 0)->mInactiveFor, 0);
        EXPECT_EQ(dept(own, 0)->mHushMoney, success ? 100 : 50);  // +50 used, +50 filed (a -4 files nothing)
        // A failed sabotage can set off a scandal, so the headlines are filtered by kind instead
        // of being counted together.
        const auto seen = headlines->take();
        std::vector<std::shared_ptr<Headline>> sabotaged;
        for (const auto& h : seen)
            if (h->mEventId == Headline::SABOTAGED) sabotaged.push_back(h);
        ASSERT_EQ(sabotaged.size(), success ? 1u : 0u);
        if (!success) continue;
        // Both seats in the headline are BET's; the attacker is not named.
        EXPECT_EQ(sabotaged[0]->mSrcCorpIdx, 1);
        EXPECT_EQ(sabotaged[0]->mDestCorpIdx, 1);
        EXPECT_EQ(sabotaged[0]->mIntParam1, rival->getID());
        EXPECT_EQ(o->getHistoryObject()->mDestDeptType, CC::PRODUCT);
    }
}

TEST_F(AttackTest, AFirebombHitsOneDepartmentForSureAndEachOtherOnACoin) {
    // A coin of 1 hits and 2 spares. The sure target overrides its coin, which the second case
    // shows: its slot 1 has a 2 and is hit all the same. In the first case slot 1 is the only one
    // that suffers.
    struct Case {
        std::vector<int32_t> coins;
        std::vector<int32_t> idle;
    } cases[] = {{{2, 1, 2}, {0, 1, 0}}, {{1, 2, 1}, {1, 1, 1}}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        rival->addDept(CC::MARKETING);
        // The index counts from 1, so 2 means the department in slot 1, whereas the coins are
        // numbered from 0 like the slots.
        auto o = attack(Order::FIREBOMB, rival, {{"cashAmount", 500}, {"targetDeptIdx", 2}}, 1);
        for (int32_t i = 0; i < 3; ++i) o->mParams->addWithKey(Value("coin" + std::to_string(i)), c.coins[i]);
        EXPECT_GE(resolve(o), 0);
        int32_t hits = 0;
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(dept(rival, i)->mInactiveFor, c.idle[static_cast<size_t>(i)]) << i;
            hits += c.idle[static_cast<size_t>(i)];
        }
        const auto h = onlyHeadline();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->mEventId, Headline::FIREBOMBED);
        EXPECT_EQ(h->mIntParam1, rival->getID());
        // Carries the number of departments hit, 1 in the first case and 3 in the second.
        EXPECT_EQ(h->mIntParam2, hits);
        EXPECT_EQ(h->mSrcCorpIdx, 1);
        EXPECT_EQ(h->mDestCorpIdx, 1);
    }

    // A company without departments loses none and draws no department die.
    TearDown();
    SetUp();
    // The crime itself succeeds and makes its headline, with zero departments hit. Drawing an
    // index from an empty range has to be avoided here, hence the check that no die was stored.
    Company* empty = join(*bet, {}, rival);
    auto o = attack(Order::FIREBOMB, empty, {{"cashAmount", 500}}, 1);
    EXPECT_GE(resolve(o), 0);
    EXPECT_FALSE(has(*o, "targetDeptIdx"));
    EXPECT_FALSE(has(*o, "coin0"));
    const auto h = onlyHeadline();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->mIntParam2, 0);
}

TEST_F(AttackTest, ATheftTakesWhatItsDepartmentHolds) {
    // BET's company of every department a theft distinguishes; its security department holds
    // five records, the first one known to ALF.
    struct Case {
        int32_t type;
        std::function<void(Company& target)> check;
    };
    Company* target = nullptr;
    // Each check covers one type of department. Legal points go over completely, 10 + 300 = 310,
    // but hacking points by half, rounded down: 150 of 301, which leaves 151. Of the evidence two
    // more records become known and the one already known does not count. From marketing the thief
    // gets half the cash flow, after paying 500 for the theft.
    const Case cases[] = {
        {CC::RES_AND_DEV, [&](Company&) { EXPECT_EQ(alf->getNumIdeas(), 1); }},
        {CC::LEGAL,
         [&](Company& t) {
             EXPECT_EQ(own->getLegalPts(), 310);
             EXPECT_EQ(t.getLegalPts(), 0);
         }},
        {CC::SECURITY,
         [&](Company& t) {
             const auto& list = t.getDeptAt(2)->mEvidence;
             std::vector<bool> seen;
             for (const auto& e : list) seen.push_back(e->isVisibleTo(0));
             EXPECT_EQ(seen, (std::vector<bool>{true, true, true, false, false}));  // a quota of 2
         }},
        {CC::COMPUTER_CORE,
         [&](Company& t) {
             EXPECT_EQ(alf->getStolenPassword(1), bet->getPassword());
             EXPECT_EQ(own->getHackingPts(), 150);
             EXPECT_EQ(t.getHackingPts(), 151);
         }},
        {CC::MARKETING,
         [&](Company& t) {
             const int32_t half = t.getCashFlow() / 2;
             ASSERT_GT(half, 0);
             EXPECT_EQ(alf->getCash(), 20000 - 500 + half);
             EXPECT_EQ(bet->getCash(), 20000 - half);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TearDown();
        SetUp();
        // Moves BET's password on from its first value, so the stolen number must come from BET
        // and not from a default.
        for (int32_t i = 0; i < 3; ++i) bet->changePassword();
        target = join(*bet, {CC::RES_AND_DEV, CC::LEGAL, CC::SECURITY, CC::COMPUTER_CORE, CC::MARKETING}, rival);
        own->setLegalPts(10);
        target->setLegalPts(300);
        target->setHackingPts(301);
        // Enough product tiles for a positive cash flow; setCashFlow() comes after them because it
        // works the figure out from the company as it stands.
        for (int32_t i = 0; i < 25; ++i) target->incrProductTiles();
        target->setCashFlow();
        for (int32_t i = 0; i < 5; ++i) {
            auto e = std::make_shared<Evidence>();
            if (i == 0) e->setVisibleTo(0);
            target->getDeptAt(2)->addEvidence(e);
        }
        Dept* stolen = nullptr;
        // Finds the department by its type, so the cases do not depend on the order in the list
        // above.
        for (int32_t i = 0; i < target->getNumDepts(); ++i)
            if (target->getDeptAt(i)->mType == c.type) stolen = target->getDeptAt(i);
        auto o = attack(Order::THEFT, target, {{"targetDeptId", stolen->getID()}, {"cashAmount", 500}}, 1);
        EXPECT_GE(resolve(o), 0);
        c.check(*target);
        EXPECT_EQ(o->getHistoryObject()->mDestDeptType, c.type);
        // A theft that succeeds makes no headline.
        EXPECT_TRUE(headlines->take().empty());
    }

    // A company losing money has no cash to steal.
    TearDown();
    SetUp();
    // The changed type alone has no effect on the stored figures; upkeep and then cash flow are
    // worked out again before the theft reads them.
    dept(rival, 1)->mType = CC::MARKETING;
    rival->calcUpkeep();
    rival->setCashFlow();
    ASSERT_LT(rival->getCashFlow(), 0);
    // The theft succeeds and costs its 500, but BET neither loses nor gains: half of a negative
    // flow must not be paid to the victim.
    EXPECT_GE(resolve(attack(Order::THEFT, rival, {{"targetDeptId", dept(rival, 1)->getID()}, {"cashAmount", 500}}, 1)), 0);
    EXPECT_EQ(alf->getCash(), 19500);
    EXPECT_EQ(bet->getCash(), 20000);
}

TEST_F(AttackTest, FromAStartupOnlyResearchCanBeStolen) {
    // The startup belongs to no corporation of the game; its owner is set to the constant that
    // stands for startups, and the records name that as the victim.
    auto startup = makeCompany({CC::LEGAL, CC::RES_AND_DEV});
    startup->setOwner(Corporation::STARTUP);
    startup->setLegalPts(400);
    for (int32_t slot : {0, 1}) {
        SCOPED_TRACE(slot);
        // The first theft used the department, and the second would be refused for that reason
        // alone.
        dept(own, 0)->mUsed = false;
        auto o = attack(Order::THEFT, startup.get(), {{"targetDeptId", dept(startup.get(), slot)->getID()}, {"cashAmount", 500}}, 1);
        EXPECT_EQ(resolve(o), slot == 1 ? 3 : -1);
        EXPECT_EQ(o->getHistoryObject()->mDestPlayer, Corporation::STARTUP);
        // The roll was made and the evidence filed all the same.
        EXPECT_TRUE(has(*o, "pct"));
        // The world is kept between the two thefts, so the records pile up: one after the first,
        // two after the second.
        ASSERT_EQ(dept(own, 0)->mEvidence.size(), static_cast<size_t>(slot + 1));
        EXPECT_EQ(dept(own, 0)->mEvidence.back()->mSuccess, slot == 1);
        EXPECT_EQ(dept(own, 0)->mEvidence.back()->mVictim, Corporation::STARTUP);
    }
    EXPECT_EQ(startup->getLegalPts(), 400);
    EXPECT_EQ(alf->getNumIdeas(), 1);
}

TEST_F(AttackTest, ATheftFromACompanyThatLeftItsCorporationTakesNothing) {
    // The order still holds, so it is paid, rolled and recorded, but the effect finds no
    // corporation to take from. The result is therefore a clean failure despite the die of 1, and
    // the evidence says so.
    rival->setCorp(nullptr);  // shattered or taken earlier in the round
    auto o = attack(Order::THEFT, rival, {{"targetDeptId", dept(rival, 1)->getID()}, {"cashAmount", 500}}, 1);
    EXPECT_EQ(resolve(o), -1);
    EXPECT_EQ(alf->getCash(), 19500);
    EXPECT_EQ(bet->getCash(), 20000);
    ASSERT_EQ(dept(own, 0)->mEvidence.size(), 1u);
    EXPECT_FALSE(dept(own, 0)->mEvidence[0]->mSuccess);
}

TEST_F(AttackTest, CasingIsFreeAndInfiltrationPaysAndBothLeaveTheCompanySeen) {
    boss->addTrait(TC::CONNECTED);  // the price of a case: 250 less 9 %
    auto casing = attack(Order::CASE, rival, {});
    EXPECT_TRUE(Order::testAndExecuteOrder(casing, true));
    EXPECT_TRUE(rival->isVisibleTo(0));
    EXPECT_EQ(alf->getCash(), 20000);
    EXPECT_TRUE(dept(own, 0)->mUsed);
    EXPECT_TRUE(dept(own, 0)->mEvidence.empty());
    const auto h = casing->getHistoryObject();
    // 250 less 9 percent is 227.5, kept as 227. It is a price in the record alone, since the cash
    // has not moved.
    EXPECT_EQ(h->mCost, 227);
    EXPECT_EQ(h->mSuccess, 0);
    EXPECT_EQ(h->mSrcPlayer, 0);
    EXPECT_EQ(h->mDestPlayer, 1);
    EXPECT_EQ(newest(rival->getHistory()), h);
    // A used department cases nothing, and the refusal is recorded on both sides too.
    auto again = attack(Order::CASE, rival, {});
    EXPECT_FALSE(Order::testAndExecuteOrder(again, true));
    EXPECT_EQ(again->getHistoryObject()->mSuccess, -1);
    EXPECT_EQ(newest(rival->getHistory()), again->getHistoryObject());

    // Uses slot 1, as slot 0 was spent on the casing. The amount offered is paid in full, 700,
    // although the executive is CONNECTED.
    auto infiltration = order(Order::INFILTRATE_COMP, *boss, rival,
                              {{"deptId", dept(own, 1)->getID()}, {"cashAmount", 700}, {"pct", 1}});
    EXPECT_GE(resolve(infiltration), 0);
    EXPECT_TRUE(rival->isInfilComp(0));
    EXPECT_FALSE(rival->isInfilComp(2));
    EXPECT_EQ(alf->getCash(), 19300);
    expectEvidence(*dept(own, 1)->mEvidence[0], {0, 1, Order::INFILTRATE_COMP, 25, true, rival->getID()});
    // Just the 25 of the record: this crime adds nothing for the use of the department.
    EXPECT_EQ(dept(own, 1)->mHushMoney, 25);
}

TEST_F(AttackTest, TurnedExecutivesFailEveryCrimeAgainstTheirMaster) {
    for (int32_t id : {Order::BRIBE_EXEC, Order::BLACKMAIL}) {
        SCOPED_TRACE(id);
        TearDown();
        SetUp();
        const bool bribe = id == Order::BRIBE_EXEC;
        // Blackmail works without money, so "cashAmount" is added for the bribe alone. Its record
        // then has a cost of -1.
        auto o = attack(id, rival, {{"targetExecId", rivalBoss->getID()}}, 1);
        if (bribe) o->mParams->addWithKey(Value("cashAmount"), 500);
        EXPECT_GE(resolve(o), 0);
        EXPECT_EQ(rivalBoss->getCoOptedTo(), 0);
        EXPECT_EQ(rivalBoss->isBribed(), bribe);
        EXPECT_EQ(rivalBoss->isBlackmailed(), !bribe);
        EXPECT_EQ(alf->getCash(), bribe ? 19500 : 20000);
        // A bribe that succeeds gives its author 5 points of experience, blackmail none.
        EXPECT_EQ(boss->getExperience(), bribe ? 5 : 0);
        // Blackmail's record names no victim.
        EXPECT_EQ(dept(own, 0)->mEvidence[0]->mVictim, bribe ? 1 : -1);
        EXPECT_EQ(dept(own, 0)->mHushMoney, bribe ? 100 : 100);
        EXPECT_EQ(o->getHistoryObject()->mCost, bribe ? 500 : -1);
        EXPECT_EQ(o->getHistoryObject()->mDestExecID, rivalBoss->getID());

        // The sure sabotage of the turned executive against ALF fails cleanly.
        auto betrayal = order(Order::SABOTAGE, *rivalBoss, own,
                              {{"deptId", dept(rival, 0)->getID()}, {"cashAmount", 500},
                               {"targetDeptId", dept(own, 2)->getID()}, {"pct", 1}});
        EXPECT_EQ(resolve(betrayal), -1);
        EXPECT_EQ(dept(own, 2)->mInactiveFor, 0);
    }
}

TEST_F(AttackTest, AnAssassinatedChiefIsReplaced) {
    auto heir = branchExec(2);
    Company* branch = heir->getCompany();
    // With the hiring in round 2 this gives the headline its three rounds of service.
    vrk::ge::Mgr::getPhaseMgr()->setRound(5);
    rivalBoss->setHireDate(2);
    auto o = attack(Order::ASSASSINATE, rival, {{"cashAmount", 5000}, {"targetExecId", rivalBoss->getID()}}, 1);
    EXPECT_GE(resolve(o), 0);
    EXPECT_EQ(rivalBoss->getCompany(), nullptr);
    // The executive of the branch moves up to the headquarters and leaves the branch without one.
    EXPECT_EQ(rival->getExecutive(), heir.get());
    EXPECT_EQ(branch->getExecutive(), nullptr);
    EXPECT_EQ(alf->getCash(), 15000);
    expectEvidence(*dept(own, 0)->mEvidence[0], {0, 1, Order::ASSASSINATE, 200, true, rival->getID()});
    std::shared_ptr<Headline> dead;
    for (const auto& h : headlines->take())
        if (h->mEventId == Headline::EXEC_DEAD) dead = h;
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->mExecId, rivalBoss->getID());
    EXPECT_EQ(dead->mSrcCorpIdx, 1);
    EXPECT_EQ(dead->mNumTurns, 3);

    // No target: refused at once, without a record.
    auto none = attack(Order::ASSASSINATE, rival, {{"cashAmount", 5000}, {"targetExecId", -1}}, 1);
    // The first attack used the department. It is made free again, so that the refusal comes from
    // the missing target. The order has no history object, which is why resolve() is not used
    // here.
    dept(own, 0)->mUsed = false;
    EXPECT_FALSE(Order::testAndExecuteOrder(none, true));
    EXPECT_EQ(none->getHistoryObject(), nullptr);
    EXPECT_EQ(alf->getCash(), 15000);
}

TEST_F(AttackTest, AKidnappedExecutiveIsCoOptedAndIdle) {
    // Was already idle for three rounds; the kidnapping sets that to zero and marks the executive
    // as kidnapped instead. The post in the company is kept, so no successor is called.
    rivalBoss->setInactiveFor(3);
    auto o = attack(Order::KIDNAP_EXEC, rival, {{"cashAmount", 6000}, {"targetExecId", rivalBoss->getID()}}, 1);
    EXPECT_GE(resolve(o), 0);
    EXPECT_TRUE(rivalBoss->isKidnapped());
    EXPECT_EQ(rivalBoss->getInactiveFor(), 0);
    EXPECT_EQ(rivalBoss->getCoOptedTo(), 0);
    EXPECT_EQ(rival->getExecutive(), rivalBoss.get());
    const auto h = onlyHeadline();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->mEventId, Headline::EXEC_KIDNAPPED);
    EXPECT_EQ(h->mExecId, rivalBoss->getID());
    EXPECT_EQ(h->mSrcCorpIdx, 1);
    // A kidnapped executive is no target any more.
    auto again = order(Order::BRIBE_EXEC, *boss, rival,
                       {{"deptId", dept(own, 1)->getID()}, {"cashAmount", 500}, {"targetExecId", rivalBoss->getID()}});
    // Slot 1 is unused and the cash is there, which leaves the kidnapping as the reason for the
    // refusal.
    EXPECT_FALSE(Order::testAndExecuteOrder(again, true));
}

TEST_F(AttackTest, AFramedExecutivesCorporationSuffersTheScandalOfThePlantedFlaw) {
    struct Case {
        int32_t flaw;
        int32_t fall;
        int32_t price;
    } cases[] = {{TC::FELONIOUS, 30, 14}, {TC::FRAUD, 0, 20}};
    // The planted flaw weighs like a real one: FELONIOUS stands for a fall of 30 percent, from 20
    // to 14. FRAUD weighs nothing, yet its scandal is still announced, with a fall of zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flaw);
        TearDown();
        SetUp();
        auto o = attack(Order::FRAME_EXEC, rival, {{"targetExecId", rivalBoss->getID()}, {"flawNum", c.flaw}}, 1);
        EXPECT_GE(resolve(o), 0);
        EXPECT_EQ(bet->getStockPrice(), c.price);
        EXPECT_EQ(alf->getStockPrice(), 20);
        const auto h = onlyHeadline();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->mEventId, Headline::SCANDAL);
        EXPECT_EQ(h->mSrcCorpIdx, 1);
        EXPECT_EQ(h->mStockPct, c.fall);
        // The framer's own record.
        ASSERT_EQ(dept(own, 0)->mEvidence.size(), 1u);
        expectEvidence(*dept(own, 0)->mEvidence[0], {0, 1, Order::FRAME_EXEC, 50, true, rival->getID()});
        EXPECT_EQ(alf->getCash(), 18000);
        EXPECT_EQ(o->getHistoryObject()->mCost, 2000);
    }
}

TEST_F(AttackTest, AnInvestigationRevealsEveryFlaw) {
    // Four of these five traits count as flaws; the loop passes over the other one, and the count
    // below makes sure that the checks inside did run.
    for (int32_t t : {TC::FRAUD, TC::NAUGHTY, TC::DEBAUCHED, TC::FELONIOUS, TC::GREEDY}) rivalBoss->addTrait(t);
    auto o = attack(Order::INVESTIGATE, rival, {{"targetExecId", rivalBoss->getID()}});
    EXPECT_TRUE(Order::testAndExecuteOrder(o, true));
    int32_t flaws = 0;
    for (const auto& t : rivalBoss->getTraits()) {
        if (!t->isFlaw()) continue;
        ++flaws;
        EXPECT_TRUE(t->isVisibleTo(0)) << t->getTraitNum();
        EXPECT_FALSE(t->isVisibleTo(2)) << t->getTraitNum();
    }
    EXPECT_EQ(flaws, 4);
    EXPECT_EQ(alf->getCash(), 19500);
    EXPECT_TRUE(dept(own, 0)->mUsed);
    const auto h = o->getHistoryObject();
    EXPECT_EQ(h->mCost, 500);
    EXPECT_EQ(h->mSuccess, 0);
    EXPECT_EQ(h->mSrcPlayer, 0);
    EXPECT_EQ(h->mDestExecID, rivalBoss->getID());
    // An investigation is recorded with the target company as well, and it has a fixed price of
    // 500 that needs no "cashAmount".
    EXPECT_EQ(newest(rival->getHistory()), h);
}

TEST_F(AttackTest, AnAttackOnWhatTheTargetCompanyDoesNotHoldIsRefusedAndPaysNothing) {
    using Make = std::function<std::shared_ptr<Order>()>;
    struct Case {
        const char* name;
        Make make;
    };
    // Each function builds the order and, where needed, spoils the world for it. The die of 1 in
    // the rolling crimes would win if a roll were reached, so a missing check shows as a success.
    const Case cases[] = {
        {"sabotage of the attacker's own department",
         [&] { return attack(Order::SABOTAGE, rival, {{"cashAmount", 500}, {"targetDeptId", dept(own, 2)->getID()}}, 1); }},
        {"theft of another company's department",
         [&] {
             Company* other = join(*bet, {CC::RES_AND_DEV}, rival);
             return attack(Order::THEFT, rival, {{"targetDeptId", dept(other, 0)->getID()}, {"cashAmount", 500}}, 1);
         }},
        {"theft naming an executive's id", [&] {
             return attack(Order::THEFT, rival, {{"targetDeptId", rivalBoss->getID()}, {"cashAmount", 500}}, 1);
         }},
        {"bribe of another company's executive",
         [&] {
             return attack(Order::BRIBE_EXEC, rival, {{"cashAmount", 500}, {"targetExecId", branchExec()->getID()}}, 1);
         }},
        {"blackmail of the attacker's own executive",
         [&] { return attack(Order::BLACKMAIL, rival, {{"targetExecId", boss->getID()}}, 1); }},
        {"kidnapping of an executive without company",
         [&] {
             auto loose = branchExec();
             loose->getCompany()->removeExecutive();
             return attack(Order::KIDNAP_EXEC, rival, {{"cashAmount", 6000}, {"targetExecId", loose->getID()}}, 1);
         }},
        {"assassination of another company's executive",
         [&] {
             return attack(Order::ASSASSINATE, rival, {{"cashAmount", 5000}, {"targetExecId", branchExec()->getID()}}, 1);
         }},
        {"framing of another company's executive",
         [&] {
             return attack(Order::FRAME_EXEC, rival, {{"targetExecId", branchExec()->getID()}, {"flawNum", 19}}, 1);
         }},
        {"investigation of another company's executive",
         [&] { return attack(Order::INVESTIGATE, rival, {{"targetExecId", branchExec()->getID()}}); }},
        {"investigation of no executive",
         [&] { return attack(Order::INVESTIGATE, rival, {{"targetExecId", 99999}}); }},
        {"guards where there are none", [&] { return attack(Order::INFILTRATE_GRD, rival, {}, 1); }},
        {"a negative cash amount",
         [&] { return attack(Order::SABOTAGE, rival, {{"cashAmount", -500}, {"targetDeptId", dept(rival, 1)->getID()}}, 1); }},
        {"an infiltration from a rival's department",
         [&] {
             return order(Order::INFILTRATE_COMP, *boss, rival,
                          {{"deptId", dept(rival, 0)->getID()}, {"cashAmount", 700}, {"pct", 1}});
         }},
        // Earlier orders of the round took the attacker's company or corporation.
        {"an attacker who lost his company",
         [&] {
             own->removeExecutive();
             return attack(Order::SABOTAGE, rival, {{"cashAmount", 500}, {"targetDeptId", dept(rival, 1)->getID()}}, 1);
         }},
        {"an attacker who lost his corporation",
         [&] {
             boss->setCorp(nullptr);
             return attack(Order::THEFT, rival, {{"targetDeptId", dept(rival, 1)->getID()}, {"cashAmount", 500}}, 1);
         }},
        {"a target company that is gone",
         [&] {
             auto o = attack(Order::SABOTAGE, rival, {{"cashAmount", 500}, {"targetDeptId", dept(rival, 1)->getID()}}, 1);
             o->mTargetCompId = -1;
             return o;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto o = c.make();
        const auto world = [&] {
            return std::vector<int32_t>{alf->getCash(),  bet->getCash(),         bet->getStockPrice(),
                                        dept(own, 0)->mUsed, dept(rival, 0)->mUsed, dept(rival, 1)->mInactiveFor,
                                        rivalBoss->getCoOptedTo(), boss->getExperience()};
        };
        // Taken after the order is made, because some cases remove an executive or add a company
        // while making it.
        const auto before = world();
        // The order is refused twice, first as a test and then when it is carried out; the world
        // must be the same after both. This is also why an investigation leaves two records with
        // the target.
        EXPECT_TRUE(Order::testOrder(o) == false);
        EXPECT_EQ(resolve(o, false), -1);
        EXPECT_EQ(world(), before);
        EXPECT_TRUE(dept(own, 0)->mEvidence.empty());
        // An investigation's record, a test's too, goes to the target company as well.
        EXPECT_EQ(rival->getHistory()->getSize(), o->mOrderNum == Order::INVESTIGATE ? 2 : 0);
        EXPECT_TRUE(headlines->take().empty());
    }
}

}  // namespace
