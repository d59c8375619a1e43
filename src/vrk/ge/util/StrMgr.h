#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vrk/ge/util/StrTbl.h"

namespace vrk::ge::util {

// The registry of the program's string tables by name (static only). The table named
// "string", in any letter case, is the default table of the numeric lookups; until one is
// registered the default is an empty table named "String" that getTable does not find.
//
// The tables arrive from the resource file's string-table block at start-up and are read
// from every thread afterwards; the registry has its own lock and hands tables out as
// shared references.
class StrMgr {
public:
    static constexpr bool DB = true;
    static constexpr const char* CNAME = "StrMgr";

    using Arg = StrTbl::Arg;

    StrMgr() = delete;

    // Registers the table under the name, replacing a table of the same name; under a name
    // equal to "string" ignoring case the table also becomes the default table.
    static void addTable(const std::string& name, std::shared_ptr<StrTbl> table);
    // The table registered under exactly that name, or null.
    static std::shared_ptr<StrTbl> getTable(const std::string& name);
    // Drops every registered table: the default is again the empty table named "String"
    // (for tools and tests that read one block after another into an empty registry).
    static void clear();

    // Lookups in the default table (see StrTbl::get).
    static std::optional<std::string> get(int32_t index);
    static std::optional<std::string> get(int32_t index, int32_t count);
    static std::optional<std::string> get(int32_t index, const Arg& a);
    static std::optional<std::string> get(int32_t index, const Arg& a, const Arg& b);
    static std::optional<std::string> get(int32_t index, const Arg& a, const Arg& b, const Arg& c);
    static std::optional<std::string> get(int32_t index, const Arg& a, const Arg& b, const Arg& c, const Arg& d);

    // Reads the string-table block at the stream's position: an int table count, then each
    // table record (StrTbl::readResource). The tables are registered, in block order, only
    // when the whole block was read; a malformed or truncated block is logged, registers
    // nothing and returns false, and the stream stands where the failure left it.
    static bool readResource(io::VRKDataInputStream& in);
    // Writes every registered table as a string-table block, in registration order. The
    // block goes onto the stream whole or not at all; false (logged) on failure.
    static bool writeResource(io::VRKDataOutputStream& out);

private:
    static std::shared_ptr<StrTbl> defaultTable();
};

}  // namespace vrk::ge::util
