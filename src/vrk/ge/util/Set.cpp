/*
 * Builds the set operations from walks over one vector that test each element with contains(), so
 * the cost grows with the product of the sizes.
 */
#include "vrk/ge/util/Set.h"

#include <algorithm>

namespace vrk::ge::util {

bool Set::equals(const Set& other) const { return size() == other.size() && subset(*this, other); }

std::shared_ptr<Set> Set::intersection(const Set& a, const Set& b) {
    auto result = std::make_shared<Set>();
    for (const platform::Value& e : a.items())
        if (b.contains(e)) result->add(e);
    return result;
}

bool Set::subset(const Set& a, const Set& b) {
    return std::all_of(a.items().begin(), a.items().end(), [&](const platform::Value& e) { return b.contains(e); });
}

std::shared_ptr<Set> Set::union_(const Set& a, const Set& b) {
    auto result = std::make_shared<Set>();
    // Testing the result, not the other operand, also drops repeats within one operand: {1, 1, 2}
    // and {2, 3} give 1, 2, 3.
    for (const Set* source : {&a, &b})
        for (const platform::Value& e : source->items())
            if (!result->contains(e)) result->add(e);
    return result;
}

}  // namespace vrk::ge::util
