#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace platform {

// An object of the native library: a picture, a screen, a font, a sound. The library's
// callers hold it only by its handle (see NativeHandles).
class NativeObject {
public:
    virtual ~NativeObject() = default;
};

// The native library's handle table, one for the whole program as the library is one:
// every native object gets a non-zero int handle when it is made, every native takes that
// handle first, and the object lives until its handle is destroyed. Handles are never
// reused, so a freed or unknown handle is always recognised and refused (logged; the
// native then answers false or 0 or does nothing). A call in progress keeps its object
// alive even when another thread destroys the handle meanwhile. Thread-safe.
class NativeHandles {
public:
    static constexpr const char* CNAME = "NativeHandles";

    static NativeHandles& getInstance();

    // The new object's handle, or 0 (logged) once every positive int has been given out.
    int32_t add(std::shared_ptr<NativeObject> object);
    // Frees the handle; false (logged with the caller's name) when it is unknown.
    bool destroy(int32_t handle, std::string_view caller);
    // The object of the handle when it is of kind T; null, logged with the caller's name,
    // when the handle is unknown, freed or of another kind.
    template <class T>
    std::shared_ptr<T> get(int32_t handle, std::string_view caller) {
        std::shared_ptr<T> object = std::dynamic_pointer_cast<T>(find(handle));
        if (!object) refuse(handle, caller);
        return object;
    }
    size_t size() const;

private:
    NativeHandles() = default;
    std::shared_ptr<NativeObject> find(int32_t handle) const;
    static void refuse(int32_t handle, std::string_view caller);

    mutable std::mutex mLock;
    std::unordered_map<int32_t, std::shared_ptr<NativeObject>> mObjects;
    int32_t mNext = 1;
};

}  // namespace platform
