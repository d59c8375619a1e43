#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "platform/Value.h"
#include "vrk/ge/GameObjectImpl.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

// Reads one typed value of a record's body and checks that it is what the record's class
// expects. A value of another kind, or one that was not read whole, fails the record: the
// stream is marked failed and IOException names the field.
//
// resolveLink turns one saved link id back into a reference for restoreObjectLinks.
class RecordReader {
public:
    RecordReader() = delete;

    // The next value as a T; with allowNull, no value gives null, otherwise it fails too.
    template <class T>
    static std::shared_ptr<T> readObject(io::VRKDataInputStream& in, std::string_view field, bool allowNull) {
        const platform::Value v = io::SerialMgr::of(in).readFromStream(in);
        if (in.hasFailed()) throw platform::IOException(std::string(field) + " was not read whole");
        if (v.isNull() && allowNull) return nullptr;
        std::shared_ptr<T> object = v.tryAs<T>();
        if (!object) fail(in, std::string(field) + " holds <" + v.typeName() + ">");
        return object;
    }

    // The same for an array value whose length the class fixes.
    template <class A>
    static std::shared_ptr<A> readArray(io::VRKDataInputStream& in, std::string_view field, int32_t length) {
        std::shared_ptr<A> array = readObject<A>(in, field, false);
        if (array->length() != length)
            fail(in, std::string(field) + " holds " + std::to_string(array->length()) + " entries; " + std::to_string(length) +
                         " expected");
        return array;
    }

    // The elements of a vector value, each a T, at most maxCount of them; any other element
    // or a longer vector fails the record.
    template <class T>
    static std::vector<std::shared_ptr<T>> readElements(io::VRKDataInputStream& in, std::string_view field,
                                                        int32_t maxCount = INT32_MAX) {
        const auto vector = readObject<platform::Vector>(in, field, false);
        if (vector->size() > maxCount)
            fail(in, std::string(field) + " holds " + std::to_string(vector->size()) + " elements; at most " +
                         std::to_string(maxCount) + " expected");
        std::vector<std::shared_ptr<T>> elements;
        elements.reserve(static_cast<size_t>(vector->size()));
        for (const platform::Value& item : vector->items()) {
            auto element = item.tryAs<T>();
            if (!element) fail(in, std::string(field) + " holds <" + item.typeName() + ">");
            elements.push_back(std::move(element));
        }
        return elements;
    }

    // The next 32-bit int, which must lie in min..max; another value fails the record.
    static int32_t readInt(io::VRKDataInputStream& in, std::string_view field, int32_t min, int32_t max) {
        const int32_t v = in.readInt();
        if (v < min || v > max)
            fail(in, std::string(field) + " holds " + std::to_string(v) + "; " + std::to_string(min) + ".." + std::to_string(max) +
                         " expected");
        return v;
    }

    // The reference for a saved id: null for -1; the registered object when it is a T
    // (ClassCastException when it is not); current, unchanged, when the id names no
    // registered object, which is logged under cname: a dangling id never empties a
    // reference that the holder relies on.
    template <class T>
    static T* resolveLink(int32_t id, T* current, const char* cname, const std::string& link) {
        if (id == GameObjectImpl::NO_ID) return nullptr;
        T* object = GameObjectImpl::lookUp<T>(id);
        if (object) return object;
        VRK_DEBUG(cname, 0, "restoreObjectLinks(): link " + link + " names id " + std::to_string(id) +
                                ", which is not registered; the link is skipped");
        return current;
    }

    // A value read for a field whose range the class fixes: value when it lies within
    // least..most; otherwise it fails the record like a value of another kind.
    static int32_t inRange(io::VRKDataInputStream& in, int32_t value, int32_t least, int32_t most, std::string_view field) {
        if (value < least || value > most)
            fail(in, std::string(field) + " " + std::to_string(value) + " outside " + std::to_string(least) + ".." + std::to_string(most));
        return value;
    }

    [[noreturn]] static void fail(io::VRKDataInputStream& in, const std::string& why) {
        in.markFailed();
        throw platform::IOException(why);
    }
};

}  // namespace vrk::ge
