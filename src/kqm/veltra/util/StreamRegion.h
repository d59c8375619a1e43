#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Exceptions.h"

// The checks that the byte-array streams make of the arrays and ranges they are given.
namespace kqm::veltra::util::region {

// The size of an array that int32 positions can index; IllegalArgumentException beyond.
inline int32_t checkedArraySize(size_t size) {
    if (size > static_cast<size_t>(INT32_MAX))
        throw platform::IllegalArgumentException("array of " + std::to_string(size) + " bytes");
    return static_cast<int32_t>(size);
}

// IndexOutOfBoundsException unless [off, off + len) lies inside an array of the size.
inline void checkRange(size_t size, int32_t off, int32_t len) {
    if (off < 0 || len < 0 || static_cast<size_t>(off) > size || static_cast<size_t>(len) > size - static_cast<size_t>(off))
        throw platform::IndexOutOfBoundsException("range " + std::to_string(off) + "+" + std::to_string(len) +
                                                  " of an array of " + std::to_string(size));
}

// The end of a stream's region over [offset, offset + length) of an array of the size, cut
// at the array's end; IndexOutOfBoundsException for a negative offset or length or an
// offset past the end.
inline int32_t regionEnd(size_t size, int32_t offset, int32_t length) {
    const int32_t arraySize = checkedArraySize(size);
    if (offset < 0 || length < 0 || offset > arraySize)
        throw platform::IndexOutOfBoundsException("region " + std::to_string(offset) + "+" + std::to_string(length) +
                                                  " of an array of " + std::to_string(size));
    return static_cast<int32_t>(std::min<int64_t>(int64_t{offset} + length, arraySize));
}

}  // namespace kqm::veltra::util::region
