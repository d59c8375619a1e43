#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "kqm/veltra/util/HashEntry.h"

namespace kqm::veltra::util {

// Walks a HashLink's list from an entry, yielding the keys (Keys true) or the values. It
// holds the entry it yields next, and follows the links as they stand when it passes, so an
// entry put or removed during the walk is seen or missed, never invalid.
template <class V, bool Keys>
class HashEnumerator {
public:
    static constexpr bool keys = Keys;
    // A key, or a value; empty once the walk is over.
    using Element = std::conditional_t<Keys, std::optional<std::string>, std::shared_ptr<V>>;

    explicit HashEnumerator(std::shared_ptr<HashEntry<V>> head) : head(std::move(head)) {}

    bool hasMoreElements() const { return head != nullptr; }
    // The next key or value, and the walk moves on; empty (no error) when the walk is over.
    Element nextElement() {
        if (!head) return Element{};
        Element element;
        if constexpr (Keys) element = head->getKey();
        else element = head->getValue();
        head = head->getNext();
        return element;
    }

private:
    std::shared_ptr<HashEntry<V>> head;
};

}  // namespace kqm::veltra::util
