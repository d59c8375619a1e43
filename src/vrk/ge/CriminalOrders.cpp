/*
 * Resolves the orders that commit crimes, guard against them or expose them. An order's ids are
 * turned into objects, its preconditions are collected, and the effect runs only when execute is
 * set and they all hold; an executed order is written to history either way. A crime passes from
 * resolveCrime through evaluateCriminalAction, where a roll becomes a result, to handleEvidence,
 * which files evidence with the acting department or calls scandal. Leaked evidence ends in
 * scandal too. The department's used flag, hush money and evidence are the state these steps
 * share, along with mCriminalMod, which carries the roll's modifiers into the history record.
 */
#include "vrk/ge/CriminalOrders.h"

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
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Preconditions.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Trait.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge {

using platform::Value;
using CC = CompanyConstants;
using TC = TraitConstants;

namespace {

// Result bands of the crime roll: the lowest margin of each result, best first.
struct Band {
    int64_t lowestMargin;
    int32_t result;
};
// The margins must fall from entry to entry, because evaluateCriminalAction takes the first band
// that is reached. A margin of 11 is a STEALTHY_SUCCESS, 10 only a SUCCESS and -1 a CLEAN_FAILURE;
// below -49 no band matches and the result stays DOOMED.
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
// Compared with the fall of the stock in percent, so arrests begin only with a scandal big enough
// to wipe out the whole price.
constexpr int32_t JAIL_FALL = 100;
// A draw at or below the chance sends the executive to jail. CONNECTED replaces the basic 20 by 30
// and SHADY adds 25 to either, which gives 20, 30, 45 or 55.
constexpr int32_t JAIL_CHANCE = 20;
constexpr int32_t JAIL_CHANCE_CONNECTED = 30;
constexpr int32_t JAIL_CHANCE_SHADY = 25;
constexpr int32_t JAIL_ROUNDS = 8;
constexpr int32_t JAIL_EXTRA_SIDES = 5;
// Width of the block of key numbers a scandal uses to name its draws. With keyBase 2 the first
// executive draws under "scExec200" and "jail200"; blocks stay apart as long as a corporation has
// no more than 100 executives.
constexpr int32_t KEYS_PER_SCANDAL = 100;

// A purge leaves evidence of this weight and costs its department as much again.
constexpr int32_t PURGE_HUSH_MONEY = 250;

// Clamps instead of wrapping: 3000000000 becomes 2147483647.
int32_t saturated(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

GameObjMgr& registry() {
    GameObjMgr* r = Mgr::getGameObjMgr();
    if (!r) throw platform::IllegalStateException("no game-object registry");
    return *r;
}

// Throws when the running game state is of another kind. modifyCost does its own cast instead,
// because a price can be worked out without a QLZState.
QLZState& gameState() {
    auto* s = dynamic_cast<QLZState*>(Mgr::getGameState());
    if (!s) throw platform::IllegalStateException("no game state of the game");
    return *s;
}

// Turns a pointer that must not be null into a reference, so that callers need no further checks.
// The message is built by the caller on each call, even when the object exists.
template <class T>
T& required(T* object, const std::string& what) {
    if (!object) throw platform::NullPointerException(what);
    return *object;
}

int32_t param(const Order& order, const char* key) { return order.mParams->getIntWithKey(Value(key)); }

Executive& executiveOf(const Order& order) {
    return required(registry().getObjectAs<Executive>(order.mExecId), "no executive " + std::to_string(order.mExecId));
}

Corporation& corpOf(const Executive& exec) {
    return required(exec.getCorp(), "executive " + std::to_string(exec.getID()) + " has no corporation");
}

Company& targetOf(const Order& order) {
    return required(registry().getObjectAs<Company>(order.mTargetCompId),
                    "no target company " + std::to_string(order.mTargetCompId));
}

// The owner index of the executive's company.
int32_t ownerOf(const Executive& exec) {
    // Throws for an executive without a company, so an order that needs the owner cannot be
    // resolved for someone unassigned.
    return required(exec.getCompany(), "executive " + std::to_string(exec.getID()) + " has no company").getOwner();
}

// "Unused Security": a security department of the corporation, not used this round.
bool isUnusedSecurity(const Dept* dept, const Corporation& corp) {
    // Tolerates a null department and one without a company, so the result of a failed lookup can
    // be passed straight in; both simply count as not usable.
    return dept && dept->mType == CC::SECURITY && !dept->mUsed && dept->mCompany && dept->mCompany->getCorp() == &corp;
}

bool isSeat(int32_t index) { return index >= 0 && index < Corporation::NUM_PLAYERS; }

int32_t currentRound() {
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    return phases ? phases->getCurrentRound() : 0;
}

// The record of a crime: committed by the perpetrator in the target company this round.
std::shared_ptr<Evidence> evidenceOf(int32_t perpetrator, const Company& location, int32_t crime, int32_t hushMoney,
                                     bool success) {
    // Perpetrator and crime are narrowed to 8 bits, so owner indexes and order numbers must stay
    // between -128 and 127. The victim is left for the caller to set.
    auto e = std::make_shared<Evidence>();
    e->mPerpetrator = static_cast<int8_t>(perpetrator);
    e->mLocation = location.getID();
    e->mCrime = static_cast<int8_t>(crime);
    e->mHushMoney = hushMoney;
    e->mSuccess = success;
    e->mTurnNum = currentRound();
    return e;
}

// The history record of a resolution, filled in before any history shows it: on the
// executive's resume and, when given, in the affected company's history.
template <class Fill>
void recordResolution(const std::shared_ptr<Order>& order, bool tookEffect, int32_t cost, Company* affected,
                      Fill&& fill) {
    // The record is shared, so what fill writes afterwards is seen by whoever already holds it.
    // The company is handed the same object.
    const std::shared_ptr<HistoryObject> record = Order::recordHistory(order, tookEffect, cost, nullptr);
    fill(*record);
    if (affected) affected->addHistory(record);
}

// The executive pays money for an order and learns from it.
void pay(Corporation& corp, Executive& exec, int32_t money, Order& order) {
    // Experience is counted in whole hundreds of money: 950 is worth 9, and anything below 100 is
    // worth 0.
    exec.addExperience(money / 100, order.mParams.get());
    corp.spendCash(money);
}

}  // namespace

// ---- The crime roll and prices --------------------------------------------------------------------

int32_t CriminalOrders::evaluateCriminalAction(int32_t baseChance, Order& order, const Executive& exec, int32_t target) {
    const int32_t roll = order.getRandom("pct", 100);
    // Five points per level, so a SHADY executive of level 2 adds 10.
    const int32_t execMod = exec.hasTrait(TC::SHADY) ? 5 * exec.getLevel() : 0;
    // Only a corporation has a slot; a startup (or any other owner) is no one to remember.
    Corporation* corp = isSeat(target) ? &corpOf(exec) : nullptr;
    const int32_t priorMod = corp ? corp->getNextCrimeMod(target) : 0;
    // Kept for resolveCrime, which stores it in the history record. It holds the modifiers only,
    // not the base chance or the roll.
    mCriminalMod = priorMod + execMod;

    // A base chance of 40, no prior modifier, a SHADY bonus of 10 and a roll of 35 leave a margin
    // of 15, a STEALTHY_SUCCESS.
    int64_t margin = static_cast<int64_t>(baseChance) + priorMod + execMod - roll;
    // An executive co-opted by the victim cannot succeed against it: whatever the roll, -1 lands
    // in the CLEAN_FAILURE band. NO_ONE is excluded first, since an executive who is not co-opted
    // could otherwise match a target without an owner.
    if (target != Executive::NO_ONE && exec.getCoOptedTo() == target) margin = -1;
    int32_t result = DOOMED;
    for (const Band& band : BANDS) {
        if (margin >= band.lowestMargin) {
            result = band.result;
            break;
        }
    }
    if (corp) {
        // The slot is overwritten after each roll against this corporation, so a bonus or penalty
        // counts for one crime only and is gone unless the new result earns another.
        const int32_t next = result == BRILLIANT_SUCCESS ? BRILLIANT_BONUS : result == CAUGHT ? CAUGHT_PENALTY : 0;
        corp->setNextCrimeMod(target, next);
    }
    return result;
}

// CONNECTED wins over FRUGAL when an executive has both; the discounts do not add up. The mafia
// doubling comes last, on the discounted price: at level 3 the CONNECTED factor is 0.91, so a cost
// of 1000 becomes about 910, and about 1820 with the mafia. A null executive gets no discount.
int32_t CriminalOrders::modifyCost(int32_t cost, const Executive* exec) {
    int32_t price = cost;
    if (exec && exec->hasTrait(TC::CONNECTED)) {
        const float factor = 1.0f - CONNECTED_PER_LEVEL * static_cast<float>(exec->getLevel());
        price = platform::num::f2i(factor * static_cast<float>(cost));
    } else if (exec && exec->hasTrait(TC::FRUGAL)) {
        price = OrderCosts::frugalCost(cost, exec->getLevel());
    }
    const auto* state = dynamic_cast<const QLZState*>(Mgr::getGameState());
    if (state && state->isMafia()) price = saturated(2 * static_cast<int64_t>(price));
    return price;
}

// ---- The crime frame ------------------------------------------------------------------------------

bool CriminalOrders::resolveCrime(const std::shared_ptr<Order>& order, bool execute, const CrimeKind& kind) {
    // Reset for each order, because a target in lockdown skips the roll and the history would
    // otherwise show the modifiers of an earlier crime.
    mCriminalMod = 0;
    Executive& exec = executiveOf(*order);
    Crime crime{*order, exec, corpOf(exec), targetOf(*order)};
    // May be null when the id finds no department. The UNUSED_SECURITY check fails in that case,
    // which is what allows the executing branch to dereference it.
    crime.dept = registry().getObjectAs<Dept>(param(*order, "deptId"));
    // Not every crime has these parameters, so the order's definition is asked before the value is
    // read.
    if (OrderParams::find(order->mOrderNum, "targetDeptId"))
        crime.targetDept = registry().getObjectAs<Dept>(param(*order, "targetDeptId"));
    if (OrderParams::find(order->mOrderNum, "targetExecId"))
        crime.targetExec = registry().getObjectAs<Executive>(param(*order, "targetExecId"));
    crime.attacker = ownerOf(exec);
    crime.victim = crime.target.getOwner();

    Preconditions conds;
    conds.check(UNUSED_SECURITY, isUnusedSecurity(crime.dept, crime.corp));
    switch (kind.pays) {
        case CrimeKind::Pays::CASH:
            crime.money = param(*order, "cashAmount");
            conds.check(CAN_AFFORD_CASH, crime.money >= 0 && crime.corp.canAfford(crime.money));
            break;
        case CrimeKind::Pays::COST:
            crime.money = modifyCost(OrderCosts::getBaseCost(order->mOrderNum), &exec);
            conds.check(CAN_AFFORD_COST, crime.corp.canAfford(crime.money));
            break;
        case CrimeKind::Pays::NOTHING: break;
    }
    // Called even when an earlier check has failed, so a kind's conditions must cope with a null
    // dept, targetDept or targetExec.
    if (kind.conditions) kind.conditions(crime, conds);
    order->description(&exec);

    if (execute && conds.allHold()) {
        // Money and the department's turn are spent before the roll, so a failed crime costs as
        // much as a successful one.
        if (kind.pays != CrimeKind::Pays::NOTHING) pay(crime.corp, exec, crime.money, *order);
        crime.dept->mUsed = true;
        crime.dept->mHushMoney += kind.deptHushMoney;
        // A lockdown decides the result without a roll. The modifier stored for the next crime
        // against this victim is therefore not used up.
        if (crime.target.isLockdown()) {
            crime.result = CLEAN_FAILURE;
        } else {
            const int32_t chance = kind.baseChance ? kind.baseChance(crime) : 0;
            crime.result = evaluateCriminalAction(chance, *order, exec, crime.victim);
        }
        // Runs after a lockdown result too, and before the effect, the evidence and the history,
        // so all three see the adjusted result.
        if (kind.adjustResult) crime.result = kind.adjustResult(crime, crime.result);
        if (crime.result >= SUCCESS && kind.effect) kind.effect(crime);

        auto evidence =
            evidenceOf(crime.attacker, crime.target, order->mOrderNum, kind.evidenceHushMoney, crime.result >= SUCCESS);
        if (kind.evidenceNamesVictim) evidence->mVictim = static_cast<int8_t>(crime.victim);
        handleEvidence(crime.result, evidence, *crime.dept, *order);
        Order::success();
    } else if (!conds.allHold()) {
        conds.report();
    }

    if (execute) {
        const int32_t cost = kind.pays == CrimeKind::Pays::NOTHING ? -1 : crime.money;
        // After a CLEAN_FAILURE the target's history gets no entry; the crime then shows only on
        // the executive's side.
        Company* affected = crime.result != CLEAN_FAILURE ? &crime.target : nullptr;
        recordResolution(order, crime.result >= SUCCESS, cost, affected, [&](HistoryObject& h) {
            h.setSuccess(crime.result);
            h.mValue = mCriminalMod;
            h.mSrcPlayer = static_cast<int8_t>(crime.corp.getIndex());
            if (kind.historyNamesVictim) h.mDestPlayer = static_cast<int16_t>(crime.victim);
            if (crime.targetDept) h.setDestDeptType(crime.targetDept->mType);
            if (OrderParams::find(order->mOrderNum, "targetExecId")) h.setDestExecID(param(*order, "targetExecId"));
        });
    }
    // The return value tells whether the order was allowed, not whether the crime succeeded: a
    // failed roll still returns true.
    return conds.allHold();
}

// ---- Evidence and scandal -------------------------------------------------------------------------

void CriminalOrders::handleEvidence(int32_t result, const std::shared_ptr<Evidence>& evidence, Dept& dept,
                                    Order& order) {
    // Relies on the numeric order of the result constants. From CAUGHT upwards the evidence stays
    // with the department, where a leak or a later DOOMED result can bring it out.
    if (result >= CAUGHT && result <= BRILLIANT_SUCCESS) {
        dept.addEvidence(evidence);
        return;
    }
    if (result != BUSTED && result != DOOMED) return;
    // The evidence of this crime goes straight into a scandal and is never filed, so the sum over
    // the department below does not count it twice.
    scandal(*evidence, order, 0);
    if (result != DOOMED) return;

    // The whole department comes out.
    const Company& company = required(dept.mCompany, "department " + std::to_string(dept.getID()) + " has no company");
    auto exposed = std::make_shared<Evidence>();
    exposed->mPerpetrator = static_cast<int8_t>(company.getOwner());
    int64_t sum = 0;
    for (const auto& e : dept.mEvidence)
        if (e) sum += e->mHushMoney;
    exposed->mHushMoney = saturated(sum);
    // Counted before the list is cleared, since the number goes into the key base. With three
    // records of 250, 500 and 0 the second scandal has hush money of 750 and key base 4, clear of
    // the first scandal's 0.
    const auto records = static_cast<int64_t>(dept.mEvidence.size());
    dept.mEvidence.clear();
    if (exposed->mHushMoney > 0) scandal(*exposed, order, saturated(1 + records));
}

// Failures are logged and not passed on, so the order that caused the scandal still finishes.
// Changes made before the failure, such as the new stock price, remain.
void CriminalOrders::scandal(const Evidence& evidence, Order& order, int32_t keyBase) {
    try {
        const int32_t perpetrator = evidence.mPerpetrator;
        if (!isSeat(perpetrator)) {
            VRK_DEBUG(CNAME, DEBUG_LEVEL,
                      "scandal(): perpetrator " + std::to_string(perpetrator) + " is no corporation; no scandal");
            return;
        }
        QLZState& state = gameState();
        Corporation& corp = required(state.getCorp(perpetrator), "no corporation " + std::to_string(perpetrator));

        // In 64 bits: the hush money of a whole department cannot make the fall wrap round.
        const int64_t fall = static_cast<int64_t>(corp.getScandalPct()) * (evidence.mHushMoney / HUSH_PER_PERCENT) / 100;
        const int64_t price = corp.getStockPrice();
        corp.setStockPrice(saturated(std::max<int64_t>(price - price * fall / 100, Corporation::MIN_STOCK_PRICE)));

        auto headline = std::make_shared<Headline>(Headline::SCANDAL);
        headline->mSrcCorpIdx = perpetrator;
        headline->mStockPct = saturated(fall);
        // A copy of the list, so that taking executives out of their companies and jailing them
        // below cannot disturb the loop.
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
                // The number advances for each executive, jailed or not, so a draw's name depends
                // only on the position in the list and not on earlier arrests.
                const std::string n = std::to_string(key++);
                int32_t chance = e->hasTrait(TC::CONNECTED) ? JAIL_CHANCE_CONNECTED : JAIL_CHANCE;
                if (e->hasTrait(TC::SHADY)) chance += JAIL_CHANCE_SHADY;
                if (order.getRandom("scExec" + n, 100) > chance) continue;
                e->setInactiveFor(JAIL_ROUNDS + order.getRandom("jail" + n, JAIL_EXTRA_SIDES));
                // Overwrites any co-opting by a rival: the executive is now tied to the
                // corporation being punished.
                e->setCoOptedTo(perpetrator);
                arrested += e->getName() + ", ";
                // Looked up before jailExec, while the executive still has a post to be removed
                // from.
                if (Company* c = e->getCompany()) {
                    if (c->isHQ()) ceoLevel = e->getLevel();
                    c->removeExecutive();
                }
                state.jailExec(e);
                // The headline has room for one executive id and keeps the first arrested; the
                // names of all go into mArrested.
                if (!jailed) headline->mExecId = e->getID();
                jailed = true;
            }
            // Waits until the loop is over, when it is settled who is in jail. The level was saved
            // because the former CEO has already left the headquarters.
            if (ceoLevel) corp.replaceCEO(*order.mParams, *ceoLevel);
            if (!arrested.empty()) headline->mArrested = arrested;
        }
        state.sendHeadline(headline);
    } catch (const std::exception& e) {
        util::Debug::out(CNAME, "scandal() " + platform::describe(e));
    }
}

// Shows the target's flaws to the company owner of the investigator; traits that are not flaws are
// left as they are.
void CriminalOrders::lookForFlaws(Order* /*order*/, const Executive& target, const Executive& investigator, int32_t) {
    const int32_t viewer = ownerOf(investigator);
    for (const auto& trait : target.getTraits())
        if (trait && trait->isFlaw()) trait->setVisibleTo(viewer, true);
}

bool CriminalOrders::leakEvidence(const std::shared_ptr<Order>& order, bool execute) {
    Executive& exec = executiveOf(*order);
    Corporation& corp = corpOf(exec);
    Dept* dept = registry().getObjectAs<Dept>(param(*order, "deptId"));
    const int32_t targetCorp = param(*order, "targetCorp");
    // Only a seat index is looked up. Any other value leaves the victim null, which fails the
    // evidence condition instead of throwing.
    Corporation* victim = isSeat(targetCorp) ? gameState().getCorp(targetCorp) : nullptr;

    Preconditions conds;
    // Testing only looks: the evidence is used up when the leak is carried out.
    if (conds.check(UNUSED_SECURITY, isUnusedSecurity(dept, corp)))
        conds.check("Available evidence", victim && !victim->getVisibleEvidence(corp.getIndex(), false).empty());
    else
        conds.check("Available evidence", false);
    order->description(&exec);

    if (execute && conds.allHold()) {
        dept->mUsed = true;
        const auto leaked = victim->getVisibleEvidence(corp.getIndex(), true);
        // The position serves as key base, so each scandal draws under its own names. The one
        // punished is the perpetrator named in the evidence, not whoever leaked it.
        for (size_t i = 0; i < leaked.size(); ++i) scandal(*leaked[i], *order, static_cast<int32_t>(i));
        Order::success();
    } else if (!conds.allHold()) {
        conds.report();
    }
    if (execute) recordResolution(order, conds.allHold(), -1, nullptr, [](HistoryObject& h) { h.mValue = 0; });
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
    // Null when the id finds no department; unusedSecurity() then fails, so an effect may use it
    // once all conditions hold.
    Dept* dept;
    // modifyCost of the kind's base cost (LOCKDOWN: its base cost, which is 0).
    int32_t cost;
};

// Throws when the executive, its corporation or the target company is missing; only the department
// is left to the preconditions.
Guard guardOf(const std::shared_ptr<Order>& order) {
    Executive& exec = executiveOf(*order);
    Guard g{*order, exec, corpOf(exec), targetOf(*order), registry().getObjectAs<Dept>(param(*order, "deptId")), 0};
    g.cost = CriminalOrders::modifyCost(OrderCosts::getBaseCost(order->mOrderNum), &exec);
    return g;
}

bool canAffordCost(const Guard& g) { return g.corp.canAfford(g.cost); }
bool unusedSecurity(const Guard& g) { return isUnusedSecurity(g.dept, g.corp); }
// The security orders protect the executive's own corporation only.
bool ownCompany(const Guard& g) { return g.target.getCorp() == &g.corp; }

// The common end of the four: the effect when executing with every precondition held, the
// report otherwise, and the record on the executive and the target company.
bool finish(const std::shared_ptr<Order>& order, Guard& g, const Preconditions& conds, bool execute, bool paid,
            void (*effect)(Guard&)) {
    g.order.description(&g.exec);
    if (execute && conds.allHold()) {
        // The effect is a plain function pointer, so the lambdas passed in cannot capture anything
        // and must take what they need from the Guard.
        effect(g);
        Order::success();
    } else if (!conds.allHold()) {
        conds.report();
    }
    // An attempt that failed its preconditions is recorded as well, marked as without effect. A
    // cost of -1 stands for an order that has no price.
    if (execute)
        recordResolution(order, conds.allHold(), paid ? g.cost : -1, &g.target, [](HistoryObject& h) { h.mValue = 0; });
    return conds.allHold();
}

// A force or a guard team bought for the company.
bool buyProtection(const std::shared_ptr<Order>& order, bool execute, void (*effect)(Guard&)) {
    Guard g = guardOf(order);
    Preconditions conds;
    conds.check(CriminalOrders::CAN_AFFORD_COST, canAffordCost(g));
    conds.check(CriminalOrders::UNUSED_SECURITY, unusedSecurity(g));
    conds.check(CriminalOrders::OWN_COMPANY, ownCompany(g));
    return finish(order, g, conds, execute, true, effect);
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
    // The department remembers which company it locks down in mTargetId. Nothing is paid, hence
    // false for paid.
    return finish(order, g, conds, execute, false, [](Guard& g) {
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
    return finish(order, g, conds, execute, true, [](Guard& g) {
        // Read before the department is removed and used below as both perpetrator and victim,
        // since a purge is a crime within one's own corporation.
        const int32_t owner = g.target.getOwner();
        // The position is looked up again from the id, because slot cannot be captured here.
        g.target.removeDept(g.target.indexOf(param(g.order, "targetDeptId")));

        // The market likes a leaner corporation. The acting department stays, so only a
        // damaged world is left without any; the price then takes the cap instead of a
        // division by zero.
        const int32_t left = g.corp.getNumDepts();
        const int32_t price = g.corp.getStockPrice();
        g.corp.setStockPrice(left == 0 ? Corporation::MAX_STOCK_PRICE
                                       : platform::num::f2i((1.0f / static_cast<float>(left) + 1.0f) *
                                                            static_cast<float>(price)));
        pay(g.corp, g.exec, g.cost, g.order);

        g.dept->mUsed = true;
        // addEvidence below adds the record's own 250 on top, so a purge raises the department's
        // total by 500.
        g.dept->mHushMoney += PURGE_HUSH_MONEY;
        auto evidence = evidenceOf(owner, g.target, Order::PURGE, PURGE_HUSH_MONEY, true);
        evidence->mVictim = static_cast<int8_t>(owner);
        g.dept->addEvidence(evidence);
    });
}

}  // namespace vrk::ge
