#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Exceptions.h"

namespace kqm::veltra::comm {

// The named text values by which a client registers a world object ("UniversalName",
// "FriendlyName", "ObjectType", "ObjectInfo", "PositionX" ... "OrientationTheta", "Owner";
// other keys are carried and ignored). Keys are never empty, since the empty key ends the
// table on the wire. Entries enumerate in the byte order of their keys, the same on every
// machine.
//
// On the wire (inside the register command, after the session id): each entry as a key
// string and a value string, then the empty string. A reader takes at most MAX_ENTRIES
// pairs; a later pair with a key already read replaces its value.
class RegistrationTable {
public:
    static constexpr int32_t MAX_ENTRIES = 64;

    // Stores the value under the key; IllegalArgumentException for the empty key.
    void put(const std::string& key, const std::string& value) {
        if (key.empty()) throw platform::IllegalArgumentException("empty registration key");
        entries_[key] = value;
    }
    std::optional<std::string> get(std::string_view key) const {
        const auto found = entries_.find(key);
        if (found == entries_.end()) return std::nullopt;
        return found->second;
    }
    bool containsKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }
    int32_t size() const { return static_cast<int32_t>(entries_.size()); }
    const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }

    // Writes the table to any framework data stream (writeUTF); the stream's failures pass
    // out.
    template <class DataOutput>
    void write(DataOutput& out) const {
        for (const auto& [key, value] : entries_) {
            out.writeUTF(key);
            out.writeUTF(value);
        }
        out.writeUTF("");
    }
    // Reads a table from any framework data stream (readUTF): pairs up to the empty key. The
    // stream's failures pass out; IOException for more than MAX_ENTRIES pairs.
    template <class DataInput>
    static RegistrationTable read(DataInput& in) {
        RegistrationTable table;
        for (int32_t pairs = 0;; ++pairs) {
            std::string key = in.readUTF();
            if (key.empty()) return table;
            if (pairs == MAX_ENTRIES)
                throw platform::IOException("more than " + std::to_string(MAX_ENTRIES) + " registration entries");
            table.entries_[std::move(key)] = in.readUTF();
        }
    }

private:
    std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace kqm::veltra::comm
