/*
 * Keeps the table that turns int handles into shared native objects, under one mutex. add numbers
 * an object; find copies its shared pointer out, so the caller can use the object with the table
 * unlocked; destroy drops the table's own reference.
 */
#include "platform/NativeHandles.h"

#include <limits>
#include <string>

#include "platform/Log.h"

namespace platform {

NativeHandles& NativeHandles::getInstance() {
    static NativeHandles instance;
    return instance;
}

int32_t NativeHandles::add(std::shared_ptr<NativeObject> object) {
    if (!object) return 0;
    std::lock_guard<std::mutex> guard(mLock);
    // Tested before mNext++ so that the counter cannot overflow: 2147483646 is the last handle
    // given out.
    if (mNext == std::numeric_limits<int32_t>::max()) {
        logLine(CNAME, "no handle left for a new native object");
        return 0;
    }
    const int32_t handle = mNext++;
    mObjects.emplace(handle, std::move(object));
    return handle;
}

bool NativeHandles::destroy(int32_t handle, std::string_view caller) {
    std::shared_ptr<NativeObject> gone;  // released after the lock
    {
        std::lock_guard<std::mutex> guard(mLock);
        auto it = mObjects.find(handle);
        if (it != mObjects.end()) {
            // Moved out so that erase does not run the object's destructor under mLock: a
            // NativeSound, for one, takes its own and the mixer's lock there.
            gone = std::move(it->second);
            mObjects.erase(it);
        }
    }
    if (!gone) refuse(handle, caller);
    return gone != nullptr;
}

std::shared_ptr<NativeObject> NativeHandles::find(int32_t handle) const {
    std::lock_guard<std::mutex> guard(mLock);
    auto it = mObjects.find(handle);
    return it == mObjects.end() ? nullptr : it->second;
}

size_t NativeHandles::size() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mObjects.size();
}

void NativeHandles::refuse(int32_t handle, std::string_view caller) {
    logLine(CNAME, std::string(caller) + ": no native object of that kind has handle " + std::to_string(handle));
}

}  // namespace platform
