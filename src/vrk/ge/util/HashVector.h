#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Collections.h"
#include "platform/Value.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge::util {

// A map that remembers the order in which entries were added: lookups by key through a
// hash index, lookups by position through parallel key and value sequences. Adding under
// a key that is already present does nothing: the first value and its position stay.
// Keys and values are never null; they keep their exact kind (a short 5 is read only by
// getShortWithKey). Takes no lock.
//
// Serializable (type code HASHVECTOR): a signed 16-bit count, then per entry in position
// order the key and the value as typed values. A map that cannot be written whole (more
// than 32767 entries, a key or value without a type code) is refused. Reading replaces
// the contents; a pair in which either side reads as no value is left out, and a key met
// twice keeps its first value.
class HashVector : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.util.HashVector")
    static constexpr const char* CNAME = "HashVector";
    static constexpr int32_t DEFAULT_CAPACITY = 20;
    static constexpr int32_t DEFAULT_INCREMENT = 10;

    // Without a capacity nothing is reserved: most maps stay small, and one read from outside
    // bytes takes no more memory than its entries.
    HashVector() { init(0, DEFAULT_INCREMENT); }
    explicit HashVector(int32_t capacity) { init(capacity, DEFAULT_INCREMENT); }
    HashVector(int32_t capacity, int32_t increment) { init(capacity, increment); }
    static std::shared_ptr<HashVector> create() { return std::make_shared<HashVector>(); }

    // Replaces the contents with an empty map (capacity and increment only tune allocation).
    void init(int32_t capacity, int32_t increment);
    // Replaces the contents with the entries of a table, in the table's order.
    void init(const platform::Hashtable& table);

    const std::vector<platform::Value>& getValueVector() const { return mValueVector; }
    const std::vector<platform::Value>& getKeyVector() const { return mKeyVector; }

    // Adding: nothing happens when the key is present; a null key or value raises
    // NullPointerException and changes nothing.
    void addWithKey(const platform::Value& key, const platform::Value& value);
    void addWithKey(const platform::Value& key, const char* value) { addWithKey(key, platform::Value(value)); }
    void addWithKey(const platform::Value& key, const std::string& value) { addWithKey(key, platform::Value(value)); }
    void addWithKey(const platform::Value& key, bool value) { addWithKey(key, platform::Value::boolean(value)); }
    void addWithKey(const platform::Value& key, char16_t value) { addWithKey(key, platform::Value::character(value)); }
    void addWithKey(const platform::Value& key, int8_t value) { addWithKey(key, platform::Value::byte(value)); }
    void addWithKey(const platform::Value& key, int16_t value) { addWithKey(key, platform::Value::shortValue(value)); }
    void addWithKey(const platform::Value& key, int32_t value) { addWithKey(key, platform::Value::integer(value)); }
    void addWithKey(const platform::Value& key, int64_t value) { addWithKey(key, platform::Value::longValue(value)); }
    void addWithKey(const platform::Value& key, float value) { addWithKey(key, platform::Value::floatValue(value)); }
    void addWithKey(const platform::Value& key, double value) { addWithKey(key, platform::Value::doubleValue(value)); }

    // Reading by key. getWithKey gives no value for an absent key; getStringWithKey gives
    // none for an absent key and ClassCastException for another kind; the typed getters
    // raise NullPointerException for an absent key and ClassCastException for another kind.
    platform::Value getWithKey(const platform::Value& key) const;
    std::optional<std::string> getStringWithKey(const platform::Value& key) const;
    bool getBooleanWithKey(const platform::Value& key) const { return getWithKey(key).asBoolean(); }
    char16_t getCharWithKey(const platform::Value& key) const { return getWithKey(key).asChar(); }
    int8_t getByteWithKey(const platform::Value& key) const { return getWithKey(key).asByte(); }
    int16_t getShortWithKey(const platform::Value& key) const { return getWithKey(key).asShort(); }
    int32_t getIntWithKey(const platform::Value& key) const { return getWithKey(key).asInt(); }
    int64_t getLongWithKey(const platform::Value& key) const { return getWithKey(key).asLong(); }
    float getFloatWithKey(const platform::Value& key) const { return getWithKey(key).asFloat(); }
    double getDoubleWithKey(const platform::Value& key) const { return getWithKey(key).asDouble(); }
    bool containsKey(const platform::Value& key) const { return mHashtable.count(key) != 0; }
    int32_t indexOfKey(const platform::Value& key) const;
    // The key of the first entry whose value equals value, or no value.
    platform::Value keyOf(const platform::Value& value) const;

    // Reading by position. getKeyAt gives no value outside 0 .. size-1 (and reports it);
    // elementAt raises IndexOutOfBoundsException there.
    platform::Value getKeyAt(int32_t i) const;
    const platform::Value& elementAt(int32_t i) const;
    int32_t size() const { return static_cast<int32_t>(mKeyVector.size()); }
    bool isEmpty() const { return mKeyVector.empty(); }

    // Removing and reordering.
    platform::Value removeWithKey(const platform::Value& key);
    platform::Value removeWithValue(const platform::Value& value);
    // Exchanges the entry of key with the entry at index; false (nothing changes) when the
    // key is absent or the index is outside 0 .. size-1.
    bool setKeyIndex(const platform::Value& key, int32_t index);
    // Sorts by key: strings by 16-bit code unit, 32-bit ints by value; any other kind of the
    // first key leaves the order as it is.
    void sortOnKey();
    void clear();

    std::string toString() const override;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

private:
    void swapEntries(size_t a, size_t b);

    std::vector<platform::Value> mValueVector;
    std::vector<platform::Value> mKeyVector;
    std::unordered_map<platform::Value, platform::Value, platform::ValueHash> mHashtable;
};

}  // namespace vrk::ge::util
