#include "vrk/ge/resolve/HackingOrders.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "platform/Numeric.h"
#include "platform/Exceptions.h"
#include "platform/Value.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/resolve/CriminalOrders.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Evidence.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Firewall.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/resolve/Orderer.h"
#include "vrk/ge/Preconditions.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/Virus.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge::resolve {

using platform::Value;
using CC = CompanyConstants;

namespace {

// Prices in hacking points.
constexpr int32_t FIREWALL_COST = 100;
constexpr int32_t VIRUS_SHIELD_COST = 300;
constexpr int32_t DAMAGE_SHIELD_COST = 150;
constexpr int32_t FALSE_WALL_COST = 10;
constexpr int32_t PASSWORDS_COST = 100;
constexpr int32_t VIRUS_SCAN_COST = 200;
constexpr int32_t SCOPE_COST = 50;
constexpr int32_t PER_NETWORK_CORE = 100;
constexpr int32_t NETWORK_UNUSED_CORES = 4;
// What a firewall order adds to the wall.
constexpr int32_t WALL_STRENGTH = 100;
// A data bomb puts its department out for at least this many rounds.
constexpr int32_t BOMB_ROUNDS = 2;

int32_t intParam(const Order& order, const char* key) { return param(order, key); }

bool boolParam(const Order& order, const char* key) {
    const Value v = order.mParams->getWithKey(Value(key));
    return v.kind() == Value::Kind::Boolean && v.asBoolean();
}

// What every hacking order works with.
struct Hack {
    const std::shared_ptr<Order>& order;
    Executive& exec;
    Corporation& corp;
    Company& target;
    // The computer core and its company, which pays; null when the id names no department.
    Dept* core = nullptr;
    Company* payer = nullptr;
};

Hack hackOf(const std::shared_ptr<Order>& order, const char* coreKey) {
    const Actor actor = actorOf(*order);
    Hack h{order, actor.exec, actor.corp, actor.target};
    if (coreKey) {
        h.core = Mgr::gameObjects().getObjectAs<Dept>(intParam(*order, coreKey));
        h.payer = h.core ? h.core->mCompany : nullptr;
    }
    return h;
}

// "Unused CC": a computer core of the executive's corporation, not used this round. A
// rival's core would otherwise pay for the order.
bool isUnusedCore(const Dept* core, const Corporation& corp) {
    return isUnusedDept(core, CC::COMPUTER_CORE, corp);
}

bool payerHolds(const Hack& h, int32_t points) { return h.payer && h.payer->getHackingPts() >= points; }

// The core's company pays the points (counted as spent), the executive learns, and the core
// is used for the round.
void spend(Hack& h, int32_t points, int32_t experience) {
    h.payer->addHackingPts(-points);
    QLZState::get().spendCPs(points);
    h.exec.addExperience(experience, h.order->mParams.get());
    h.core->mUsed = true;
}

// The frame of a hacking order: its record, a test's too, goes to the target company.
template <class Effect, class Fill>
bool finishHack(Hack& h, const Preconditions& conds, bool execute, int32_t cost, Effect&& effect, Fill&& fill) {
    finish(h.order, h.exec, conds, execute, effect, Record(cost, {&h.target}, Record::When::ALWAYS), fill);
    return conds.allHold();
}

// A firewall that the company has, or a new one of strength 0 without shields.
Firewall& wallOf(Company& company) {
    if (!company.hasFirewall()) company.addFirewall(std::make_shared<Firewall>());
    return *company.getFirewall();
}

// The single-core orders that only need the core and a sum of points held.
template <class Effect, class Fill = void (*)(HistoryObject&)>
bool resolvePaid(const std::shared_ptr<Order>& order, bool execute, int32_t cost, Effect&& effect,
                 Fill&& fill = noFields) {
    Hack h = hackOf(order, "deptId");
    Preconditions conds;
    conds.check(HackingOrders::UNUSED_CC, isUnusedCore(h.core, h.corp));
    conds.check(HackingOrders::ENOUGH_CPS, payerHolds(h, cost));
    return finishHack(h, conds, execute, cost, [&] { effect(h); }, fill);
}

}  // namespace

// ---- The hacking roll -----------------------------------------------------------------------------

int32_t HackingOrders::hack(int32_t points, const Firewall* firewall, Dept& core) {
    QLZState::get().spendCPs(points);
    if (!firewall) return points;
    const int64_t margin = static_cast<int64_t>(points) - firewall->mStrength;
    if (margin < 0 && firewall->mDamageShield) core.mInactiveFor = platform::num::saturate32(std::llabs(margin + 1) / 100 + 1);
    return platform::num::saturate32(margin);
}

// ---- Defences -------------------------------------------------------------------------------------

bool HackingOrders::firewall(const std::shared_ptr<Order>& order, bool execute) {
    if (boolParam(*order, "falseWall")) return falseFirewall(order, execute);
    const bool virus = boolParam(*order, "virus");
    const bool damage = boolParam(*order, "damage");
    const int32_t cost = (virus ? VIRUS_SHIELD_COST : FIREWALL_COST) + (damage ? DAMAGE_SHIELD_COST : 0);
    return resolvePaid(
        order, execute, cost,
        [&](Hack& h) {
            spend(h, cost, cost / 100);
            Firewall& wall = wallOf(h.target);
            wall.mStrength += WALL_STRENGTH;
            wall.mVirusShield = wall.mVirusShield || virus;
            wall.mDamageShield = wall.mDamageShield || damage;
        },
        [&](HistoryObject& r) {
            r.mBoolean2 = virus;
            r.mBoolean3 = damage;
        });
}

bool HackingOrders::falseFirewall(const std::shared_ptr<Order>& order, bool execute) {
    Hack h = hackOf(order, "deptId");
    Preconditions conds;
    conds.check(UNUSED_CC, isUnusedCore(h.core, h.corp));
    conds.check(ENOUGH_CPS, payerHolds(h, FALSE_WALL_COST));
    conds.check("No existing firewall", !h.target.hasFirewall());
    return finishHack(
        h, conds, execute, FALSE_WALL_COST,
        [&] {
            spend(h, FALSE_WALL_COST, 1);
            wallOf(h.target);
        },
        [](HistoryObject& r) { r.mBoolean1 = true; });
}

bool HackingOrders::networkFirewall(const std::shared_ptr<Order>& order, bool execute) {
    Hack h = hackOf(order, nullptr);
    const auto list = order->mParams->getWithKey(Value("depts")).as<platform::IntArray>();
    const std::span<const int32_t> depts = list ? std::span<const int32_t>(list->data()) : std::span<const int32_t>();
    const int32_t cost = platform::num::saturate32(static_cast<int64_t>(PER_NETWORK_CORE) * static_cast<int64_t>(depts.size()));
    Corporation* owner = h.target.getCorp();

    Preconditions conds;
    // Every listed department is the corporation's own: each one listed is charged.
    conds.require(std::all_of(depts.begin(), depts.end(), [&](int32_t id) {
        const Dept* dept = id == -1 ? nullptr : Mgr::gameObjects().getObjectAs<Dept>(id);
        return id == -1 || (dept && dept->mCompany && dept->mCompany->getCorp() == &h.corp);
    }));
    conds.check("4 Unused CCs", Order::testUsed(depts, CC::COMPUTER_CORE) >= NETWORK_UNUSED_CORES);
    conds.check(ENOUGH_CPS, owner && owner->getTotalHackingPts() >= cost);
    // A test too makes the record; the companies it reaches depend on the outcome: every one
    // that the wall now guards, or the target of an order that failed.
    Record rec(cost, {}, Record::When::ALWAYS);
    if (!conds.allHold()) rec.affected = {&h.target};
    finish(
        order, h.exec, conds, execute,
        [&] {
            h.exec.addExperience(cost / 100, order->mParams.get());
            QLZState::get().spendCPs(cost);
            Order::markUsed(depts);
            for (Company* company : owner->getCompanies()) {
                if (!company) continue;
                wallOf(*company).mStrength += WALL_STRENGTH;
                rec.affected.push_back(company);
            }
        },
        rec);
    return conds.allHold();
}

bool HackingOrders::changePasswords(const std::shared_ptr<Order>& order, bool execute) {
    return resolvePaid(order, execute, PASSWORDS_COST, [](Hack& h) {
        // A startup has no password to change: refused before anything is spent.
        Corporation& owner = corpOf(h.target);
        spend(h, PASSWORDS_COST, 1);
        h.core->setSecurePwds(false);
        owner.changePassword();
    });
}

bool HackingOrders::securePasswords(const std::shared_ptr<Order>& order, bool execute) {
    // The duty pays round by round; taking it costs nothing now.
    return resolvePaid(order, execute, PASSWORDS_COST, [](Hack& h) {
        spend(h, 0, 1);
        h.core->setSecurePwds(true);
        h.core->mTargetId = h.target.getID();
    });
}

std::string HackingOrders::virusScanPointsName(const Company* payer) {
    return std::string(ENOUGH_CPS) + ": " + (payer ? payer->getName() : std::string()) + ", " +
           std::to_string(payer ? payer->getHackingPts() : 0) + " >= " + std::to_string(VIRUS_SCAN_COST);
}

bool HackingOrders::virusScan(const std::shared_ptr<Order>& order, bool execute) {
    Hack h = hackOf(order, "deptId");
    // The name shows what the paying company holds; it must outlive the report.
    const std::string enough = virusScanPointsName(h.payer);
    Preconditions conds;
    conds.check(UNUSED_CC, isUnusedCore(h.core, h.corp));
    conds.check(enough.c_str(), payerHolds(h, VIRUS_SCAN_COST));
    return finishHack(
        h, conds, execute, VIRUS_SCAN_COST,
        [&] {
            spend(h, VIRUS_SCAN_COST, VIRUS_SCAN_COST / 100);
            h.core->setSecurePwds(false);
            h.target.clearViruses();
        },
        [&](HistoryObject& r) { r.mDestPlayer = static_cast<int16_t>(h.target.getOwner()); });
}

// ---- Intelligence -----------------------------------------------------------------------------------

bool HackingOrders::scope(const std::shared_ptr<Order>& order, bool execute) {
    Hack h = hackOf(order, "deptId");
    const int32_t viewer = companyOf(h.exec).getOwner();
    Preconditions conds;
    conds.check(UNUSED_CC, isUnusedCore(h.core, h.corp));
    conds.check(ENOUGH_CPS, payerHolds(h, SCOPE_COST));
    return finishHack(
        h, conds, execute, SCOPE_COST,
        [&] {
            spend(h, SCOPE_COST, 1);
            h.core->setSecurePwds(false);
            h.target.setVisibleTo(viewer);
        },
        [&](HistoryObject& r) {
            r.mSrcPlayer = static_cast<int8_t>(h.corp.getIndex());
            // A startup's owner index stands for the corporation it lacks.
            r.mDestPlayer = static_cast<int16_t>(h.target.getOwner());
        });
}

// ---- The break-in ---------------------------------------------------------------------------------

namespace {

// What one attack works with after the break-in.
struct Attack {
    Hack& h;
    // The department named by "targetDeptId"; null for kinds without one.
    Dept* targetDept = nullptr;
    // Owner index of the core's company.
    int32_t attacker = -1;
    // The points committed: all that the core's company held.
    int32_t points = 0;
    // Walked in with a stolen password: no shield counts.
    bool stolenEntry = false;
    // The margin; the kind's effect may turn a success into a failure (-1).
    int32_t result = -1;
};

// The slots of one attack.
struct AttackKind {
    // "targetDeptId" must name a department of the target company.
    bool needsTargetDept = true;
    // "Comp is visible" asks the owner of the executive's company instead of the attacker.
    bool visibleToExecOwner = false;
    // "Not startup".
    bool notStartup = false;
    // The kind's own checks of its parameters (named); may be null.
    void (*conditions)(const Attack& a, Preconditions& conds) = nullptr;
    // The effect of a result above 0.
    void (*effect)(Attack& a) = nullptr;
    // Extra fields of the record; may be null.
    void (*fill)(const Attack& a, HistoryObject& r) = nullptr;
};

bool stolenPasswordWorks(const Attack& a) {
    const Company& target = a.h.target;
    const int32_t owner = target.getOwner();
    const Corporation* victim = target.getCorp();
    const Corporation* thief = a.h.payer->getCorp();
    if (owner < 0 || owner >= Corporation::NUM_PLAYERS || !victim || !thief) return false;
    return thief->getStolenPassword(owner) == victim->getPassword() && !target.isSecurePwds();
}

// Runs one attack; held tells how far the preconditions got (for the guard of SIMPLE_VIRUS).
bool breakIn(const std::shared_ptr<Order>& order, bool execute, const AttackKind& kind, bool& held) {
    Hack h = hackOf(order, "ccId");
    Attack a{h};
    if (kind.needsTargetDept) a.targetDept = Mgr::gameObjects().getObjectAs<Dept>(intParam(*order, "targetDeptId"));
    a.attacker = h.payer ? h.payer->getOwner() : -1;
    a.points = h.payer ? h.payer->getHackingPts() : 0;

    const int32_t viewer =
        kind.visibleToExecOwner ? companyOf(h.exec).getOwner() : a.attacker;
    Preconditions conds;
    conds.check(HackingOrders::UNUSED_CC, isUnusedCore(h.core, h.corp));
    conds.check(HackingOrders::COMP_IS_VISIBLE, h.target.isVisibleTo(viewer));
    if (kind.notStartup) conds.check("Not startup", h.target.getOwner() != Corporation::STARTUP);
    // The effect and the record need the department; without it nothing is spent.
    if (kind.needsTargetDept)
        conds.check(HackingOrders::TARGET_DEPT, a.targetDept && a.targetDept->mCompany == &h.target);
    if (kind.conditions) kind.conditions(a, conds);
    held = conds.allHold();

    // A test too leaves its record of an attack not made.
    Record rec(a.points, {&h.target}, Record::When::ALWAYS);
    rec.tookEffect = a.result > 0;
    finish(
        order, h.exec, conds, execute,
        [&] {
            if (stolenPasswordWorks(a)) {
                a.stolenEntry = true;
                a.result = a.points;
            } else if (h.target.isSecurePwds()) {
                a.result = 0;
            } else {
                a.result = HackingOrders::hack(a.points, h.target.getFirewall().get(), *h.core);
            }
            if (h.exec.getCoOptedTo() == h.target.getOwner()) a.result = 0;

            h.payer->setHackingPts(0);
            h.core->mUsed = true;
            h.core->setSecurePwds(false);
            h.exec.addExperience(a.points / 100, order->mParams.get());
            if (a.result > 0) kind.effect(a);
            rec.tookEffect = a.result > 0;
        },
        rec,
        [&](HistoryObject& r) {
            r.mSrcPlayer = static_cast<int8_t>(a.attacker);
            r.mDestPlayer = static_cast<int16_t>(h.target.getOwner());
            if (kind.fill) kind.fill(a, r);
        });
    return conds.allHold();
}

bool breakIn(const std::shared_ptr<Order>& order, bool execute, const AttackKind& kind) {
    bool held = false;
    return breakIn(order, execute, kind, held);
}

void recordDeptType(const Attack& a, HistoryObject& r) {
    if (a.targetDept) r.setDestDeptType(a.targetDept->mType);
}

// The number of finds of a data run: one per hundred points of margin, started.
int32_t finds(int32_t r) { return (r - 1) / 100 + 1; }

void publish(const Attack& a, int32_t kind) {
    auto headline = std::make_shared<Headline>(kind);
    headline->mSrcCorpIdx = a.h.target.getOwner();
    headline->mDestCorpIdx = a.h.target.getOwner();
    headline->mIntParam1 = a.h.target.getID();
    QLZState::get().sendHeadline(headline);
}

void dataRunEffect(Attack& a) {
    Hack& h = a.h;
    Company& target = h.target;
    const bool startup = target.getOwner() == Corporation::STARTUP;
    const int32_t r = a.result;
    const int32_t draw = h.order->getRandom("pct1", 100);
    switch (a.targetDept->mType) {
        case CC::PRODUCT:
            if (draw <= r / 5) corpOf(*h.payer).addIdea();
            break;
        case CC::RES_AND_DEV: {
            int32_t n = finds(r);
            if (startup) {
                n = 1;
            } else {
                const Corporation* owner = target.getCorp();
                n = std::max(1, std::min(n, owner ? owner->getNumIdeas() : 0));
            }
            for (int32_t i = 0; i < n; ++i) h.corp.addIdea();
            break;
        }
        case CC::ADMIN:
            if (Executive* victim = target.getExecutive())
                CriminalOrders::lookForFlaws(h.order.get(), *victim, h.exec, r / 2);
            break;
        case CC::HR: {
            if (startup) break;
            int32_t left = finds(r);
            for (Executive* prospect : QLZState::get().getVisibleExecs(target.getOwner())) {
                if (left == 0) break;
                if (!prospect || prospect->isVisibleTo(a.attacker)) continue;
                prospect->setVisibleTo(a.attacker);
                --left;
            }
            break;
        }
        case CC::LEGAL: {
            Company& own = companyOf(h.exec);
            own.addLegalPts(target.getLegalPts());
            target.setLegalPts(0);
            break;
        }
        case CC::SECURITY: {
            if (startup) break;
            int32_t left = finds(r);
            for (const auto& evidence : a.targetDept->getEvidenceList()) {
                if (left == 0) break;
                if (!evidence || evidence->isVisibleTo(a.attacker)) continue;
                evidence->setVisibleTo(a.attacker);
                --left;
            }
            break;
        }
        case CC::COMPUTER_CORE: {
            const int64_t copied = static_cast<int64_t>((r - 1) / 4 + 1) * target.getHackingPts() / 100;
            h.payer->setHackingPts(platform::num::saturate32(h.payer->getHackingPts() + copied));
            break;
        }
        default:  // MARKETING and ACQUISITIONS hold nothing to take
            break;
    }
}

constexpr AttackKind DATA_RUN_KIND{.visibleToExecOwner = true, .effect = &dataRunEffect, .fill = &recordDeptType};

constexpr AttackKind DATA_BOMB_KIND{
    .effect =
        [](Attack& a) {
            a.targetDept->mInactiveFor = std::max(a.targetDept->mInactiveFor, BOMB_ROUNDS);
            publish(a, Headline::DATA_BOMBED);
        },
    .fill = &recordDeptType,
};

int32_t virusType(const Order& order) { return intParam(order, "virusType"); }

// Strength of a new virus of the kind for the margin.
int32_t virusStrength(int32_t type, int32_t r) {
    switch (type) {
        case Virus::SIMPLE: return r / 2;
        case Virus::COMPLEX: return r / 4;
        default: return r / 5;  // REPLICATING
    }
}

void infect(Attack& a) {
    const Firewall* wall = a.h.target.getFirewall().get();
    if (!a.stolenEntry && wall && wall->mVirusShield) {
        a.result = -1;
        return;
    }
    const int32_t type = virusType(*a.h.order);
    // Every department infected gets a virus record of its own, a COMPLEX virus too, rather
    // than one record that all of them share: a saved game keeps each department's virus as
    // a record of its own, so sharing would end at the first load and the departments'
    // viruses would weaken and grow differently before a load than after it.
    auto plant = [&](Dept& dept) {
        auto virus = std::make_shared<Virus>();
        virus->mType = type;
        virus->mBaseStrength = virusStrength(type, a.result);
        virus->mStrength = virus->mBaseStrength;
        dept.addVirus(std::move(virus));
    };
    if (type == Virus::COMPLEX) {
        for (int32_t i = 0; i < a.h.target.getNumDepts(); ++i)
            if (Dept* dept = a.h.target.getDeptAt(i)) plant(*dept);
    } else {
        plant(*a.targetDept);
    }
    publish(a, Headline::VIRUS_INFECTS);
}

constexpr AttackKind VIRUS_KIND{
    .conditions =
        [](const Attack& a, Preconditions& conds) {
            const int32_t type = virusType(*a.h.order);
            conds.check("Virus type", type >= Virus::SIMPLE && type <= Virus::REPLICATING);
        },
    .effect = &infect,
    .fill = [](const Attack& a, HistoryObject& r) { r.mValue = virusType(*a.h.order); },
};

constexpr AttackKind LOCKOUT_KIND{
    .notStartup = true,
    .effect =
        [](Attack& a) {
            a.targetDept->mLockoutPwd = corpOf(a.h.target).getPassword();
        },
};

constexpr AttackKind DESTROY_FIREWALL_KIND{
    .needsTargetDept = false,
    .effect =
        [](Attack& a) {
            if (a.result / 3 < a.h.order->getRandom("pct", 100)) {
                a.result = -1;
                return;
            }
            a.h.target.addFirewall(nullptr);
            a.result = 1;
        },
};

}  // namespace

bool HackingOrders::dataRun(const std::shared_ptr<Order>& order, bool execute) {
    return breakIn(order, execute, DATA_RUN_KIND);
}

bool HackingOrders::dataBomb(const std::shared_ptr<Order>& order, bool execute) {
    return breakIn(order, execute, DATA_BOMB_KIND);
}

bool HackingOrders::insertVirus(const std::shared_ptr<Order>& order, bool execute) {
    bool held = false;
    try {
        return breakIn(order, execute, VIRUS_KIND, held);
    } catch (const PreconditionLost&) {
        throw;  // the dispatch fails the order with its record
    } catch (const std::exception& e) {
        util::Debug::out(CNAME, "Exception in insertVirus(): " + platform::describe(e), DEBUG_LEVEL);
        return held;
    }
}

bool HackingOrders::lockout(const std::shared_ptr<Order>& order, bool execute) {
    return breakIn(order, execute, LOCKOUT_KIND);
}

bool HackingOrders::destroyFirewall(const std::shared_ptr<Order>& order, bool execute) {
    return breakIn(order, execute, DESTROY_FIREWALL_KIND);
}

}  // namespace vrk::ge::resolve
