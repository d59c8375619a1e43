/*
 * Carries out crimes and security orders, or just tests them when execute is false. Each rolled
 * crime is described by a constant CrimeKind and run through resolveCrime, which checks
 * conditions, charges the price, rolls with evaluateCriminalAction, applies the effect and hands
 * the evidence to handleEvidence, where the worst results end in scandal. Protection, lockdown,
 * purge, casing and investigation have no roll and share Guard and finishGuard; a leak goes
 * straight to scandal. Effects dereference objects that the conditions have proved present, so a
 * new effect needs matching conditions. The return value tells whether the conditions held, not
 * whether the crime succeeded.
 */
#include "vrk/ge/resolve/CriminalOrders.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "platform/Value.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Evidence.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderCosts.h"
#include "vrk/ge/OrderParams.h"
#include "vrk/ge/resolve/Orderer.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Preconditions.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge::resolve {

using platform::Value;
using CC = CompanyConstants;
using TC = TraitConstants;

namespace {

// Result bands of the crime roll: the lowest margin of each result, best first.
struct Band {
    int64_t lowestMargin;
    int32_t result;
};
// The scan takes the first band whose limit the margin reaches, so the order from best to worst
// has to stay. A margin of 35 misses 51 and reaches 31, hence DECEPTIVE_SUCCESS; -50 reaches none
// and stays DOOMED.
constexpr Band BANDS[] = {
    {51, CriminalOrders::BRILLIANT_SUCCESS}, {31, CriminalOrders::DECEPTIVE_SUCCESS},
    {11, CriminalOrders::STEALTHY_SUCCESS},  {0, CriminalOrders::SUCCESS},
    {-9, CriminalOrders::CLEAN_FAILURE},     {-29, CriminalOrders::CAUGHT},
    {-49, CriminalOrders::BUSTED},
};

// Discounts per level of the two thrifty traits.
constexpr float CONNECTED_PER_LEVEL = 0.03f;

// Scandals: percentages from hush money, and who goes to jail.
constexpr int32_t HUSH_PER_PERCENT = 10;
// A price fall in percent; from here on a scandal also leads to arrests.
constexpr int32_t JAIL_FALL = 100;
constexpr int32_t JAIL_CHANCE = 20;
// Replaces JAIL_CHANCE, while the SHADY share is added to either: an executive with both traits
// runs a chance of 30 + 25 = 55.
constexpr int32_t JAIL_CHANCE_CONNECTED = 30;
constexpr int32_t JAIL_CHANCE_SHADY = 25;
constexpr int32_t JAIL_ROUNDS = 8;
constexpr int32_t JAIL_EXTRA_SIDES = 5;
// The width of the block of dice names that a keyBase gets. Base 2 starts at scExec200, so two
// scandals of one order with different bases use different names as long as neither goes through
// more than 100 executives.
constexpr int32_t KEYS_PER_SCANDAL = 100;

// A purge leaves evidence of this weight and costs its department as much again.
constexpr int32_t PURGE_HUSH_MONEY = 250;

// The object of the class under the id; null when the id names none or something else (an
// attack naming the wrong kind of object fails its precondition).
template <class T>
T* objectAs(int32_t id) {
    return dynamic_cast<T*>(Mgr::gameObjects().getObject(id));
}

// The owner index of the executive's company.
int32_t ownerOf(const Executive& exec) {
    return companyOf(exec).getOwner();
}

// "Unused Security": a security department of the corporation, not used this round.
bool isUnusedSecurity(const Dept* dept, const Corporation& corp) { return isUnusedDept(dept, CC::SECURITY, corp); }

bool isSeat(int32_t index) { return index >= 0 && index < Corporation::NUM_PLAYERS; }

int32_t currentRound() {
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    // Without a phase manager the round counts as 0.
    return phases ? phases->getCurrentRound() : 0;
}

// The record of a crime: committed by the perpetrator in the target company this round.
std::shared_ptr<Evidence> evidenceOf(int32_t perpetrator, const Company& location, int32_t crime, int32_t hushMoney,
                                     bool success) {
    auto e = std::make_shared<Evidence>();
    e->mPerpetrator = static_cast<int8_t>(perpetrator);
    e->mLocation = location.getID();
    e->mCrime = static_cast<int8_t>(crime);
    e->mHushMoney = hushMoney;
    e->mSuccess = success;
    e->mTurnNum = currentRound();
    return e;
}

}  // namespace

// ---- The crime roll and prices --------------------------------------------------------------------

int32_t CriminalOrders::evaluateCriminalAction(int32_t baseChance, Order& order, const Executive& exec, int32_t target) {
    const int32_t roll = order.getRandom("pct", 100);
    const int32_t execMod = exec.hasTrait(TC::SHADY) ? 5 * exec.getLevel() : 0;
    // Only a corporation has a slot; a startup (or any other owner) is no one to remember.
    Corporation* corp = isSeat(target) ? &corpOf(exec) : nullptr;
    const int32_t priorMod = corp ? corp->getNextCrimeMod(target) : 0;
    QLZState::get().setCriminalMod(priorMod + execMod);

    // In 64 bits because the chance functions may return a value saturated at the int32_t limit.
    // With a chance of 75, no modifiers and a roll of 75 the margin is 0, still a SUCCESS; a roll
    // of 80 gives -5, a CLEAN_FAILURE.
    int64_t margin = static_cast<int64_t>(baseChance) + priorMod + execMod - roll;
    // An executive co-opted by the target cannot succeed against it: -1 falls in the CLEAN_FAILURE
    // band whatever the roll. NO_ONE is left out, or a target with that owner would match an
    // executive whose co-opted field holds NO_ONE too.
    if (target != Executive::NO_ONE && exec.getCoOptedTo() == target) margin = -1;
    int32_t result = DOOMED;
    for (const Band& band : BANDS) {
        if (margin >= band.lowestMargin) {
            result = band.result;
            break;
        }
    }
    if (corp) {
        // Results other than these two write 0, so a bonus or penalty lasts for a single rolled
        // attempt against the same target.
        const int32_t next = result == BRILLIANT_SUCCESS ? BRILLIANT_BONUS : result == CAUGHT ? CAUGHT_PENALTY : 0;
        corp->setNextCrimeMod(target, next);
    }
    return result;
}

// Applies at most one discount, CONNECTED before FRUGAL, and doubles the outcome afterwards when
// the state is mafia. A level 3 CONNECTED executive gets a factor of 1 - 0.03 * 3 = 0.91. A null
// executive gets no discount but still the doubling.
int32_t CriminalOrders::modifyCost(int32_t cost, const Executive* exec) {
    int32_t price = cost;
    if (exec && exec->hasTrait(TC::CONNECTED)) {
        const float factor = 1.0f - CONNECTED_PER_LEVEL * static_cast<float>(exec->getLevel());
        price = platform::num::f2i(factor * static_cast<float>(cost));
    } else if (exec && exec->hasTrait(TC::FRUGAL)) {
        price = OrderCosts::frugalCost(cost, exec->getLevel());
    }
    const auto* state = QLZState::current();
    if (state && state->isMafia()) price = platform::num::saturate32(2 * static_cast<int64_t>(price));
    return price;
}

// ---- The crime frame ------------------------------------------------------------------------------

bool CriminalOrders::resolveCrime(const std::shared_ptr<Order>& order, bool execute, const CrimeKind& kind) {
    // The facts are gathered in crime first, then the conditions are checked, and finish receives
    // the effect and the history filler as callbacks. Both work on crime by reference, so the
    // result set by the effect is the one the filler reads.
    const Actor actor = actorOf(*order);
    Executive& exec = actor.exec;
    Crime crime{*order, exec, actor.corp, actor.target};
    crime.dept = Mgr::gameObjects().getObjectAs<Dept>(param(*order, "deptId"));
    if (OrderParams::find(order->mOrderNum, "targetDeptId"))
        crime.targetDept = objectAs<Dept>(param(*order, "targetDeptId"));
    if (OrderParams::find(order->mOrderNum, "targetExecId"))
        crime.targetExec = objectAs<Executive>(param(*order, "targetExecId"));
    // Both owners are taken once, so that chance, effect, evidence and history name the same two
    // parties even if the effect changes the company.
    crime.attacker = ownerOf(exec);
    crime.victim = crime.target.getOwner();

    Preconditions conds;
    conds.check(UNUSED_SECURITY, isUnusedSecurity(crime.dept, crime.corp));
    switch (kind.pays) {
        case CrimeKind::Pays::CASH:
            crime.money = param(*order, "cashAmount");
            // A negative amount is refused here before canAfford is asked.
            conds.check(CAN_AFFORD_CASH, crime.money >= 0 && crime.corp.canAfford(crime.money));
            break;
        case CrimeKind::Pays::COST:
            crime.money = modifyCost(OrderCosts::getBaseCost(order->mOrderNum), &exec);
            conds.check(CAN_AFFORD_COST, crime.corp.canAfford(crime.money));
            break;
        case CrimeKind::Pays::NOTHING: break;
    }
    if (kind.conditions) kind.conditions(crime, conds);

    // A test too leaves its record (of a crime not attempted) on the executive's resume. The
    // outcome is known after the effect.
    Record rec(kind.pays == CrimeKind::Pays::NOTHING ? -1 : crime.money, {}, Record::When::ALWAYS);
    const auto outcome = [&] {
        rec.tookEffect = crime.result >= SUCCESS;
        rec.affected = {crime.result != CLEAN_FAILURE ? &crime.target : nullptr};
    };
    // Fills the record ahead of finish as well, for a test or a failed condition, where the effect
    // with its own call does not run.
    outcome();
    finish(
        order, exec, conds, execute,
        [&] {
            // Paid before the roll, so the money and the department's turn are gone whether or not
            // the crime succeeds.
            if (kind.pays != CrimeKind::Pays::NOTHING) pay(crime.corp, exec, crime.money, *order);
            crime.dept->mUsed = true;
            crime.dept->mHushMoney += kind.deptHushMoney;
            // A lockdown decides the result without a roll, so the modifier stored for the next
            // crime against this owner is neither read nor reset.
            if (crime.target.isLockdown()) {
                crime.result = CLEAN_FAILURE;
            } else {
                const int32_t chance = kind.baseChance ? kind.baseChance(crime) : 0;
                crime.result = evaluateCriminalAction(chance, *order, exec, crime.victim);
            }
            // Runs after evaluateCriminalAction has stored the next modifier, which therefore
            // follows the rolled result and not the adjusted one.
            if (kind.adjustResult) crime.result = kind.adjustResult(crime, crime.result);
            if (crime.result >= SUCCESS && kind.effect) kind.effect(crime);

            auto evidence =
                evidenceOf(crime.attacker, crime.target, order->mOrderNum, kind.evidenceHushMoney, crime.result >= SUCCESS);
            if (kind.evidenceNamesVictim) evidence->mVictim = static_cast<int8_t>(crime.victim);
            handleEvidence(crime.result, evidence, *crime.dept, *order);
            outcome();
        },
        rec,
        [&](HistoryObject& h) {
            h.setSuccess(crime.result);
            h.mValue = QLZState::get().getCriminalMod();
            h.mSrcPlayer = static_cast<int8_t>(crime.corp.getIndex());
            if (kind.historyNamesVictim) h.mDestPlayer = static_cast<int16_t>(crime.victim);
            if (crime.targetDept) h.setDestDeptType(crime.targetDept->mType);
            if (OrderParams::find(order->mOrderNum, "targetExecId")) h.setDestExecID(param(*order, "targetExecId"));
        });
    return conds.allHold();
}

// ---- Evidence and scandal -------------------------------------------------------------------------

void CriminalOrders::handleEvidence(int32_t result, const std::shared_ptr<Evidence>& evidence, Dept& dept,
                                    Order& order) {
    // Results in this range are filed in the acting department, where a later DOOMED crime brings
    // them out.
    if (result >= CAUGHT && result <= BRILLIANT_SUCCESS) {
        dept.addEvidence(evidence);
        return;
    }
    if (result != BUSTED && result != DOOMED) return;
    // The crime itself uses key base 0 and the department's scandal below at least 1, so their
    // dice names differ.
    scandal(*evidence, order, 0);
    if (result != DOOMED) return;

    // The whole department comes out.
    const Company& company = required(dept.mCompany, "department " + std::to_string(dept.getID()) + " has no company");
    // One record stands for all: weights of 50, 50 and 200 become a single scandal of 300. The
    // crime just committed is not in the sum, since it was not filed.
    auto exposed = std::make_shared<Evidence>();
    exposed->mPerpetrator = static_cast<int8_t>(company.getOwner());
    int64_t sum = 0;
    for (const auto& e : dept.mEvidence)
        if (e) sum += e->mHushMoney;
    exposed->mHushMoney = platform::num::saturate32(sum);
    const auto records = static_cast<int64_t>(dept.mEvidence.size());
    // Cleared before the scandal, so the same records cannot come out twice. With a total of 0
    // they vanish without a second headline.
    dept.mEvidence.clear();
    if (exposed->mHushMoney > 0) scandal(*exposed, order, platform::num::saturate32(1 + records));
}

// Lowers the perpetrator's stock price, jails executives if the fall is large enough, then sends
// one headline. keyBase picks the block of dice names. Errors are logged and not passed on, so the
// calling order carries on, though changes made before the error stay.
void CriminalOrders::scandal(const Evidence& evidence, Order& order, int32_t keyBase) {
    try {
        const int32_t perpetrator = evidence.mPerpetrator;
        if (!isSeat(perpetrator)) {
            VRK_DEBUG(CNAME, DEBUG_LEVEL,
                      "scandal(): perpetrator " + std::to_string(perpetrator) + " is no corporation; no scandal");
            return;
        }
        QLZState& state = QLZState::get();
        Corporation& corp = required(state.getCorp(perpetrator), "no corporation " + std::to_string(perpetrator));

        // In 64 bits: the hush money of a whole department cannot make the fall wrap round.
        const int64_t fall = static_cast<int64_t>(corp.getScandalPct()) * (evidence.mHushMoney / HUSH_PER_PERCENT) / 100;
        const int64_t price = corp.getStockPrice();
        // With a scandal percentage of 100 and hush money of 250, fall is 100 * 25 / 100 = 25, and
        // a price of 80 drops to 60. Hush money under 10 gives a fall of 0, and a fall above 100
        // would make the price negative but for the minimum.
        corp.setStockPrice(platform::num::saturate32(std::max<int64_t>(price - price * fall / 100, Corporation::MIN_STOCK_PRICE)));

        auto headline = std::make_shared<Headline>(Headline::SCANDAL);
        headline->mSrcCorpIdx = perpetrator;
        headline->mStockPct = platform::num::saturate32(fall);
        // A local copy of the list, so that removeExecutive in the loop below does not disturb the
        // iteration.
        const std::vector<Executive*> execs = corp.getExecs();
        std::optional<std::string> charming;
        for (const Executive* e : execs) {
            if (!e->hasTrait(TC::CHARMING)) continue;
            charming = charming ? *charming + ", " + e->getName() : e->getName();
        }
        headline->mCharming = charming;

        if (fall >= JAIL_FALL) {
            int64_t key = static_cast<int64_t>(KEYS_PER_SCANDAL) * keyBase;
            std::string arrested;
            bool jailed = false;
            std::optional<int32_t> ceoLevel;
            for (Executive* e : execs) {
                const std::string n = std::to_string(key++);
                int32_t chance = e->hasTrait(TC::CONNECTED) ? JAIL_CHANCE_CONNECTED : JAIL_CHANCE;
                if (e->hasTrait(TC::SHADY)) chance += JAIL_CHANCE_SHADY;
                if (order.getRandom("scExec" + n, 100) > chance) continue;
                e->setInactiveFor(JAIL_ROUNDS + order.getRandom("jail" + n, JAIL_EXTRA_SIDES));
                // Co-opted by his own corporation, which overwrites a rival's hold on him.
                e->setCoOptedTo(perpetrator);
                arrested += e->getName() + ", ";
                if (Company* c = e->getCompany()) {
                    // The level is noted here and replaceCEO runs after the loop, once all arrests
                    // are settled.
                    if (c->isHQ()) ceoLevel = e->getLevel();
                    c->removeExecutive();
                }
                state.jailExec(e);
                if (!jailed) headline->mExecId = e->getID();
                jailed = true;
            }
            if (ceoLevel) corp.replaceCEO(*order.mParams, *ceoLevel);
            if (!arrested.empty()) headline->mArrested = arrested;
        }
        // Sent even when nobody is arrested or the fall is 0.
        state.sendHeadline(headline);
    } catch (const std::exception& e) {
        util::Debug::out(CNAME, "scandal() " + platform::describe(e));
    }
}

// Reveals the target's flaws to the owner of the investigator's company. blackmailChance counts
// the flaws visible to the attacker, so each one newly revealed adds 40 to a later blackmail.
void CriminalOrders::lookForFlaws(Order* /*order*/, const Executive& target, const Executive& investigator, int32_t) {
    const int32_t viewer = ownerOf(investigator);
    for (const auto& trait : target.getTraits())
        if (trait && trait->isFlaw()) trait->setVisibleTo(viewer, true);
}

bool CriminalOrders::leakEvidence(const std::shared_ptr<Order>& order, bool execute) {
    Executive& exec = executiveOf(*order);
    Corporation& corp = corpOf(exec);
    Dept* dept = Mgr::gameObjects().getObjectAs<Dept>(param(*order, "deptId"));
    const int32_t targetCorp = param(*order, "targetCorp");
    // An index that names no corporation leaves this null, and the evidence condition below then
    // fails.
    Corporation* victim = isSeat(targetCorp) ? QLZState::get().getCorp(targetCorp) : nullptr;

    Preconditions conds;
    // Testing only looks: the evidence is used up when the leak is carried out.
    if (conds.check(UNUSED_SECURITY, isUnusedSecurity(dept, corp)))
        conds.check("Available evidence", victim && !victim->getVisibleEvidence(corp.getIndex(), false).empty());
    else
        conds.check("Available evidence", false);
    finish(
        order, exec, conds, execute,
        [&] {
            dept->mUsed = true;
            const auto leaked = victim->getVisibleEvidence(corp.getIndex(), true);
            // The index serves as key base, so the second leaked record uses the names from
            // scExec100 on and not the dice of the first.
            for (size_t i = 0; i < leaked.size(); ++i) scandal(*leaked[i], *order, static_cast<int32_t>(i));
        },
        Record(-1, {}, Record::When::ALWAYS), [](HistoryObject& h) { h.mValue = 0; });
    return conds.allHold();
}

// ---- Security orders --------------------------------------------------------------------------------

namespace {

// What a security order works with.
struct Guard {
    Order& order;
    Executive& exec;
    Corporation& corp;
    Company& target;
    Dept* dept;
    // modifyCost of the kind's base cost (LOCKDOWN: its base cost, which is 0).
    int32_t cost;
};

// Does for the orders without a roll what the top of resolveCrime does for crimes, with a price
// fixed by the order type.
Guard guardOf(const std::shared_ptr<Order>& order) {
    const Actor actor = actorOf(*order);
    Executive& exec = actor.exec;
    Guard g{*order, exec, actor.corp, actor.target, Mgr::gameObjects().getObjectAs<Dept>(param(*order, "deptId")), 0};
    g.cost = CriminalOrders::modifyCost(OrderCosts::getBaseCost(order->mOrderNum), &exec);
    return g;
}

bool canAffordCost(const Guard& g) { return g.corp.canAfford(g.cost); }
bool unusedSecurity(const Guard& g) { return isUnusedSecurity(g.dept, g.corp); }
// The security orders protect the executive's own corporation only.
bool ownCompany(const Guard& g) { return g.target.getCorp() == &g.corp; }

// The common end of the four: the effect when executing with every precondition held, the
// report otherwise, and the record on the executive and the target company, a test's too.
// fill adds the kind's own fields to the record; may be null.
bool finishGuard(const std::shared_ptr<Order>& order, Guard& g, const Preconditions& conds, bool execute, bool paid,
            void (*effect)(Guard&), void (*fill)(const Guard&, HistoryObject&) = nullptr) {
    // The effects are plain function pointers, so their lambdas cannot capture anything: what they
    // need must travel in Guard or be read again from the order. An order that is free goes on
    // record with a cost of -1.
    finish(
        order, g.exec, conds, execute, [&] { effect(g); }, Record(paid ? g.cost : -1, {&g.target}, Record::When::ALWAYS),
        [&](HistoryObject& h) {
            h.mValue = 0;
            if (fill) fill(g, h);
        });
    return conds.allHold();
}

// A force or a guard team bought for the company.
bool buyProtection(const std::shared_ptr<Order>& order, bool execute, void (*effect)(Guard&)) {
    Guard g = guardOf(order);
    Preconditions conds;
    conds.check(CriminalOrders::CAN_AFFORD_COST, canAffordCost(g));
    conds.check(CriminalOrders::UNUSED_SECURITY, unusedSecurity(g));
    conds.check(CriminalOrders::OWN_COMPANY, ownCompany(g));
    return finishGuard(order, g, conds, execute, true, effect);
}

}  // namespace

bool CriminalOrders::securityForce(const std::shared_ptr<Order>& order, bool execute) {
    return buyProtection(order, execute, [](Guard& g) {
        g.target.addSecForce();
        pay(g.corp, g.exec, g.cost, g.order);
    });
}

bool CriminalOrders::bodyguards(const std::shared_ptr<Order>& order, bool execute) {
    return buyProtection(order, execute, [](Guard& g) {
        g.target.addBodyguards();
        pay(g.corp, g.exec, g.cost, g.order);
    });
}

bool CriminalOrders::lockdown(const std::shared_ptr<Order>& order, bool execute) {
    Guard g = guardOf(order);
    Preconditions conds;
    conds.check(UNUSED_SECURITY, unusedSecurity(g));
    conds.check(OWN_COMPANY, ownCompany(g));
    return finishGuard(order, g, conds, execute, false, [](Guard& g) {
        // The lockdown is set on the acting department, with the company it covers kept as an id.
        // resolveCrime asks the company through isLockdown and then lets crimes against it fail
        // cleanly.
        g.dept->setLockdown(true);
        g.dept->mTargetId = g.target.getID();
        g.dept->mUsed = true;
    });
}

bool CriminalOrders::purge(const std::shared_ptr<Order>& order, bool execute) {
    Guard g = guardOf(order);
    const int32_t targetDeptId = param(*order, "targetDeptId");
    const int32_t slot = g.target.indexOf(targetDeptId);
    Preconditions conds;
    conds.check(UNUSED_SECURITY, unusedSecurity(g));
    conds.check(CAN_AFFORD_COST, canAffordCost(g));
    // A department cannot purge itself: its own new evidence would go with it.
    conds.check("Target is security dept",
                g.target.getDeptTypeAt(slot) == CC::SECURITY && !(g.dept && g.dept->getID() == targetDeptId));
    conds.check(OWN_COMPANY, ownCompany(g));
    return finishGuard(order, g, conds, execute, true, [](Guard& g) {
        const int32_t owner = g.target.getOwner();
        // The slot is looked up again because this lambda cannot capture the one found above.
        g.target.removeDept(g.target.indexOf(param(g.order, "targetDeptId")));

        // The acting department stays, so only a damaged world is left without any.
        leanerStock(g.corp);
        pay(g.corp, g.exec, g.cost, g.order);

        g.dept->mUsed = true;
        g.dept->mHushMoney += PURGE_HUSH_MONEY;
        // Filed directly without handleEvidence, as there is no rolled result to judge; the owner
        // is perpetrator and victim in one.
        auto evidence = evidenceOf(owner, g.target, Order::PURGE, PURGE_HUSH_MONEY, true);
        evidence->mVictim = static_cast<int8_t>(owner);
        g.dept->addEvidence(evidence);
    });
}

// ---- Attacks on companies and executives ------------------------------------------------------------

namespace {

using Crime = CriminalOrders::Crime;
using Kind = CriminalOrders::CrimeKind;

// An attack on a target that the attacker has neither seen nor infiltrated is harder.
constexpr int32_t UNSEEN_PENALTY = 20;
// Each flaw of a blackmailed executive that the attacker knows.
constexpr int32_t PER_KNOWN_FLAW = 40;
// Each bodyguard team of a company whose guards are infiltrated.
constexpr int32_t PER_GUARD_TEAM = 20;
// A GREEDY executive takes bribes more readily.
constexpr int32_t GREEDY_BONUS = 25;
// How long the departments hit stand idle.
constexpr int32_t SABOTAGE_ROUNDS = 2;
constexpr int32_t FIREBOMB_ROUNDS = 1;
// The scandal of a planted flaw keeps its dice apart from those of the framing's own.
constexpr int32_t FRAME_KEY_BASE = 25;

// The money put into an attempt beyond the kind's base cost, in steps of per.
int64_t beyondBaseCost(const Crime& c, int32_t per) {
    // Each full step counts 1: with 1500 paid, a base cost of 500 and per 100 the result is 10.
    // The division truncates towards zero, and a payment below the base cost can count against the
    // attempt.
    return (static_cast<int64_t>(c.money) - OrderCosts::getBaseCost(c.order.mOrderNum)) / per;
}

int32_t unseenPenalty(const Crime& c) { return c.target.isVisibleTo(c.attacker) ? 0 : UNSEEN_PENALTY; }

void publish(const std::shared_ptr<Headline>& headline) { QLZState::get().sendHeadline(headline); }

// A headline about the target company, from its owner's point of view.
void companyHeadline(const Crime& c, int32_t kind, int32_t count) {
    auto h = std::make_shared<Headline>(kind);
    h->mSrcCorpIdx = c.victim;
    h->mDestCorpIdx = c.victim;
    h->mIntParam1 = c.target.getID();
    h->mIntParam2 = count;
    publish(h);
}

// ---- Preconditions

void targetDeptCondition(const Crime& c, Preconditions& conds) {
    // A department of another company fails even though its id exists; the effects rely on this
    // when they use targetDept directly.
    conds.check(CriminalOrders::TARGET_DEPT_VALID, c.targetDept && c.targetDept->mCompany == &c.target);
}

bool runsTarget(const Executive* e, const Company& target) { return e && e->getCompany() == &target; }

void execCondition(const Crime& c, Preconditions& conds) {
    const Executive* e = c.targetExec;
    // runsTarget fails for null, which keeps the calls after it from running on a null pointer.
    // The corporation is required because frameEffect reads it.
    conds.check(CriminalOrders::EXEC_VALID_TARGET, runsTarget(e, c.target) && !e->isKidnapped() && e->getCorp());
}

// ---- Attacks on companies

int32_t sabotageChance(const Crime& c) { return platform::num::saturate32(75 + c.money / 50 - int64_t{c.target.getDefensePct()}); }

void sabotageEffect(Crime& c) {
    c.targetDept->mInactiveFor = SABOTAGE_ROUNDS;
    companyHeadline(c, Headline::SABOTAGED, 0);
}

int32_t firebombChance(const Crime& c) {
    // The whole sum counts, not just the part beyond the base cost: 1000 paid against a defence of
    // 30 in an unseen company gives 70 + 20 - 30 - 20 = 40.
    return platform::num::saturate32(70 + c.money / 50 - int64_t{c.target.getDefensePct()} - unseenPenalty(c));
}

void firebombEffect(Crime& c) {
    const int32_t n = c.target.getNumDepts();
    // One flag per department, so one struck both by the certain hit and by its coin is counted
    // once.
    std::vector<bool> hit(static_cast<size_t>(n), false);
    // No die of 0 sides: a company without departments loses none.
    if (n > 0) {
        // A stored die comes from the host's resolution; one out of range hits nothing.
        const int32_t certain = c.order.getRandom("targetDeptIdx", n) - 1;
        if (certain >= 0 && certain < n) hit[static_cast<size_t>(certain)] = true;
    }
    for (int32_t i = 0; i < n; ++i)
        if (c.order.getRandom("coin" + std::to_string(i), 2) == 1) hit[static_cast<size_t>(i)] = true;
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!hit[static_cast<size_t>(i)]) continue;
        c.target.getDeptAt(i)->mInactiveFor = FIREBOMB_ROUNDS;
        ++count;
    }
    companyHeadline(c, Headline::FIREBOMBED, count);
}

int32_t theftChance(const Crime& c) {
    // 500 beyond the base cost adds 500 / 100 = 5, in step with the slider of Theft.
    return platform::num::saturate32(75 + beyondBaseCost(c, 100) - c.target.getDefensePct() - unseenPenalty(c));
}

// From a startup only research can be stolen; so too from a company that left its
// corporation earlier in the round, as there is no corporation to rob.
int32_t theftResult(const Crime& c, int32_t result) {
    // Turning such a theft into a clean failure also keeps theftEffect from calling corpOf on a
    // company without a corporation.
    const bool unowned = c.victim == Corporation::STARTUP || !c.target.getCorp();
    return unowned && c.targetDept->mType != CC::RES_AND_DEV ? CriminalOrders::CLEAN_FAILURE : result;
}

void theftEffect(Crime& c) {
    Company& target = c.target;
    switch (c.targetDept->mType) {
        case CC::RES_AND_DEV: c.corp.addIdea(); break;
        case CC::LEGAL: {
            Company& mine = companyOf(c.exec);
            mine.setLegalPts(platform::num::saturate32(int64_t{mine.getLegalPts()} + target.getLegalPts()));
            target.setLegalPts(0);
            break;
        }
        case CC::SECURITY: {
            const int32_t viewer = c.corp.getIndex();
            // Half of all records, rounded down, but records already visible do not use up the
            // quota: of 5 with 1 known, 2 more are shown. A single record yields nothing.
            size_t quota = c.targetDept->mEvidence.size() / 2;
            for (const auto& e : c.targetDept->mEvidence) {
                if (quota == 0) break;
                if (!e || e->isVisibleTo(viewer)) continue;
                e->setVisibleTo(viewer);
                --quota;
            }
            break;
        }
        case CC::COMPUTER_CORE: {
            Corporation& victim = corpOf(target);
            c.corp.setStolenPassword(victim.getIndex(), victim.getPassword());
            Company& mine = companyOf(c.exec);
            // With 7 points 3 move and 4 stay, so the odd point remains with the victim.
            const int32_t half = target.getHackingPts() / 2;
            mine.setHackingPts(platform::num::saturate32(int64_t{mine.getHackingPts()} + half));
            target.setHackingPts(target.getHackingPts() - half);
            break;
        }
        default: {
            // Covers the types without a case of their own. Half the cash flow moves; a negative
            // one counts as 0, or the money would flow from the thief to the victim.
            const int32_t half = std::max(target.getCashFlow() / 2, 0);
            Corporation& victim = corpOf(target);
            c.corp.addCash(half);
            victim.spendCash(half);
            break;
        }
    }
}

int32_t infiltrateCompanyChance(const Crime& c) {
    return platform::num::saturate32(60 - int64_t{c.target.getDefensePct()} + beyondBaseCost(c, 10));
}

void infiltrateCompanyEffect(Crime& c) { c.target.setInfilComp(c.attacker); }

// ---- Attacks on executives

int32_t blackmailChance(const Crime& c) {
    int64_t known = 0;
    for (const auto& t : c.targetExec->getTraits())
        if (t && t->isFlaw() && t->isVisibleTo(c.attacker)) ++known;
    // Blackmail takes no money, so known flaws are what raises the chance: two of them against a
    // defence of 30 give 60 - 30 + 80 = 110.
    return platform::num::saturate32(60 - int64_t{c.target.getDefensePct()} + PER_KNOWN_FLAW * known);
}

void blackmailEffect(Crime& c) {
    // Once he is co-opted, his own crimes against the attacker end in clean failure, through the
    // test in evaluateCriminalAction.
    c.targetExec->setCoOptedTo(c.attacker);
    c.targetExec->setBlackmailed(true);
}

void guardsCondition(const Crime& c, Preconditions& conds) {
    conds.check("Target comp has guards", c.target.getNumBodyguards() > 0);
}

int32_t infiltrateGuardsChance(const Crime& c) {
    // More teams make this easier, not harder: two give 40 + 40 = 80. The condition demands at
    // least one.
    return platform::num::saturate32(40 + int64_t{PER_GUARD_TEAM} * c.target.getNumBodyguards());
}

void infiltrateGuardsEffect(Crime& c) { c.target.setInfilGuards(c.attacker); }

int32_t bribeChance(const Crime& c) {
    const int32_t greedy = c.targetExec->hasTrait(TC::GREEDY) ? GREEDY_BONUS : 0;
    // getExecDefense counts here, not getDefensePct: 1000 beyond the base cost for a GREEDY
    // executive against a defence of 40 gives 50 - 40 + 10 + 25 = 45.
    return platform::num::saturate32(50 - int64_t{c.target.getExecDefense()} + beyondBaseCost(c, 100) + greedy);
}

void bribeEffect(Crime& c) {
    c.targetExec->setCoOptedTo(c.attacker);
    c.targetExec->setBribed(true);
}

// The violent attacks: sure of themselves past infiltrated guards, otherwise against the
// executive's defence.
int32_t violentChance(const Crime& c, int32_t infiltrated, int32_t guarded) {
    // With 1000 beyond the base cost and a defence of 40, an assassination has 120 + 10 = 130 past
    // infiltrated guards and 70 - 40 + 10 = 40 otherwise.
    const int64_t base = c.target.isInfilGuards(c.attacker) ? infiltrated : guarded - int64_t{c.target.getExecDefense()};
    return platform::num::saturate32(base + beyondBaseCost(c, 100));
}

void assassinateConditions(const Crime& c, Preconditions& conds) {
    execCondition(c, conds);
    conds.check("Correct exec", c.target.getExecutive() && c.target.getExecutive() == c.targetExec);
}

int32_t assassinateChance(const Crime& c) { return violentChance(c, 120, 70); }

void assassinateEffect(Crime& c) {
    Executive& dead = *c.targetExec;
    auto h = std::make_shared<Headline>(Headline::EXEC_DEAD);
    h->mExecId = dead.getID();
    h->mSrcCorpIdx = c.victim;
    h->mNumTurns = currentRound() - dead.getHireDate();
    publish(h);
    // Read before the removal, for the successor. The link is cut on both sides, company and
    // executive, before replaceCEO is called, and that happens just for the headquarters of a
    // corporation.
    const int32_t level = dead.getLevel();
    c.target.removeExecutive();
    dead.setCompany(nullptr);
    if (Corporation* owner = c.target.getCorp(); owner && c.target.isHQ()) owner->replaceCEO(*c.order.mParams, level);
}

int32_t kidnapChance(const Crime& c) { return violentChance(c, 115, 65); }

void kidnapEffect(Crime& c) {
    Executive& taken = *c.targetExec;
    // He stays with his company, unlike a murdered executive, so no successor is named;
    // execCondition refuses a second kidnapping while this is set.
    taken.setKidnapped(true);
    taken.setInactiveFor(0);
    taken.setCoOptedTo(c.attacker);
    auto h = std::make_shared<Headline>(Headline::EXEC_KIDNAPPED);
    h->mExecId = taken.getID();
    h->mSrcCorpIdx = c.victim;
    publish(h);
}

// A flaw that can be planted: how likely the framing succeeds and how heavy the record is.
struct Frame {
    int32_t flaw;
    int32_t chance;
    int32_t hushMoney;
};
constexpr Frame FRAMES[] = {{TC::NAUGHTY, 70, 100}, {TC::DEBAUCHED, 60, 200}, {TC::FELONIOUS, 40, 300}};
// Used for a flaw not listed above. Its hush money of 0 makes a scandal whose headline goes out
// with a fall of 0.
constexpr Frame OTHER_FLAW{-1, 70, 0};

const Frame& frameOf(const Order& order) {
    const int32_t flaw = param(order, "flawNum");
    for (const Frame& f : FRAMES)
        if (f.flaw == flaw) return f;
    return OTHER_FLAW;
}

int32_t frameChance(const Crime& c) { return frameOf(c.order).chance; }

void frameEffect(Crime& c) {
    const Corporation& framed = corpOf(*c.targetExec);
    auto planted = std::make_shared<Evidence>();
    // The framed corporation is entered as the perpetrator, so scandal hits its stock and not the
    // attacker's; the framing itself gets separate evidence in resolveCrime.
    planted->mPerpetrator = static_cast<int8_t>(framed.getIndex());
    planted->mCrime = static_cast<int8_t>(param(c.order, "flawNum"));
    // Holds the executive's id here, where evidenceOf stores a company's.
    planted->mLocation = c.targetExec->getID();
    planted->mHushMoney = frameOf(c.order).hushMoney;
    CriminalOrders::scandal(*planted, c.order, FRAME_KEY_BASE);
}

// These constants hold what tells the rolled crimes apart. A field left out takes the default of
// CrimeKind, and resolveCrime skips a condition, adjustment or effect that is null. The
// initializers have to follow the order in which the fields are declared.
constexpr Kind SABOTAGE_KIND{.deptHushMoney = 50, .evidenceHushMoney = 50, .conditions = &targetDeptCondition,
                             .baseChance = &sabotageChance, .effect = &sabotageEffect};
constexpr Kind FIREBOMB_KIND{.deptHushMoney = 50, .evidenceHushMoney = 50, .baseChance = &firebombChance,
                             .effect = &firebombEffect};
// The one kind that can overrule its roll, through theftResult.
constexpr Kind THEFT_KIND{.deptHushMoney = 50, .evidenceHushMoney = 50, .conditions = &targetDeptCondition,
                          .baseChance = &theftChance, .adjustResult = &theftResult, .effect = &theftEffect};
constexpr Kind INFILTRATE_COMP_KIND{.evidenceHushMoney = 25, .baseChance = &infiltrateCompanyChance,
                                   .effect = &infiltrateCompanyEffect};
// With nothing to pay, resolveCrime checks no funds and enters -1 as the cost.
constexpr Kind BLACKMAIL_KIND{.pays = Kind::Pays::NOTHING, .deptHushMoney = 50, .evidenceHushMoney = 50,
                              .evidenceNamesVictim = false, .conditions = &execCondition,
                              .baseChance = &blackmailChance, .effect = &blackmailEffect};
constexpr Kind INFILTRATE_GRD_KIND{.pays = Kind::Pays::COST, .evidenceHushMoney = 50, .historyNamesVictim = false,
                                   .conditions = &guardsCondition, .baseChance = &infiltrateGuardsChance,
                                   .effect = &infiltrateGuardsEffect};
constexpr Kind BRIBE_KIND{.evidenceHushMoney = 100, .conditions = &execCondition, .baseChance = &bribeChance,
                          .effect = &bribeEffect};
constexpr Kind ASSASSINATE_KIND{.evidenceHushMoney = 200, .conditions = &assassinateConditions,
                                .baseChance = &assassinateChance, .effect = &assassinateEffect};
constexpr Kind KIDNAP_KIND{.evidenceHushMoney = 300, .conditions = &execCondition, .baseChance = &kidnapChance,
                           .effect = &kidnapEffect};
constexpr Kind FRAME_KIND{.pays = Kind::Pays::COST, .evidenceHushMoney = 50, .conditions = &execCondition,
                          .baseChance = &frameChance, .effect = &frameEffect};

}  // namespace

bool CriminalOrders::sabotage(const std::shared_ptr<Order>& order, bool execute) {
    return resolveCrime(order, execute, SABOTAGE_KIND);
}

bool CriminalOrders::firebomb(const std::shared_ptr<Order>& order, bool execute) {
    return resolveCrime(order, execute, FIREBOMB_KIND);
}

bool CriminalOrders::theft(const std::shared_ptr<Order>& order, bool execute) {
    return resolveCrime(order, execute, THEFT_KIND);
}

bool CriminalOrders::infiltrateCompany(const std::shared_ptr<Order>& order, bool execute) {
    return resolveCrime(order, execute, INFILTRATE_COMP_KIND);
}

bool CriminalOrders::blackmail(const std::shared_ptr<Order>& order, bool execute) {
    return resolveCrime(order, execute, BLACKMAIL_KIND);
}

bool CriminalOrders::infiltrateBodyguard(const std::shared_ptr<Order>& order, bool execute) {
    return resolveCrime(order, execute, INFILTRATE_GRD_KIND);
}

bool CriminalOrders::bribeExec(const std::shared_ptr<Order>& order, bool execute) {
    return resolveCrime(order, execute, BRIBE_KIND);
}

bool CriminalOrders::assassinateExec(const std::shared_ptr<Order>& order, bool execute) {
    // Returns before resolveCrime, so neither a report nor a record is made for an order that
    // names nobody.
    if (param(*order, "targetExecId") == Executive::NO_ONE) return false;
    return resolveCrime(order, execute, ASSASSINATE_KIND);
}

bool CriminalOrders::kidnapExec(const std::shared_ptr<Order>& order, bool execute) {
    return resolveCrime(order, execute, KIDNAP_KIND);
}

bool CriminalOrders::frameExec(const std::shared_ptr<Order>& order, bool execute) {
    return resolveCrime(order, execute, FRAME_KIND);
}

// ---- The two attacks without a roll -------------------------------------------------------------------

bool CriminalOrders::caseComp(const std::shared_ptr<Order>& order, bool execute) {
    Guard g = guardOf(order);
    Preconditions conds;
    conds.check(UNUSED_SECURITY, unusedSecurity(g));
    return finishGuard(
        order, g, conds, execute, true,
        [](Guard& g) {
            g.dept->mUsed = true;
            // Lifts the 20 points that unseenPenalty takes from later firebombings and thefts by
            // the same owner.
            g.target.setVisibleTo(ownerOf(g.exec));
        },
        [](const Guard& g, HistoryObject& h) {
            h.mSrcPlayer = static_cast<int8_t>(g.corp.getIndex());
            h.mDestPlayer = static_cast<int16_t>(g.target.getOwner());
        });
}

bool CriminalOrders::investigateExec(const std::shared_ptr<Order>& order, bool execute) {
    Guard g = guardOf(order);
    const Executive* target = objectAs<Executive>(param(*order, "targetExecId"));
    Preconditions conds;
    conds.check(UNUSED_SECURITY, unusedSecurity(g));
    conds.check(CAN_AFFORD_COST, canAffordCost(g));
    conds.check(TARGET_EXEC_EXISTS, runsTarget(target, g.target));
    return finishGuard(
        order, g, conds, execute, true,
        [](Guard& g) {
            pay(g.corp, g.exec, g.cost, g.order);
            g.dept->mUsed = true;
            // Looked up again since the lambda cannot capture the pointer; the condition on the
            // target has already shown that it exists.
            const auto* target = objectAs<Executive>(param(g.order, "targetExecId"));
            lookForFlaws(&g.order, *target, g.exec, 0);
        },
        [](const Guard& g, HistoryObject& h) {
            h.mSrcPlayer = static_cast<int8_t>(g.corp.getIndex());
            h.setDestExecID(param(g.order, "targetExecId"));
        });
}

}  // namespace vrk::ge::resolve
