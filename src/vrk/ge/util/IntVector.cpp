/*
 * Manages a zero-filled array whose length is the capacity, with elementCount marking how much of
 * it is in use. Each public method takes the mutex itself or goes through one that does, and
 * increaseSize runs under its caller's lock. The mutex is not recursive, so code that holds it
 * must not call another public method. Removal clears the slots it frees, because elementAt can
 * still read them.
 */
#include "vrk/ge/util/IntVector.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/Exceptions.h"

namespace vrk::ge::util {

namespace {

[[noreturn]] void outOfRange(int32_t index, int32_t bound) {
    throw platform::IndexOutOfBoundsException("IntVector index " + std::to_string(index) + " of " + std::to_string(bound));
}

}  // namespace

IntVector::IntVector() : IntVector(2, 0) {}

IntVector::IntVector(int32_t initialCapacity) : IntVector(initialCapacity, 0) {}

IntVector::IntVector(int32_t initialCapacity, int32_t increment) : capacityIncrement(increment) {
    // Must come before the cast below, where a negative count would turn into a huge unsigned one.
    if (initialCapacity < 0)
        throw platform::IllegalArgumentException("IntVector capacity " + std::to_string(initialCapacity));
    elementData.assign(static_cast<size_t>(initialCapacity), 0);
}

void IntVector::increaseSize() {
    // 64-bit arithmetic, so doubling a large capacity cannot overflow before it is cut to the
    // 32-bit limit.
    const int64_t old = static_cast<int64_t>(elementData.size());
    int64_t grown = capacityIncrement == 0 ? old * 2 : old + capacityIncrement;
    // A storage of 0 slots does not double, and a negative step would shrink it: grow by one.
    if (grown <= old) grown = old + 1;
    grown = std::min<int64_t>(grown, std::numeric_limits<int32_t>::max());
    if (grown <= old) throw platform::IllegalStateException("IntVector is full");
    elementData.resize(static_cast<size_t>(grown), 0);
}

void IntVector::addElement(int32_t v) {
    std::lock_guard<std::mutex> lock(mLock);
    if (elementCount == static_cast<int32_t>(elementData.size())) increaseSize();
    elementData[elementCount++] = v;
}

void IntVector::insertElementAt(int32_t v, int32_t index) {
    std::lock_guard<std::mutex> lock(mLock);
    if (index < 0 || index > elementCount) outOfRange(index, elementCount + 1);
    if (elementCount == static_cast<int32_t>(elementData.size())) increaseSize();
    // Copied from the end because the ranges overlap; inserting 9 at index 1 of 1, 2, 3 gives 1,
    // 9, 2, 3.
    std::copy_backward(elementData.begin() + index, elementData.begin() + elementCount,
                       elementData.begin() + elementCount + 1);
    elementData[index] = v;
    ++elementCount;
}

void IntVector::removeElementAt(int32_t index) {
    std::lock_guard<std::mutex> lock(mLock);
    if (index < 0 || index >= elementCount) outOfRange(index, elementCount);
    std::copy(elementData.begin() + index + 1, elementData.begin() + elementCount, elementData.begin() + index);
    // After the shift the old last slot still holds a stale copy.
    elementData[--elementCount] = 0;
}

void IntVector::removeAllElements() {
    std::lock_guard<std::mutex> lock(mLock);
    // The storage keeps its length, so the capacity is unchanged.
    std::fill(elementData.begin(), elementData.end(), 0);
    elementCount = 0;
}

int32_t IntVector::elementAt(int32_t index) const {
    std::lock_guard<std::mutex> lock(mLock);
    if (index < 0 || index >= static_cast<int32_t>(elementData.size()))
        outOfRange(index, static_cast<int32_t>(elementData.size()));
    return elementData[index];
}

// An empty vector that has capacity gives 0 here; one without slots throws.
int32_t IntVector::firstElement() const { return elementAt(0); }

int32_t IntVector::size() const {
    std::lock_guard<std::mutex> lock(mLock);
    return elementCount;
}

bool IntVector::isEmpty() const { return size() == 0; }

int32_t IntVector::capacity() const {
    std::lock_guard<std::mutex> lock(mLock);
    return static_cast<int32_t>(elementData.size());
}

}  // namespace vrk::ge::util
