#pragma once

#include <cstdint>
#include <mutex>

#include "platform/Collections.h"

namespace vrk::ge::util {

// A first-in first-out queue of values: the head is index 0, new elements go to the end,
// and no value (null) never enters. The queue's own operations (enqueue, dequeue, clear,
// size, isEmpty) hold its lock, so any number of threads may append while one thread
// takes; the other operations inherited from the vector do not lock.
class Queue : public platform::Vector {
public:
    PLATFORM_CLASS_NAME("vrk.ge.util.Queue")

    Queue() = default;
    // Reserves room for the given number of elements; IllegalArgumentException when negative.
    explicit Queue(int32_t initialCapacity);
    // The growth step is accepted for its callers' sake; the storage grows on its own.
    Queue(int32_t initialCapacity, int32_t increment);

    // Appends the value; no value is ignored.
    void enqueue(const platform::Value& o);
    // Enqueues the vector's elements in their order, skipping no value.
    void enqueue(const platform::Vector& v);
    // Removes and returns the head; no value when the queue is empty.
    platform::Value dequeue();
    void clear();
    int32_t size() const;
    bool isEmpty() const;

private:
    mutable std::mutex mLock;
};

}  // namespace vrk::ge::util
