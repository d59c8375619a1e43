#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/Preconditions.h"

namespace vrk::ge {

class Corporation;
class Dept;
class Executive;
class GameObjMgr;
class HistoryObject;

}  // namespace vrk::ge

namespace vrk::ge::resolve {

// What the resolvers of the corporate and legal orders start from: the order's company
// (mTargetCompId), its corporation, which pays, and the ordering executive (mExecId).
// Clock thread only.
struct Orderer {
    Order& order;
    Company& company;
    Corporation& corp;
    Executive& exec;
};

// The helpers every resolver shares, and the frame they end in (finish). They throw on a
// broken world (no registry, company, executive or corporation); the order processing
// catches it per order.

GameObjMgr& registry();

// The object, or NullPointerException(what) for none.
template <class T>
T& required(T* object, const std::string& what) {
    if (!object) throw platform::NullPointerException(what);
    return *object;
}

// The ordering executive (mExecId); a missing one is a broken world (NullPointerException).
Executive& executiveOf(const Order& order);
// The executive's company and corporation, and the company's corporation. An earlier order
// of the round may have taken them away: PreconditionLost then fails the order.
Company& companyOf(const Executive& exec);
Corporation& corpOf(const Executive& exec);
Corporation& corpOf(const Company& company);
// The company the order targets; one that is gone, never was or names another kind of
// object fails the order as well ("Target company exists").
Company& targetCompanyOf(const Order& order);

// The precondition of an order that must act on a company of the ordering executive's own
// corporation.
inline constexpr const char* OWN_COMPANY = "Own company";

int32_t param(const Order& order, const char* key);
// The int array under the key; empty when there is none.
std::span<const int32_t> intArray(const Order& order, const char* key);

// The key of the rival company that an order acts against.
inline constexpr const char* ENEMY_COMP = "enemyCompId";

// The company whose id the key holds; null when the key holds no int or the id names no
// company.
Company* companyNamed(const Order& order, const char* key);
// The executive whose id the key holds; null as for companyNamed.
Executive* executiveNamed(const Order& order, const char* key);

// Who gives an order that acts on a company which need not be his own (the criminal and
// hacking orders): the ordering executive, his corporation, which pays, and the order's
// target company (targetCompanyOf); looked up in that order, a lost one failing the order.
struct Actor {
    Executive& exec;
    Corporation& corp;
    Company& target;
};
Actor actorOf(const Order& order);

// The order acting on the company: the company's corporation pays, and it must be the
// ordering executive's own (PreconditionLost OWN_COMPANY otherwise), so that an order never
// spends or changes another corporation's money or companies. A missing executive is a
// broken world (NullPointerException).
Orderer ordererOf(const std::shared_ptr<Order>& order, Company& company);
// The same for the order's target company (targetCompanyOf).
Orderer ordererOf(const std::shared_ptr<Order>& order);

// Whether the department is of the type, not used this round and stands in a company of
// the corporation: the one test of a department that an order may still use.
bool isUnusedDept(const Dept* dept, int32_t type, const Corporation& corp);
// The department named under the key when it passes isUnusedDept for the ordering
// corporation; null otherwise.
Dept* unusedDept(const Orderer& o, const char* key, int32_t type);
// Whether every listed department (-1 skipped) exists and stands in a company of the
// ordering corporation. A -1 passes here; the department count (Order::testUsed) then
// refuses it, which ends the order.
bool allOwn(const Orderer& o, std::span<const int32_t> deptIds);

// The corporation pays the money and the executive learns from it (money / 100).
void pay(Corporation& corp, Executive& exec, int32_t money, const Order& order);
inline void pay(const Orderer& o, int32_t cost) { pay(o.corp, o.exec, cost, o.order); }

// The market likes a leaner corporation: after a department is gone the stock price rises
// by 1 / (departments left), in single precision; with none left it takes the cap.
void leanerStock(Corporation& corp);

// How the frame records a resolution: on the ordering executive's resume, then in the
// history of every affected company (null entries skipped).
struct Record {
    // When the record is made: when the order is carried out (its preconditions held or
    // not); in a test as well (the crimes and the attacks, whose record of an attempt that a
    // test does not make counts as failed); or never (a bid, whose auction records it).
    enum class When { EXECUTING, ALWAYS, NEVER };

    explicit Record(int32_t cost, std::vector<Company*> affected = {}, When when = When::EXECUTING)
        : cost(cost), affected(std::move(affected)), when(when) {}

    // The record's cost (-1: none).
    int32_t cost;
    std::vector<Company*> affected;
    When when;
    // Whether the order took effect; unset, whether every precondition held.
    std::optional<bool> tookEffect;
};

inline void noFields(HistoryObject&) {}

// The frame every resolver ends in, once its objects, its cost and its preconditions are
// worked out: the trace line of the ordering executive; then, when every precondition
// holds and the order is carried out, the effect (its draws through Order::getRandom) and
// Order::success, otherwise the failed-condition report; then the record as rec says,
// filled with the resolver's own fields before any history shows it. rec is read after
// the effect, which may change it (an outcome known only then). Answers the record, null
// when none is made.
template <class Effect, class Fill = void (*)(HistoryObject&)>
std::shared_ptr<HistoryObject> finish(const std::shared_ptr<Order>& order, const Executive& exec,
                                       const Preconditions& conds, bool execute, Effect&& effect, const Record& rec,
                                       Fill&& fill = noFields) {
    order->description(&exec);
    if (!conds.allHold()) {
        conds.report();
    } else if (execute) {
        effect();
        Order::success();
    }
    if (rec.when == Record::When::NEVER || (!execute && rec.when == Record::When::EXECUTING)) return nullptr;
    const std::shared_ptr<HistoryObject> record =
        Order::recordHistory(order, rec.tookEffect.value_or(conds.allHold()), rec.cost, nullptr);
    fill(*record);
    for (Company* company : rec.affected)
        if (company) company->addHistory(record);
    return record;
}

// The frame for an order of the Orderer: its record, made only when executing, goes to the
// affected company (none when null).
template <class Effect>
std::shared_ptr<HistoryObject> finish(const std::shared_ptr<Order>& order, const Orderer& o, const Preconditions& conds,
                                      bool execute, int32_t cost, Effect&& effect, Company* affected) {
    return finish(order, o.exec, conds, execute, std::forward<Effect>(effect), Record(cost, {affected}));
}

// The same for the order's company.
template <class Effect>
std::shared_ptr<HistoryObject> finish(const std::shared_ptr<Order>& order, const Orderer& o, const Preconditions& conds,
                                      bool execute, int32_t cost, Effect&& effect) {
    return finish(order, o, conds, execute, cost, std::forward<Effect>(effect), &o.company);
}

}  // namespace vrk::ge::resolve
