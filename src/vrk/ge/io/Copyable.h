#pragma once

#include "platform/Object.h"

namespace vrk::ge::io {

// An object that can take over another's state and hand out copies of itself.
// copy(other) makes this object take over the state of other and returns true on
// success; copy() returns a copy (for the pooled events a shared reference whose share
// count was raised, for a plain record a new record with the same fields).
class Copyable {
public:
    virtual ~Copyable() = default;
    virtual bool copy(const Copyable& other) = 0;
    virtual platform::ObjectPtr copy() = 0;
};

}  // namespace vrk::ge::io
