#pragma once

#include <cstdint>
#include <memory>

namespace vrk::ge {

class Lawsuit;
class Order;

// What the world asks of the order resolvers without depending on them: the resolvers stand
// apart (vrk/ge/resolve) and install this table once at start-up, before any order is
// resolved (resolve::OrderResolvers::install, which the rules' init and every program's main
// call). Any thread may read it afterwards.
struct OrderResolution {
    using Resolve = bool (*)(const std::shared_ptr<Order>& order, bool execute);

    // The resolver of an order id; null for an id without one.
    Resolve (*find)(int32_t orderNum);
    // Carries out an acquisition bid that won its auction.
    Resolve acquireExecute;
    // One round of a lawsuit in trial, brought by the plaintiff.
    void (*processLawsuit)(int32_t plaintiff, const std::shared_ptr<Lawsuit>& suit);

    // Keeps the table (a static one: it is kept by address); a later install replaces it.
    static void install(const OrderResolution& table);
    // The installed table; IllegalStateException when none is.
    static const OrderResolution& installed();
};

}  // namespace vrk::ge
