/*
 * Keeps a map from type name to code beside a list of the names; a value's code is found by first
 * reducing the value to its type name.
 */
#include "vrk/ge/io/TypeCodeTable.h"

namespace vrk::ge::io {

void TypeCodeTable::add(const std::string& name, int32_t code) {
    // The list grows only when the map took the name, so a repeated name is listed once.
    if (mCodes.emplace(name, code).second) mNames.push_back(name);
}

std::optional<int32_t> TypeCodeTable::find(std::string_view name) const {
    const auto it = mCodes.find(name);
    if (it == mCodes.end()) return std::nullopt;
    return it->second;
}

std::optional<int32_t> TypeCodeTable::codeOf(const platform::Value& value) const {
    using Kind = platform::Value::Kind;
    if (value.isNull()) return std::nullopt;
    if (value.kind() == Kind::Object) return find(value.asObject()->className());
    // A primitive's or a string's type name is its kind's name (Value::typeName).
    return find(platform::kindName(value.kind()));
}

}  // namespace vrk::ge::io
