#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Exceptions.h"

namespace kqm::veltra::util {

// A growable vector whose operations each hold its lock for the operation alone, with
// unsynchElementAt for walks that must hold no lock between their reads (the notifier
// lists: a listener called during a walk may add or remove listeners). A walk by position
// sees a change made meanwhile or misses it; a position that a removal has left beyond the
// end raises IndexOutOfBoundsException. Each read takes the lock for the read alone, so the
// element read is never half-written.
template <class T>
class UnsynchVector {
public:
    void addElement(T element) {
        const std::lock_guard<std::mutex> held(lock);
        elements.push_back(std::move(element));
    }
    // Removes the first element equal to the given one; false when there is none.
    bool removeElement(const T& element) {
        const std::lock_guard<std::mutex> held(lock);
        const auto at = std::find(elements.begin(), elements.end(), element);
        if (at == elements.end()) return false;
        elements.erase(at);
        return true;
    }
    bool contains(const T& element) const {
        const std::lock_guard<std::mutex> held(lock);
        return std::find(elements.begin(), elements.end(), element) != elements.end();
    }
    int32_t size() const {
        const std::lock_guard<std::mutex> held(lock);
        return static_cast<int32_t>(elements.size());
    }
    bool isEmpty() const { return size() == 0; }
    // IndexOutOfBoundsException outside 0 to size - 1.
    T elementAt(int32_t index) const {
        const std::lock_guard<std::mutex> held(lock);
        if (index < 0 || static_cast<size_t>(index) >= elements.size())
            throw platform::IndexOutOfBoundsException(std::to_string(index) + " >= " + std::to_string(elements.size()));
        return elements[static_cast<size_t>(index)];
    }
    // The read of a walk that holds no lock between its steps (see the class comment).
    T unsynchElementAt(int32_t index) const { return elementAt(index); }

private:
    mutable std::mutex lock;
    std::vector<T> elements;
};

}  // namespace kqm::veltra::util
