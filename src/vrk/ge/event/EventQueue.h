#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace vrk::ge::event {

// A first-in first-out queue of events of kind K, safe to share between threads: each
// operation is atomic. Every element is one share of its event, owned by whoever takes it
// out. A null event never enters the queue.
template <class K>
class EventQueue {
public:
    // False (and nothing queued) for a null event.
    bool enqueue(std::shared_ptr<K> e) {
        if (!e) return false;
        std::lock_guard<std::mutex> lock(mMutex);
        mItems.push_back(std::move(e));
        return true;
    }
    // The oldest event, or null when the queue is empty.
    std::shared_ptr<K> dequeue() {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mItems.empty()) return nullptr;
        std::shared_ptr<K> e = std::move(mItems.front());
        mItems.pop_front();
        return e;
    }
    int32_t size() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return static_cast<int32_t>(mItems.size());
    }
    bool isEmpty() const { return size() == 0; }

private:
    mutable std::mutex mMutex;
    std::deque<std::shared_ptr<K>> mItems;
};

}  // namespace vrk::ge::event
