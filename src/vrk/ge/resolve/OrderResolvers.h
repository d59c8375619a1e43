#pragma once

#include <cstdint>
#include <memory>

namespace vrk::ge {

class Order;

}  // namespace vrk::ge

namespace vrk::ge::resolve {

// The one dispatch from an order id to the resolver of its kind; nothing else calls a
// resolver by kind. The world reaches it, and the few resolutions it starts itself (an
// auction's winning bid, a lawsuit's round), only through the table that install() hands
// to OrderResolution: nothing in the world depends on a resolver.
//
// Resolvers live in four classes of static operations, one file each: RegularOrders (the
// corporate to acquisition orders but HIRE_OUTSIDE_FIRM), LegalOrders (the legal orders and
// HIRE_OUTSIDE_FIRM), CriminalOrders and HackingOrders. Every one has the shape
//     static bool resolver(const std::shared_ptr<Order>& order, bool execute);
// (RegularOrders::buildDept takes the department type first; its entries pass the order id)
// and plugs in through its entry in the table of OrderResolvers.cpp, which holds one for
// every order kind.
//
// The contract every resolver keeps:
// 1. Look its objects up by id in the game-object registry: the executive (mExecId), the
//    target company (mTargetCompId) and whatever the kind's parameters name, read with the
//    keys and types of OrderParams.
// 2. Work out the cost: the base cost (OrderCosts) adjusted for the executive
//    (OrderCosts::modifyCost; the criminal orders their own), or the amount or points the
//    kind spends, in 64 bits wherever amounts are added or multiplied.
// 3. Test every named precondition into a Preconditions (names are fixed texts of the
//    resolver); further unnamed checks may also fail the order.
// 4. Hand its trace line to Order::description / Order::out.
// 5. Only when execute is true and every precondition holds: carry the order out (charge,
//    mark the departments used, Order::markUsed for several, experience of cost / 100,
//    headline through QLZState::sendHeadline), drawing every die through Order::getRandom
//    so that a replay draws the same numbers; then Order::success.
// 6. Otherwise report the failed preconditions (Preconditions::report); the resolvers that
//    the order builders test (REPOSITION_COMP, RESTRUCTURE_CORP, ACQUIRE_COMPANY) also
//    store the code of the first failed one under "errCode" (Preconditions::storeErrCode).
// 7. Only when executing: record the resolution (Order::recordHistory), success or not;
//    the criminal and hacking resolvers make their record in a test as well, as their kinds
//    say (a crime or an attack that a test does not attempt counts as failed). Otherwise a
//    test (execute false) changes nothing in the world: no charge, no mark; the one thing it
//    may leave is "errCode", which the dispatch removes before every call.
// 8. Return whether every precondition held.
// Steps 4 to 7 are one frame, finish (Orderer.h): a resolver hands it the
// preconditions, the effect, and how its record is made (cost, affected companies, whether a
// test records too, the outcome and its own fields); nothing else ends a resolution.
// A resolver may throw on a broken world (a missing object, a wrong class); the order
// processing catches it per order and goes on with the next one.
class OrderResolvers {
public:
    using Resolve = bool (*)(const std::shared_ptr<Order>& order, bool execute);

    struct Entry {
        int32_t orderNum;
        // "Class.method" of the resolver, for the stand-in's log line.
        const char* name;
        // Null until the resolver is built.
        Resolve resolve;
    };

    static constexpr const char* CNAME = "OrderResolvers";
    static constexpr int32_t DEBUG_LEVEL = 1;

    OrderResolvers() = delete;

    // The entry of an order id 0..67; null for any other value.
    static const Entry* find(int32_t orderNum);
    // Installs the resolvers for the world (OrderResolution). Idempotent.
    static void install();
};

}  // namespace vrk::ge::resolve
