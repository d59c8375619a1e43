#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Value.h"

namespace vrk::ge::io {

// A serializer's type codes by exact type name (Value::typeName), in the order of their
// registration. The first code registered under a name stays; a later one is ignored.
//
// Lookups take the name as a string_view and codeOf reads it from the value itself, so
// that finding the code of each value written makes no string or Value of its own (for a
// primitive kind none at all; for an object only what its className() makes). Takes no
// lock: registration happens at set-up, before the table is shared.
class TypeCodeTable {
public:
    // Registers name under code unless the name has a code already.
    void add(const std::string& name, int32_t code);
    // The code registered under name, if any.
    std::optional<int32_t> find(std::string_view name) const;
    // The code registered under the value's exact type name, if any; none for no value.
    std::optional<int32_t> codeOf(const platform::Value& value) const;
    // The registered names, first registered first.
    const std::vector<std::string>& names() const { return mNames; }

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };

    std::unordered_map<std::string, int32_t, NameHash, std::equal_to<>> mCodes;
    std::vector<std::string> mNames;
};

}  // namespace vrk::ge::io
