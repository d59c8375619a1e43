#include "vrk/ge/OrderValidator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderParams.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/resolve/LegalOrders.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge {

using platform::Value;

namespace {

using OC = OrderConstants;
using Type = OrderParams::Type;
using Reason = std::optional<std::string>;

constexpr int32_t ANY_KIND = -1;
constexpr int32_t NO_ID = -1;
constexpr int64_t NO_LIMIT = std::numeric_limits<int32_t>::max();

// What a number outside its range does to the order: refuses it, or is brought to the
// nearest end of the range, where the resolver would take it.
enum class Outside { REFUSE, CLAMP };

// The numbers that the orders keep in a range; ANY_KIND for every kind with the key. The
// range that is brought in is its resolver's own: the computer players' orders may buy an
// outside firm's points with all the money there is, beyond what the order builder's slider
// allows, and the resolver takes them. A buy-back "multiplier" passes as sent: its resolver
// refuses one below 1, which raised to 1 would become a paid order.
struct Range {
    const char* key;
    int32_t orderNum;
    int64_t min;
    int64_t max;
    Outside outside;
};
constexpr std::array<Range, 12> RANGES = {{
    {"numPct", ANY_KIND, 1, 10, Outside::REFUSE},
    {"numProspects", ANY_KIND, 1, 10, Outside::REFUSE},
    {"numXPs", ANY_KIND, 10, 25, Outside::REFUSE},
    {"LPs", OC::HIRE_OUTSIDE_FIRM, 0, resolve::LegalOrders::MAX_FIRM_PTS, Outside::CLAMP},
    {"LPs", OC::LEGAL_DEFENSE, 0, NO_LIMIT, Outside::REFUSE},
    {"destX", ANY_KIND, 0, 19, Outside::REFUSE},
    {"destY", ANY_KIND, 0, 19, Outside::REFUSE},
    {"deptType", ANY_KIND, 0, 8, Outside::REFUSE},
    {"virusType", ANY_KIND, 0, 2, Outside::REFUSE},
    {"cashAmount", ANY_KIND, 0, NO_LIMIT, Outside::REFUSE},
    {"offerAmount", ANY_KIND, 0, NO_LIMIT, Outside::REFUSE},
    {"bid", ANY_KIND, 0, NO_LIMIT, Outside::REFUSE},
}};

// Keys naming the ordering corporation's own departments, and its own company.
constexpr std::array<const char*, 2> OWN_DEPT_KEYS = {"deptId", "ccId"};
constexpr const char* OWN_DEPTS_KEY = "depts";
constexpr const char* OWN_COMPANY_KEY = "srcCompId";

// The registered object of the id as a T, or null (also for another class).
template <class T>
T* objectOf(int32_t id) {
    return id == NO_ID ? nullptr : dynamic_cast<T*>(Mgr::gameObjects().getObject(id));
}

Reason typeMismatch(const Value& v, Type type) {
    switch (type) {
        case Type::INT:
            if (v.is(Value::Kind::Int)) return std::nullopt;
            break;
        case Type::BOOL:
            if (v.is(Value::Kind::Boolean)) return std::nullopt;
            break;
        case Type::INT_ARRAY:
            if (v.tryAs<platform::IntArray>()) return std::nullopt;
            break;
        case Type::POINTS: {
            const auto points = v.tryAs<platform::Vector>();
            if (!points) break;
            if (points->size() > OrderValidator::MAX_TILES) return std::to_string(points->size()) + " tiles";
            for (const Value& p : points->items())
                if (!p.tryAs<util::VRKPoint>()) return "a tile of type <" + p.typeName() + ">";
            return std::nullopt;
        }
    }
    return "a value of type <" + v.typeName() + ">";
}

// Why the number may not stand, or nothing; a number that is brought into its range is
// changed in place.
Reason outOfRange(int32_t orderNum, const char* key, int32_t& value) {
    for (const Range& r : RANGES) {
        if (std::strcmp(r.key, key) != 0 || (r.orderNum != ANY_KIND && r.orderNum != orderNum)) continue;
        if (value >= r.min && value <= r.max) continue;
        if (r.outside == Outside::CLAMP) {
            value = static_cast<int32_t>(std::clamp<int64_t>(value, r.min, r.max));
            continue;
        }
        return std::to_string(value) + " outside " + std::to_string(r.min) + ".." + std::to_string(r.max);
    }
    return std::nullopt;
}

// The kinds that act on a rival's company (the criminal and hacking attacks and the
// intelligence orders), on any company (VIRUS_SCAN, which may clean a company that a deal
// promised to clean) or on none (LEAK_EVIDENCE): their resolvers judge the target. Every
// other kind acts on a company of the orderer's own corporation.
bool actsOnRival(int32_t orderNum) {
    return Order::isIntel(orderNum) || orderNum == OC::VIRUS_SCAN ||
           (Order::isOffensive(orderNum) && Order::getCategory(orderNum) >= OC::CRIMINAL);
}

Reason foreignTarget(const Order& order, const Corporation& corp) {
    if (actsOnRival(order.mOrderNum)) return std::nullopt;
    const Company* target = objectOf<Company>(order.mTargetCompId);
    if (target && target->getCorp() == &corp) return std::nullopt;
    return "target company " + std::to_string(order.mTargetCompId) + " is no company of the seat";
}

bool ownDept(int32_t id, const Corporation& corp) {
    if (id == NO_ID) return true;
    const Dept* dept = objectOf<Dept>(id);
    return dept && dept->mCompany && dept->mCompany->getCorp() == &corp;
}

Reason foreign(const util::HashVector& params, const Corporation& corp) {
    for (const char* key : OWN_DEPT_KEYS) {
        const Value v = params.getWithKey(Value(key));
        if (v.is(Value::Kind::Int) && !ownDept(v.asInt(), corp))
            return std::string("\"") + key + "\" " + std::to_string(v.asInt()) + " is no department of the seat";
    }
    if (const auto ids = params.getWithKey(Value(OWN_DEPTS_KEY)).tryAs<platform::IntArray>()) {
        for (int32_t id : ids->data())
            if (!ownDept(id, corp)) return "\"depts\" entry " + std::to_string(id) + " is no department of the seat";
    }
    const Value src = params.getWithKey(Value(OWN_COMPANY_KEY));
    if (src.is(Value::Kind::Int) && src.asInt() != NO_ID) {
        const Company* company = objectOf<Company>(src.asInt());
        if (!company || company->getCorp() != &corp)
            return "\"srcCompId\" " + std::to_string(src.asInt()) + " is no company of the seat";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> OrderValidator::check(Order& order, int32_t seat) {
    const int32_t id = order.mOrderNum;
    if (id < 0 || id >= OC::NUM_ORDERS) return "order id " + std::to_string(id);
    auto* state = QLZState::current();
    const Corporation* corp = state ? state->getCorp(seat) : nullptr;
    if (!corp) return "no corporation for seat " + std::to_string(seat);
    const Executive* exec = objectOf<Executive>(order.mExecId);
    if (!exec || exec->getCorp() != corp) return "executive " + std::to_string(order.mExecId) + " is not the seat's";
    if (Reason why = foreignTarget(order, *corp)) return why;

    // The kind's keys with their types, in the kind's order; nothing else.
    auto kept = std::make_shared<util::HashVector>();
    for (const OrderParams::Key& k : OrderParams::keysOf(id)) {
        const Value key(k.name);
        if (!order.mParams->containsKey(key)) return std::string("no \"") + k.name + "\"";
        Value v = order.mParams->getWithKey(key);
        if (Reason why = typeMismatch(v, k.type)) return std::string("\"") + k.name + "\" holds " + *why;
        if (k.type == Type::INT) {
            int32_t n = v.asInt();
            if (Reason why = outOfRange(id, k.name, n)) return std::string("\"") + k.name + "\" " + *why;
            if (n != v.asInt()) {
                VRK_DEBUG(CNAME, DEBUG_LEVEL, "Order " + std::to_string(id) + ": \"" + k.name + "\" " +
                                                  std::to_string(v.asInt()) + " taken as " + std::to_string(n));
                v = Value::integer(n);
            }
        }
        kept->addWithKey(key, v);
    }
    if (Reason why = foreign(*kept, *corp)) return why;
    order.mParams = std::move(kept);
    return std::nullopt;
}

int32_t OrderValidator::filter(OrderSet& set, int32_t seat) {
    return set.removeOrdersIf([seat](Order& order) {
        Reason why;
        try {
            why = check(order, seat);
        } catch (const std::exception& e) {
            why = platform::describe(e);
        }
        if (why)
            VRK_DEBUG(CNAME, DEBUG_LEVEL,
                      "Dropped order " + std::to_string(order.mOrderNum) + " of seat " + std::to_string(seat) + ": " + *why);
        return why.has_value();
    });
}

}  // namespace vrk::ge
