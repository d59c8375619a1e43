#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Object.h"
#include "vrk/ge/GameObjMgr.h"

namespace vrk::ge {

// A link from outside the world (a screen, a panel) to one of its objects: a plain,
// non-owning pointer that reads as null once the world it was taken in has ended (a game
// reset for a new game, a load that replaced the world; see GameObjMgr::getWorldNumber),
// or once the object itself is gone. A screen that keeps a company, a corporation or an
// executive between events keeps it in one of these, and so lets go of it at a game's end
// without doing anything: the next read after the end finds nothing.
//
// It reads like the pointer it replaces: it converts to T* (null when let go), compares as
// one, and -> on a link let go throws NullPointerException rather than touching freed memory.
// An object that no shared_ptr owns (made on the stack) is followed by the world only.
//
// Not synchronised: a field of this type is guarded as the plain pointer was.
template <class T>
class WorldLink {
public:
    WorldLink() = default;
    WorldLink(std::nullptr_t) {}
    WorldLink(T* object) { set(object); }
    WorldLink& operator=(T* object) {
        set(object);
        return *this;
    }
    WorldLink& operator=(std::nullptr_t) {
        set(nullptr);
        return *this;
    }

    // The object, or null when none was linked, its world has ended or it is gone.
    T* get() const {
        if (!mObject || mWorld != GameObjMgr::getWorldNumber()) return nullptr;
        if (mOwned && mOwner.expired()) return nullptr;
        return mObject;
    }
    operator T*() const { return get(); }
    T* operator->() const { return required(); }
    T& operator*() const { return *required(); }

private:
    T* required() const {
        T* object = get();
        if (!object) throw platform::NullPointerException("a link to an object of a game that has ended");
        return object;
    }
    void set(T* object) {
        mObject = object;
        mWorld = GameObjMgr::getWorldNumber();
        mOwner = object ? std::weak_ptr<const platform::Object>(object->weak_from_this())
                        : std::weak_ptr<const platform::Object>();
        mOwned = !mOwner.expired();
    }

    T* mObject = nullptr;
    uint64_t mWorld = 0;
    std::weak_ptr<const platform::Object> mOwner;
    bool mOwned = false;
};

// The objects of the links, in their order: null for each link that was let go.
template <class T>
std::vector<T*> linkedObjects(const std::vector<WorldLink<T>>& links) {
    return std::vector<T*>(links.begin(), links.end());
}

}  // namespace vrk::ge
