#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kqm/veltra/util/HashEntry.h"
#include "kqm/veltra/util/HashEnumerator.h"
#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "platform/Strings.h"

namespace kqm::veltra::util {

// A hash table from texts (universal names) to shared values whose entries, besides lying
// in their buckets, are chained into one list that runs through the buckets in increasing
// bucket index. The list's order is what the framework sends (a world-state download, a
// distribution list), so it is fixed by the keys alone, alike on every machine:
//   - a key's bucket is (platform::str::hashCode(key) & 0x7FFFFFFF) % buckets, the hash
//     being the text hash over the key's 16-bit code units;
//   - a bucket's run holds the first key put into it, then the later keys newest first;
//   - when a new key finds count >= threshold, the table first grows to 2 * buckets + 1
//     (threshold = buckets * load factor, cut toward zero), which turns each bucket's run
//     around relative to the old list; the table never shrinks.
// Replacing a key's value keeps its place. Values are never null.
//
// get, put, remove, keys and elements hold the table's lock while they run. Walks (an
// enumerator, or getLinkedList and HashEntry::getNext) hold no lock between steps: an entry
// put or removed meanwhile is seen or missed as the links stand when the walk passes, and
// an entry the walker holds stays valid (see HashEntry).
template <class V>
class HashLink {
public:
    using Entry = HashEntry<V>;
    using EntryPtr = std::shared_ptr<Entry>;

    static constexpr int32_t DEFAULT_CAPACITY = 101;
    static constexpr float DEFAULT_LOAD_FACTOR = 0.97f;

    HashLink() : HashLink(DEFAULT_CAPACITY, DEFAULT_LOAD_FACTOR) {}
    explicit HashLink(int32_t capacity) : HashLink(capacity, DEFAULT_LOAD_FACTOR) {}
    // IllegalArgumentException (no message) for a capacity of 0 or less or a load factor that
    // is not above 0.
    HashLink(int32_t capacity, float loadFactor) : loadFactor(loadFactor) {
        if (capacity <= 0 || !(loadFactor > 0.0f)) throw platform::IllegalArgumentException();
        table.resize(static_cast<size_t>(capacity));
        threshold = platform::num::f2i(static_cast<float>(capacity) * loadFactor);
    }
    HashLink(const HashLink&) = delete;
    HashLink& operator=(const HashLink&) = delete;
    // Unchains the list entry by entry (a long chain of shared links would otherwise be freed
    // recursively), as far as no walker holds an entry.
    ~HashLink() {
        const std::lock_guard<std::mutex> held(*lock);
        table.clear();
        EntryPtr e = std::move(head);
        while (e && e.use_count() == 1) {
            EntryPtr following = std::move(e->next);
            e = std::move(following);
        }
    }

    int32_t size() const { return count.load(); }
    bool isEmpty() const { return count.load() == 0; }
    // The number of buckets.
    int32_t bucketCount() const {
        const std::lock_guard<std::mutex> held(*lock);
        return static_cast<int32_t>(table.size());
    }

    HashEnumerator<V, true> keys() const { return HashEnumerator<V, true>(getLinkedList()); }
    HashEnumerator<V, false> elements() const { return HashEnumerator<V, false>(getLinkedList()); }
    // The first entry of the list, for callers that walk it themselves; none when empty.
    EntryPtr getLinkedList() const {
        const std::lock_guard<std::mutex> held(*lock);
        return head;
    }

    // The value stored under the key, or none.
    std::shared_ptr<V> get(std::string_view key) const {
        const int32_t hash = platform::str::hashCode(key);
        const std::lock_guard<std::mutex> held(*lock);
        const EntryPtr e = find(bucketOf(hash), hash, key);
        return e ? e->value : nullptr;
    }

    // Stores the pair; the value it replaced, or none for a new key. NullPointerException for
    // a null value, the table unchanged.
    std::shared_ptr<V> put(const std::string& key, std::shared_ptr<V> value) {
        if (!value) throw platform::NullPointerException("HashLink.put: null value");
        const int32_t hash = platform::str::hashCode(key);
        const std::lock_guard<std::mutex> held(*lock);
        int32_t index = bucketOf(hash);
        if (const EntryPtr e = find(index, hash, key)) {
            std::swap(e->value, value);
            return value;
        }
        if (count.load() >= threshold) {
            rehash();
            index = bucketOf(hash);
        }
        auto entry = EntryPtr(new Entry(lock, hash, key, std::move(value)));
        EntryPtr& first = table[static_cast<size_t>(index)];
        if (!first) {
            entry->isLastElement = true;
            linkToNextEntry(index, *entry);
            linkToPrevEntry(index, entry);
            first = entry;
            if (!head || head == entry->next) head = entry;
        } else {
            // Right after the bucket's first entry, which never changes on insertion.
            entry->next = first->next;
            entry->isLastElement = first->isLastElement;
            first->next = entry;
            first->isLastElement = false;
        }
        count.fetch_add(1);
        return nullptr;
    }

    // Removes the key's entry and returns its value; none, with nothing changed, when the key
    // is absent. The removed entry keeps its link, so a walker standing on it goes on.
    std::shared_ptr<V> remove(std::string_view key) {
        const int32_t hash = platform::str::hashCode(key);
        const std::lock_guard<std::mutex> held(*lock);
        const int32_t index = bucketOf(hash);
        EntryPtr previous;
        for (EntryPtr e = table[static_cast<size_t>(index)]; e; e = e->next) {
            if (e->hash == hash && e->key == key) {
                if (previous) {
                    previous->next = e->next;
                    if (e->isLastElement) previous->isLastElement = true;
                } else {
                    if (head == e) head = e->next;
                    table[static_cast<size_t>(index)] = e->isLastElement ? nullptr : e->next;
                    linkToPrevEntry(index, e->next);
                }
                count.fetch_sub(1);
                return e->value;
            }
            if (e->isLastElement) break;
            previous = e;
        }
        return nullptr;
    }

private:
    int32_t bucketOf(int32_t hash) const { return (hash & 0x7FFFFFFF) % static_cast<int32_t>(table.size()); }

    // The entry of the key in its bucket's run, or none. Under the lock.
    EntryPtr find(int32_t index, int32_t hash, std::string_view key) const {
        for (EntryPtr e = table[static_cast<size_t>(index)]; e; e = e->next) {
            if (e->hash == hash && e->key == key) return e;
            if (e->isLastElement) break;
        }
        return nullptr;
    }

    // Grows the table to 2n + 1 buckets: each entry of the old list is pushed in front of its
    // new bucket's chain, then the chains are joined in bucket order. Under the lock.
    void rehash() {
        const size_t buckets = 2 * table.size() + 1;
        threshold = platform::num::f2i(static_cast<float>(buckets) * loadFactor);
        std::vector<EntryPtr> grown(buckets);
        for (EntryPtr e = std::move(head); e;) {
            EntryPtr following = std::move(e->next);
            EntryPtr& first = grown[static_cast<size_t>((e->hash & 0x7FFFFFFF) % static_cast<int64_t>(buckets))];
            e->next = std::move(first);
            first = std::move(e);
            e = std::move(following);
        }
        table.swap(grown);
        Entry* lastOfPrevious = nullptr;
        for (const EntryPtr& first : table) {
            if (!first) continue;
            if (lastOfPrevious) lastOfPrevious->next = first;
            else head = first;
            Entry* e = first.get();
            for (; e->next; e = e->next.get()) e->isLastElement = false;
            e->isLastElement = true;
            lastOfPrevious = e;
        }
    }

    // Makes entry's next the first entry of the nearest non-empty bucket above index; leaves
    // it alone when there is none. Under the lock.
    void linkToNextEntry(int32_t index, Entry& entry) {
        for (size_t i = static_cast<size_t>(index) + 1; i < table.size(); ++i) {
            if (table[i]) {
                entry.next = table[i];
                return;
            }
        }
    }

    // Makes the last entry of the nearest non-empty bucket below index link to entry; nothing
    // when there is none. Under the lock.
    void linkToPrevEntry(int32_t index, const EntryPtr& entry) {
        for (int32_t i = index - 1; i >= 0; --i) {
            Entry* e = table[static_cast<size_t>(i)].get();
            if (!e) continue;
            while (!e->isLastElement) e = e->next.get();
            e->next = entry;
            return;
        }
    }

    std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();  // shared with the entries
    std::vector<EntryPtr> table;
    EntryPtr head;
    std::atomic<int32_t> count{0};
    int32_t threshold = 0;
    float loadFactor;
};

}  // namespace kqm::veltra::util
