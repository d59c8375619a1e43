#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/Exceptions.h"
#include "platform/Object.h"

namespace platform {

// A dynamically typed value as the original runtime held it in a variable of its root
// type: no value, one of the boxed primitive kinds, a string, or an object reference.
// The kinds stay apart: an int 5 is not a short 5, and a missing string (no value) is not
// an empty one. Numbers, booleans, characters and strings compare by kind and value,
// objects by their own equals (identity unless the class says otherwise).
class Value {
public:
    enum class Kind : uint8_t { Null, Boolean, Char, Byte, Short, Int, Long, Float, Double, String, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    // Texts convert implicitly, so that keys and parameters read naturally. Beware an
    // overload set that also takes bool: a string literal prefers bool there, so such sets
    // add a const char* overload of their own.
    Value(const char* s) : mData(std::in_place_index<9>, s) {}
    Value(std::string s) : mData(std::in_place_index<9>, std::move(s)) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> object) {
        if (object) mData = std::static_pointer_cast<Object>(std::move(object));
    }

    static Value boolean(bool v) { return Value(Data(std::in_place_index<1>, v)); }
    static Value character(char16_t v) { return Value(Data(std::in_place_index<2>, v)); }
    static Value byte(int8_t v) { return Value(Data(std::in_place_index<3>, v)); }
    static Value shortValue(int16_t v) { return Value(Data(std::in_place_index<4>, v)); }
    static Value integer(int32_t v) { return Value(Data(std::in_place_index<5>, v)); }
    static Value longValue(int64_t v) { return Value(Data(std::in_place_index<6>, v)); }
    static Value floatValue(float v) { return Value(Data(std::in_place_index<7>, v)); }
    static Value doubleValue(double v) { return Value(Data(std::in_place_index<8>, v)); }
    static Value string(std::string v) { return Value(Data(std::in_place_index<9>, std::move(v))); }

    Kind kind() const { return static_cast<Kind>(mData.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool is(Kind k) const { return kind() == k; }

    // Unboxing: the value must be of exactly that kind. No value raises
    // NullPointerException, another kind ClassCastException.
    bool asBoolean() const { return get<1>(Kind::Boolean); }
    char16_t asChar() const { return get<2>(Kind::Char); }
    int8_t asByte() const { return get<3>(Kind::Byte); }
    int16_t asShort() const { return get<4>(Kind::Short); }
    int32_t asInt() const { return get<5>(Kind::Int); }
    int64_t asLong() const { return get<6>(Kind::Long); }
    float asFloat() const { return get<7>(Kind::Float); }
    double asDouble() const { return get<8>(Kind::Double); }
    const std::string& asString() const { return get<9>(Kind::String); }

    // The object held, or null for no value; ClassCastException for a primitive or string.
    const ObjectPtr& asObject() const;

    // The object as class T: null for no value; ClassCastException when the value is not an
    // object of class T (or a subclass).
    template <class T>
    std::shared_ptr<T> as() const {
        const ObjectPtr& o = asObject();
        if (!o) return nullptr;
        auto t = std::dynamic_pointer_cast<T>(o);
        if (!t) throw ClassCastException(o->className());
        return t;
    }
    // The object as class T, or null when it is none or not of that class.
    template <class T>
    std::shared_ptr<T> tryAs() const {
        if (kind() != Kind::Object) return nullptr;
        return std::dynamic_pointer_cast<T>(std::get<10>(mData));
    }

    // The type name under which the serializer registers the value's kind: "boolean",
    // "char", "byte", "short", "int", "long", "float", "double", "string", or the object's
    // class name; empty for no value.
    std::string typeName() const;

    // Text form as the original runtime printed values: "true", "5", "1.0", "null".
    std::string toString() const;

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }
    // For hash-table buckets only: keyed at random per process, so it differs from run to
    // run and nothing that must be alike on every machine may depend on it.
    size_t hash() const;

private:
    using Data = std::variant<std::monostate, bool, char16_t, int8_t, int16_t, int32_t, int64_t, float,
                              double, std::string, ObjectPtr>;
    explicit Value(Data d) : mData(std::move(d)) {}

    template <size_t I>
    const std::variant_alternative_t<I, Data>& get(Kind k) const {
        if (kind() != k) throwBadKind(k);
        return std::get<I>(mData);
    }
    [[noreturn]] void throwBadKind(Kind wanted) const;

    Data mData;
};

const char* kindName(Value::Kind k);

struct ValueHash {
    size_t operator()(const Value& v) const { return v.hash(); }
};

}  // namespace platform

template <>
struct std::hash<platform::Value> {
    size_t operator()(const platform::Value& v) const { return v.hash(); }
};
