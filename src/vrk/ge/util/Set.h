#pragma once

#include <memory>

#include "platform/Collections.h"

namespace vrk::ge::util {

// A vector of values compared as a set: membership is the vector's containment test (the
// elements' own equality). Appending does not check, so a set may hold duplicates.
class Set : public platform::Vector {
public:
    PLATFORM_CLASS_NAME("vrk.ge.util.Set")

    using platform::Object::equals;
    // Same size, and other contains every element of this set.
    bool equals(const Set& other) const;

    // The elements of a that b contains, in a's order, duplicates of a kept.
    static std::shared_ptr<Set> intersection(const Set& a, const Set& b);
    // Whether b contains every element of a (true for an empty a).
    static bool subset(const Set& a, const Set& b);
    // The elements of a, then of b, each once, in order of first appearance. ("union" is a
    // reserved word here.)
    static std::shared_ptr<Set> union_(const Set& a, const Set& b);
};

}  // namespace vrk::ge::util
