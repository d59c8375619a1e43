/*
 * Turns caught exceptions into log text, keeping the kind of platform ones.
 */
#include "platform/Exceptions.h"

namespace platform {

std::string describe(const std::exception& e) {
    if (auto* p = dynamic_cast<const Exception*>(&e)) return p->describe();
    return std::string("std::exception: ") + e.what();
}

}  // namespace platform
