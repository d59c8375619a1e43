#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "vrk/ge/event/EventProcessor.h"

namespace vrk::ge::event {

// A list of registered processors or conduits (non-owning), each at most once, in
// registration order, safe to change from any thread while it is being walked.
//
// A walk serves the members that the list held when it began, the last registered first;
// a member registered during the walk is not served by it, and one removed during the walk
// is not served after its removal. The walk does not wait for anything: a member being
// served when another thread removes it finishes that call.
template <class T>
class ProcessorList {
public:
    ProcessorList() : mMembers(std::make_shared<const Members>()) {}

    // Appends p unless it is null or already present; true when appended.
    bool add(T* p) {
        if (!p) return false;
        std::lock_guard<std::mutex> lock(mMutex);
        if (std::find(mMembers->begin(), mMembers->end(), p) != mMembers->end()) return false;
        auto next = std::make_shared<Members>(*mMembers);
        next->push_back(p);
        mMembers = std::move(next);
        return true;
    }
    // Removes p (by identity); true when it was present.
    bool remove(const EventProcessor* p) {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = std::find_if(mMembers->begin(), mMembers->end(), [p](T* m) { return same(m, p); });
        if (it == mMembers->end()) return false;
        auto next = std::make_shared<Members>(*mMembers);
        next->erase(next->begin() + (it - mMembers->begin()));
        mMembers = std::move(next);
        return true;
    }
    bool contains(const EventProcessor* p) const {
        auto members = snapshot();
        return std::any_of(members->begin(), members->end(), [p](T* m) { return same(m, p); });
    }
    int32_t size() const { return static_cast<int32_t>(snapshot()->size()); }

    // Calls serve(member) for each member, the last registered first (see the class
    // comment). Exceptions of serve pass to the caller.
    template <class F>
    void forEachLastFirst(F&& serve) const {
        auto members = snapshot();
        for (auto it = members->rbegin(); it != members->rend(); ++it) {
            // The list changed since the walk began: serve only members still present.
            auto now = snapshot();
            if (now != members && std::find(now->begin(), now->end(), *it) == now->end()) continue;
            serve(*it);
        }
    }

private:
    using Members = std::vector<T*>;

    static bool same(T* member, const EventProcessor* p) { return static_cast<const EventProcessor*>(member) == p; }

    std::shared_ptr<const Members> snapshot() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mMembers;
    }

    mutable std::mutex mMutex;
    // Replaced, never changed in place, so that a walk holds a stable copy.
    std::shared_ptr<const Members> mMembers;
};

}  // namespace vrk::ge::event
