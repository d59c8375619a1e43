#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vrk::ge {

class Order;
class OrderSet;

// The host's checks on the orders that a player submits, before they are stored: a peer
// may only give orders of the catalogue, through its own executives and departments, with
// the parameters that the kind carries. An order passes when
// - its id is 0..67 and its executive is one of the seat's corporation;
// - its target company (mTargetCompId) is one of the seat's corporation, unless the kind
//   acts on a rival's company (the criminal and hacking attacks and the intelligence
//   orders DUE_DILIGENCE, CASE and SCOPE), on any (VIRUS_SCAN) or on none (LEAK_EVIDENCE),
//   whose resolvers judge the target;
// - it holds every key of the kind (OrderParams) with the kind's type, and the numbers in
//   the ranges that the order builders allow (percentages and prospects 1..10, experience
//   10..25, a tile 0..19, a department type 0..8, a virus type 0..2, amounts of money and
//   points 0 and up, at most 400 tiles);
// - an outside firm's "LPs", which the computer players may set beyond the builder's range,
//   is brought into its resolver's own instead: 0..1000 (what the resolver buys at most); a
//   buy-back "multiplier" passes as sent, for its resolver to refuse one below 1;
// - every department it names by "deptId", "depts" or "ccId" and the company named by
//   "srcCompId" belong to the seat's corporation (-1 names nothing).
// Every other key (stored dice, objects and codes that only a resolver may leave) is
// removed: a passing order keeps exactly the kind's keys, in the kind's order.
//
// Clock thread; reads the registry and the game state.
class OrderValidator {
public:
    static constexpr const char* CNAME = "OrderValidator";
    static constexpr int32_t DEBUG_LEVEL = 1;
    // The most board points an order may name.
    static constexpr int32_t MAX_TILES = 400;

    OrderValidator() = delete;

    // Why the order may not stand for the seat, or nothing when it may; a passing order's
    // parameters are reduced to the kind's keys. A failing order is left as it was.
    static std::optional<std::string> check(Order& order, int32_t seat);
    // Drops every order of the set that fails, logging the reason of each; the departments'
    // use marks are left alone. The number dropped.
    static int32_t filter(OrderSet& set, int32_t seat);
};

}  // namespace vrk::ge
