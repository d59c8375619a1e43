#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "platform/Exceptions.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/Preconditions.h"

namespace vrk::ge {

class Company;
class Corporation;
class Dept;
class Executive;
class GameObjMgr;
class HistoryObject;

// What the resolvers of the corporate and legal orders start from: the order's company
// (mTargetCompId), its corporation, which pays, and the ordering executive (mExecId).
// Clock thread only.
struct Orderer {
    Order& order;
    Company& company;
    Corporation& corp;
    Executive& exec;
};

// The helpers those resolvers share. They throw on a broken world (no registry, company,
// executive or corporation); the order processing catches it per order.
namespace resolver {

GameObjMgr& registry();

template <class T>
T& required(T* object, const std::string& what) {
    if (!object) throw platform::NullPointerException(what);
    return *object;
}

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

// The order acting on the company: the company's corporation pays, and it must be the
// ordering executive's own (PreconditionLost OWN_COMPANY otherwise), so that an order never
// spends or changes another corporation's money or companies. A missing executive is a
// broken world (NullPointerException).
Orderer ordererOf(const std::shared_ptr<Order>& order, Company& company);
// The same for the order's target company (targetCompanyOf).
Orderer ordererOf(const std::shared_ptr<Order>& order);

// The department named under the key when it is of the type, not used this round and
// stands in a company of the ordering corporation; null otherwise.
Dept* unusedDept(const Orderer& o, const char* key, int32_t type);
// Whether every listed department (-1 skipped) exists and stands in a company of the
// ordering corporation. A -1 passes here; the department count (Order::testUsed) then
// refuses it, which ends the order.
bool allOwn(const Orderer& o, std::span<const int32_t> deptIds);

// The corporation pays the cost and the executive learns from it (cost / 100).
void pay(const Orderer& o, int32_t cost);

// The end every resolver shares: the effect when executing with every precondition held,
// the failed-condition report otherwise, and when executing the record on the executive
// and the company (none when affected is null). Answers the record (null when only testing).
template <class Effect>
std::shared_ptr<HistoryObject> finish(const std::shared_ptr<Order>& order, const Orderer& o, const Preconditions& conds,
                                      bool execute, int32_t cost, Effect&& effect, Company* affected) {
    o.order.description(&o.exec);
    if (!conds.allHold()) {
        conds.report();
    } else if (execute) {
        effect();
        Order::success();
    }
    return execute ? Order::recordHistory(order, conds.allHold(), cost, affected) : nullptr;
}

template <class Effect>
std::shared_ptr<HistoryObject> finish(const std::shared_ptr<Order>& order, const Orderer& o, const Preconditions& conds,
                                      bool execute, int32_t cost, Effect&& effect) {
    return finish(order, o, conds, execute, cost, std::forward<Effect>(effect), &o.company);
}

}  // namespace resolver

}  // namespace vrk::ge
