#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/Object.h"

namespace vrk::ge::util {

// A growable array of 32-bit ints. Slots from size() up to capacity() always hold 0, and
// elementAt checks its index against the capacity, not the size, so such a slot reads 0.
// Full storage grows by capacityIncrement, or doubles when that is 0; an empty storage
// grows to one slot. Every operation holds the vector's own lock.
class IntVector : public platform::Object {
public:
    PLATFORM_CLASS_NAME("vrk.ge.util.IntVector")

    IntVector();
    explicit IntVector(int32_t initialCapacity);
    // IllegalArgumentException for a negative capacity.
    IntVector(int32_t initialCapacity, int32_t increment);

    void addElement(int32_t v);
    // index in 0..size(); IndexOutOfBoundsException otherwise.
    void insertElementAt(int32_t v, int32_t index);
    // index in 0..size()-1; IndexOutOfBoundsException otherwise.
    void removeElementAt(int32_t index);
    void removeAllElements();
    // index in 0..capacity()-1; IndexOutOfBoundsException otherwise.
    int32_t elementAt(int32_t index) const;
    int32_t firstElement() const;
    int32_t size() const;
    bool isEmpty() const;
    int32_t capacity() const;

private:
    void increaseSize();

    mutable std::mutex mLock;
    int32_t capacityIncrement = 0;
    int32_t elementCount = 0;
    std::vector<int32_t> elementData;
};

}  // namespace vrk::ge::util
