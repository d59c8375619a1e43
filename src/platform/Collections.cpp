/*
 * Keeps the elements of vectors, stacks and object arrays in std::vector behind index checks that
 * throw, and builds the hash table from two structures. Its pairs sit in mEntries in insertion
 * order, and mIndex maps each key to its position there once the table has outgrown a linear scan.
 * Lookups go through find, which scans while mIndex is empty, so put, remove and clear must keep
 * the two in step.
 */
#include "platform/Collections.h"

#include <algorithm>

namespace platform {

namespace {
void checkIndex(int32_t i, size_t size) {
    if (i < 0 || static_cast<size_t>(i) >= size)
        throw IndexOutOfBoundsException("index " + std::to_string(i) + " of " + std::to_string(size));
}
}  // namespace

const Value& Vector::get(int32_t i) const {
    checkIndex(i, mItems.size());
    return mItems[i];
}

void Vector::set(int32_t i, Value v) {
    checkIndex(i, mItems.size());
    mItems[i] = std::move(v);
}

void Vector::insert(int32_t i, Value v) {
    // An index equal to the size is allowed and appends, which checkIndex would refuse: with 3
    // elements, 3 is valid and 4 throws.
    if (i < 0 || static_cast<size_t>(i) > mItems.size())
        throw IndexOutOfBoundsException("insert at " + std::to_string(i) + " of " + std::to_string(mItems.size()));
    mItems.insert(mItems.begin() + i, std::move(v));
}

Value Vector::removeAt(int32_t i) {
    checkIndex(i, mItems.size());
    Value v = std::move(mItems[i]);
    mItems.erase(mItems.begin() + i);
    return v;
}

bool Vector::remove(const Value& v) {
    int32_t i = indexOf(v);
    if (i < 0) return false;
    mItems.erase(mItems.begin() + i);
    return true;
}

int32_t Vector::indexOf(const Value& v) const {
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i] == v) return static_cast<int32_t>(i);
    return -1;
}

std::string Vector::toString() const {
    std::string s = "[";
    for (size_t i = 0; i < mItems.size(); ++i) {
        if (i) s += ", ";
        s += mItems[i].toString();
    }
    return s + "]";
}

Value Stack::pop() {
    // Without this test an empty stack would ask for index -1 and fail with
    // IndexOutOfBoundsException instead.
    if (isEmpty()) throw NoSuchElementException("empty stack");
    return removeAt(size() - 1);
}

const Value& Stack::peek() const {
    if (isEmpty()) throw NoSuchElementException("empty stack");
    return get(size() - 1);
}

size_t Hashtable::find(const Value& key) const {
    if (!mIndex.empty()) {
        auto it = mIndex.find(key);
        return it == mIndex.end() ? NOT_FOUND : it->second;
    }
    for (size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].first == key) return i;
    return NOT_FOUND;
}

Value Hashtable::put(Value key, Value value) {
    if (key.isNull() || value.isNull()) throw NullPointerException("hash table key or value");
    const size_t at = find(key);
    if (at != NOT_FOUND) {
        // The entry keeps its key and position, so mIndex needs no change.
        Value old = std::move(mEntries[at].second);
        mEntries[at].second = std::move(value);
        return old;
    }
    if (!mIndex.empty()) {
        // The key is copied because the append below moves it; the current size is the position it
        // will get.
        mIndex.emplace(key, mEntries.size());
    } else if (mEntries.size() == SMALL_ENTRIES) {
        // The ninth key switches to the index: positions 0 to 7 are filled in from the entries,
        // then the new key gets 8.
        mIndex.reserve(2 * SMALL_ENTRIES);
        for (size_t i = 0; i < mEntries.size(); ++i) mIndex.emplace(mEntries[i].first, i);
        mIndex.emplace(key, mEntries.size());
    } else if (mEntries.empty()) {
        mEntries.reserve(4);
    }
    mEntries.emplace_back(std::move(key), std::move(value));
    return Value();
}

Value Hashtable::get(const Value& key) const {
    const size_t at = find(key);
    // No value can only mean a missing key, since put refuses null values.
    return at == NOT_FOUND ? Value() : mEntries[at].second;
}

Value Hashtable::remove(const Value& key) {
    const size_t pos = find(key);
    if (pos == NOT_FOUND) return Value();
    Value old = std::move(mEntries[pos].second);
    mEntries.erase(mEntries.begin() + static_cast<std::ptrdiff_t>(pos));
    if (!mIndex.empty()) {
        mIndex.erase(key);
        // The erase moved the later entries down one: removing position 2 of 10 turns positions 3
        // to 9 into 2 to 8. This walks the whole index, so its cost grows with the table.
        for (auto& [k, index] : mIndex)
            if (index > pos) --index;
    }
    return old;
}

void Hashtable::clear() {
    mEntries.clear();
    mIndex.clear();
}

std::vector<Value> Hashtable::keys() const {
    std::vector<Value> out;
    out.reserve(mEntries.size());
    for (const auto& e : mEntries) out.push_back(e.first);
    return out;
}

std::vector<Value> Hashtable::values() const {
    std::vector<Value> out;
    out.reserve(mEntries.size());
    for (const auto& e : mEntries) out.push_back(e.second);
    return out;
}

std::string Hashtable::toString() const {
    std::string s = "{";
    for (size_t i = 0; i < mEntries.size(); ++i) {
        if (i) s += ", ";
        s += mEntries[i].first.toString() + "=" + mEntries[i].second.toString();
    }
    return s + "}";
}

std::string arrayTypeName(const std::string& elementType) {
    // A name that is already an array descriptor only gains a bracket: "[I" becomes "[[I", while
    // "stack" becomes "[Lstack;".
    if (!elementType.empty() && elementType[0] == '[') return "[" + elementType;
    return "[L" + elementType + ";";
}

ObjectArray::ObjectArray(std::string elementType, int32_t length) : mElementType(std::move(elementType)) {
    // Checked before the cast, which would turn -1 into a huge size.
    if (length < 0) throw IllegalArgumentException("negative array size " + std::to_string(length));
    mData.resize(static_cast<size_t>(length));
}

std::string ObjectArray::className() const { return arrayTypeName(mElementType); }

ObjectPtr& ObjectArray::operator[](int32_t i) {
    checkIndex(i, mData.size());
    return mData[i];
}

const ObjectPtr& ObjectArray::operator[](int32_t i) const {
    checkIndex(i, mData.size());
    return mData[i];
}

}  // namespace platform
