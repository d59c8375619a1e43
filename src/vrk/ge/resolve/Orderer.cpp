/*
 * Turns the ids and parameters an order carries into the live objects its resolver works on.
 * Lookups of a company or corporation the order depends on throw PreconditionLost when it is gone;
 * those by parameter key give null or an empty list, which the caller must test. ordererOf()
 * bundles order, company, corporation and executive once they are known to belong together, and
 * the department checks compare against that corporation. pay() and leanerStock() then change the
 * corporation's cash and stock price.
 */
#include "vrk/ge/resolve/Orderer.h"

#include "platform/Collections.h"
#include "platform/Numeric.h"
#include "platform/Value.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge::resolve {

using platform::Value;

GameObjMgr& registry() { return Mgr::gameObjects(); }

namespace {
// Returns a reference, so callers need no null test; the exception carries the precondition's name
// besides the details.
template <class T>
T& stillHeld(T* object, const char* precondition, const std::string& what) {
    if (!object) throw PreconditionLost(precondition, what);
    return *object;
}
}  // namespace

Executive& executiveOf(const Order& order) {
    return required(registry().getObjectAs<Executive>(order.mExecId), "no executive " + std::to_string(order.mExecId));
}

Company& companyOf(const Executive& exec) {
    return stillHeld(exec.getCompany(), "Executive has a company",
                     "executive " + std::to_string(exec.getID()) + " has no company");
}

Corporation& corpOf(const Executive& exec) {
    return stillHeld(exec.getCorp(), "Executive has a corporation",
                     "executive " + std::to_string(exec.getID()) + " has no corporation");
}

Corporation& corpOf(const Company& company) {
    return stillHeld(company.getCorp(), "Company has a corporation",
                     "company " + std::to_string(company.getID()) + " has no corporation");
}

Company& targetCompanyOf(const Order& order) {
    return stillHeld(dynamic_cast<Company*>(registry().getObject(order.mTargetCompId)), "Target company exists",
                     "no target company " + std::to_string(order.mTargetCompId));
}

int32_t param(const Order& order, const char* key) { return order.mParams->getIntWithKey(Value(key)); }

// The span only borrows the array, so it must not outlive the order's parameters or a change to
// them. A missing or differently typed value reads as an empty list.
std::span<const int32_t> intArray(const Order& order, const char* key) {
    const auto list = order.mParams->getWithKey(Value(key)).tryAs<platform::IntArray>();
    return list ? std::span<const int32_t>(list->data()) : std::span<const int32_t>();
}

namespace {

template <class T>
T* objectNamed(const Order& order, const char* key) {
    const Value id = order.mParams->getWithKey(Value(key));
    // The kind is tested before asInt(), so an absent or non-integer parameter gives null, as does
    // an id of another class.
    if (!id.is(Value::Kind::Int)) return nullptr;
    return dynamic_cast<T*>(registry().getObject(id.asInt()));
}

}  // namespace

Company* companyNamed(const Order& order, const char* key) { return objectNamed<Company>(order, key); }

Executive* executiveNamed(const Order& order, const char* key) { return objectNamed<Executive>(order, key); }

Actor actorOf(const Order& order) {
    Executive& exec = executiveOf(order);
    Corporation& corp = corpOf(exec);
    return {exec, corp, targetCompanyOf(order)};
}

Orderer ordererOf(const std::shared_ptr<Order>& order, Company& company) {
    Corporation& corp = corpOf(company);
    Executive& exec = executiveOf(*order);
    // The company may come from the caller, so it need not be the executive's own, but both must
    // share one corporation.
    if (exec.getCorp() != &corp)
        throw PreconditionLost(OWN_COMPANY, "company " + std::to_string(company.getID()) +
                                                " is not of the corporation of executive " + std::to_string(exec.getID()));
    return {*order, company, corp, exec};
}

Orderer ordererOf(const std::shared_ptr<Order>& order) {
    return ordererOf(order, targetCompanyOf(*order));
}

// Tests run left to right, so a null department or one without a company ends the chain before it
// is dereferenced.
bool isUnusedDept(const Dept* dept, int32_t type, const Corporation& corp) {
    return dept && dept->mType == type && !dept->mUsed && dept->mCompany && dept->mCompany->getCorp() == &corp;
}

Dept* unusedDept(const Orderer& o, const char* key, int32_t type) {
    Dept* dept = registry().getObjectAs<Dept>(param(o.order, key));
    return isUnusedDept(dept, type, o.corp) ? dept : nullptr;
}

bool allOwn(const Orderer& o, std::span<const int32_t> deptIds) {
    for (int32_t id : deptIds) {
        // An id of -1 marks an empty slot and is passed over; a list of nothing else, or an empty
        // one, passes.
        if (id == -1) continue;
        const Dept* dept = registry().getObjectAs<Dept>(id);
        if (!dept || !dept->mCompany || dept->mCompany->getCorp() != &o.corp) return false;
    }
    return true;
}

// Experience is a whole-number division: 250 cash gives 2 points, 99 gives none.
void pay(Corporation& corp, Executive& exec, int32_t money, const Order& order) {
    exec.addExperience(money / 100, order.mParams.get());
    corp.spendCash(money);
}

// Raises the stock price by one part in the number of departments, counted at the time of the
// call: with 4 departments a price of 100 becomes (1/4 + 1) x 100 = 125. With none the division
// has no meaning, so the price goes to the maximum.
void leanerStock(Corporation& corp) {
    const int32_t left = corp.getNumDepts();
    const float price = static_cast<float>(corp.getStockPrice());
    corp.setStockPrice(left == 0 ? Corporation::MAX_STOCK_PRICE
                                 : platform::num::f2i((1.0f / static_cast<float>(left) + 1.0f) * price));
}

}  // namespace vrk::ge::resolve
