#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Value.h"

// The runtime's growable vector, hash table, stack and arrays, as objects that a Value can
// hold and the serializer can write. None of them takes a lock: an owner shared between
// threads guards them itself.
namespace platform {

// Growable vector of values. Elements may be no value.
class Vector : public Object {
public:
    PLATFORM_CLASS_NAME("vector")
    Vector() = default;
    explicit Vector(std::vector<Value> items) : mItems(std::move(items)) {}

    int32_t size() const { return static_cast<int32_t>(mItems.size()); }
    bool isEmpty() const { return mItems.empty(); }
    // Bounds-checked access: IndexOutOfBoundsException outside 0 .. size-1.
    const Value& get(int32_t i) const;
    void set(int32_t i, Value v);
    void add(Value v) { mItems.push_back(std::move(v)); }
    void insert(int32_t i, Value v);
    Value removeAt(int32_t i);
    // Removes the first element equal to v; false when there is none.
    bool remove(const Value& v);
    int32_t indexOf(const Value& v) const;
    bool contains(const Value& v) const { return indexOf(v) >= 0; }
    void clear() { mItems.clear(); }

    std::vector<Value>& items() { return mItems; }
    const std::vector<Value>& items() const { return mItems; }
    std::string toString() const override;

private:
    std::vector<Value> mItems;
};

// Last-in first-out stack; written and read as the vector that it is.
class Stack : public Vector {
public:
    PLATFORM_CLASS_NAME("stack")
    void push(Value v) { add(std::move(v)); }
    // EmptyStack failures are NoSuchElementException.
    Value pop();
    const Value& peek() const;
    bool empty() const { return isEmpty(); }
};

// Hash table from value to value. Iteration follows insertion order, so that whatever is
// written from it is the same on every machine; putting an existing key replaces its value
// in place. Neither keys nor values may be no value (NullPointerException).
// Most tables hold a few entries (an object's links while it is saved): up to
// SMALL_ENTRIES they are searched in order, and the index by hash is built only beyond.
class Hashtable : public Object {
public:
    PLATFORM_CLASS_NAME("hashtable")

    int32_t size() const { return static_cast<int32_t>(mEntries.size()); }
    bool isEmpty() const { return mEntries.empty(); }
    // Returns the previous value, or no value.
    Value put(Value key, Value value);
    Value get(const Value& key) const;
    bool containsKey(const Value& key) const { return find(key) != NOT_FOUND; }
    Value remove(const Value& key);
    void clear();

    const std::vector<std::pair<Value, Value>>& entries() const { return mEntries; }
    std::vector<Value> keys() const;
    std::vector<Value> values() const;
    std::string toString() const override;

    static constexpr size_t SMALL_ENTRIES = 8;

private:
    static constexpr size_t NOT_FOUND = static_cast<size_t>(-1);
    // The position of the key in mEntries, or NOT_FOUND.
    size_t find(const Value& key) const;

    std::vector<std::pair<Value, Value>> mEntries;
    // Empty while the table has held no more than SMALL_ENTRIES; then every key's position.
    std::unordered_map<Value, size_t, ValueHash> mIndex;
};

// Element descriptors of the array type names.
template <class T> struct ArrayDescriptor;
template <> struct ArrayDescriptor<bool> { static constexpr const char* value = "Z"; };
template <> struct ArrayDescriptor<char16_t> { static constexpr const char* value = "C"; };
template <> struct ArrayDescriptor<int8_t> { static constexpr const char* value = "B"; };
template <> struct ArrayDescriptor<int16_t> { static constexpr const char* value = "S"; };
template <> struct ArrayDescriptor<int32_t> { static constexpr const char* value = "I"; };
template <> struct ArrayDescriptor<int64_t> { static constexpr const char* value = "J"; };
template <> struct ArrayDescriptor<float> { static constexpr const char* value = "F"; };
template <> struct ArrayDescriptor<double> { static constexpr const char* value = "D"; };
template <> struct ArrayDescriptor<std::optional<std::string>> { static constexpr const char* value = "Lstring;"; };

// Fixed-length array of a primitive kind or of strings (an element of a string array may
// be no string). Access is bounds-checked.
template <class T>
class Array : public Object {
public:
    using Storage = std::conditional_t<std::is_same_v<T, bool>, std::deque<bool>, std::vector<T>>;

    explicit Array(int32_t length = 0) : mData(checkedLength(length)) {}
    explicit Array(Storage data) : mData(std::move(data)) {}
    std::string className() const override { return std::string("[") + ArrayDescriptor<T>::value; }

    int32_t length() const { return static_cast<int32_t>(mData.size()); }
    T& operator[](int32_t i) { return mData.at(check(i)); }
    const T& operator[](int32_t i) const { return mData.at(check(i)); }
    Storage& data() { return mData; }
    const Storage& data() const { return mData; }

private:
    static size_t checkedLength(int32_t n) {
        if (n < 0) throw IllegalArgumentException("negative array size " + std::to_string(n));
        return static_cast<size_t>(n);
    }
    size_t check(int32_t i) const {
        if (i < 0 || static_cast<size_t>(i) >= mData.size())
            throw IndexOutOfBoundsException("index " + std::to_string(i) + " of " + std::to_string(mData.size()));
        return static_cast<size_t>(i);
    }
    Storage mData;
};

using BooleanArray = Array<bool>;
using CharArray = Array<char16_t>;
using ByteArray = Array<int8_t>;
using ShortArray = Array<int16_t>;
using IntArray = Array<int32_t>;
using LongArray = Array<int64_t>;
using FloatArray = Array<float>;
using DoubleArray = Array<double>;
using StringArray = Array<std::optional<std::string>>;

// Fixed-length array of object references of one element type: records
// ("[Lvrk.ge.Player;"), collections ("[Lvector;") or arrays ("[[Z" for rows of booleans).
// Elements may be null.
class ObjectArray : public Object {
public:
    // elementType: a class name ("vrk.ge.Player") or an array descriptor ("[Z").
    ObjectArray(std::string elementType, int32_t length);
    std::string className() const override;
    const std::string& elementType() const { return mElementType; }

    int32_t length() const { return static_cast<int32_t>(mData.size()); }
    ObjectPtr& operator[](int32_t i);
    const ObjectPtr& operator[](int32_t i) const;
    std::vector<ObjectPtr>& data() { return mData; }
    const std::vector<ObjectPtr>& data() const { return mData; }

private:
    std::string mElementType;
    std::vector<ObjectPtr> mData;
};

// The type name of an array whose elements have the given type name.
std::string arrayTypeName(const std::string& elementType);

}  // namespace platform
