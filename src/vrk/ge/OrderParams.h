#pragma once

#include <cstdint>
#include <span>

#include "vrk/ge/OrderConstants.h"

namespace vrk::ge {

// The named parameters that each order kind carries: for every order id, the keys in the
// order the factory adds them and the type of value stored under each. The factory builds
// orders from this table, the rules check a peer's orders against it, and the computer
// players fill the department keys it names.
//
// The nine department-building orders (0..8) carry no parameters.
class OrderParams {
public:
    enum class Type : uint8_t {
        INT,        // the map's int value
        BOOL,       // the map's boolean value
        INT_ARRAY,  // an int array ("depts"); an entry of -1 is no department
        POINTS,     // a growable vector of board points ("tiles")
    };

    struct Key {
        const char* name;
        Type type;
    };

    OrderParams() = delete;

    // The keys of an order id in the order they are added; empty for ids outside 0..67 and
    // for the department-building orders.
    static std::span<const Key> keysOf(int32_t orderNum);
    // The type of key for an order id, or nothing when the kind does not carry that key.
    static const Key* find(int32_t orderNum, const char* name);
};

}  // namespace vrk::ge
