/*
 * Hands out one collected failure by position, checking both bounds first; an empty list refuses
 * every index, 0 included.
 */
#include "kqm/veltra/util/GroupException.h"

namespace kqm::veltra::util {

std::exception_ptr GroupException::getException(int32_t index) const {
    if (index < 0 || index >= size())
        throw platform::IndexOutOfBoundsException(std::to_string(index) + " >= " + std::to_string(size()));
    return exceptionList_[static_cast<size_t>(index)];
}

}  // namespace kqm::veltra::util
