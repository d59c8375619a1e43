/*
 * Stores each entry in two parallel vectors that fix its position, and once more in a hash table
 * that answers lookups by key. Adding and removing must change all three together; reordering
 * touches the vectors alone, since the table holds no positions. A lookup by key is one hash
 * probe, while finding a position or a value scans a vector. A null Value is the answer for an
 * absent entry, so null keys and values must stay out. Reading and writing are handed to the
 * stream's SerialMgr.
 */
#include "vrk/ge/util/HashVector.h"

#include <iostream>

#include "platform/Strings.h"
#include "vrk/ge/io/SerialMgr.h"

namespace vrk::ge::util {

using platform::Value;

namespace {
// Runs during static initialization and registers the factory under the same type code that
// getSerialType returns.
const bool kHashVectorRegistered = io::SerialMgr::registerRecord(
    io::VRKSerialTypes::HASHVECTOR, io::VRKSerialTypes::HASHVECTOR_ARRAY, HashVector::CLASS_NAME,
    [] { return platform::ObjectPtr(HashVector::create()); }, 192);
}  // namespace

void HashVector::init(int32_t capacity, int32_t /*increment*/) {
    mValueVector.clear();
    mKeyVector.clear();
    mHashtable.clear();
    // The capacity is only a hint: outside 1 to 4095 nothing is reserved and the vectors grow as
    // entries arrive.
    if (capacity > 0 && capacity < 4096) {
        mValueVector.reserve(static_cast<size_t>(capacity));
        mKeyVector.reserve(static_cast<size_t>(capacity));
    }
}

void HashVector::init(const platform::Hashtable& table) {
    init(table.size(), DEFAULT_INCREMENT);
    for (const auto& [k, v] : table.entries()) addWithKey(k, v);
}

void HashVector::addWithKey(const Value& key, const Value& value) {
    if (key.isNull() || value.isNull()) throw platform::NullPointerException("HashVector key or value");
    // Must come before the vectors grow; otherwise emplace would keep the old value while the
    // vectors gained a second entry for the key.
    if (containsKey(key)) return;
    mValueVector.push_back(value);
    mKeyVector.push_back(key);
    mHashtable.emplace(key, value);
}

Value HashVector::getWithKey(const Value& key) const {
    auto it = mHashtable.find(key);
    return it == mHashtable.end() ? Value() : it->second;
}

std::optional<std::string> HashVector::getStringWithKey(const Value& key) const {
    Value v = getWithKey(key);
    if (v.isNull()) return std::nullopt;
    return v.asString();
}

int32_t HashVector::indexOfKey(const Value& key) const {
    for (size_t i = 0; i < mKeyVector.size(); ++i)
        if (mKeyVector[i] == key) return static_cast<int32_t>(i);
    return -1;
}

Value HashVector::keyOf(const Value& value) const {
    for (size_t i = 0; i < mValueVector.size(); ++i)
        if (mValueVector[i] == value) return mKeyVector[i];
    return Value();
}

Value HashVector::getKeyAt(int32_t i) const {
    if (i < 0 || i >= size()) {
        std::cerr << "HashVector.getKeyAt(): index " << i << " outside 0.." << size() - 1 << "\n";
        return Value();
    }
    return mKeyVector[static_cast<size_t>(i)];
}

// The reference points into mValueVector, so it holds good only until the map is next changed.
const Value& HashVector::elementAt(int32_t i) const {
    if (i < 0 || i >= size())
        throw platform::IndexOutOfBoundsException("HashVector index " + std::to_string(i) + " of " +
                                                  std::to_string(size()));
    return mValueVector[static_cast<size_t>(i)];
}

Value HashVector::removeWithKey(const Value& key) {
    auto it = mHashtable.find(key);
    if (it == mHashtable.end()) return Value();
    // Copied out before the erase destroys it.
    Value value = it->second;
    mHashtable.erase(it);
    int32_t pos = indexOfKey(key);
    if (pos >= 0) {
        // Later entries move down one position, in both vectors alike.
        mKeyVector.erase(mKeyVector.begin() + pos);
        mValueVector.erase(mValueVector.begin() + pos);
    }
    return value;
}

Value HashVector::removeWithValue(const Value& value) {
    // When several keys hold an equal value, only the entry at the lowest position is removed.
    Value key = keyOf(value);
    if (key.isNull()) {
        std::cerr << "HashVector.removeWithValue(): no entry holds " << value.toString() << "\n";
        return Value();
    }
    return removeWithKey(key);
}

bool HashVector::setKeyIndex(const Value& key, int32_t index) {
    int32_t pos = indexOfKey(key);
    if (pos < 0 || index < 0 || index >= size()) return false;
    // An exchange, not an insertion: moving a in [a, b, c] to index 2 gives [c, b, a].
    swapEntries(static_cast<size_t>(pos), static_cast<size_t>(index));
    return true;
}

void HashVector::swapEntries(size_t a, size_t b) {
    std::swap(mKeyVector[a], mKeyVector[b]);
    std::swap(mValueVector[a], mValueVector[b]);
}

void HashVector::sortOnKey() {
    const size_t n = mKeyVector.size();
    // Past this point there are at least two keys, so mKeyVector[0] exists and n - 1 is at least
    // 1.
    if (n <= 1) return;
    const Value::Kind kind = mKeyVector[0].kind();
    if (kind != Value::Kind::String && kind != Value::Kind::Int) return;
    auto less = [kind](const Value& a, const Value& b) {
        if (a.kind() != kind || b.kind() != kind)
            throw platform::ClassCastException("HashVector.sortOnKey(): keys of different kinds");
        if (kind == Value::Kind::String) return platform::str::compareUtf16(a.asString(), b.asString()) < 0;
        return a.asInt() < b.asInt();
    };
    // less throws when it meets a key of another kind. The sort then stops with the exchanges made
    // so far, and each key still sits beside its value because swapEntries moves both.
    try {
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            // Each pass carries the smallest remaining key towards the front: 3, 1, 2 becomes 1,
            // 3, 2, then 1, 2, 3, and a third pass without an exchange ends the loop.
            for (size_t i = n - 1; i >= 1; --i) {
                if (less(mKeyVector[i], mKeyVector[i - 1])) {
                    swapEntries(i - 1, i);
                    exchanged = true;
                }
            }
        }
    } catch (const platform::Exception& e) {
        std::cerr << e.describe() << "\n";
    }
}

void HashVector::clear() {
    mKeyVector.clear();
    mValueVector.clear();
    mHashtable.clear();
}

std::string HashVector::toString() const {
    std::string s = "\nHashVector: \n";
    for (size_t i = 0; i < mKeyVector.size(); ++i)
        s += "\t" + mKeyVector[i].toString() + "\t" + mValueVector[i].toString() + "\n";
    return s;
}

void HashVector::read(io::VRKDataInputStream& in) { io::SerialMgr::of(in).readHashVector(in, *this); }

void HashVector::write(io::VRKDataOutputStream& out) { io::SerialMgr::of(out).writeHashVector(out, *this); }

int32_t HashVector::getSerialType() const { return io::VRKSerialTypes::HASHVECTOR; }

}  // namespace vrk::ge::util
