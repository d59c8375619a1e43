/*
 * Keeps one process-wide list of named string tables plus a separate pointer to the default one,
 * both behind a single lock. The get() overloads fetch the default table under that lock and then
 * do the lookup in the table itself, which has its own lock. Reading a block collects the tables
 * in a local list and registers them through addTable() at the end, while writing copies the list
 * and encodes it into memory before touching the caller's stream.
 */
#include "vrk/ge/util/StrMgr.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::util {

namespace {

// The registry's state. Registration order is kept so that the written block is the same
// on every machine.
struct Registry {
    std::mutex lock;
    std::vector<std::pair<std::string, std::shared_ptr<StrTbl>>> mStringTables;
    std::shared_ptr<StrTbl> mStrTbl = std::make_shared<StrTbl>();
};

// Built on the first call, which C++ makes thread-safe, so tables can be registered even during
// static initialisation elsewhere.
Registry& registry() {
    static Registry r;
    return r;
}

// The smallest table record: an empty name and an entry count.
constexpr int64_t kMinTableBytes = 2 + 4;
// What one table read takes in memory before its entries: the table, its place in the
// list of tables read and a shared object's bookkeeping.
constexpr int64_t kTableDecodeBytes = 2 * static_cast<int64_t>(sizeof(StrTbl)) + 64;

}  // namespace

void StrMgr::addTable(const std::string& name, std::shared_ptr<StrTbl> table) {
    if (!table) throw platform::NullPointerException("StrMgr.addTable(" + name + ") without a table");
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.lock);
    auto it = std::find_if(r.mStringTables.begin(), r.mStringTables.end(),
                           [&](const auto& entry) { return entry.first == name; });
    // The list takes a copy of the pointer because the default-table line below may still move
    // from it.
    if (it != r.mStringTables.end())
        it->second = table;
    else
        r.mStringTables.emplace_back(name, table);
    // The list matches names exactly but this test ignores case, so "String" and "STRING" are two
    // entries and the one registered last is the default.
    if (platform::str::equalsIgnoreCaseAscii(name, "string")) r.mStrTbl = std::move(table);
}

std::shared_ptr<StrTbl> StrMgr::getTable(const std::string& name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.lock);
    for (const auto& [key, table] : r.mStringTables)
        if (key == name) return table;
    return nullptr;
}

void StrMgr::clear() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.lock);
    r.mStringTables.clear();
    // A fresh table rather than null, since the lookups dereference the default without a check.
    // Callers still holding an old table keep it alive through their shared pointer.
    r.mStrTbl = std::make_shared<StrTbl>();
}

std::shared_ptr<StrTbl> StrMgr::defaultTable() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.lock);
    // Returns a shared reference, so a lookup already under way keeps its table even if another
    // thread replaces or clears the default.
    return r.mStrTbl;
}

std::optional<std::string> StrMgr::get(int32_t index) { return defaultTable()->get(index); }

std::optional<std::string> StrMgr::get(int32_t index, int32_t count) { return defaultTable()->get(index, count); }

std::optional<std::string> StrMgr::get(int32_t index, const Arg& a) {
    // The missing arguments are filled as "null": with only a given, "%0 %1" becomes a's text
    // followed by "null".
    return defaultTable()->get(index, a, std::nullopt, std::nullopt, std::nullopt);
}

std::optional<std::string> StrMgr::get(int32_t index, const Arg& a, const Arg& b) {
    return defaultTable()->get(index, a, b, std::nullopt, std::nullopt);
}

std::optional<std::string> StrMgr::get(int32_t index, const Arg& a, const Arg& b, const Arg& c) {
    return defaultTable()->get(index, a, b, c, std::nullopt);
}

std::optional<std::string> StrMgr::get(int32_t index, const Arg& a, const Arg& b, const Arg& c, const Arg& d) {
    return defaultTable()->get(index, a, b, c, d);
}

bool StrMgr::readResource(io::VRKDataInputStream& in) {
    std::vector<std::shared_ptr<StrTbl>> tables;
    try {
        const int32_t count = in.readInt();
        // Checks the count against the smallest size the records could have before anything is
        // allocated: 1000 tables need at least 6000 bytes. The constant is 64-bit, so the product
        // cannot overflow.
        in.checkCount(count, count * kMinTableBytes, "string tables");
        // Reserves for at most 64 tables up front; a longer list grows as tables are really read.
        tables.reserve(static_cast<size_t>(std::min(count, 64)));
        for (int32_t i = 0; i < count; ++i) {
            in.chargeDecoded(kTableDecodeBytes, "a string table");
            auto table = std::make_shared<StrTbl>();
            // The table has logged what broke it; nothing after it can be trusted.
            if (!table->readResource(in))
                throw platform::IOException("table " + std::to_string(i + 1) + " of " + std::to_string(count) +
                                            " (\"" + table->getID() + "\") is broken");
            tables.push_back(std::move(table));
        }
    } catch (const std::exception& e) {
        Debug::out(CNAME, "readResource(): string-table block refused, no table registered: " + platform::describe(e),
                   0);
        return false;
    }
    // Reached only after every record was read. Each table is registered under the name stored in
    // its record, so of two with the same name the later one stays. The lock is taken anew for
    // each table, so another thread may see only some of them for a moment.
    for (auto& table : tables) addTable(table->getID(), table);
    return true;
}

bool StrMgr::writeResource(io::VRKDataOutputStream& out) {
    std::vector<std::shared_ptr<StrTbl>> tables;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.lock);
        // Copies the pointers so that encoding runs without the registry lock and other threads'
        // lookups need not wait for it.
        for (const auto& entry : r.mStringTables) tables.push_back(entry.second);
    }
    try {
        // Encode the whole block first, so that a table that cannot be written leaves
        // nothing on the stream.
        io::UnsyncByteArrayOutputStream bytes(1024);
        io::VRKDataOutputStream block(bytes);
        block.writeInt(static_cast<int32_t>(tables.size()));
        // Each record carries the table's own ID, not the name it was registered under, and
        // readResource() will register it by that ID.
        for (const auto& table : tables) table->writeResource(block);
        out.write(bytes.data(), 0, bytes.size());
    } catch (const std::exception& e) {
        Debug::out(CNAME, "writeResource(): " + platform::describe(e), 0);
        return false;
    }
    return true;
}

}  // namespace vrk::ge::util
