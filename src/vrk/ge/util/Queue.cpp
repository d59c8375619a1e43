/*
 * Guards an inherited vector with one non-recursive mutex, so that threads can append while
 * another takes from the front. Single and bulk appends both end in the single-value enqueue,
 * which drops nulls and takes the lock. The constructors reserve room without locking, since no
 * other thread can hold the queue yet.
 */
#include "vrk/ge/util/Queue.h"

#include <string>

#include "platform/Exceptions.h"

namespace vrk::ge::util {

Queue::Queue(int32_t initialCapacity) : Queue(initialCapacity, 0) {}

Queue::Queue(int32_t initialCapacity, int32_t /*increment*/) {
    if (initialCapacity < 0)
        throw platform::IllegalArgumentException("Queue capacity " + std::to_string(initialCapacity));
    items().reserve(static_cast<size_t>(initialCapacity));
}

void Queue::enqueue(const platform::Value& o) {
    if (o.isNull()) return;
    std::lock_guard<std::mutex> lock(mLock);
    add(o);
}

void Queue::enqueue(const platform::Vector& v) {
    // Walk a copy: v may be this queue itself.
    std::vector<platform::Value> elements;
    if (&v == this) {
        std::lock_guard<std::mutex> lock(mLock);
        elements = items();
    } else {
        elements = v.items();
    }
    // Runs unlocked because each enqueue takes the lock itself, so other threads' values may land
    // between these elements.
    for (const platform::Value& o : elements) enqueue(o);
}

platform::Value Queue::dequeue() {
    std::lock_guard<std::mutex> lock(mLock);
    // Qualified because Queue's own isEmpty() would lock mLock a second time in this thread, which
    // std::mutex does not allow.
    if (platform::Vector::isEmpty()) return platform::Value();
    return removeAt(0);
}

void Queue::clear() {
    std::lock_guard<std::mutex> lock(mLock);
    platform::Vector::clear();
}

int32_t Queue::size() const {
    std::lock_guard<std::mutex> lock(mLock);
    return platform::Vector::size();
}

bool Queue::isEmpty() const { return size() == 0; }

}  // namespace vrk::ge::util
