/*
 * Plays a game's computer-core orders through Order::testAndExecuteOrder and checks what they
 * leave behind in points, experience, departments, headlines and history. The helpers order() and
 * attack() pack ids and parameters into an Order; carrying it out marks the core as used, and the
 * outcome is read from the newest history record. A true return means only that the order was
 * carried out: an attack that was beaten off also returns true and shows up as mSuccess -1.
 * Because cores and points are used up, tests that play several orders refill the points and clear
 * mUsed in between.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CorporationFixture.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Evidence.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/resolve/HackingOrders.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/HistorySet.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/Virus.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/util/HashVector.h"

using platform::Value;
using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::Dept;
using vrk::ge::Evidence;
using vrk::ge::Executive;
using vrk::ge::Firewall;
using vrk::ge::resolve::HackingOrders;
using vrk::ge::Headline;
using vrk::ge::HistoryObject;
using vrk::ge::Order;
using vrk::ge::Virus;
using CC = vrk::ge::CompanyConstants;

namespace {

// ALF (seat 0) gives the orders: its headquarters holds two computer cores and a product
// department, a second company a third core. Its rival BET (seat 1) has a company that ALF
// can see, with a department of most kinds, and a second company with a core.
class HackingOrdersTest : public worldtest::CorporationGameFixture {
protected:
    void SetUp() override {
        CorporationGameFixture::SetUp();
        alf = seat(0, "ALF");
        bet = seat(1, "BET");
        // Slots follow the order of the list, and the tests rely on it: dept(own, 0) and dept(own,
        // 1) are the cores, dept(own, 2) is the product department, and the rival's core sits in
        // slot 5.
        own = join(*alf, {CC::COMPUTER_CORE, CC::COMPUTER_CORE, CC::PRODUCT});
        branch = join(*alf, {CC::COMPUTER_CORE}, own);
        rival = join(*bet, {CC::PRODUCT, CC::MARKETING, CC::RES_AND_DEV, CC::LEGAL, CC::SECURITY, CC::COMPUTER_CORE});
        rivalLab = join(*bet, {CC::COMPUTER_CORE}, rival);
        rival->setVisibleTo(0);
        boss = placeExec(own);
        rivalBoss = placeExec(rival);
    }
    void TearDown() override {
        // Released here because members would otherwise live until the fixture's destructor, which
        // runs after the base TearDown.
        boss.reset();
        rivalBoss.reset();
        CorporationGameFixture::TearDown();
    }

    // The company is handed a plain pointer, so the caller has to keep the returned shared_ptr;
    // the fixture holds both executives in boss and rivalBoss.
    std::shared_ptr<Executive> placeExec(Company* c) {
        auto e = makeExec(2);
        c->addExecutive(e.get());
        return e;
    }
    static Dept* dept(const Company* c, int32_t slot) { return c->getDeptAt(slot); }
    // The first department of the type in the company.
    static Dept* deptOf(const Company* c, int32_t type) {
        for (int32_t i = 0; i < c->getNumDepts(); ++i)
            if (c->getDeptTypeAt(i) == type) return c->getDeptAt(i);
        return nullptr;
    }
    // Puts a wall of exactly this strength on the company without going through an order, so no
    // points, core or history record are involved. Both shields are off unless asked for.
    static void wall(Company* c, int32_t strength, bool virus = false, bool damage = false) {
        auto f = std::make_shared<Firewall>();
        f->mStrength = strength;
        f->mVirusShield = virus;
        f->mDamageShield = damage;
        c->addFirewall(f);
    }

    using Params = std::vector<std::pair<const char*, Value>>;
    // The order refers to executive and target by id, and a null target becomes -1. Parameters are
    // stored under their names, so a misspelt key would compile and simply not be found by the
    // order.
    static std::shared_ptr<Order> order(int32_t id, const Executive& e, const Company* target, const Params& params) {
        auto o = std::make_shared<Order>(id);
        o->mExecId = e.getID();
        o->mTargetCompId = target ? target->getID() : -1;
        for (const auto& [key, value] : params) o->mParams->addWithKey(Value(key), value);
        return o;
    }
    // An attack of ALF's first core on the rival's department of the type.
    std::shared_ptr<Order> attack(int32_t id, int32_t targetType, const Params& extra = {}) const {
        // A negative targetType leaves targetDeptId out, which lets a test supply its own value
        // for that key. With any other type the rival must have such a department, because the
        // result of deptOf is used without a null check.
        auto o = order(id, *boss, rival,
                       {{"ccId", Value::integer(dept(own, 0)->getID())}, {"srcCompId", Value::integer(own->getID())}});
        if (targetType >= 0) o->mParams->addWithKey(Value("targetDeptId"), deptOf(rival, targetType)->getID());
        for (const auto& [key, value] : extra) o->mParams->addWithKey(Value(key), value);
        return o;
    }
    static Value num(int32_t n) { return Value::integer(n); }
    static Value flag(bool b) { return Value::boolean(b); }

    // A running total for the whole game, so the tests compare it before and after an order
    // instead of expecting an absolute value.
    int32_t spent() const { return state->getCalamities()->mCPsSpent; }
    // Records are appended, which puts the latest at the back. An empty history gives null, so a
    // test that may meet one has to check before it dereferences.
    static std::shared_ptr<HistoryObject> newest(const std::shared_ptr<vrk::ge::HistorySet>& h) {
        return h->getSize() ? h->getVector()->back() : nullptr;
    }

    Corporation* alf = nullptr;
    Corporation* bet = nullptr;
    Company* own = nullptr;
    Company* branch = nullptr;
    Company* rival = nullptr;
    Company* rivalLab = nullptr;
    std::shared_ptr<Executive> boss;
    std::shared_ptr<Executive> rivalBoss;
};

// ---- The hacking roll ---------------------------------------------------------------------------------

TEST_F(HackingOrdersTest, TheRollIsTheMarginOverTheWall) {
    struct Case {
        int32_t points;
        int32_t strength;  // -1: no firewall
        bool damage;
        int32_t result;
        int32_t inactive;
    } cases[] = {
        {300, -1, false, 300, 0}, {250, 300, true, -50, 1}, {0, 301, true, -301, 4},
        {300, 300, true, 0, 0},   {200, 300, false, -100, 0}, {99, 300, true, -201, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " against " + std::to_string(c.strength));
        Firewall f;
        f.mStrength = c.strength;
        f.mDamageShield = c.damage;
        Dept* core = dept(own, 0);
        // Cleared for every case, since the outage left by the one before would otherwise be read
        // as this one's.
        core->mInactiveFor = 0;
        const int32_t before = spent();
        EXPECT_EQ(HackingOrders::hack(c.points, c.strength < 0 ? nullptr : &f, *core), c.result);
        EXPECT_EQ(core->mInactiveFor, c.inactive);
        // The points count as spent whatever the result, even when the roll falls short.
        EXPECT_EQ(spent() - before, c.points);
    }
}

// ---- Defences -------------------------------------------------------------------------------------------

TEST_F(HackingOrdersTest, FirewallOptionsPriceAndShields) {
    struct Case {
        bool virus, damage;
        // Zero is not the same as none: it stands for a wall that exists with strength 0, and the
        // order raises it to 100.
        int32_t existing;  // -1: none
        bool existingVirus;
        int32_t cost, xp, strength;
        bool virusShield, damageShield;
    } cases[] = {
        {true, true, -1, false, 450, 4, 100, true, true},
        {false, false, 200, true, 100, 1, 300, true, false},
        {true, false, -1, false, 300, 3, 100, true, false},
        {false, true, 0, false, 250, 2, 100, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cost);
        // A null firewall removes the one left by the case before; without this the strengths
        // would add up from case to case.
        own->addFirewall(nullptr);
        if (c.existing >= 0) wall(own, c.existing, c.existingVirus);
        own->setHackingPts(1000);
        dept(own, 0)->mUsed = false;
        dept(own, 0)->setSecurePwds(true);
        boss->setExperience(0);
        const int32_t before = spent();
        auto o = order(Order::FIREWALL, *boss, own,
                       {{"deptId", num(dept(own, 0)->getID())}, {"falseWall", flag(false)}, {"virus", flag(c.virus)},
                        {"damage", flag(c.damage)}});
        ASSERT_TRUE(Order::testAndExecuteOrder(o, true));
        EXPECT_EQ(own->getHackingPts(), 1000 - c.cost);
        EXPECT_EQ(spent() - before, c.cost);
        EXPECT_EQ(boss->getExperience(), c.xp);
        ASSERT_TRUE(own->hasFirewall());
        EXPECT_EQ(own->getFirewall()->mStrength, c.strength);
        EXPECT_EQ(own->getFirewall()->mVirusShield, c.virusShield);
        EXPECT_EQ(own->getFirewall()->mDamageShield, c.damageShield);
        EXPECT_TRUE(dept(own, 0)->mUsed);
        EXPECT_TRUE(dept(own, 0)->mSecurePwds);  // a wall leaves the duty in place
        const auto record = newest(own->getHistory());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mCost, c.cost);
        // 0 marks success and -1 failure. For this order the three flags that follow repeat the
        // parameters: false wall, virus shield, damage shield.
        EXPECT_EQ(record->mSuccess, 0);
        EXPECT_FALSE(record->mBoolean1);
        EXPECT_EQ(record->mBoolean2, c.virus);
        EXPECT_EQ(record->mBoolean3, c.damage);
    }
}

// A false wall costs 10 points and has strength 0. It ignores the shield options, which is why
// both are requested here and then expected to be off.
TEST_F(HackingOrdersTest, AFalseWallOnlyWhereThereIsNone) {
    own->setHackingPts(10);
    auto falseWall = [&] {
        return order(Order::FIREWALL, *boss, own, {{"deptId", num(dept(own, 0)->getID())}, {"falseWall", flag(true)},
                                                   {"virus", flag(true)}, {"damage", flag(true)}});
    };
    ASSERT_TRUE(Order::testAndExecuteOrder(falseWall(), true));
    EXPECT_EQ(own->getHackingPts(), 0);
    ASSERT_TRUE(own->hasFirewall());
    EXPECT_EQ(own->getFirewall()->mStrength, 0);
    EXPECT_FALSE(own->getFirewall()->mVirusShield);
    EXPECT_FALSE(own->getFirewall()->mDamageShield);
    EXPECT_TRUE(newest(own->getHistory())->mBoolean1);
    EXPECT_EQ(newest(own->getHistory())->mCost, 10);
    // The experience is 1 although 10 / 100 would round down to 0.
    EXPECT_EQ(boss->getExperience(), 1);

    // A second one is refused although the core is free and the points are there.
    dept(own, 0)->mUsed = false;
    own->setHackingPts(10);
    // Kept to compare identity: a refused order must leave this very wall in place, not an equal
    // one made anew.
    const auto firstWall = own->getFirewall();
    EXPECT_FALSE(Order::testAndExecuteOrder(falseWall(), true));
    EXPECT_EQ(own->getHackingPts(), 10);
    EXPECT_EQ(own->getFirewall(), firstWall);
    EXPECT_EQ(newest(own->getHistory())->mSuccess, -1);
}

// Securing the passwords takes nothing from the company at once, yet the record names a cost of
// 100 and the company must hold that much. Changing them takes the 100 immediately, raises the
// corporation's password by one and ends the securing duty of the core that did it.
TEST_F(HackingOrdersTest, PasswordOrdersAndTheCoreOnlyOncePerRound) {
    own->setHackingPts(300);
    const int32_t core = dept(own, 0)->getID();
    const int32_t password = alf->getPassword();

    ASSERT_TRUE(Order::testAndExecuteOrder(order(Order::SECURE_PASSWORDS, *boss, own, {{"deptId", num(core)}}), true));
    EXPECT_EQ(own->getHackingPts(), 300);  // the duty pays round by round
    EXPECT_TRUE(dept(own, 0)->mSecurePwds);
    EXPECT_EQ(dept(own, 0)->mTargetId, own->getID());
    EXPECT_EQ(newest(own->getHistory())->mCost, 100);

    // The same core again in the same round.
    EXPECT_FALSE(Order::testAndExecuteOrder(order(Order::CHANGE_PASSWORDS, *boss, own, {{"deptId", num(core)}}), true));
    // The refused order must have no part effect, so both the password and the points are compared
    // with their values from before.
    EXPECT_EQ(alf->getPassword(), password);
    EXPECT_EQ(own->getHackingPts(), 300);

    dept(own, 0)->mUsed = false;
    const int32_t before = spent();
    ASSERT_TRUE(Order::testAndExecuteOrder(order(Order::CHANGE_PASSWORDS, *boss, own, {{"deptId", num(core)}}), true));
    EXPECT_EQ(alf->getPassword(), password + 1);
    EXPECT_EQ(own->getHackingPts(), 200);
    EXPECT_EQ(spent() - before, 100);
    EXPECT_FALSE(dept(own, 0)->mSecurePwds);

    // 99 points do not secure the passwords; a department that is no core does nothing.
    own->setHackingPts(99);
    // Uses the second core, which has done nothing yet, so the refusal comes from the missing
    // point and not from a used core.
    EXPECT_FALSE(Order::testAndExecuteOrder(
        order(Order::SECURE_PASSWORDS, *boss, own, {{"deptId", num(dept(own, 1)->getID())}}), true));
    own->setHackingPts(500);
    // With 500 points on hand the price is no longer the obstacle: slot 2 is the product
    // department, and the id -1 below belongs to no department at all.
    EXPECT_FALSE(Order::testAndExecuteOrder(
        order(Order::SECURE_PASSWORDS, *boss, own, {{"deptId", num(dept(own, 2)->getID())}}), true));
    EXPECT_FALSE(Order::testAndExecuteOrder(order(Order::SECURE_PASSWORDS, *boss, own, {{"deptId", num(-1)}}), true));
    EXPECT_FALSE(dept(own, 1)->mSecurePwds);
    EXPECT_EQ(own->getHackingPts(), 500);
}

// The core named in an order has to belong to the corporation of the executive. The rival's
// company holds 1000 points here, so a lack of points cannot be the reason for either refusal.
TEST_F(HackingOrdersTest, ARivalsCoreNeitherPaysNorActs) {
    rival->setHackingPts(1000);
    const int32_t rivalCore = deptOf(rival, CC::COMPUTER_CORE)->getID();
    EXPECT_FALSE(
        Order::testAndExecuteOrder(order(Order::FIREWALL, *boss, own, {{"deptId", num(rivalCore)}}), true));
    auto raid = attack(Order::DATA_RUN, CC::LEGAL);
    // attack() has already stored ALF's own core under this key, so it is taken out before the
    // rival's core goes in.
    raid->mParams->removeWithKey(Value("ccId"));
    raid->mParams->addWithKey(Value("ccId"), rivalCore);
    EXPECT_FALSE(Order::testAndExecuteOrder(raid, true));
    EXPECT_EQ(rival->getHackingPts(), 1000);
    EXPECT_FALSE(own->hasFirewall());
    EXPECT_FALSE(deptOf(rival, CC::COMPUTER_CORE)->mUsed);
}

// A scan costs 200 points and clears both viruses and outages throughout the company. With 150
// points it is refused and the virus stays.
TEST_F(HackingOrdersTest, VirusScanClearsEveryDepartmentAndNamesThePoints) {
    own->setHackingPts(150);
    // The text names the condition with its numbers, points held against points needed, and is
    // built the same way when the condition does not hold, as here.
    EXPECT_EQ(HackingOrders::virusScanPointsName(own), "Enough CPs: " + own->getName() + ", 150 >= 200");
    own->addVirus(worldtest::CompanyFixture::virus(Virus::SIMPLE, 40, 40), 2);
    dept(own, 2)->mInactiveFor = 3;
    auto scan = [&] { return order(Order::VIRUS_SCAN, *boss, own, {{"deptId", num(dept(own, 0)->getID())}}); };
    EXPECT_FALSE(Order::testAndExecuteOrder(scan(), true));
    EXPECT_TRUE(dept(own, 2)->mVirus);

    own->setHackingPts(200);
    dept(own, 0)->setSecurePwds(true);
    ASSERT_TRUE(Order::testAndExecuteOrder(scan(), true));
    EXPECT_FALSE(dept(own, 2)->mVirus);
    EXPECT_EQ(dept(own, 2)->mInactiveFor, 0);
    EXPECT_EQ(own->getHackingPts(), 0);
    // A scan ends the securing duty of its core, whereas building a firewall leaves it running.
    EXPECT_FALSE(dept(own, 0)->mSecurePwds);
    EXPECT_EQ(boss->getExperience(), 2);
    EXPECT_EQ(newest(own->getHistory())->mDestPlayer, 0);
}

// One order strengthens the wall of every company in the corporation by 100, or builds one of 100
// where there is none. It charges 100 for each listed core to the company that core belongs to.
TEST_F(HackingOrdersTest, NetworkFirewallStrengthensTheWholeCorporation) {
    // Five listed cores, one already used: ALF's three and two more of a third company.
    Company* third = join(*alf, {CC::COMPUTER_CORE, CC::COMPUTER_CORE}, own);
    wall(branch, 50, true);
    own->setHackingPts(300);
    branch->setHackingPts(100);
    third->setHackingPts(100);
    // A used core may still be listed: the order below succeeds with it in the list.
    dept(third, 1)->mUsed = true;
    dept(own, 0)->setSecurePwds(true);
    const std::vector<int32_t> five = {dept(own, 0)->getID(), dept(own, 1)->getID(), dept(branch, 0)->getID(),
                                       dept(third, 0)->getID(), dept(third, 1)->getID()};
    // The cores travel as one int array under "depts" in place of the single "deptId" that other
    // orders carry.
    auto network = [&](const std::vector<int32_t>& ids) {
        auto arr = std::make_shared<platform::IntArray>(static_cast<int32_t>(ids.size()));
        for (size_t i = 0; i < ids.size(); ++i) (*arr)[static_cast<int32_t>(i)] = ids[i];
        return order(Order::NETWORK_FIREWALL, *boss, own, {{"depts", Value(arr)}});
    };

    // Three cores are too few; the record reaches the executive and the target only.
    EXPECT_FALSE(Order::testAndExecuteOrder(network({five[0], five[1], five[2]}), true));
    EXPECT_EQ(newest(boss->getHistory())->mSuccess, -1);
    // The target has the record of the refused order while the branch has none. After a success
    // the record goes to all three companies, as the last check shows.
    EXPECT_EQ(own->getHistory()->getSize(), 1);
    EXPECT_EQ(branch->getHistory()->getSize(), 0);
    EXPECT_FALSE(own->hasFirewall());

    // A rival's core in the list is not charged: the order is refused.
    EXPECT_FALSE(Order::testAndExecuteOrder(network({five[0], five[1], five[2], five[3], dept(rival, 5)->getID()}), true));
    EXPECT_FALSE(dept(own, 0)->mUsed);

    // 500 points in all: enough, and each core's own company pays 100.
    const int32_t before = spent();
    ASSERT_TRUE(Order::testAndExecuteOrder(network(five), true));
    EXPECT_EQ(own->getHackingPts(), 100);
    EXPECT_EQ(branch->getHackingPts(), 0);
    // The price is checked against the sum, 300 + 100 + 100 = 500, and not company by company. The
    // third company pays for two cores out of 100 points and so ends at -100, which makes a
    // negative balance a legal state here.
    EXPECT_EQ(third->getHackingPts(), -100);
    EXPECT_EQ(spent() - before, 500);
    EXPECT_EQ(boss->getExperience(), 5);
    for (int32_t id : five) EXPECT_TRUE(vrk::ge::Mgr::getGameObjMgr()->getObjectAs<Dept>(id)->mUsed);
    EXPECT_FALSE(dept(own, 0)->mSecurePwds);
    EXPECT_EQ(own->getFirewall()->mStrength, 100);
    // The branch's wall of 50 grows to 150 and keeps its virus shield, though the order names no
    // shields.
    EXPECT_EQ(branch->getFirewall()->mStrength, 150);
    EXPECT_TRUE(branch->getFirewall()->mVirusShield);
    EXPECT_EQ(third->getFirewall()->mStrength, 100);
    EXPECT_FALSE(rival->hasFirewall());
    const auto record = newest(boss->getHistory());
    EXPECT_EQ(record->mSuccess, 0);
    EXPECT_EQ(record->mCost, 500);
    // This compares pointers: the executive and the three companies share a single record object,
    // so a change made through one history would be seen in the others.
    for (Company* c : {own, branch, third}) EXPECT_EQ(newest(c->getHistory()), record);
}

// ---- Intelligence -----------------------------------------------------------------------------------------

TEST_F(HackingOrdersTest, ScopeShowsTheTargetAndNamesItsOwner) {
    auto startup = makeCompany({CC::PRODUCT}, "Garage");
    startup->setOwner(Corporation::STARTUP);
    for (Company* target : {rival, startup.get()}) {
        SCOPED_TRACE(target->getName());
        own->setHackingPts(50);
        dept(own, 0)->mUsed = false;
        ASSERT_TRUE(Order::testAndExecuteOrder(
            order(Order::SCOPE, *boss, target, {{"deptId", num(dept(own, 0)->getID())}}), true));
        EXPECT_TRUE(target->isVisibleTo(0));
        EXPECT_EQ(own->getHackingPts(), 0);
        const auto record = newest(target->getHistory());
        EXPECT_EQ(record->mCost, 50);
        EXPECT_EQ(record->mSrcPlayer, 0);
        EXPECT_EQ(record->mDestPlayer, target->getOwner());
    }
    // The id -1 stands for no core, and without a core the order is refused.
    EXPECT_FALSE(Order::testAndExecuteOrder(order(Order::SCOPE, *boss, rival, {{"deptId", num(-1)}}), true));
}

// ---- The break-in ---------------------------------------------------------------------------------------

// 350 points against a wall of 300: a margin of 50, and what each kind makes of it.
TEST_F(HackingOrdersTest, AMarginOfFiftyAndItsEffects) {
    struct Case {
        const char* name;
        int32_t id;
        int32_t targetType;
        Params extra;
        std::function<void()> check;
        // Comes last with a default, so only the case that is meant to fail has to spell it out.
        bool success = true;
    };
    // Pairs such as 10 and 11 or 16 and 17 bracket the highest percentage that still works at this
    // margin. Missing it has different consequences: the product raid at 11 finds no idea but
    // still counts as a success, while the attempt on the wall at 17 is recorded as failed. The
    // virus gets half the margin, 50 / 2 = 25.
    Case cases[] = {
        {"R&D", Order::DATA_RUN, CC::RES_AND_DEV, {}, [&] { EXPECT_EQ(alf->getNumIdeas(), 1); }},
        {"core", Order::DATA_RUN, CC::COMPUTER_CORE, {}, [&] { EXPECT_EQ(own->getHackingPts(), 130); }},
        {"product 10", Order::DATA_RUN, CC::PRODUCT, {{"pct1", num(10)}}, [&] { EXPECT_EQ(alf->getNumIdeas(), 1); }},
        {"product 11", Order::DATA_RUN, CC::PRODUCT, {{"pct1", num(11)}}, [&] { EXPECT_EQ(alf->getNumIdeas(), 0); }},
        {"legal", Order::DATA_RUN, CC::LEGAL, {}, [&] {
             // All 70 legal points change hands although the margin is only 50. A raid on the core
             // differs: the attacker gains points, but the rival keeps its 1000, as checked for
             // every case below.
             EXPECT_EQ(own->getLegalPts(), 70);
             EXPECT_EQ(rival->getLegalPts(), 0);
         }},
        {"destroy 16", Order::DESTROY_FIREWALL, -1, {{"pct", num(16)}}, [&] { EXPECT_FALSE(rival->hasFirewall()); }},
        {"destroy 17", Order::DESTROY_FIREWALL, -1, {{"pct", num(17)}}, [&] { EXPECT_TRUE(rival->hasFirewall()); },
         false},
        {"virus", Order::SIMPLE_VIRUS, CC::MARKETING, {{"virusType", num(Virus::SIMPLE)}}, [&] {
             const auto& v = deptOf(rival, CC::MARKETING)->mVirus;
             ASSERT_TRUE(v);
             EXPECT_EQ(v->mStrength, 25);
             EXPECT_EQ(v->mBaseStrength, 25);
             EXPECT_FALSE(deptOf(rival, CC::PRODUCT)->mVirus);
         }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (alf->getNumIdeas() > 0) alf->removeIdea();
        // Gives BET something to lose in the idea raids, whatever earlier cases have taken.
        for (int32_t i = 0; i < 3; ++i) bet->addIdea();
        // Built anew each time, because one of the cases destroys it and the margin depends on its
        // strength of 300.
        wall(rival, 300);
        rival->setHackingPts(1000);
        rival->setLegalPts(70);
        own->setLegalPts(0);
        own->setHackingPts(350);
        dept(own, 0)->mUsed = false;
        dept(own, 0)->setSecurePwds(true);
        boss->setExperience(0);
        const int32_t before = spent();
        auto o = attack(c.id, c.targetType, c.extra);
        ASSERT_TRUE(Order::testAndExecuteOrder(o, true));
        c.check();
        EXPECT_TRUE(dept(own, 0)->mUsed);
        EXPECT_FALSE(dept(own, 0)->mSecurePwds);
        // 350 / 100 rounded down. The failed attempt on the wall earns the same as the successful
        // cases.
        EXPECT_EQ(boss->getExperience(), 3);
        EXPECT_EQ(spent() - before, 350);
        EXPECT_EQ(rival->getHackingPts(), 1000);
        const auto record = newest(rival->getHistory());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record, newest(boss->getHistory()));
        EXPECT_EQ(record->mSuccess, c.success ? 0 : -1);
        EXPECT_EQ(record->mCost, 350);
        EXPECT_EQ(record->mSrcPlayer, 0);
        EXPECT_EQ(record->mDestPlayer, 1);
        // Of the orders in this table only the data run notes the kind of department it went for;
        // the others leave -1.
        EXPECT_EQ(record->mDestDeptType, c.id == Order::DATA_RUN ? c.targetType : -1);
        if (c.id == Order::SIMPLE_VIRUS) {
            EXPECT_EQ(record->mValue, Virus::SIMPLE);
        }
        // Passes as well when there is no headline at all. It rules out any other event, so raids
        // and attempts on the wall stay out of the news.
        for (const auto& h : headlines->take()) EXPECT_EQ(h->mEventId, Headline::VIRUS_INFECTS);
    }
}

// How the way in decides a data bomb on the rival's marketing department.
TEST_F(HackingOrdersTest, WhatLetsAnAttackIn) {
    struct Case {
        const char* name;
        int32_t points;
        std::function<void()> setUp;
        bool success;
        // What the running total gains. It stays at 0 in the two cases decided by the password
        // instead of the roll, although the company loses its points there too.
        int32_t spentAdded;
        int32_t coreInactive = 0;
    };
    Case cases[] = {
        {"equal to the wall", 300, [&] { wall(rival, 300); }, false, 300},
        {"against a damage shield", 200, [&] { wall(rival, 300, false, true); }, false, 200, 1},
        {"no wall", 10, [] {}, true, 10},
        {"secure passwords", 900, [&] {
             rival->setSecurePwds(true);
             alf->setStolenPassword(1, bet->getPassword());
         }, false, 0},
        {"stolen password", 100, [&] {
             wall(rival, 5000, true, true);
             alf->setStolenPassword(1, bet->getPassword());
         }, true, 0},
        {"stale password", 100, [&] {
             wall(rival, 5000);
             alf->setStolenPassword(1, bet->getPassword() - 1);
         }, false, 100},
        {"co-opted", 900, [&] { boss->setCoOptedTo(1); }, false, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the setUp of an earlier case may have changed: wall, secured passwords,
        // stolen password and co-opting. A new case that touches other state needs its own reset
        // here.
        rival->addFirewall(nullptr);
        rival->setSecurePwds(false);
        alf->setStolenPassword(1, -1);
        boss->setCoOptedTo(-1);
        boss->setExperience(0);
        Dept* target = deptOf(rival, CC::MARKETING);
        target->mInactiveFor = 0;
        dept(own, 0)->mUsed = false;
        dept(own, 0)->mInactiveFor = 0;
        own->setHackingPts(c.points);
        // Has to run after the resets above, which would otherwise wipe out what the case
        // prepares.
        c.setUp();
        const int32_t before = spent();
        ASSERT_TRUE(Order::testAndExecuteOrder(attack(Order::DATA_BOMB, CC::MARKETING), true));
        EXPECT_EQ(target->mInactiveFor, c.success ? 2 : 0);
        EXPECT_EQ(own->getHackingPts(), 0);
        EXPECT_TRUE(dept(own, 0)->mUsed);
        EXPECT_EQ(dept(own, 0)->mInactiveFor, c.coreInactive);
        // Follows the points put in and not the outcome: 900 give 9 even when the attack fails,
        // and 10 give 0.
        EXPECT_EQ(boss->getExperience(), c.points / 100);
        EXPECT_EQ(spent() - before, c.spentAdded);
        EXPECT_EQ(newest(rival->getHistory())->mSuccess, c.success ? 0 : -1);
        EXPECT_EQ(newest(rival->getHistory())->mDestDeptType, CC::MARKETING);
        const auto seen = headlines->take();
        ASSERT_EQ(seen.size(), c.success ? 1u : 0u);
        if (c.success) {
            EXPECT_EQ(seen[0]->mEventId, Headline::DATA_BOMBED);
            // Source and destination both name the victim's seat, so the headline does not tell
            // who planted the bomb.
            EXPECT_EQ(seen[0]->mSrcCorpIdx, 1);
            EXPECT_EQ(seen[0]->mDestCorpIdx, 1);
            EXPECT_EQ(seen[0]->mIntParam1, rival->getID());
        }
    }
    // A bomb never shortens a longer outage.
    deptOf(rival, CC::MARKETING)->mInactiveFor = 3;
    dept(own, 0)->mUsed = false;
    own->setHackingPts(100);
    ASSERT_TRUE(Order::testAndExecuteOrder(attack(Order::DATA_BOMB, CC::MARKETING), true));
    EXPECT_EQ(deptOf(rival, CC::MARKETING)->mInactiveFor, 3);
}

// A margin of 500 - 100 = 400 is not enough to plant a virus behind a virus shield. With the
// stolen password the same order succeeds, and the wall takes nothing off: the strength is 500 / 2
// = 250, where the margin would have given 200.
TEST_F(HackingOrdersTest, AStolenPasswordPassesAVirusShieldAndNothingElseDoes) {
    wall(rival, 100, true);
    own->setHackingPts(500);
    ASSERT_TRUE(Order::testAndExecuteOrder(attack(Order::SIMPLE_VIRUS, CC::PRODUCT, {{"virusType", num(0)}}), true));
    EXPECT_FALSE(deptOf(rival, CC::PRODUCT)->mVirus);
    EXPECT_EQ(newest(rival->getHistory())->mSuccess, -1);

    alf->setStolenPassword(1, bet->getPassword());
    dept(own, 0)->mUsed = false;
    own->setHackingPts(500);
    ASSERT_TRUE(Order::testAndExecuteOrder(attack(Order::SIMPLE_VIRUS, CC::PRODUCT, {{"virusType", num(0)}}), true));
    ASSERT_TRUE(deptOf(rival, CC::PRODUCT)->mVirus);
    EXPECT_EQ(deptOf(rival, CC::PRODUCT)->mVirus->mStrength, 250);  // the whole 500 went in
}

TEST_F(HackingOrdersTest, DataRunFindsAreCounted) {
    // Margin 150: two finds. Of three unseen records two are revealed; the seen one is skipped.
    Dept* security = deptOf(rival, CC::SECURITY);
    std::vector<std::shared_ptr<Evidence>> records;
    for (int32_t i = 0; i < 4; ++i) {
        records.push_back(std::make_shared<Evidence>());
        security->addEvidence(records.back());
    }
    // Makes the first record known beforehand. It must not use up one of the two finds, so the run
    // reveals the next two in the order they were added.
    records[0]->setVisibleTo(0);
    own->setHackingPts(450);
    wall(rival, 300);
    ASSERT_TRUE(Order::testAndExecuteOrder(attack(Order::DATA_RUN, CC::SECURITY), true));
    EXPECT_TRUE(records[1]->isVisibleTo(0));
    EXPECT_TRUE(records[2]->isVisibleTo(0));
    EXPECT_FALSE(records[3]->isVisibleTo(0));

    // A corporation without ideas still gives one.
    dept(own, 0)->mUsed = false;
    own->setHackingPts(450);
    ASSERT_TRUE(Order::testAndExecuteOrder(attack(Order::DATA_RUN, CC::RES_AND_DEV), true));
    EXPECT_EQ(alf->getNumIdeas(), 1);
    // The raid leaves BET at zero and not below it, so the idea ALF gains here is not taken from
    // BET's stock.
    EXPECT_EQ(bet->getNumIdeas(), 0);
}

// No wall stands, so all 400 points count, and a complex virus gets a quarter of them, 100, in
// each department. Where a virus already sits the two are not added: 30 and 100 leave 100, not
// 130.
TEST_F(HackingOrdersTest, AComplexVirusGivesEveryDepartmentItsOwnCopy) {
    own->setHackingPts(400);
    deptOf(rival, CC::LEGAL)->addVirus(worldtest::CompanyFixture::virus(Virus::SIMPLE, 30, 30));
    ASSERT_TRUE(Order::testAndExecuteOrder(attack(Order::SIMPLE_VIRUS, CC::PRODUCT, {{"virusType", num(1)}}), true));
    std::vector<const Virus*> seen;
    for (int32_t i = 0; i < rival->getNumDepts(); ++i) {
        SCOPED_TRACE(i);
        const auto& v = rival->getDeptAt(i)->mVirus;
        ASSERT_TRUE(v);
        EXPECT_EQ(v->mType, Virus::COMPLEX);
        EXPECT_EQ(v->mBaseStrength, 100);
        // The legal department's own virus of 30 took its copy in.
        EXPECT_EQ(v->mStrength, 100);
        // Compares addresses, since equal strengths alone could not tell separate copies from one
        // shared object.
        for (const Virus* other : seen) EXPECT_NE(other, v.get());
        seen.push_back(v.get());
    }
    // Weakening one leaves the others alone.
    rival->getDeptAt(0)->mVirus->mStrength = 10;
    EXPECT_EQ(rival->getDeptAt(1)->mVirus->mStrength, 100);

    // The saved game keeps the copies apart (the company is a new object once loaded).
    const int32_t rivalId = rival->getID();
    const auto first = bytesOf([](auto& out) { vrk::ge::Mgr::getGameObjMgr()->write(out); });
    {
        // The inner block limits this object to the read, so it is gone before the second write.
        vrk::ge::io::SerialMgr::TrustedLoad savedGame;
        ASSERT_TRUE(readFrom(first, [](auto& in) { vrk::ge::Mgr::getGameObjMgr()->read(in); }));
    }
    const auto second = bytesOf([](auto& out) { vrk::ge::Mgr::getGameObjMgr()->write(out); });
    // Writing the loaded game must give the same bytes again, so nothing may be lost or reordered
    // on the way through read.
    EXPECT_EQ(first, second);
    const auto* loaded = vrk::ge::Mgr::getGameObjMgr()->getObjectAs<Company>(rivalId);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->getDeptAt(0)->mVirus && loaded->getDeptAt(1)->mVirus);
    EXPECT_EQ(loaded->getDeptAt(0)->mVirus->mStrength, 10);
    EXPECT_EQ(loaded->getDeptAt(1)->mVirus->mStrength, 100);
}

// The lockout stores the victim's password of that moment in the core. As long as it equals the
// corporation's current password, turnReset marks the core as used; once the password has moved on
// by one, the stored value no longer matches and the core is free.
TEST_F(HackingOrdersTest, ALockoutHoldsTheCoreUntilThePasswordChanges) {
    Dept* victimCore = deptOf(rival, CC::COMPUTER_CORE);
    Dept* spareCore = dept(rivalLab, 0);  // another company of the corporation pays
    own->setHackingPts(100);
    ASSERT_TRUE(Order::testAndExecuteOrder(attack(Order::LOCKOUT, CC::COMPUTER_CORE), true));
    EXPECT_EQ(victimCore->mLockoutPwd, bet->getPassword());
    vrk::ge::util::HashVector results;
    rival->turnReset(results);
    EXPECT_TRUE(victimCore->mUsed);
    EXPECT_TRUE(rival->isLockout());

    rivalLab->setHackingPts(100);
    spareCore->mUsed = false;
    ASSERT_TRUE(Order::testAndExecuteOrder(
        order(Order::CHANGE_PASSWORDS, *rivalBoss, rival, {{"deptId", num(spareCore->getID())}}), true));
    EXPECT_EQ(rivalLab->getHackingPts(), 0);
    // Freed by hand, so the check after turnReset shows that the lockout does not take the core
    // again.
    victimCore->mUsed = false;
    rival->turnReset(results);
    EXPECT_FALSE(victimCore->mUsed);
    EXPECT_FALSE(rival->isLockout());
}

// Orders refused before a point is spent.
TEST_F(HackingOrdersTest, RefusedAttacksCostNothing) {
    auto startup = makeCompany({CC::COMPUTER_CORE}, "Garage");
    startup->setOwner(Corporation::STARTUP);
    // Made visible so that a hidden target cannot be the reason for the refusal.
    startup->setVisibleTo(0);
    auto onStartup = order(Order::LOCKOUT, *boss, startup.get(),
                           {{"ccId", num(dept(own, 0)->getID())}, {"targetDeptId", num(startup->getDeptAt(0)->getID())}});
    // The -1 keeps attack() from filling in targetDeptId, so the key added next is the only one.
    // The order then names the rival as its target but a department of ALF's own company.
    auto ownDept = attack(Order::DATA_BOMB, -1);
    ownDept->mParams->addWithKey(Value("targetDeptId"), dept(own, 2)->getID());
    auto noDept = attack(Order::DATA_RUN, -1, {{"targetDeptId", num(-1)}});
    auto badVirus = attack(Order::SIMPLE_VIRUS, CC::PRODUCT, {{"virusType", num(3)}});
    for (const auto& o : {onStartup, ownDept, noDept, badVirus}) {
        SCOPED_TRACE(o->mOrderNum);
        own->setHackingPts(400);
        const int32_t before = spent();
        // The test alone and the full execution have to agree on the refusal. Both run before the
        // points and the core are checked, so neither may leave a charge behind.
        EXPECT_FALSE(Order::testOrder(o));
        EXPECT_FALSE(Order::testAndExecuteOrder(o, true));
        EXPECT_EQ(own->getHackingPts(), 400);
        EXPECT_EQ(spent(), before);
        EXPECT_FALSE(dept(own, 0)->mUsed);
        EXPECT_EQ(newest(boss->getHistory())->mSuccess, -1);
    }
    // A test pass of a valid attack changes nothing but leaves the record of an attack not
    // made, on the executive and the target company.
    const int32_t records = boss->getHistory()->getSize();
    const int32_t targetRecords = rival->getHistory()->getSize();
    EXPECT_TRUE(Order::testOrder(attack(Order::DATA_BOMB, CC::MARKETING)));
    EXPECT_EQ(own->getHackingPts(), 400);
    EXPECT_FALSE(dept(own, 0)->mUsed);
    EXPECT_EQ(boss->getHistory()->getSize(), records + 1);
    EXPECT_EQ(newest(boss->getHistory())->mSuccess, -1);
    EXPECT_EQ(rival->getHistory()->getSize(), targetRecords + 1);
}

}  // namespace
