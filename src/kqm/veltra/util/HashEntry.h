#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace kqm::veltra::util {

template <class V>
class HashLink;

// One entry of a HashLink: a key, its value and the link to the entry that follows it in the
// table's list. Entries are shared: a walker that holds one keeps it, and the rest of the
// list reachable from it, alive and valid, also after the entry was removed from the table
// or the table itself is gone. The value and the link are read under the table's lock, so a
// walk may run while another thread changes the table; it sees the links as they stand
// when it passes.
template <class V>
class HashEntry {
public:
    // An entry on its own: no key, no value, not last, no next.
    HashEntry() = default;
    HashEntry(const HashEntry&) = delete;
    HashEntry& operator=(const HashEntry&) = delete;

    // The key's text hash, kept from insertion.
    int32_t getHash() const { return hash; }
    const std::string& getKey() const { return key; }
    std::shared_ptr<V> getValue() const {
        const auto held = lockLinks();
        return value;
    }
    // The following entry of the list: the next of the same bucket or, after a bucket's
    // last, the first of the next non-empty bucket; none at the end.
    std::shared_ptr<HashEntry> getNext() const {
        const auto held = lockLinks();
        return next;
    }
    // The last entry of its bucket's run.
    bool isLast() const {
        const auto held = lockLinks();
        return isLastElement;
    }

private:
    friend class HashLink<V>;

    HashEntry(std::shared_ptr<std::mutex> links, int32_t hash, std::string key, std::shared_ptr<V> value)
        : links(std::move(links)), hash(hash), key(std::move(key)), value(std::move(value)) {}

    std::unique_lock<std::mutex> lockLinks() const {
        return links ? std::unique_lock<std::mutex>(*links) : std::unique_lock<std::mutex>();
    }

    std::shared_ptr<std::mutex> links;  // the table's lock; none for an entry on its own
    int32_t hash = 0;
    std::string key;
    std::shared_ptr<V> value;
    bool isLastElement = false;
    std::shared_ptr<HashEntry> next;
};

}  // namespace kqm::veltra::util
