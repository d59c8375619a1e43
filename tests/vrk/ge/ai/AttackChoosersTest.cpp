/*
 * Checks the functions with which a computer player picks its orders: what to protect, whom to
 * attack, where to strike and how much to spend. The choosers mostly score candidates, take the
 * best one and keep the first on a tie; when nothing qualifies they return -1, a null pointer or
 * the empty order. Tests build companies so that the scores can be worked out by hand, then change
 * one fact at a time and ask again, so later expectations rest on the changes before them. The
 * dice are fixed to their top face and record the size of each draw, which shows both who was
 * rolled for and the total of the weights.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "WorldFixture.h"
#include "vrk/ge/Calamities.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/Lawsuit.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Virus.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/ai/TacticalEval.h"

using vrk::ge::Company;
using vrk::ge::Corporation;
using vrk::ge::Order;
using vrk::ge::Proposal;
using vrk::ge::ai::TacticalEval;

namespace {

constexpr int32_t P = Company::PRODUCT, M = Company::MARKETING, R = Company::RES_AND_DEV, A = Company::ADMIN,
                  L = Company::LEGAL, S = Company::SECURITY, C = Company::COMPUTER_CORE;

// SetUp removes the big threat, so a rival gets the extra weight of being one only in tests that
// name it. Each helper changes a single fact about a company.
class AttackChoosersTest : public aitest::ChooserFixture {
protected:
    void SetUp() override {
        ChooserFixture::SetUp();
        data.mBigThreatIdx = -1;
    }
    // Hands the company back, so that a test can build it and make it visible in one expression.
    // Seat 0, the chooser under test, is the default viewer.
    Company* seen(Company* c, int32_t by = 0) {
        c->setVisibleTo(by);
        return c;
    }
    void wall(Company& c, int32_t strength) {
        auto f = std::make_shared<vrk::ge::Firewall>();
        f->mStrength = strength;
        c.addFirewall(f);
    }
    void infect(Company& c, int32_t slot = 0) {
        auto v = std::make_shared<vrk::ge::Virus>();
        v->mStrength = 10;
        c.addVirus(v, slot);
    }
    void staffed(Company& c) {
        // The company is given a plain pointer, so the fixture's list keeps the executive alive
        // for the rest of the test.
        execs.push_back(makeExec(1));
        c.addExecutive(execs.back().get());
    }
    int32_t deptOf(const Company& c, int32_t slot) { return c.getDeptAt(slot)->getID(); }
    static int32_t param(const Order& o, const char* key) {
        // Reads back what a chooser stored in the order's parameters; the tests compare it with
        // the ids of companies and departments.
        return o.mParams->getIntWithKey(platform::Value(key));
    }

    std::vector<std::shared_ptr<vrk::ge::Executive>> execs;
};

TEST_F(AttackChoosersTest, OwnCompaniesToProtectWallAndClean) {
    EXPECT_EQ(TacticalEval::compToProtect(*mine), -1);
    EXPECT_EQ(TacticalEval::mostNeedsFirewall(*mine), -1);
    EXPECT_EQ(TacticalEval::getInfestedComp(*mine), -1);

    Company* hq = add(*mine, {});
    Company* a = add(*mine, {}, hq);
    // Two companies without departments both score 0. That is enough to be chosen, since the
    // search starts from -1, and the headquarters wins as the first of the equals.
    EXPECT_EQ(TacticalEval::compToProtect(*mine), hq->getID());  // 0 beats the floor -1
    Company* products = add(*mine, {P, P, P}, hq, 5);  // 3 + 5
    EXPECT_EQ(TacticalEval::compToProtect(*mine), products->getID());
    Company* ads = add(*mine, {M}, hq);  // 1 + 12
    EXPECT_EQ(TacticalEval::compToProtect(*mine), ads->getID());

    // Need of a firewall: 10 (less strength / 100 under a wall) + departments + 2 with an
    // executive + products.
    EXPECT_EQ(TacticalEval::mostNeedsFirewall(*mine), products->getID());  // 10 + 3 + 3
    wall(*products, 2000);                                                // -4
    wall(*ads, 2000);                                                     // -9
    struct Case {
        int32_t hqWall, aWall;  // -1: none
        bool aStaffed;
        const Company* expected;
    };
    // A need of 0 is not enough to be chosen. A wall of 1000 takes off exactly the basic 10, while
    // 999 / 100 is cut to 9 and leaves 1, so a single point of strength decides between no company
    // and the branch.
    const std::vector<Case> cases = {
        {1000, 1000, false, nullptr},  // a wall of 1000 leaves nothing to need
        {1000, 1000, true, a},         // 2 for the executive
        {1000, 999, false, a},
        {-1, 999, true, hq},           // 10 against 1 + 2
        {1100, 2000, false, nullptr},  // -1 and -10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hqWall << ", " << c.aWall << ", " << c.aStaffed);
        // The companies are shared by the cases, so walls are taken away first and the executive
        // is put in or removed; otherwise a case would inherit the state of the one before it.
        for (Company* co : {hq, a}) co->addFirewall(nullptr);
        if (c.hqWall >= 0) wall(*hq, c.hqWall);
        if (c.aWall >= 0) wall(*a, c.aWall);
        if (c.aStaffed && !a->getExecutive()) staffed(*a);
        if (!c.aStaffed && a->getExecutive()) a->removeExecutive();
        EXPECT_EQ(TacticalEval::mostNeedsFirewall(*mine), c.expected ? c.expected->getID() : -1);
    }

    // Only infected companies are cleaned; the one with more departments first.
    ASSERT_TRUE(hq->addDept(L));
    infect(*hq);
    EXPECT_EQ(TacticalEval::getInfestedComp(*mine), hq->getID());
    infect(*products, 2);
    EXPECT_EQ(TacticalEval::getInfestedComp(*mine), products->getID());
}

TEST_F(AttackChoosersTest, SecurityForcesGoWhereThePlayerSeesMostUnguarded) {
    EXPECT_EQ(TacticalEval::mostNeedsSecComp(*mine, 0), -1);
    Company* hq = add(*mine, {S});                   // seen -1, unseen 0
    Company* fullPlant = full(*mine, P, hq);          // seen 6 (0 in its owner's eyes), unseen 3
    Company* guarded = add(*mine, {P, P, S, S}, hq);  // seen 0, unseen 2
    struct Case {
        int32_t player;
        std::vector<Company*> seenBy;  // besides the owner
        const Company* expected;
    };
    // Full plant is expected whenever the viewer is a rival, but for different reasons: 6 when it
    // is seen, and its 3 when unseen, which still beats the 2 of the unseen guarded company. For
    // the owner nothing exceeds 0, and the headquarters is the fallback.
    const std::vector<Case> cases = {
        {0, {}, hq},  // nothing above 0: the headquarters
        {1, {hq, fullPlant, guarded}, fullPlant},
        {1, {hq, guarded}, fullPlant},
        {2, {}, fullPlant},
        {3, {fullPlant}, fullPlant},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player);
        // Visibility builds up, so it is cleared before each case; without this the companies
        // shown to seat 1 in one case would stay visible in the next.
        for (Company* co : {hq, fullPlant, guarded}) co->resetVisibility();
        for (Company* co : c.seenBy) co->setVisibleTo(c.player);
        EXPECT_EQ(TacticalEval::mostNeedsSecComp(*mine, c.player), c.expected->getID());
    }
}

TEST_F(AttackChoosersTest, RivalToDefendAgainstWithTheJusticeDepartment) {
    vrk::ge::Calamities& calamities = *state->getCalamities();
    struct Case {
        bool rivalHasCompany, rivalSuing, rivalLeft, justice, justiceSuing;
        int32_t expected;
        size_t draws;
    };
    // The dice show 5; a rival scores 5 + 25 suing, the justice department 15 or 25.
    const std::vector<Case> cases = {
        {false, false, false, false, false, -1, 0},
        {false, false, false, true, false, 8, 0},
        {true, false, false, false, false, 1, 1},
        {true, false, false, true, false, 8, 1},
        {true, true, false, true, false, 1, 1},
        {true, true, false, true, true, 1, 1},  // 25 does not beat 30
        {true, true, true, true, false, 8, 0},  // out of the game
    };
    Company* target = add(*mine, {P});
    Company* rivalHq = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rivalHasCompany << c.rivalSuing << c.rivalLeft << c.justice
                                        << c.justiceSuing);
        if (c.rivalHasCompany && !rivalHq) rivalHq = add(*rival, {P});
        mine->setBeingSuedBy(1, c.rivalSuing);
        if (c.rivalLeft) leave(1);
        calamities.mJusticeDept = c.justice;
        // The department's suits are cleared and rebuilt for each case. The suit names a company
        // of the seat itself, which lifts the department from 15 to 25.
        calamities.mJDActiveSuits.clear();
        if (c.justiceSuing) {
            auto suit = std::make_shared<vrk::ge::Lawsuit>();
            suit->mTargetCompany = target->getID();
            calamities.mJDActiveSuits.push_back(suit);
        }
        dice.draws.clear();
        EXPECT_EQ(TacticalEval::corpToDefendAgainst(data, *mine), c.expected);
        EXPECT_EQ(dice.draws, std::vector<int32_t>(c.draws, 5));
    }
}

TEST_F(AttackChoosersTest, RivalRecordsWeighTheDefence) {
    add(*rival, {P});
    Company* third = add(*state->getCorp(2), {P});
    ASSERT_NE(third, nullptr);
    // Equal rivals: the first wins.
    EXPECT_EQ(TacticalEval::corpToDefendAgainst(data, *mine), 1);
    // Each step tips the balance through one more figure of the records. The figures are divided
    // as whole numbers, so 19 / 10 and 9 / 5 both add just 1, and the tie at the third step goes
    // back to the lower seat.
    data.mOppData[2].mStrength = 19;  // / 10 = 1
    EXPECT_EQ(TacticalEval::corpToDefendAgainst(data, *mine), 2);
    data.mOppData[1].mConflictRating = 9;  // / 5 = 1: tied again
    EXPECT_EQ(TacticalEval::corpToDefendAgainst(data, *mine), 1);
    data.mBigThreatIdx = 2;
    EXPECT_EQ(TacticalEval::corpToDefendAgainst(data, *mine), 2);
    // A legal strength of 10 is enough to outweigh everything seat 2 has gathered, being the big
    // threat included.
    data.mOppData[1].mLegalStrength = 10;
    EXPECT_EQ(TacticalEval::corpToDefendAgainst(data, *mine), 1);
    // Five calls with two rivals each make ten draws, so both rivals are rolled for every time,
    // whatever the records say.
    EXPECT_EQ(dice.draws, std::vector<int32_t>(10, 5));
}

// The money loop as first written: every step while the chance allows, counted one by one.
int64_t attackChoosersLoopCash(int32_t orderId, int64_t spendable, int64_t cost) {
    // Serves as the yardstick for the closed form. It works in 64 bits because the difference
    // between the largest and the smallest 32-bit values does not fit into 32.
    int64_t chance = 50, step = 1000;
    switch (orderId) {
        case Order::SABOTAGE: chance = 75, step = 500; break;
        case Order::FIREBOMB: chance = 70, step = 500; break;
        case Order::THEFT: chance = 75; break;
        case Order::INFILTRATE_COMP: chance = 60, step = 100; break;
        case Order::ASSASSINATE: chance = 70; break;
        case Order::KIDNAP_EXEC: chance = 65; break;
        default: break;
    }
    // 3000 always stays in reserve, and only whole steps beyond the cost count. Each step adds 10
    // to the chance, which may not pass 100: sabotage starts at 75, so 3 steps would give 105 and
    // are lowered to 2, or 1000 in money.
    int64_t n = (spendable - cost - 3000) / step;
    while (10 * n + chance > 100) --n;
    // Too little money gives a negative number of steps. Raising it to 0 means the bare cost is
    // still returned, even when the seat cannot afford it.
    if (n < 0) n = 0;
    return std::max(cost + step * n, cost);
}

TEST_F(AttackChoosersTest, MoneyForACriminalOrder) {
    const int32_t b = vrk::ge::OrderCosts::getBaseCost(Order::SABOTAGE);
    struct Case {
        int32_t orderId, spend, expected;
    };
    // The ceilings follow from the starting chance: infiltration from 60 allows 4 steps of 100,
    // kidnapping from 65 allows 3 of 1000, and the orders that start at 50 allow 5 of 1000. With b
    // + 2999 not even the reserve is covered, so nothing is added. Ids 39, 57 and -1 get 0 instead
    // of a base cost.
    const std::vector<Case> cases = {
        {Order::SABOTAGE, b + 4600, b + 1000},  // 3 steps lowered to 2
        {Order::SABOTAGE, b + 3999, b + 500},
        {Order::SABOTAGE, b + 2999, b},
        {Order::SABOTAGE, -50000, b},
        {Order::INFILTRATE_COMP, 100000, vrk::ge::OrderCosts::getBaseCost(Order::INFILTRATE_COMP) + 400},
        {Order::BRIBE_EXEC, 100000, vrk::ge::OrderCosts::getBaseCost(Order::BRIBE_EXEC) + 5000},
        {Order::SECURITY_FORCE, 100000, vrk::ge::OrderCosts::getBaseCost(Order::SECURITY_FORCE) + 5000},
        {Order::KIDNAP_EXEC, 100000, vrk::ge::OrderCosts::getBaseCost(Order::KIDNAP_EXEC) + 3000},
        {39, 100000, 0},
        {57, 100000, 0},
        {-1, 100000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orderId << " with " << c.spend);
        spendable(*mine, c.spend);
        EXPECT_EQ(TacticalEval::crimeCashToSpend(*mine, c.orderId), c.expected);
    }
    EXPECT_TRUE(dice.draws.empty());
}

TEST_F(AttackChoosersTest, CriminalMoneyInClosedFormMatchesTheStepLoop) {
    constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // The amounts sit on the edges of the formula. For infiltration at a cost of 500, 3599 leaves
    // 99 and no step while 3600 leaves 100 and one; 8100 at no cost leaves 5100, the full 5 steps
    // of 1000. The extremes test for overflow.
    const int32_t moneys[] = {lo, -1, 0, 3000, 3599, 3600, 4600, 8100, 100000, hi};
    const int32_t costs[] = {lo, -1, 0, 500, 1000, hi};
    for (int32_t id = Order::SECURITY_FORCE; id <= Order::LEAK_EVIDENCE; ++id)
        for (int32_t s : moneys)
            for (int32_t b : costs) {
                const int64_t expected = attackChoosersLoopCash(id, s, b);
                // The expected value must fit the 32-bit result before the two can be compared. It
                // does even at the largest cost, since no money is then left for a step.
                ASSERT_LE(expected, hi);
                ASSERT_EQ(TacticalEval::crimeCash(id, s, b), expected) << id << ": " << s << " for " << b;
            }
    EXPECT_EQ(TacticalEval::crimeCash(39, hi, 0), 0);
    EXPECT_EQ(TacticalEval::crimeCash(57, hi, 0), 0);
}

TEST_F(AttackChoosersTest, SourceAndTargetOfAComputerAttack) {
    Company* hq = add(*mine, {C});
    Company* a = add(*mine, {C}, hq);
    Company* theirs = seen(add(*rival, {C, C}));
    // An id that belongs to no company gives -1, and so does a real target as long as none of the
    // seat's companies has hacking points.
    EXPECT_EQ(TacticalEval::selectCCComp(*mine, 987654), -1);
    EXPECT_EQ(TacticalEval::selectCCComp(*mine, theirs->getID()), -1);  // nobody has points
    hq->setHackingPts(999);
    a->setHackingPts(998);
    EXPECT_EQ(TacticalEval::selectCCComp(*mine, theirs->getID()), hq->getID());
    wall(*theirs, 100);
    // The wall on the target raises what the attacker needs: 999 points were the best choice a
    // moment ago and no longer suffice, while 1000 do.
    EXPECT_EQ(TacticalEval::selectCCComp(*mine, theirs->getID()), -1);
    a->setHackingPts(1000);
    EXPECT_EQ(TacticalEval::selectCCComp(*mine, theirs->getID()), a->getID());
    a->setHackingPts(0);
    wall(*hq, 100);  // an own wall does not count
    EXPECT_EQ(TacticalEval::selectCCComp(*mine, hq->getID()), hq->getID());
    EXPECT_EQ(TacticalEval::pickCC(*theirs), -1);

    // Computer cores of seen rival companies, with the promises about hacking.
    Company* unseen = add(*state->getCorp(2), {C, C, C});
    auto& record = data.mOppData[1];
    EXPECT_EQ(TacticalEval::selectCCTarget(data, *mine), theirs);
    // A promise not to hack rules the rival's company out although it is visible. A promise to
    // hack it, set afterwards, outweighs the first, so the order in which the two flags are set
    // here shows both effects.
    record.mObligatedNotTo[Proposal::HACKER_ATTACK] = true;
    EXPECT_EQ(TacticalEval::selectCCTarget(data, *mine), nullptr);
    record.mObligatedTo[Proposal::HACKER_ATTACK] = true;
    EXPECT_EQ(TacticalEval::selectCCTarget(data, *mine), theirs);
    seen(unseen);
    // Three cores beat two as soon as the company can be seen; until then it was not considered at
    // all. When seat 2 leaves the game its company drops out of the choice again.
    EXPECT_EQ(TacticalEval::selectCCTarget(data, *mine), unseen);
    leave(2);
    EXPECT_EQ(TacticalEval::selectCCTarget(data, *mine), theirs);
}

TEST_F(AttackChoosersTest, AnInfectedCompanyTheSeatPromisedToScan) {
    add(*rival, {P});
    Corporation& third = *state->getCorp(2);
    add(third, {P});
    Company* sick = add(third, {M});
    infect(*sick);
    // An infection alone is no reason to act: the search goes by the promises made to other seats
    // and only then looks for a sick company of that seat.
    EXPECT_EQ(TacticalEval::selectOtherVirusComp(*mine, data), -1);
    data.mOppData[0].mObligatedTo[Proposal::VIRUS_SCAN] = true;  // the seat's own index
    EXPECT_EQ(TacticalEval::selectOtherVirusComp(*mine, data), -1);
    data.mOppData[2].mObligatedTo[Proposal::VIRUS_SCAN] = true;
    EXPECT_EQ(TacticalEval::selectOtherVirusComp(*mine, data), sick->getID());
    leave(2);  // out of the game still counts
    EXPECT_EQ(TacticalEval::selectOtherVirusComp(*mine, data), sick->getID());
    data.mOppData[1].mObligatedTo[Proposal::VIRUS_SCAN] = true;  // the first promise, nothing infected
    // The search stops at the first seat with a promise. Seat 1 now comes first and has nothing
    // infected, so the sick company of seat 2 is not reached although its promise still stands.
    EXPECT_EQ(TacticalEval::selectOtherVirusComp(*mine, data), -1);
}

TEST_F(AttackChoosersTest, UnseenRivalCompanyToCase) {
    EXPECT_EQ(TacticalEval::selectCompToCase(data, *mine), -1);
    Company* small = add(*rival, {P});
    Company* big = seen(add(*state->getCorp(2), {P, P, M}));
    add(*mine, {P, P, P, P});  // own companies are never cased
    // The larger company is already seen, so there is nothing left to find out about it and the
    // small one is taken. Once hidden again, it wins with 2 for each of its three departments
    // against 2.
    EXPECT_EQ(TacticalEval::selectCompToCase(data, *mine), small->getID());
    big->resetVisibility();
    EXPECT_EQ(TacticalEval::selectCompToCase(data, *mine), big->getID());
    data.mBigThreatIdx = 1;  // 10 + 2 beats 6
    EXPECT_EQ(TacticalEval::selectCompToCase(data, *mine), small->getID());
    leave(1);  // out of the game still counts
    EXPECT_EQ(TacticalEval::selectCompToCase(data, *mine), small->getID());
    // Conflict ratings add to the score and may be negative: 12 - 13 puts the small company at -1,
    // behind 6. With -6 on the other side the larger one falls to exactly 0, which is not enough,
    // and no company is left.
    data.mOppData[1].mConflictRating = -13;
    EXPECT_EQ(TacticalEval::selectCompToCase(data, *mine), big->getID());
    data.mOppData[2].mConflictRating = -6;
    EXPECT_EQ(TacticalEval::selectCompToCase(data, *mine), -1);
    EXPECT_TRUE(dice.draws.empty());
}

TEST_F(AttackChoosersTest, RivalCompanyToAttackByKindAndPromises) {
    Company* shop = seen(add(*rival, {P, M}));                // 5 + 0 + 10 = 15
    Company* hidden = add(*state->getCorp(2), {M, M, A}, nullptr, 0);  // 15 + 20 - 10 = 25 when counted
    using TE = TacticalEval;
    struct Case {
        int32_t kind;
        bool unseen, promisedNot, promised;
        const Company* expected;
    };
    // Promises made to seat 1 about criminal attacks.
    const std::vector<Case> cases = {
        {TE::LEGAL, false, false, false, shop},
        {TE::LEGAL, false, true, false, shop},  // the law takes no promise into account
        {TE::CRIMINAL, false, true, false, nullptr},
        {TE::CRIMINAL, true, true, false, hidden},
        {TE::CRIMINAL, true, true, true, hidden},  // 15 against 25
        {TE::CRIMINAL, true, false, true, shop},   // 45
        {TE::HACKING, false, true, false, shop},   // another kind's promise
        {TE::LEGAL, true, false, false, hidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << c.unseen << c.promisedNot << c.promised);
        data.mOppData[1].mObligatedNotTo[Proposal::CRIMINAL_ATTACK] = c.promisedNot;
        data.mOppData[1].mObligatedTo[Proposal::CRIMINAL_ATTACK] = c.promised;
        EXPECT_EQ(TE::selectAttackTarget(data, *mine, c.unseen, c.kind), c.expected);
    }
    // Hacking promises count for hacking only; product tiles add; out of the game is passed over.
    data.mOppData[1] = vrk::ge::ai::QLZAIPData::opponentData(&data);
    data.mOppData[1].mObligatedNotTo[Proposal::HACKER_ATTACK] = true;
    EXPECT_EQ(TE::selectAttackTarget(data, *mine, false, TE::HACKING), nullptr);
    // One point for each product tile: 31 are just enough to lift the score from -15 to 16 and
    // make the company a target in spite of the promise.
    for (int32_t i = 0; i < 31; ++i) shop->incrProductTiles();  // 15 - 30 + 31
    EXPECT_EQ(TE::selectAttackTarget(data, *mine, false, TE::HACKING), shop);
    leave(1);
    EXPECT_EQ(TE::selectAttackTarget(data, *mine, true, TE::HACKING), hidden);
    EXPECT_TRUE(dice.draws.empty());
}

TEST_F(AttackChoosersTest, StartupsToAttackByReachAndDistance) {
    ASSERT_TRUE(state->getStartups().empty());
    // A startup scores its departments times 3 less the rounded distance to the seat's network. At
    // distance 3 the factor is 0, so even four departments do not make this one a target.
    startup(13, 10, {P, P, P, P});  // distance 3 from the network to come: never
    EXPECT_EQ(TacticalEval::selectAttackTarget(data, *mine, true, TacticalEval::LEGAL), nullptr);
    Company* two = startup(12, 10, {P});
    EXPECT_EQ(TacticalEval::selectAttackTarget(data, *mine, true, TacticalEval::LEGAL), nullptr);  // no network
    place(*mine, 10, 10, {P});
    EXPECT_EQ(TacticalEval::selectAttackTarget(data, *mine, true, TacticalEval::LEGAL), two);  // 1 x 1
    Company* near = startup(11, 11, {P});      // 1.41 rounds to 1: 1 x 2 beats 1 x 1
    EXPECT_EQ(TacticalEval::selectAttackTarget(data, *mine, true, TacticalEval::LEGAL), near);
    Company* wide = startup(8, 10, {P, P, P});  // 3 x 1
    // At distance 2 its three departments give 3 x 1 = 3, more than the 2 of the nearer startup,
    // so size can outweigh closeness.
    EXPECT_EQ(TacticalEval::selectAttackTarget(data, *mine, false, TacticalEval::CRIMINAL), wide);
    // A rival company scoring more than the startups comes first; equal ones before them.
    Company* shop = seen(add(*rival, {P}, nullptr, 3));
    EXPECT_EQ(TacticalEval::selectAttackTarget(data, *mine, false, TacticalEval::CRIMINAL), shop);
}

TEST_F(AttackChoosersTest, DataRunAgainstTheRivalShowingMost) {
    // No target player: the empty order, nothing drawn.
    auto none = TacticalEval::createDataRun(data, *mine);
    ASSERT_NE(none, nullptr);
    // The caller gets an order object even when there is no target, so it has to look at the order
    // number and not at the pointer.
    EXPECT_EQ(none->mOrderNum, Order::NO_ORDER);
    EXPECT_TRUE(dice.draws.empty());

    Company* threatHq = add(*rival, {P, L, M});
    add(*rival, {R}, threatHq);  // unseen
    Company* hacker = add(*mine, {C});
    add(*mine, {P});
    hacker->setHackingPts(50);
    data.mBigThreatIdx = 1;
    // Nothing seen: the threat's headquarters; its product and legal departments weigh 1
    // each, the top face takes the last, the legal one.
    auto run = TacticalEval::createDataRun(data, *mine);
    EXPECT_EQ(run->mOrderNum, Order::DATA_RUN);
    EXPECT_EQ(run->mExecId, -1);
    // No rival shows a company, so the big threat takes the place of a target found by sight. Its
    // headquarters is used without a roll among companies, which is why the draws hold just the
    // one for the department, of size 1 + 1 = 2.
    EXPECT_EQ(run->mTargetCompId, threatHq->getID());
    EXPECT_EQ(param(*run, "targetDeptId"), deptOf(*threatHq, 1));
    EXPECT_EQ(param(*run, "srcCompId"), hacker->getID());
    EXPECT_EQ(param(*run, "ccId"), -1);
    EXPECT_EQ(dice.draws, std::vector<int32_t>{2});

    // Seat 2 shows a company: it becomes the target; each seen company draws a die of 3,
    // then the department draw weighs product 1 and security 2.
    Company* other = seen(add(*state->getCorp(2), {S, P, S}));
    staffed(*other);
    // The product department goes in before the computer core is taken out, so the company is not
    // empty in between. The data run is still created afterwards, with -1 as its source.
    ASSERT_TRUE(hacker->addDept(P));
    hacker->removeDept(0, false);
    dice.draws.clear();
    run = TacticalEval::createDataRun(data, *mine);
    EXPECT_EQ(run->mTargetCompId, other->getID());
    EXPECT_EQ(param(*run, "targetDeptId"), deptOf(*other, 2));  // the last security department
    EXPECT_EQ(param(*run, "srcCompId"), -1);                    // no computer core left
    EXPECT_EQ(dice.draws, (std::vector<int32_t>{3, 3}));

    // Seat 3 shows two companies, equal on the dice: the first, which has none of the six
    // kinds of department. Nothing to draw: the empty order.
    Corporation& third = *state->getCorp(3);
    Company* plain = seen(add(third, {M, A}));
    seen(add(third, {M, A}, plain));
    dice.draws.clear();
    EXPECT_EQ(TacticalEval::createDataRun(data, *mine)->mOrderNum, Order::NO_ORDER);
    EXPECT_EQ(dice.draws, (std::vector<int32_t>{3, 3}));
}

TEST_F(AttackChoosersTest, DepartmentsToHitAndToRob) {
    EXPECT_EQ(TacticalEval::selectTargetDept(987654), -1);
    EXPECT_EQ(TacticalEval::selectTheftDept(-1), -1);
    // FigureCompany lets the test set the cash flow directly, which the theft part below depends
    // on.
    aitest::FigureCompany* c = add(*rival, {P, M, A});
    // Weights 8, 4, 1: the top face draws the last slot that weighs anything.
    EXPECT_EQ(TacticalEval::selectTargetDept(c->getID()), deptOf(*c, 2));
    // An inactive department loses its weight and leaves the draw: the total goes from 13 to 12
    // and the top face moves from slot 2 to slot 1. With all three inactive the total is 0, and -1
    // comes back without a roll.
    c->getDeptAt(2)->mInactiveFor = 1;
    EXPECT_EQ(TacticalEval::selectTargetDept(c->getID()), deptOf(*c, 1));
    c->getDeptAt(0)->mInactiveFor = 2;
    c->getDeptAt(1)->mInactiveFor = 3;
    EXPECT_EQ(TacticalEval::selectTargetDept(c->getID()), -1);
    EXPECT_EQ(dice.draws, (std::vector<int32_t>{13, 12}));

    // Theft: research, legal, security and computer cores 2, the rest 1 only while the
    // company makes money; inactivity does not count.
    dice.draws.clear();
    c->cashFlow = 0;
    EXPECT_EQ(TacticalEval::selectTheftDept(c->getID()), -1);
    // Slot 2 is chosen although it is still marked inactive from the first part. A cash flow of
    // exactly 0 does not count as making money, so 1 is the smallest value that gives the three
    // departments their weight of 1 each.
    c->cashFlow = 1;
    EXPECT_EQ(TacticalEval::selectTheftDept(c->getID()), deptOf(*c, 2));
    ASSERT_TRUE(c->addDept(L));
    ASSERT_TRUE(c->addDept(P));
    // At a loss only the legal department keeps its weight of 2, so the die has two faces and slot
    // 3 is the only possible result; the product department added after it weighs nothing.
    c->cashFlow = -5;
    EXPECT_EQ(TacticalEval::selectTheftDept(c->getID()), deptOf(*c, 3));
    EXPECT_EQ(dice.draws, (std::vector<int32_t>{3, 2}));
}

}  // namespace
