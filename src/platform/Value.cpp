/*
 * Gives a dynamically typed value its checked access, names, text form, equality and hash. Each
 * method switches on kind(), which is the index of the variant's active alternative, so the Kind
 * enumerators, the alternatives and the numbers in std::get must keep the same order. Equality and
 * hash belong together: both tell kinds apart and both take floating-point numbers by their bits,
 * as hash tables keyed by values require.
 */
#include "platform/Value.h"

#include "platform/KeyedHash.h"
#include "platform/Numeric.h"
#include "platform/Strings.h"

namespace platform {

const char* kindName(Value::Kind k) {
    switch (k) {
        case Value::Kind::Null: return "null";
        case Value::Kind::Boolean: return "boolean";
        case Value::Kind::Char: return "char";
        case Value::Kind::Byte: return "byte";
        case Value::Kind::Short: return "short";
        case Value::Kind::Int: return "int";
        case Value::Kind::Long: return "long";
        case Value::Kind::Float: return "float";
        case Value::Kind::Double: return "double";
        case Value::Kind::String: return "string";
        case Value::Kind::Object: return "object";
    }
    // Reached just for a number outside the enumeration.
    return "?";
}

// The failure path of the typed getters: asInt on a short raises ClassCastException, on no value
// NullPointerException.
void Value::throwBadKind(Kind wanted) const {
    if (isNull()) throw NullPointerException(std::string("no value where a ") + kindName(wanted) + " was expected");
    throw ClassCastException(typeName() + " is not a " + kindName(wanted));
}

const ObjectPtr& Value::asObject() const {
    // The method returns a reference, so the null for no value needs an object that outlives the
    // call.
    static const ObjectPtr kNone;
    if (isNull()) return kNone;
    if (kind() != Kind::Object) throw ClassCastException(typeName() + " is not an object");
    return std::get<10>(mData);
}

std::string Value::typeName() const {
    switch (kind()) {
        case Kind::Null: return "";
        case Kind::Object: return std::get<10>(mData)->className();
        default: return kindName(kind());
    }
}

std::string Value::toString() const {
    switch (kind()) {
        case Kind::Null: return "null";
        case Kind::Boolean: return std::get<1>(mData) ? "true" : "false";
        case Kind::Char: return str::fromUtf16(std::u16string(1, std::get<2>(mData)));
        case Kind::Byte: return std::to_string(std::get<3>(mData));
        case Kind::Short: return std::to_string(std::get<4>(mData));
        case Kind::Int: return std::to_string(std::get<5>(mData));
        case Kind::Long: return std::to_string(std::get<6>(mData));
        case Kind::Float: return num::toString(std::get<7>(mData));
        case Kind::Double: return num::toString(std::get<8>(mData));
        case Kind::String: return std::get<9>(mData);
        case Kind::Object: return std::get<10>(mData)->toString();
    }
    return "";
}

// Floating-point numbers are compared by bits, so a NaN equals itself and can be found again as a
// key, while 0.0 and -0.0 differ.
bool Value::operator==(const Value& o) const {
    if (kind() != o.kind()) return false;
    switch (kind()) {
        case Kind::Null: return true;
        case Kind::Float: return num::floatToIntBits(std::get<7>(mData)) == num::floatToIntBits(std::get<7>(o.mData));
        case Kind::Double:
            return num::doubleToLongBits(std::get<8>(mData)) == num::doubleToLongBits(std::get<8>(o.mData));
        case Kind::Object: {
            const auto& a = std::get<10>(mData);
            const auto& b = std::get<10>(o.mData);
            // Neither pointer is null, since the constructor turns a null object into Kind::Null.
            // The same object counts as equal without asking its class.
            return a == b || a->equals(*b);
        }
        default: return mData == o.mData;
    }
}

// Keyed per process (see KeyedHash.h): the keys of a table read from a peer or a file
// cannot be chosen to share a bucket. Equal values hash alike: a float or a double by
// its canonical bits, an object by its own hash code.
size_t Value::hash() const {
    // The kind goes into every hash, as an int 5 and a short 5 are different keys.
    const uint64_t kind = static_cast<uint64_t>(this->kind());
    switch (this->kind()) {
        case Kind::Null: return keyed::hashWord(0, kind);
        case Kind::Boolean: return keyed::hashWord(std::get<1>(mData), kind);
        case Kind::Char: return keyed::hashWord(std::get<2>(mData), kind);
        case Kind::Byte: return keyed::hashWord(static_cast<uint64_t>(std::get<3>(mData)), kind);
        case Kind::Short: return keyed::hashWord(static_cast<uint64_t>(std::get<4>(mData)), kind);
        case Kind::Int: return keyed::hashWord(static_cast<uint64_t>(std::get<5>(mData)), kind);
        case Kind::Long: return keyed::hashWord(static_cast<uint64_t>(std::get<6>(mData)), kind);
        // The cast through uint32_t stops sign extension: the bits of -0.0f enter as 0x80000000,
        // without ones above them.
        case Kind::Float: return keyed::hashWord(static_cast<uint32_t>(num::floatToIntBits(std::get<7>(mData))), kind);
        case Kind::Double: return keyed::hashWord(static_cast<uint64_t>(num::doubleToLongBits(std::get<8>(mData))), kind);
        case Kind::String: {
            const std::string& s = std::get<9>(mData);
            return keyed::hashBytes(s.data(), s.size(), kind);
        }
        // A class that overrides equals must give equal objects the same hashCode, or lookups miss
        // them.
        case Kind::Object: return keyed::hashWord(std::get<10>(mData)->hashCode(), kind);
    }
    return keyed::hashWord(0, kind);
}

}  // namespace platform
