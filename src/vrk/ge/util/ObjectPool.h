#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Exceptions.h"

namespace vrk::ge::util {

// A last-in first-out stack of spare objects of one class, shared by every thread. Taking
// and giving back are each one step under the pool's lock; an empty pool makes a new
// object, so taking always succeeds. Nothing is reset on the way in or out.
template <class T>
class ObjectPool {
public:
    explicit ObjectPool(size_t prime) {
        mStack.reserve(prime);
        for (size_t i = 0; i < prime; ++i) mStack.push_back(std::make_shared<T>());
    }

    std::shared_ptr<T> take() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (!mStack.empty()) {
                std::shared_ptr<T> object = std::move(mStack.back());
                mStack.pop_back();
                return object;
            }
        }
        return std::make_shared<T>();
    }

    void give(std::shared_ptr<T> object) {
        if (!object) return;
        std::lock_guard<std::mutex> lock(mMutex);
        mStack.push_back(std::move(object));
    }

    // Gives back an object known by reference; IllegalStateException when no shared pointer
    // holds it (it did not come from a pool or from std::make_shared).
    void giveShared(T& object) {
        auto shared = std::dynamic_pointer_cast<T>(object.weak_from_this().lock());
        if (!shared) throw platform::IllegalStateException(object.className() + ".destroy() of an object that is not shared");
        give(std::move(shared));
    }

    size_t size() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mStack.size();
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::shared_ptr<T>> mStack;
};

}  // namespace vrk::ge::util
